/*
 * Checks a rules text line by line into the list texts of its rules and the problems that refuse
 * it, and writes the built-in rules back in that same text form. LerArquivoRegras opens a file and
 * passes its bytes to LerTextoRegras, which keeps going after a problem so every problem is told
 * at once. TextoProblemasRegras makes those problems into one message. TextoRegrasEmbutidas writes
 * each empty built-in keyword as "*", because the check refuses an empty keyword.
 */
#include "app/ferramentas/regras_arquivo.h"

#include "app/regras_ncm.h"
#include "util/motivo_arquivo.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <optional>

namespace {

// Only ASCII digits count: "0403" passes, but "403a", a one-digit "4" or a nine-digit code fails.
// An empty code, as in "| IOG", fails on its length.
bool CodigoValido(const QString& codigo) {
    if (codigo.size() < 2 || codigo.size() > 8) return false;
    for (const QChar c : codigo)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The first character of a keyword that a product's description cannot hold as typed: control
// characters (a NUL, a tab, a line break) and code points that are not characters (unassigned,
// halves of a surrogate pair). Such a keyword would select nothing, silently.
std::optional<char32_t> CaractereQueNaoCasa(const QString& palavra) {
    // Works on whole code points, so a character outside the basic plane is judged as one
    // character, not as its two UTF-16 halves; the first offending one is returned.
    for (const char32_t c : palavra.toUcs4()) {
        const QChar::Category categoria = QChar::category(c);
        if (categoria == QChar::Other_Control || categoria == QChar::Other_Surrogate ||
            categoria == QChar::Other_NotAssigned || QChar::isNonCharacter(c))
            return c;
    }
    return std::nullopt;
}

// A keyword as the message can show it: control characters as "?".
QString Visivel(const QString& palavra) {
    // Works on UTF-16 units, so a tab or line break in the keyword cannot break the message's
    // line.
    QString visivel = palavra;
    for (QChar& c : visivel)
        if (c.category() == QChar::Other_Control) c = QLatin1Char('?');
    return visivel;
}

}  // namespace

RegrasLidas LerTextoRegras(const QByteArray& conteudo) {
    RegrasLidas lidas;
    QByteArray bytes = conteudo;
    // A UTF-8 byte-order mark is dropped only at the very start, before the split, so it never
    // reaches the first rule's code.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QHash<QString, int> vistas;  // a rule's normal form -> its line
    // Splits on LF alone; a CR left by CRLF files is removed by the trim below. Reported line
    // numbers are 1-based.
    const QList<QByteArray> linhas = bytes.split('\n');
    for (qsizetype indice = 0; indice < linhas.size(); ++indice) {
        const int numero = static_cast<int>(indice + 1);
        auto problema = [&lidas, numero](const QString& motivo) {
            lidas.problemas.push_back({numero, motivo});
        };
        // A fresh decoder for each line keeps one bad line from marking every later line as an
        // error too.
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString linha = utf8(linhas[indice]);
        if (utf8.hasError()) {
            problema(QStringLiteral("a linha não pôde ser lida (não é texto UTF-8)"));
            continue;
        }
        // A "#" at the start makes the whole line a comment; one after a space ends the rule, so
        // "0403 | IOG # iogurtes" keeps "0403 | IOG".
        const qsizetype comentario = linha.indexOf(QLatin1Char('#'));
        // A "#" glued to a keyword ("IOG#1") would silently cut the keyword short; a comment after
        // a rule is set apart by a space.
        if (comentario > 0 && !linha.at(comentario - 1).isSpace()) {
            problema(
                QStringLiteral("\"#\" colado a uma palavra: o resto da linha seria comentário (deixe um "
                               "espaço antes do #)"));
            continue;
        }
        if (comentario >= 0) linha.truncate(comentario);
        linha = linha.trimmed();
        if (linha.isEmpty()) continue;

        const qsizetype separador = linha.indexOf(QLatin1Char('|'));
        if (separador < 0) {
            problema(QStringLiteral("falta o separador \"|\" (use NCM | PALAVRA;PALAVRA)"));
            continue;
        }
        // A second "|" would become part of the keyword, which no description holds.
        if (linha.indexOf(QLatin1Char('|'), separador + 1) >= 0) {
            problema(QStringLiteral("mais de um separador \"|\" (use NCM | PALAVRA;PALAVRA)"));
            continue;
        }
        const QString codigo = linha.left(separador).trimmed();
        const QString palavrasChave = linha.mid(separador + 1).trimmed();
        if (codigo.isEmpty() && palavrasChave.isEmpty()) {
            problema(QStringLiteral("regra vazia"));
            continue;
        }
        // Both the code and the keywords are checked even when one of them fails, so one line can
        // report two problems; within the keywords, only the first bad one is told.
        bool valida = true;
        if (!CodigoValido(codigo)) {
            problema(QStringLiteral("NCM \"%1\" inválido: use de 2 a 8 dígitos").arg(codigo));
            valida = false;
        }
        const QStringList palavras = SepararPalavrasChave(palavrasChave);
        for (const QString& palavra : palavras) {
            if (palavra.isEmpty()) {
                problema(QStringLiteral("palavra-chave vazia (\";\" sobrando ou repetido)"));
                valida = false;
                break;
            }
            if (const auto invalido = CaractereQueNaoCasa(palavra)) {
                // Shows the code point in at least four upper-case hex digits: a tab, 9, becomes
                // U+0009.
                problema(QStringLiteral("palavra-chave \"%1\" com um caractere que nenhuma descrição tem "
                                        "(código U+%2)")
                             .arg(Visivel(palavra))
                             .arg(QString::number(static_cast<uint>(*invalido), 16)
                                      .toUpper()
                                      .rightJustified(4, QLatin1Char('0'))));
                valida = false;
                break;
            }
        }
        if (!valida) continue;
        const QString texto = palavras.join(QLatin1Char(';'));
        // The duplicate key upper-cases the keywords but not the code, so "0403 | iog" repeats
        // "0403 | IOG". The first line is kept, and the later one is reported with the first one's
        // number.
        const QString normal = codigo + QLatin1Char('|') + texto.toUpper();
        if (const auto anterior = vistas.constFind(normal); anterior != vistas.constEnd()) {
            problema(QStringLiteral("regra repetida (igual à da linha %1)").arg(anterior.value()));
            continue;
        }
        vistas.insert(normal, numero);
        // Keeps the keywords as typed, joined by ";" without spaces, with " | " between code and
        // keywords: the list's form.
        lidas.itens << codigo + QStringLiteral(" | ") + texto;
    }
    if (lidas.problemas.empty() && lidas.itens.isEmpty())
        lidas.problemas.push_back({0, QStringLiteral("o arquivo não tem nenhuma regra")});
    return lidas;
}

RegrasLidas LerArquivoRegras(const QString& caminho) {
    QFile arquivo(caminho);
    // A file that cannot be opened becomes a line-0 problem rather than an exception, so it is
    // refused like any other bad file.
    if (!arquivo.open(QIODevice::ReadOnly)) {
        RegrasLidas lidas;
        lidas.problemas.push_back({0, QStringLiteral("o arquivo não pôde ser aberto: %1")
                                          .arg(Rotinas::MotivoFalhaArquivo(arquivo, caminho, false))});
        return lidas;
    }
    return LerTextoRegras(arquivo.readAll());
}

QString TextoProblemasRegras(const QString& caminho, const std::vector<ProblemaRegras>& problemas) {
    QString texto =
        QStringLiteral("O arquivo de regras %1 não foi usado:").arg(QDir::toNativeSeparators(caminho));
    for (const ProblemaRegras& problema : problemas) {
        texto += QStringLiteral("\r\n");
        // Line-0 problems, which concern the whole file, get no line prefix. Each problem starts
        // on its own CRLF line.
        if (problema.linha > 0) texto += QStringLiteral("linha %1: ").arg(problema.linha);
        texto += problema.motivo;
    }
    return texto;
}

QByteArray TextoRegrasEmbutidas() {
    QString texto = QStringLiteral(
        "# Regras do Converte: NCM | PALAVRA;PALAVRA (uma regra por linha; # inicia um comentário).\n"
        "# O produto entra na regra quando o NCM começa pelo código, a situação de Pis é 6 e a\n"
        "# descrição contém uma das palavras (sem palavras: todos os produtos do código).\n"
        "# A palavra é procurada como está escrita, caractere por caractere; só a palavra * sozinha\n"
        "# vale por qualquer descrição preenchida.\n");
    for (const RegraNCM& regra : RegrasNCM()) {
        QStringList palavras = SepararPalavrasChave(QString::fromUtf8(regra.palavrasChave));
        // An empty keyword would be refused by LerTextoRegras as an empty keyword; "*" passes that
        // check.
        for (QString& palavra : palavras)
            if (palavra.isEmpty()) palavra = QStringLiteral("*");
        texto += QString::fromUtf8(regra.codigo) + QStringLiteral(" | ") + palavras.join(QLatin1Char(';')) +
                 QLatin1Char('\n');
    }
    return texto.toUtf8();
}
