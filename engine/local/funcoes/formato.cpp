// FORMAT: reads a pattern once per statement (a named format such as "General Date", "Currency"
// or "Yes/No", or a custom pattern for dates, numbers or text), reads the value as the pattern
// needs it and hands it to the date patterns (formato_data.cpp) or the number patterns
// (formato_numero.cpp). Text patterns ("@", "&", "<", ">", "!") live here.

#include "engine/local/funcoes/formato.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Motor::Local {

using namespace Padroes;

namespace Padroes {

// Matches the whole pattern against the table without regard to case, and returns Nenhum when
// nothing matches. Because only whole names match, a custom pattern that merely contains a name
// falls through to Classificar.
Nomeado NomeDoFormato(QStringView padrao) {
    static const struct {
        const char* nome;
        Nomeado formato;
    } nomes[] = {
        {"general date", Nomeado::DataGeralN},
        {"long date", Nomeado::DataLonga},
        {"medium date", Nomeado::DataMedia},
        {"short date", Nomeado::DataCurtaN},
        {"long time", Nomeado::HoraLongaN},
        {"medium time", Nomeado::HoraMedia},
        {"short time", Nomeado::HoraCurta},
        {"general number", Nomeado::NumeroGeral},
        {"currency", Nomeado::Moeda},
        {"fixed", Nomeado::Fixo},
        {"standard", Nomeado::Padrao},
        {"percent", Nomeado::Porcentagem},
        {"scientific", Nomeado::Cientifico},
        {"yes/no", Nomeado::SimNao},
        {"true/false", Nomeado::VerdadeiroFalso},
        {"on/off", Nomeado::LigadoDesligado},
    };
    // The names run from 5 characters ("fixed") to 14 ("general number"). Any length outside that
    // range cannot match, so the table scan is skipped.
    if (padrao.size() < 5 || padrao.size() > 14) return Nomeado::Nenhum;
    for (const auto& nome : nomes) {
        if (padrao.compare(QLatin1String(nome.nome), Qt::CaseInsensitive) == 0) return nome.formato;
    }
    return Nomeado::Nenhum;
}

// Relies on every date and time name being declared in Nomeado between DataGeralN and HoraCurta.
// Reordering the enum would change which names Compilar treats as dates.
bool NomeDeData(Nomeado n) {
    return n >= Nomeado::DataGeralN && n <= Nomeado::HoraCurta;
}

}  // namespace Padroes

namespace {

// ---------------------------------------------------------------------------------------------
// Text patterns: @ a character or a space, & a character or nothing, < lower case, > upper
// case, ! fill from the left.

QString FormatarTexto(const QString& texto, QStringView padrao) {
    // Case changes apply to the whole value wherever '<' or '>' appears, and each one recases the
    // result of the last, so the last one wins.
    QString valor = texto;
    bool esquerda = false;
    // Literals are stored with a leading backslash so they can never be mistaken for the "@" and
    // "&" placeholders. mid(1) strips that backslash again.
    std::vector<QString> itens;  // "@", "&" or a literal
    for (qsizetype i = 0; i < padrao.size(); ++i) {
        const QChar c = padrao[i];
        if (c == QLatin1Char('<'))
            valor = valor.toLower();
        else if (c == QLatin1Char('>'))
            valor = valor.toUpper();
        else if (c == QLatin1Char('!'))
            esquerda = true;
        else if (c == QLatin1Char('@') || c == QLatin1Char('&'))
            itens.emplace_back(c);
        else if (c == QLatin1Char('\\') && i + 1 < padrao.size())
            itens.push_back(QStringLiteral("\\") + padrao[++i]);
        else if (c == QLatin1Char('"')) {
            // An unclosed quote takes the rest of the pattern as literal text.
            const qsizetype fim = padrao.indexOf(QLatin1Char('"'), i + 1);
            itens.push_back(QStringLiteral("\\") +
                            padrao.mid(i + 1, (fim < 0 ? padrao.size() : fim) - i - 1).toString());
            i = fim < 0 ? padrao.size() : fim;
        } else
            itens.push_back(QStringLiteral("\\") + c);
    }
    int lugares = 0;
    for (const QString& item : itens) {
        if (item == QLatin1String("@") || item == QLatin1String("&")) ++lugares;
    }
    // With no placeholders, the value comes first and every literal follows it. For example, value
    // "ab" with pattern "<x" gives "abx".
    if (lugares == 0) {
        QString resultado = valor;
        for (const QString& item : itens) resultado += item.mid(1);
        return lugares == 0 && itens.empty() ? valor : resultado;
    }
    std::vector<QString> saida(itens.size());
    // Left fill: placeholders take characters from the front of the value. Leftover characters are
    // appended at the end. For example, "!@@@" with "ab" gives "ab " (a trailing space), and "!@"
    // with "abc" gives "abc".
    if (esquerda) {
        qsizetype usado = 0;
        for (size_t k = 0; k < itens.size(); ++k) {
            if (itens[k].startsWith(QLatin1Char('\\')))
                saida[k] = itens[k].mid(1);
            else if (usado < valor.size())
                saida[k] = valor[usado++];
            else if (itens[k] == QLatin1String("@"))
                saida[k] = QStringLiteral(" ");
        }
        QString resultado;
        for (const QString& s : saida) resultado += s;
        return resultado + valor.mid(usado);
    }
    // Right fill, the default: walk from the last item backwards, with each placeholder taking the
    // value's last unused character. An empty "@" becomes a space and an empty "&" becomes
    // nothing. For example, "@@@" with "a" gives "  a".
    qsizetype restante = valor.size();
    size_t primeiro = itens.size();
    for (size_t k = itens.size(); k-- > 0;) {
        if (itens[k].startsWith(QLatin1Char('\\'))) {
            saida[k] = itens[k].mid(1);
            continue;
        }
        primeiro = k;
        if (restante > 0)
            saida[k] = valor[--restante];
        else if (itens[k] == QLatin1String("@"))
            saida[k] = QStringLiteral(" ");
    }
    // Characters left over when placeholders run out go in front of the first placeholder, so no
    // text is lost. For example, "@@" with "abc" gives "abc".
    if (restante > 0 && primeiro < itens.size()) saida[primeiro].prepend(valor.left(restante));
    QString resultado;
    for (const QString& s : saida) resultado += s;
    return resultado;
}

enum class TipoPadrao { Data, Numero, Texto };

// Number markers outrank date markers, which outrank text markers. For example, "0.00 d" is a
// number pattern and "dd/mm" a date pattern. Quoted text and backslash-escaped characters are
// skipped, and a pattern with no marker at all counts as a number pattern.
TipoPadrao Classificar(QStringView padrao) {
    bool data = false, numero = false, texto = false, aspas = false;
    for (qsizetype i = 0; i < padrao.size(); ++i) {
        const QChar c = padrao[i];
        if (c == QLatin1Char('"')) {
            aspas = !aspas;
            continue;
        }
        if (aspas) continue;
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        // A character outside ASCII becomes 0, which matches no marker.
        const char l = char(c.toLower().unicode() < 128 ? c.toLower().unicode() : 0);
        if (l == '0' || l == '#' || l == '%')
            numero = true;
        else if (l == 'e' && i + 1 < padrao.size() &&
                 (padrao[i + 1] == QLatin1Char('+') || padrao[i + 1] == QLatin1Char('-')))
            numero = true;
        else if (l == '@' || l == '&' || l == '<' || l == '>' || l == '!')
            texto = true;
        else if (l && std::string_view("dmyhnswqcta").find(l) != std::string_view::npos)
            data = true;
    }
    if (numero) return TipoPadrao::Numero;
    if (data) return TipoPadrao::Data;
    if (texto) return TipoPadrao::Texto;
    return TipoPadrao::Numero;
}

// A pattern read once per statement: FORMAT's pattern argument is usually a constant.
struct PadraoCompilado {
    Nomeado nome = Nomeado::Nenhum;
    TipoPadrao tipo = TipoPadrao::Numero;
    std::vector<ItemData> itens;  // custom date patterns
};

// Only custom date patterns are parsed up front into items. Number and text patterns are read
// again from the pattern text each time FormatarCompilado runs.
PadraoCompilado Compilar(QStringView padrao, const DadosLocal& dados) {
    PadraoCompilado compilado;
    compilado.nome = NomeDoFormato(padrao);
    compilado.tipo = compilado.nome != Nomeado::Nenhum
                         ? (NomeDeData(compilado.nome) ? TipoPadrao::Data : TipoPadrao::Numero)
                         : Classificar(padrao);
    if (compilado.tipo == TipoPadrao::Data && compilado.nome == Nomeado::Nenhum)
        compilado.itens = LerPadraoData(padrao, dados);
    return compilado;
}

QString FormatarCompilado(sqlite3_value* valor, QStringView padrao, const PadraoCompilado& compilado,
                          const DadosLocal& dados, int primeiroDia, int primeiraSemana) {
    const bool texto = sqlite3_value_type(valor) == SQLITE_TEXT;
    const QString textoValor = texto ? TextoDe(valor) : QString();
    // An empty pattern gives the value's plain text.
    if (padrao.isEmpty()) return texto ? textoValor : TextoDe(valor);

    const Nomeado nome = compilado.nome;
    const TipoPadrao tipo = compilado.tipo;
    if (tipo == TipoPadrao::Texto) return FormatarTexto(TextoDe(valor), padrao);

    if (tipo == TipoPadrao::Data) {
        std::optional<DataCivil> data;
        // A number is taken as a day number. A text is tried first as a date, then as a number in
        // the regional style read as days.
        if (!texto)
            data = CivilDeDias(sqlite3_value_double(valor));
        else if (!(data = TextoParaCivil(textoValor, dados.local))) {
            if (auto numero = LerNumeroRegional(textoValor, dados)) data = CivilDeDias(*numero);
        }
        if (!data) {
            if (texto) return textoValor;  // not a date: the text as it is
            // A number outside the dialect's dates is an error, whereas an unreadable text is
            // simply returned unchanged.
            ErroEstouro();
        }
        if (nome != Nomeado::Nenhum) return FormatarNomeadoData(*data, nome, dados);
        return FormatarItens(*data, compilado.itens, dados, primeiroDia, primeiraSemana);
    }

    double numero;
    if (!texto) {
        numero = sqlite3_value_double(valor);
    } else if (auto lido = LerNumeroRegional(textoValor, dados)) {
        numero = *lido;
    } else if (auto data = TextoParaCivil(textoValor, dados.local)) {
        numero = DiasDeCivil(*data);
    } else {
        return textoValor;  // not a number: the text as it is
    }
    return FormatarNumero(numero, padrao, dados);
}

// Keeps the pattern text beside its compiled form, because number and text patterns are read from
// the text on every call.
struct PadraoGuardado {
    QString texto;
    PadraoCompilado compilado;
};

}  // namespace

// Compiles the pattern on every call, with no caching; Func_Format is the path that reuses a
// compiled pattern.
QString Formatar(sqlite3_value* valor, QStringView padrao, const DadosLocal& dados, int primeiroDia,
                 int primeiraSemana) {
    return FormatarCompilado(valor, padrao, Compilar(padrao, dados), dados, primeiroDia, primeiraSemana);
}

// FORMAT(value [, pattern [, first day of week [, first week of year]]]): null stays null.
void Func_Format(sqlite3_context* contexto, int argc, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    int primeiroDia = 1, primeiraSemana = 1;
    if (argc > 2 && !Nulo(argv[2])) {
        const long long dia = InteiroDe(argv[2]);
        if (dia < 0 || dia > 7) ErroArgumento();
        // Qt numbers days Monday 1 to Sunday 7, so %7+1 turns the locale's Sunday (7) into 1 and
        // Monday (1) into 2. That puts it on the dialect's Sunday-first scale.
        primeiroDia = dia == 0 ? QLocale().firstDayOfWeek() % 7 + 1 : int(dia);
    }
    if (argc > 3 && !Nulo(argv[3])) {
        const long long semana = InteiroDe(argv[3]);
        if (semana < 0 || semana > 3) ErroArgumento();
        primeiraSemana = semana == 0 ? 1 : int(semana);
    }
    const DadosLocal& dados = Dados();
    // A missing or null pattern formats with the empty pattern, which gives the value's text.
    if (argc < 2 || Nulo(argv[1])) return ResultadoTexto(contexto, Formatar(argv[0], {}, dados));
    // Slot 1 is the pattern argument. When SQLite still holds a compiled pattern from an earlier
    // row, it is reused without reading the text again.
    auto* guardado = static_cast<PadraoGuardado*>(sqlite3_get_auxdata(contexto, 1));
    std::unique_ptr<PadraoGuardado> novo;
    if (!guardado) {
        novo = std::make_unique<PadraoGuardado>();
        novo->texto = TextoDe(argv[1]);
        novo->compilado = Compilar(novo->texto, dados);
        guardado = novo.get();
    }
    // The result must be produced before ownership passes to SQLite, since guardado points into
    // novo and novo may be freed by the call below.
    ResultadoTexto(contexto, FormatarCompilado(argv[0], guardado->texto, guardado->compilado, dados,
                                               primeiroDia, primeiraSemana));
    if (novo) {
        // SQLite keeps it while the pattern is a constant of the statement, and may free it at once
        sqlite3_set_auxdata(contexto, 1, novo.release(),
                            [](void* p) { delete static_cast<PadraoGuardado*>(p); });
    }
}

}  // namespace Motor::Local
