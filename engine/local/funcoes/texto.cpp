// Text functions of the dialect, the & operator and LIKE. Lengths and positions count UTF-16 code
// units, as the dialect's strings do; plain ASCII text takes a byte path without conversions,
// since these functions run once per row on large tables.

#include "engine/local/padrao_like.h"

#include "engine/erro.h"
#include "engine/local/funcoes/comum.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Motor::Local {

namespace {

// The UTF-8 bytes of a value (numbers converted as the dialect writes them).
class Texto {
public:
    // A float is converted to text by TextoDe and kept in proprio_. Any other type is read through
    // sqlite3_value_text, so SQLite itself turns an integer into text. That view points into the
    // value's own buffer and is only valid while the value is unchanged.
    explicit Texto(sqlite3_value* valor) {
        if (sqlite3_value_type(valor) == SQLITE_FLOAT) {
            proprio_ = TextoDe(valor).toUtf8().toStdString();
            // bytes_ points into this object's own proprio_.
            bytes_ = proprio_;
        } else {
            // sqlite3_value_text is called before sqlite3_value_bytes, so the length is that of
            // the UTF-8 form just produced. A null pointer is replaced with an empty literal, so
            // the view is always valid.
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(valor));
            bytes_ = std::string_view(p ? p : "", size_t(sqlite3_value_bytes(valor)));
        }
        // When no byte is 0x80 or above, each byte is one character and one UTF-16 unit. Byte
        // sizes and offsets then equal the dialect's lengths and positions, which is what the byte
        // paths rely on.
        ascii_ = true;
        for (const char c : bytes_) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii_ = false;
                break;
            }
        }
    }
    std::string_view bytes() const { return bytes_; }
    bool ascii() const { return ascii_; }
    // Decodes the bytes again on every call, so callers keep the returned QString rather than
    // calling this twice.
    QString qstring() const { return QString::fromUtf8(bytes_.data(), qsizetype(bytes_.size())); }

private:
    // Empty unless the value was a float.
    std::string proprio_;
    std::string_view bytes_;
    bool ascii_ = true;
};

// SQLITE_TRANSIENT makes SQLite copy the bytes. Views into temporary strings or into argument
// buffers can therefore be passed and freed right after.
void ResultadoBytes(sqlite3_context* contexto, std::string_view bytes) {
    // a null pointer would make the result NULL instead of the empty text
    sqlite3_result_text64(contexto, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
}

// A length or position argument: rounded as the dialect rounds, never negative.
long long Quantidade(sqlite3_value* valor) {
    const long long n = InteiroDe(valor);
    // A negative count is reported as an invalid argument rather than treated as zero.
    if (n < 0) ErroArgumento();
    return n;
}

// Only A to Z change case. Bytes of 0x80 and above pass through unchanged, so UTF-8 sequences are
// never altered.
char MinusculaAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}
char MaiusculaAscii(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}

}  // namespace

// A null text returns null before the count is read. The count is capped at 2^40 so it fits size_t
// and qsizetype, and substr stops at the end: LEFT("abc", 10) is "abc".
void Func_Left(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    const long long n = Quantidade(argv[1]);
    const Texto texto(argv[0]);
    // On the byte path, bytes are characters, so a byte substring is the answer.
    if (texto.ascii())
        return ResultadoBytes(contexto, texto.bytes().substr(0, size_t(std::min<long long>(n, 1LL << 40))));
    ResultadoTexto(contexto, texto.qstring().left(qsizetype(std::min<long long>(n, 1LL << 40))));
}

// Takes the last k bytes, where k is the count capped at the text's size. RIGHT("abcde", 2) gives
// k = 2 and substr(3), which is "de".
void Func_Right(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    const long long n = Quantidade(argv[1]);
    const Texto texto(argv[0]);
    if (texto.ascii()) {
        const auto bytes = texto.bytes();
        const size_t k = size_t(std::min<long long>(n, (long long)bytes.size()));
        return ResultadoBytes(contexto, bytes.substr(bytes.size() - k));
    }
    // QString::right returns the whole string when the count exceeds its size, so only the 2^40
    // cap is needed here.
    ResultadoTexto(contexto, texto.qstring().right(qsizetype(std::min<long long>(n, 1LL << 40))));
}

// MID(s, start [, length]): start from 1; past the end gives the empty text.
void Func_Mid(sqlite3_context* contexto, int argc, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    // Start counts from 1, and anything below 1 is an invalid argument, so MID(s, 0) raises an
    // error.
    const long long inicio = InteiroDe(argv[1]);
    if (inicio < 1) ErroArgumento();
    // Without a length, 2^40 stands for "to the end".
    const long long tamanho = argc > 2 ? Quantidade(argv[2]) : (1LL << 40);
    const Texto texto(argv[0]);
    if (texto.ascii()) {
        const auto bytes = texto.bytes();
        // MID("abc", 4) gives inicio - 1 = 3, which is at least the size 3, so the result is the
        // empty text and not an error.
        if (size_t(inicio - 1) >= bytes.size()) return ResultadoBytes(contexto, {});
        return ResultadoBytes(
            contexto, bytes.substr(size_t(inicio - 1), size_t(std::min<long long>(tamanho, 1LL << 40))));
    }
    const QString q = texto.qstring();
    if (inicio - 1 >= q.size()) return ResultadoBytes(contexto, {});
    // The length is capped at q.size() so it fits qsizetype. QString::mid then stops at the end.
    ResultadoTexto(contexto, q.mid(qsizetype(inicio - 1), qsizetype(std::min<long long>(tamanho, q.size()))));
}

void Func_Len(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    const Texto texto(argv[0]);
    // Every byte is one UTF-16 unit here, so the byte count is the length.
    if (texto.ascii()) return sqlite3_result_int64(contexto, (long long)texto.bytes().size());
    // The length counts UTF-16 units, so a character outside the Basic Multilingual Plane counts
    // as 2.
    sqlite3_result_int64(contexto, texto.qstring().size());
}

// INSTR([start,] s1, s2 [, compare]): the 1-based position of s2 in s1 from start, 0 when absent.
// Without compare (or with 1) the search ignores case, as the dialect's text comparisons do;
// compare 0 matches exactly.
void Func_InStr(sqlite3_context* contexto, int argc, sqlite3_value** argv) {
    // Defaults for the two-argument form INSTR(s1, s2): start at 1 and ignore case.
    long long inicio = 1;
    sqlite3_value* onde = argv[0];
    sqlite3_value* oque = argv[1];
    bool ignorarCaixa = true;
    // With three or four arguments, the first is the start and the texts move one place right. A
    // null start is an error, while a null text later gives null.
    if (argc >= 3) {
        if (Nulo(argv[0])) ErroUsoInvalidoDeNull();
        inicio = InteiroDe(argv[0]);
        if (inicio < 1) ErroArgumento();
        onde = argv[1];
        oque = argv[2];
        // A null compare keeps case ignored. Values from -1 to 2 are accepted, and only 0 makes
        // the search exact.
        if (argc == 4 && !Nulo(argv[3])) {
            const long long comparacao = InteiroDe(argv[3]);
            if (comparacao < -1 || comparacao > 2) ErroArgumento();
            ignorarCaixa = comparacao != 0;
        }
    }
    if (Nulo(onde) || Nulo(oque)) return sqlite3_result_null(contexto);
    const Texto texto(onde), procura(oque);
    if (texto.ascii() && procura.ascii()) {
        const auto t = texto.bytes(), p = procura.bytes();
        // A start past the end finds nothing: INSTR(3, "ab", "x") returns 0 because 3 > 2.
        if (size_t(inicio) > t.size()) return sqlite3_result_int(contexto, 0);
        // An empty search text is found at the start itself, so INSTR(2, "abc", "") is 2.
        if (p.empty()) return sqlite3_result_int64(contexto, inicio);
        if (!ignorarCaixa) {
            const size_t pos = t.find(p, size_t(inicio - 1));
            return sqlite3_result_int64(contexto, pos == std::string_view::npos ? 0 : (long long)pos + 1);
        }
        // The case-insensitive scan first compares the folded first byte, then the rest. The bound
        // i + p.size() <= t.size() keeps t[i + k] inside the text. INSTR("xAbc", "ab") matches at
        // i = 1 and returns 2.
        const char primeira = MinusculaAscii(p[0]);
        for (size_t i = size_t(inicio - 1); i + p.size() <= t.size(); ++i) {
            if (MinusculaAscii(t[i]) != primeira) continue;
            size_t k = 1;
            while (k < p.size() && MinusculaAscii(t[i + k]) == MinusculaAscii(p[k])) ++k;
            if (k == p.size()) return sqlite3_result_int64(contexto, (long long)i + 1);
        }
        return sqlite3_result_int(contexto, 0);
    }
    // Text that is not ASCII uses Qt's search, so positions and start are in UTF-16 units.
    const QString t = texto.qstring(), p = procura.qstring();
    if (inicio > t.size()) return sqlite3_result_int(contexto, 0);
    if (p.isEmpty()) return sqlite3_result_int64(contexto, inicio);
    const qsizetype pos =
        t.indexOf(p, qsizetype(inicio - 1), ignorarCaixa ? Qt::CaseInsensitive : Qt::CaseSensitive);
    sqlite3_result_int64(contexto, pos < 0 ? 0 : pos + 1);
}

// TRIM, LTRIM, RTRIM remove spaces only (not tabs or line breaks), as the dialect does. A space
// byte never occurs inside a multi-byte UTF-8 sequence, so bytes serve for any text.
namespace {
// Trims by shrinking the view, so nothing is copied before ResultadoBytes copies the result.
void Aparar(sqlite3_context* contexto, sqlite3_value* valor, bool esquerda, bool direita) {
    if (Nulo(valor)) return sqlite3_result_null(contexto);
    const Texto texto(valor);
    auto bytes = texto.bytes();
    if (esquerda) {
        while (!bytes.empty() && bytes.front() == ' ') bytes.remove_prefix(1);
    }
    if (direita) {
        while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
    }
    ResultadoBytes(contexto, bytes);
}

// ASCII text is copied and mapped byte by byte. Any other text goes through Qt's Unicode case
// mapping on the decoded string.
void MudarCaixa(sqlite3_context* contexto, sqlite3_value* valor, bool maiuscula) {
    if (Nulo(valor)) return sqlite3_result_null(contexto);
    const Texto texto(valor);
    if (texto.ascii()) {
        std::string bytes(texto.bytes());
        for (char& c : bytes) c = maiuscula ? MaiusculaAscii(c) : MinusculaAscii(c);
        return ResultadoBytes(contexto, bytes);
    }
    ResultadoTexto(contexto, maiuscula ? texto.qstring().toUpper() : texto.qstring().toLower());
}
}  // namespace

// The three trims differ only in which ends Aparar strips.
void Func_Trim(sqlite3_context* contexto, int, sqlite3_value** argv) {
    Aparar(contexto, argv[0], true, true);
}
void Func_LTrim(sqlite3_context* contexto, int, sqlite3_value** argv) {
    Aparar(contexto, argv[0], true, false);
}
void Func_RTrim(sqlite3_context* contexto, int, sqlite3_value** argv) {
    Aparar(contexto, argv[0], false, true);
}
// UCASE and LCASE differ only in the direction passed to MudarCaixa.
void Func_UCase(sqlite3_context* contexto, int, sqlite3_value** argv) {
    MudarCaixa(contexto, argv[0], true);
}
void Func_LCase(sqlite3_context* contexto, int, sqlite3_value** argv) {
    MudarCaixa(contexto, argv[0], false);
}

// REPLACE(s, find, with [, start [, count [, compare]]]): the text from start on, with up to count
// occurrences replaced (-1: all); case is ignored unless compare is 0.
void Func_Replace(sqlite3_context* contexto, int argc, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    // A null text gives null, but a null search or replacement text is an invalid use of null.
    if (Nulo(argv[1]) || Nulo(argv[2])) ErroUsoInvalidoDeNull();
    // Defaults: start at position 1, replace every occurrence (-1), ignore case.
    long long inicio = 1, quantas = -1;
    bool ignorarCaixa = true;
    if (argc > 3) {
        inicio = InteiroDe(argv[3]);
        if (inicio < 1) ErroArgumento();
    }
    if (argc > 4) {
        quantas = InteiroDe(argv[4]);
        if (quantas < -1) ErroArgumento();
    }
    if (argc > 5 && !Nulo(argv[5])) {
        const long long comparacao = InteiroDe(argv[5]);
        if (comparacao < -1 || comparacao > 2) ErroArgumento();
        ignorarCaixa = comparacao != 0;
    }
    const Texto texto(argv[0]), procura(argv[1]), troca(argv[2]);
    // Only the text and the search text must be ASCII for the byte path. The replacement is only
    // appended, so it may hold any UTF-8.
    if (texto.ascii() && procura.ascii()) {
        // bytes are characters: search and join without converting
        auto t = texto.bytes();
        const auto p = procura.bytes();
        // The result keeps only the text from start on. REPLACE("abcabc", "b", "X", 3) works on
        // "cabc" and gives "caXc". A start past the end gives the empty text.
        if (size_t(inicio) > t.size()) return ResultadoBytes(contexto, {});
        t.remove_prefix(size_t(inicio - 1));
        // An empty search text or a count of 0 returns the tail unchanged.
        if (p.empty() || quantas == 0) return ResultadoBytes(contexto, t);
        std::string resultado;
        resultado.reserve(t.size());
        size_t de = 0, i = 0;
        long long feitas = 0;
        // After a match, the scan moves past the whole search text, so matches never overlap:
        // REPLACE("aaa", "aa", "b") gives "ba".
        while (i + p.size() <= t.size() && (quantas < 0 || feitas < quantas)) {
            size_t k = 0;
            if (ignorarCaixa) {
                while (k < p.size() && MinusculaAscii(t[i + k]) == MinusculaAscii(p[k])) ++k;
            } else {
                while (k < p.size() && t[i + k] == p[k]) ++k;
            }
            if (k == p.size()) {
                // The size the result will reach is checked before the unmatched piece and the
                // replacement are appended.
                ExigirTamanho(contexto, resultado.size() + (i - de) + troca.bytes().size());
                resultado.append(t.substr(de, i - de));
                resultado.append(troca.bytes());
                i += p.size();
                de = i;
                ++feitas;
            } else {
                ++i;
            }
        }
        // The same check for the unmatched tail after the last replacement.
        ExigirTamanho(contexto, resultado.size() + (t.size() - de));
        resultado.append(t.substr(de));
        return ResultadoBytes(contexto, resultado);
    }
    QString t = texto.qstring();
    // The same start rule as the byte path, counted in UTF-16 units.
    if (inicio > t.size()) return ResultadoBytes(contexto, {});
    t = t.mid(qsizetype(inicio - 1));
    const QString p = procura.qstring();
    if (p.isEmpty() || quantas == 0) return ResultadoTexto(contexto, t);
    const QString r = troca.qstring();
    const Qt::CaseSensitivity caixa = ignorarCaixa ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Only a longer replacement can make the result larger than the text. For example, 10 units
    // with 3 matches of "a" replaced by "xyz" reach 10 + 3 × 2 = 16 units.
    if (r.size() > p.size()) {
        // Each replacement makes the text longer: count them before building (UTF-16 units, at
        // least one byte each).
        const qsizetype vezes =
            quantas < 0 ? t.count(p, caixa) : std::min<qsizetype>(t.count(p, caixa), quantas);
        ExigirTamanho(contexto, static_cast<unsigned long long>(t.size()) +
                                    static_cast<unsigned long long>(vezes) *
                                        static_cast<unsigned long long>(r.size() - p.size()));
    }
    // With no limit on the count, QString::replace does all the work in one call.
    if (quantas < 0) return ResultadoTexto(contexto, t.replace(p, r, caixa));
    QString resultado;
    qsizetype de = 0;
    // With a limit, each search starts after the last replacement. The untouched pieces are
    // appended through QStringView, so no extra substrings are built.
    for (long long feitas = 0; feitas < quantas; ++feitas) {
        const qsizetype pos = t.indexOf(p, de, caixa);
        if (pos < 0) break;
        resultado += QStringView(t).mid(de, pos - de);
        resultado += r;
        de = pos + p.size();
    }
    resultado += QStringView(t).mid(de);
    ResultadoTexto(contexto, resultado);
}

void Func_Space(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    const long long n = Quantidade(argv[0]);
    // Counts above 100,000,000 are rejected as invalid arguments before any size check or
    // allocation.
    if (n > 100'000'000) ErroArgumento();
    ExigirTamanho(contexto, static_cast<unsigned long long>(n));
    ResultadoBytes(contexto, std::string(size_t(n), ' '));
}

namespace {
// Characters 128 to 159 of the Windows code page the dialect's CHR and ASC use (1252); the rest
// of 128..255 is Latin-1. Zero: no character there.
constexpr char16_t Cp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

// A null code is an error, not null, and only 0 to 255 is accepted. Codes 128 to 159 take the
// table's character where its entry is non-zero. Every other code is used as the Unicode code
// point: CHR(65) is "A".
void Func_Chr(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) ErroUsoInvalidoDeNull();
    const long long codigo = InteiroDe(argv[0]);
    if (codigo < 0 || codigo > 255) ErroArgumento();
    char16_t c = char16_t(codigo);
    if (codigo >= 128 && codigo < 160 && Cp1252[codigo - 128] != 0) c = Cp1252[codigo - 128];
    ResultadoTexto(contexto, QString(QChar(c)));
}

// The empty text is an invalid argument. ASCII text returns its first byte. Otherwise the first
// UTF-16 unit is its own code when it is below 256 and outside 128 to 159. Any other unit is
// looked up in the table, and a unit not found there gives 63: ASC of U+0081 is 63.
void Func_Asc(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    const Texto texto(argv[0]);
    if (texto.bytes().empty()) ErroArgumento();
    if (texto.ascii()) return sqlite3_result_int(contexto, static_cast<unsigned char>(texto.bytes()[0]));
    const char16_t c = texto.qstring().at(0).unicode();
    if (c < 256 && !(c >= 128 && c < 160)) return sqlite3_result_int(contexto, c);
    for (int i = 0; i < 32; ++i) {
        if (Cp1252[i] == c) return sqlite3_result_int(contexto, 128 + i);
    }
    sqlite3_result_int(contexto, '?');  // not in the code page: the system writes a question mark
}

// velmo_concat(a, b), the & operator: null counts as the empty text beside a value (two nulls
// give null, as in the dialect), numbers as their text.
void Func_Concat(sqlite3_context* contexto, int, sqlite3_value** argv) {
    // Both null gives null. A single null argument is skipped, so it adds nothing to the result.
    if (Nulo(argv[0]) && Nulo(argv[1])) return sqlite3_result_null(contexto);
    // The size check uses each argument's byte length as SQLite reports it, before either argument
    // is read as Texto.
    ExigirTamanho(contexto, static_cast<unsigned long long>(sqlite3_value_bytes(argv[0])) +
                                static_cast<unsigned long long>(sqlite3_value_bytes(argv[1])));
    std::string resultado;
    for (int i = 0; i < 2; ++i) {
        if (Nulo(argv[i])) continue;
        const Texto texto(argv[i]);
        resultado.append(texto.bytes());
    }
    ResultadoBytes(contexto, resultado);
}

// ---------------------------------------------------------------------------------------------
// LIKE with the dialect's wildcards: * any run, ? one character, # one digit, [abc], [a-z],
// [!abc]; case is ignored. The compiled pattern stays attached to the statement while the
// pattern argument is constant.

namespace {

// Pattern literals and text characters both pass through this fold, so case never affects a
// literal match.
char32_t Dobrar(char32_t c) {
    if (c < 0x80) return char32_t(MinusculaAscii(char(c)));
    return QChar::toCaseFolded(c);
}

}  // namespace

// The compiled pattern is a list of elements plus a pool of sets that Conjunto elements refer to
// by index. ascii stays true only when no code point of the pattern is 0x80 or above, which lets
// ASCII text use the byte comparison.
struct Padrao {
    enum Tipo : unsigned char { Literal, Um, Varios, Digito, Conjunto };
    struct Elemento {
        Tipo tipo;
        char32_t c = 0;     // Literal, already folded
        // Index into conjuntos.
        int conjunto = -1;  // Conjunto
    };
    struct Intervalo {
        char32_t de, ate;
    };
    struct ListaConjunto {
        bool negado = false;
        std::vector<Intervalo> intervalos;
    };
    std::vector<Elemento> elementos;
    std::vector<ListaConjunto> conjuntos;
    bool ascii = true;

    // When a set is negated, the result is flipped. With [!a-c] and "b", dentro is true and the
    // result is false.
    bool NoConjunto(const ListaConjunto& lista, char32_t c) const {
        // c arrives folded; a range such as [A-Z] is tested with both cases of c
        const char32_t outra = c < 0x80 ? char32_t(MaiusculaAscii(char(c))) : QChar::toUpper(c);
        bool dentro = false;
        for (const Intervalo& i : lista.intervalos) {
            if ((c >= i.de && c <= i.ate) || (outra >= i.de && outra <= i.ate)) {
                dentro = true;
                break;
            }
        }
        return dentro != lista.negado;
    }

    // Varios never matches here: Corresponde handles a star before calling Casa.
    bool Casa(const Elemento& e, char32_t c) const {
        switch (e.tipo) {
            case Literal:
                return e.c == c;
            case Um:
                return true;
            case Digito:
                return c >= U'0' && c <= U'9';
            case Conjunto:
                return NoConjunto(conjuntos[size_t(e.conjunto)], c);
            case Varios:
                break;
        }
        return false;
    }

    // c(i) gives the i-th character of the text, folded.
    template <typename Caractere>
    bool Corresponde(size_t n, Caractere c) const {
        // Greedy matching that remembers only the last star. On a mismatch, the star takes one
        // more character and the match resumes after it. For "a*c" against "abc": "a" matches, the
        // star is noted at t = 1, "c" fails against "b", the retry at t = 2 matches "c", and the
        // pattern ends with the text.
        const size_t m = elementos.size();
        // estrelaP at SIZE_MAX means no star has been seen yet, so a mismatch fails at once.
        size_t t = 0, p = 0, estrelaP = SIZE_MAX, estrelaT = 0;
        while (t < n) {
            if (p < m && elementos[p].tipo == Varios) {
                estrelaP = p++;
                estrelaT = t;
            } else if (p < m && Casa(elementos[p], c(t))) {
                ++t;
                ++p;
            } else if (estrelaP != SIZE_MAX) {
                p = estrelaP + 1;
                t = ++estrelaT;
            } else {
                return false;
            }
        }
        while (p < m && elementos[p].tipo == Varios) ++p;
        return p == m;
    }
};

namespace {

// Inside a SQL call, the guard reports this as velmo:93:... PadraoLike turns it into ErroEngine
// with the same number.
[[noreturn]] void ErroPadrao() {
    throw ErroFuncao{93, QStringLiteral("Cadeia de padrão inválida")};
}

// Works on UCS-4, so a character outside the Basic Multilingual Plane is one pattern element and
// not two surrogates.
std::unique_ptr<Padrao> Compilar(const QString& texto) {
    auto padrao = std::make_unique<Padrao>();
    const QList<uint> codigos = texto.toUcs4();
    const size_t n = size_t(codigos.size());
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = codigos[qsizetype(i)];
        if (c >= 0x80) padrao->ascii = false;
        switch (c) {
            case U'*':
                // consecutive stars are one
                if (padrao->elementos.empty() || padrao->elementos.back().tipo != Padrao::Varios)
                    padrao->elementos.push_back({Padrao::Varios});
                break;
            case U'?':
                padrao->elementos.push_back({Padrao::Um});
                break;
            case U'#':
                padrao->elementos.push_back({Padrao::Digito});
                break;
            // A set reads an optional "!", then everything up to the first "]". With no closing
            // "]", the pattern is invalid.
            case U'[': {
                size_t j = i + 1;
                Padrao::ListaConjunto lista;
                if (j < n && codigos[qsizetype(j)] == U'!') {
                    lista.negado = true;
                    ++j;
                }
                const size_t inicio = j;
                while (j < n && codigos[qsizetype(j)] != U']') ++j;
                if (j >= n) ErroPadrao();
                for (size_t k = inicio; k < j; ++k) {
                    const char32_t a = codigos[qsizetype(k)];
                    if (a >= 0x80) padrao->ascii = false;
                    // "x-y" is a range only when a character follows the "-" before "]". So [a-]
                    // holds "a" and "-". A reversed range such as [z-a] is invalid. Members are
                    // stored unfolded, and NoConjunto tests both cases to make up for it.
                    if (k + 2 < j && codigos[qsizetype(k + 1)] == U'-') {
                        const char32_t b = codigos[qsizetype(k + 2)];
                        if (b >= 0x80) padrao->ascii = false;
                        if (b < a) ErroPadrao();
                        lista.intervalos.push_back({a, b});
                        k += 2;
                    } else {
                        lista.intervalos.push_back({a, a});
                    }
                }
                // A negated set with no members, "[!]", still gets an element, and that element
                // matches any one character.
                if (lista.intervalos.empty() && !lista.negado) {
                    // "[]" matches the empty text in the dialect: no element at all
                } else {
                    padrao->conjuntos.push_back(std::move(lista));
                    padrao->elementos.push_back({Padrao::Conjunto, 0, int(padrao->conjuntos.size() - 1)});
                }
                // Continues after the closing "]".
                i = j;
                break;
            }
            default:
                padrao->elementos.push_back({Padrao::Literal, Dobrar(c)});
        }
    }
    return padrao;
}

// A text other than plain ASCII, or any text against a pattern that is not: by folded code points.
bool CorrespondeCodigos(const Padrao& padrao, const QString& texto) {
    // The text is folded once, before matching, rather than once per comparison.
    QList<uint> codigos = texto.toUcs4();
    for (uint& c : codigos) c = Dobrar(c);
    return padrao.Corresponde(size_t(codigos.size()),
                              [&](size_t i) { return char32_t(codigos[qsizetype(i)]); });
}

}  // namespace

void Func_Like(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0]) || Nulo(argv[1])) return sqlite3_result_null(contexto);
    // Slot 1 holds the pattern compiled from argument 1. SQLite keeps it from row to row only
    // while that argument is constant, so otherwise it is compiled again on every call.
    auto* padrao = static_cast<Padrao*>(sqlite3_get_auxdata(contexto, 1));
    std::unique_ptr<Padrao> novo;
    if (!padrao) {
        // A malformed pattern throws here, and the guard reports it as error 93.
        novo = Compilar(Texto(argv[1]).qstring());
        padrao = novo.get();
    }
    const Texto texto(argv[0]);
    bool casa;
    // The byte comparison needs both the text and the pattern to be ASCII.
    if (texto.ascii() && padrao->ascii) {
        const auto bytes = texto.bytes();
        casa =
            padrao->Corresponde(bytes.size(), [&](size_t i) { return char32_t(MinusculaAscii(bytes[i])); });
    } else {
        casa = CorrespondeCodigos(*padrao, texto.qstring());
    }
    ResultadoBooleano(contexto, casa);
    // Ownership passes to SQLite only after the match, and SQLite's destructor callback deletes
    // the pattern.
    if (novo) {
        // SQLite may free the pattern at once; nothing uses it after this call
        sqlite3_set_auxdata(contexto, 1, novo.release(), [](void* p) { delete static_cast<Padrao*>(p); });
    }
}

// Compile errors are rethrown as ErroEngine with the same number and description, because this
// class is used outside SQLite's function calls.
PadraoLike::PadraoLike(const QString& padrao) {
    try {
        padrao_ = Compilar(padrao);
    } catch (const ErroFuncao& erro) {
        throw ErroEngine(erro.numero, erro.descricao);
    }
}

// Defined here, where Padrao is a complete type, as destroying a std::unique_ptr requires.
PadraoLike::~PadraoLike() = default;
PadraoLike::PadraoLike(PadraoLike&&) noexcept = default;
PadraoLike& PadraoLike::operator=(PadraoLike&&) noexcept = default;

// Any UTF-16 unit of 0x80 or above, including a surrogate, sends the text to the code-point path.
// Otherwise each unit is narrowed to a char and folded like a byte.
bool PadraoLike::Corresponde(const QString& texto) const {
    bool ascii = padrao_->ascii;
    for (qsizetype i = 0; ascii && i < texto.size(); ++i) ascii = texto[i].unicode() < 0x80;
    if (!ascii) return CorrespondeCodigos(*padrao_, texto);
    const QChar* dados = texto.constData();
    return padrao_->Corresponde(size_t(texto.size()),
                                [&](size_t i) { return char32_t(MinusculaAscii(char(dados[i].unicode()))); });
}

}  // namespace Motor::Local
