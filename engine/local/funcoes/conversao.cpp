// Conversions between text, numbers and dates under the regional settings, the conversion functions
// of the dialect (CDBL, CLNG, CINT, CSTR, CVDATE, CDATE, STR) and its logic functions (NZ, ISNULL,
// IIF, CHOOSE), plus velmo_data, the conversion of a value written to a Date column.

#include "engine/local/funcoes/comum.h"

#include "engine/constantes.h"
#include "engine/descricoes.h"

#include <cmath>
#include <limits>

namespace Motor::Local {

// ---------------------------------------------------------------------------------------------
// Errors.

namespace {

[[noreturn]] void Lancar(long numero) {
    throw ErroFuncao{numero, DescricaoErro(numero)};
}

}  // namespace

void ErroTipo() {
    Lancar(Motor::Erro::TipoIncompativel);
}
void ErroArgumento() {
    Lancar(Motor::Erro::ArgumentoInvalido);
}
void ErroEstouro() {
    Lancar(Motor::Erro::EstouroNumerico);
}
void ErroDivisaoPorZero() {
    Lancar(Motor::Erro::DivisaoPorZero);
}
void ErroUsoInvalidoDeNull() {
    Lancar(Motor::Erro::UsoInvalidoNull);
}

// ---------------------------------------------------------------------------------------------
// Text of values.

namespace {

QString TextoUtf8(sqlite3_value* valor) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(valor));
    return QString::fromUtf8(bytes, sqlite3_value_bytes(valor));
}

}  // namespace

QString TextoDeValorNumerico(sqlite3_value* valor, const DadosLocal& dados) {
    if (sqlite3_value_type(valor) == SQLITE_INTEGER) return QString::number(sqlite3_value_int64(valor));
    return TextoDeNumero(sqlite3_value_double(valor), dados);
}

QString TextoDe(sqlite3_value* valor) {
    switch (sqlite3_value_type(valor)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QString::number(sqlite3_value_int64(valor));
        case SQLITE_FLOAT:
            return TextoDeNumero(sqlite3_value_double(valor), Dados());
        default:
            return TextoUtf8(valor);
    }
}

// ---------------------------------------------------------------------------------------------
// Numbers from values.

double NumeroDe(sqlite3_value* valor) {
    switch (sqlite3_value_type(valor)) {
        case SQLITE_INTEGER:
            return double(sqlite3_value_int64(valor));
        case SQLITE_FLOAT:
            return sqlite3_value_double(valor);
        case SQLITE_TEXT:
            if (auto numero = LerNumeroRegional(TextoUtf8(valor), Dados())) return *numero;
            ErroTipo();
        case SQLITE_NULL:
            ErroUsoInvalidoDeNull();
        default:
            ErroTipo();
    }
}

Dialeto::Moeda MoedaDe(sqlite3_value* valor) {
    const auto moeda = sqlite3_value_type(valor) == SQLITE_TEXT
                           ? Dialeto::Moeda::DeTexto(TextoUtf8(valor), Dados())
                           : Dialeto::Moeda::DeNumero(NumeroDe(valor));
    if (!moeda) {
        NumeroDe(valor);  // a text that is no number is a type mismatch, not an overflow
        ErroEstouro();
    }
    return *moeda;
}

double NumeroDe(const Valor& valor) {
    switch (valor.tipo) {
        case SQLITE_INTEGER:
            return double(valor.inteiro);
        case SQLITE_FLOAT:
            return valor.real;
        case SQLITE_TEXT:
            if (auto numero = LerNumeroRegional(
                    QString::fromUtf8(valor.bytes.data(), qsizetype(valor.bytes.size())), Dados()))
                return *numero;
            ErroTipo();
        case SQLITE_NULL:
            ErroUsoInvalidoDeNull();
        default:
            ErroTipo();
    }
}

Dialeto::Moeda MoedaDe(const Valor& valor) {
    const auto moeda =
        valor.tipo == SQLITE_TEXT
            ? Dialeto::Moeda::DeTexto(QString::fromUtf8(valor.bytes.data(), qsizetype(valor.bytes.size())),
                                      Dados())
            : Dialeto::Moeda::DeNumero(NumeroDe(valor));
    if (!moeda) {
        NumeroDe(valor);  // a text that is no number is a type mismatch, not an overflow
        ErroEstouro();
    }
    return *moeda;
}

long long InteiroDe(sqlite3_value* valor) {
    if (sqlite3_value_type(valor) == SQLITE_INTEGER) return sqlite3_value_int64(valor);
    const double numero = ArredondarBancario(NumeroDe(valor));
    if (!(std::fabs(numero) < 9.2e18)) ErroEstouro();
    return static_cast<long long>(numero);
}

DataCivil CivilDe(sqlite3_value* valor) {
    if (Numerico(valor)) {
        if (auto civil = CivilDeDias(sqlite3_value_double(valor))) return *civil;
        ErroEstouro();
    }
    if (sqlite3_value_type(valor) == SQLITE_TEXT) {
        if (auto civil = TextoParaCivil(TextoUtf8(valor), QLocale())) return *civil;
        ErroTipo();
    }
    if (Nulo(valor)) ErroUsoInvalidoDeNull();
    ErroTipo();
}

double DiasDe(sqlite3_value* valor) {
    if (Numerico(valor)) {
        const double dias = sqlite3_value_double(valor);
        if (!CivilDeDias(dias)) ErroEstouro();
        return dias;
    }
    return DiasDeCivil(CivilDe(valor));
}

// ---------------------------------------------------------------------------------------------
// Results.

void ResultadoTexto(sqlite3_context* contexto, const QString& texto) {
    const QByteArray utf8 = texto.toUtf8();
    sqlite3_result_text64(contexto, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
}

void ExigirTamanho(sqlite3_context* contexto, unsigned long long bytes) {
    const int limite = sqlite3_limit(sqlite3_context_db_handle(contexto), SQLITE_LIMIT_LENGTH, -1);
    if (bytes > static_cast<unsigned long long>(limite))
        throw ErroFuncao{Erro::TextoLongoDemais, DescricaoErro(Erro::TextoLongoDemais)};
}

void ResultadoData(sqlite3_context* contexto, const DataCivil& data) {
    if (!data.data.isValid() || data.data.year() < 100 || data.data.year() > 9999) ErroEstouro();
    sqlite3_result_double(contexto, DiasDeCivil(data));
}

// ---------------------------------------------------------------------------------------------
// Conversion functions.

namespace {

// True or False of a value as IIF and the logic operators read it; NULL is False.
bool Verdadeiro(sqlite3_value* valor) {
    switch (sqlite3_value_type(valor)) {
        case SQLITE_NULL:
            return false;
        case SQLITE_INTEGER:
            return sqlite3_value_int64(valor) != 0;
        case SQLITE_FLOAT:
            return sqlite3_value_double(valor) != 0.0;
        default:
            if (const auto verdade = Dialeto::TextoComoVerdade(TextoUtf8(valor), Dados())) return *verdade;
            ErroTipo();
    }
}

long long InteiroNoIntervalo(sqlite3_value* valor, long long minimo, long long maximo) {
    double numero;
    if (sqlite3_value_type(valor) == SQLITE_INTEGER) {
        const long long inteiro = sqlite3_value_int64(valor);
        if (inteiro < minimo || inteiro > maximo) ErroEstouro();
        return inteiro;
    }
    numero = ArredondarBancario(NumeroDe(valor));
    if (!(numero >= double(minimo) && numero <= double(maximo))) ErroEstouro();
    return static_cast<long long>(numero);
}

}  // namespace

void Func_CDbl(sqlite3_context* contexto, int, sqlite3_value** argv) {
    sqlite3_result_double(contexto, NumeroDe(argv[0]));
}

void Func_CLng(sqlite3_context* contexto, int, sqlite3_value** argv) {
    sqlite3_result_int64(contexto, InteiroNoIntervalo(argv[0], std::numeric_limits<qint32>::min(),
                                                      std::numeric_limits<qint32>::max()));
}

void Func_CInt(sqlite3_context* contexto, int, sqlite3_value** argv) {
    sqlite3_result_int64(contexto, InteiroNoIntervalo(argv[0], std::numeric_limits<qint16>::min(),
                                                      std::numeric_limits<qint16>::max()));
}

// CCUR: four decimals, rounded half to even, within the Currency range.
void Func_CCur(sqlite3_context* contexto, int, sqlite3_value** argv) {
    sqlite3_result_double(contexto, MoedaDe(argv[0]).Numero());
}

void Func_CSng(sqlite3_context* contexto, int, sqlite3_value** argv) {
    const double numero = NumeroDe(argv[0]);
    if (!(std::fabs(numero) <= double(std::numeric_limits<float>::max()))) ErroEstouro();
    // the single's value, written back with its own 7 significant digits as the dialect shows it
    sqlite3_result_double(contexto, Dialeto::ComDigitos(double(float(numero)), 7));
}

void Func_CBool(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) ErroUsoInvalidoDeNull();
    ResultadoBooleano(contexto, Verdadeiro(argv[0]));
}

void Func_CByte(sqlite3_context* contexto, int, sqlite3_value** argv) {
    sqlite3_result_int64(contexto, InteiroNoIntervalo(argv[0], 0, 255));
}

void Func_CStr(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) ErroUsoInvalidoDeNull();
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        sqlite3_result_value(contexto, argv[0]);
        return;
    }
    ResultadoTexto(contexto, TextoDe(argv[0]));
}

void Func_CVDate(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    sqlite3_result_double(contexto, DiasDe(argv[0]));
}

void Func_CDate(sqlite3_context* contexto, int, sqlite3_value** argv) {
    sqlite3_result_double(contexto, DiasDe(argv[0]));
}

// STR: the number with a point whatever the locale, a leading space when not negative.
void Func_Str(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    static const DadosLocal ponto = [] {
        DadosLocal d;
        d.separadorDecimal = QLatin1Char('.');
        return d;
    }();
    QString texto;
    double numero;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const long long inteiro = sqlite3_value_int64(argv[0]);
        texto = QString::number(inteiro);
        numero = double(inteiro);
    } else {
        numero = NumeroDe(argv[0]);
        texto = TextoDeNumero(numero, ponto);
    }
    if (!(numero < 0)) texto.prepend(QLatin1Char(' '));
    ResultadoTexto(contexto, texto);
}

// NZ(x [, y]): y (or the empty text) when x is null.
void Func_Nz(sqlite3_context* contexto, int argc, sqlite3_value** argv) {
    if (!Nulo(argv[0])) return sqlite3_result_value(contexto, argv[0]);
    if (argc > 1) return sqlite3_result_value(contexto, argv[1]);
    sqlite3_result_text(contexto, "", 0, SQLITE_STATIC);
}

void Func_IsNull(sqlite3_context* contexto, int, sqlite3_value** argv) {
    ResultadoBooleano(contexto, Nulo(argv[0]));
}

void Func_IIf(sqlite3_context* contexto, int, sqlite3_value** argv) {
    sqlite3_result_value(contexto, Verdadeiro(argv[0]) ? argv[1] : argv[2]);
}

// CHOOSE(i, a, b, ...): the i-th choice (i truncated); null outside the list or for a null index.
void Func_Choose(sqlite3_context* contexto, int argc, sqlite3_value** argv) {
    if (argc < 2) ErroArgumento();
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    const double indice = std::trunc(NumeroDe(argv[0]));
    if (!(indice >= 1 && indice <= argc - 1)) return sqlite3_result_null(contexto);
    sqlite3_result_value(contexto, argv[int(indice)]);
}

// velmo_data(x): the value written to a Date column. Text is read as CVDATE reads it (a number
// written as text is taken as a day number); a text that is neither is a conversion error.
void Func_Data(sqlite3_context* contexto, int, sqlite3_value** argv) {
    sqlite3_value* valor = argv[0];
    if (Nulo(valor)) return sqlite3_result_null(contexto);
    const auto erroConversao = [] { Lancar(Motor::Erro::ConversaoDeTipo); };
    if (Numerico(valor)) {
        const double dias = sqlite3_value_double(valor);
        if (!CivilDeDias(dias)) erroConversao();
        return sqlite3_result_double(contexto, dias);
    }
    if (sqlite3_value_type(valor) != SQLITE_TEXT) erroConversao();
    const QString texto = TextoUtf8(valor);
    if (auto civil = TextoParaCivil(texto, QLocale()))
        return sqlite3_result_double(contexto, DiasDeCivil(*civil));
    if (auto numero = LerNumeroRegional(texto, Dados()); numero && CivilDeDias(*numero))
        return sqlite3_result_double(contexto, *numero);
    erroConversao();
}

// velmo_texto_data(x): a Date value where the dialect expects text is its regional short date,
// with the time when it is not midnight; null stays null, and a text as it is.
void Func_TextoData(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    if (!Numerico(argv[0])) return sqlite3_result_value(contexto, argv[0]);
    ResultadoTexto(contexto, DataComoTexto(CivilDe(argv[0]), Dados()));
}

// velmo_compara(a, b): -1, 0 or 1 as the dialect compares two values: numbers by value, texts
// ignoring case, a text against a number as the number it writes (a type mismatch when it writes
// none); null when either is null.
void Func_Compara(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0]) || Nulo(argv[1])) return sqlite3_result_null(contexto);
    const bool textoA = sqlite3_value_type(argv[0]) == SQLITE_TEXT,
               textoB = sqlite3_value_type(argv[1]) == SQLITE_TEXT;
    if (textoA && textoB) {
        const auto* a = reinterpret_cast<const unsigned char*>(sqlite3_value_text(argv[0]));
        const int na = sqlite3_value_bytes(argv[0]);
        const auto* b = reinterpret_cast<const unsigned char*>(sqlite3_value_text(argv[1]));
        const int nb = sqlite3_value_bytes(argv[1]);
        int i = 0;
        for (; i < na && i < nb; ++i) {
            if (a[i] >= 0x80 || b[i] >= 0x80) break;
            const int ca = (a[i] >= 'A' && a[i] <= 'Z') ? a[i] + 32 : a[i];
            const int cb = (b[i] >= 'A' && b[i] <= 'Z') ? b[i] + 32 : b[i];
            if (ca != cb) return sqlite3_result_int(contexto, ca < cb ? -1 : 1);
        }
        if (i == na || i == nb) return sqlite3_result_int(contexto, na == nb ? 0 : (i == na ? -1 : 1));
        const int c = QString::compare(TextoUtf8(argv[0]), TextoUtf8(argv[1]), Qt::CaseInsensitive);
        return sqlite3_result_int(contexto, c < 0 ? -1 : c > 0 ? 1 : 0);
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const long long a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
        return sqlite3_result_int(contexto, a < b ? -1 : a > b ? 1 : 0);
    }
    const double a = NumeroDe(argv[0]), b = NumeroDe(argv[1]);
    sqlite3_result_int(contexto, a < b ? -1 : a > b ? 1 : 0);
}

}  // namespace Motor::Local
