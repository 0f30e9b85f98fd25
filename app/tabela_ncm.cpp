/*
 * Builds a TabelaNCM from the built-in CSV resource or from a user's file, and answers look-ups on
 * it. LerConteudo removes a leading BOM, requires UTF-8, and treats the text as JSON when its
 * first non-blank character is "{" or "[", otherwise as CSV. Codes of 2 to 7 digits go to niveis_.
 * Codes of 8 digits go both to descricoes_, keyed by their numeric value, and to codigos_, and the
 * first occurrence of a code wins. Concluir then sorts codigos_, which ContemPrefixo and Descricao
 * search by binary search. Every refusal goes through Recusar and throws ErroTabelaNCM, so a
 * caller gets a finished table or an exception.
 */
#include "app/tabela_ncm.h"

#include "app/ferramentas/arquivo_csv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace {

const QString kNomeEmbutida = QStringLiteral("Tabela NCM embutida (2023)");
const QString kRecursoEmbutida = QStringLiteral(":/dados/ncm.csv");

// The digits of a code as the files write it ("0101.21.00", "01.01"); empty when anything but
// digits and dots is there.
QString DigitosCodigo(const QString& codigo) {
    QString digitos;
    digitos.reserve(codigo.size());
    for (const QChar c : codigo.trimmed()) {
        if (c.isDigit() && c.unicode() < 128)
            digitos += c;
        else if (c != QLatin1Char('.'))
            return {};
    }
    return digitos;
}

// Eight ASCII digits as a number (the look-up key); false for anything else.
bool Numero8(QStringView codigo, quint32& numero) {
    // Example: "01012100" gives 1012100. The leading zero is lost, but every key comes from
    // exactly 8 digits, so no two codes share a key. The largest value, 99999999, fits in quint32.
    if (codigo.size() != 8) return false;
    numero = 0;
    for (const QChar c : codigo) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9') return false;
        numero = numero * 10 + (u - u'0');
    }
    return true;
}

// A description of the government's file as plain text: without HTML tags and the few entities it
// uses, with its blanks joined.
QString TextoSimples(QString texto) {
    static const QRegularExpression marcas(QStringLiteral("<[^>]*>"));
    texto.remove(marcas);
    // "&amp;" is replaced last so that a text such as "&amp;lt;" ends as "&lt;" and is not decoded
    // twice into "<". simplified() then joins runs of blanks into one.
    texto.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    texto.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    texto.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    texto.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    texto.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return texto.simplified();
}

// Because of [[noreturn]], callers can use it in an if with no else and no return after it.
[[noreturn]] void Recusar(const QString& arquivo, const QString& motivo) {
    throw ErroTabelaNCM(QStringLiteral("A tabela NCM %1 não pode ser usada: %2.").arg(arquivo, motivo));
}

// The pieces of a joined description: each level's text, its leading dashes taken off.
QStringList Niveis(const QString& descricao) {
    // A run of dashes splits the text only when blanks stand on both sides, so a hyphen inside a
    // word stays. Example: "Animais vivos -- Reprodutores" gives ["Animais vivos",
    // "Reprodutores"].
    static const QRegularExpression separador(QStringLiteral("\\s+-+\\s+"));
    QStringList partes = descricao.split(separador, Qt::SkipEmptyParts);
    for (QString& parte : partes) {
        while (parte.startsWith(QLatin1Char('-'))) parte.remove(0, 1);
        parte = parte.trimmed();
    }
    return partes;
}

}  // namespace

ErroTabelaNCM::ErroTabelaNCM(const QString& mensagem)
    : std::runtime_error(mensagem.toStdString()), mensagem_(mensagem) {}

QString NomeArquivoTabela(const QString& caminho) {
    return QDir::toNativeSeparators(caminho);
}

std::shared_ptr<const TabelaNCM> TabelaNCM::Embutida() {
    // The function-local static is built once. If the resource is missing, the exception ends the
    // initialization without completing it, so the next call tries again. The invalid QDate()
    // keeps every code regardless of end dates. const_pointer_cast lets the name and the flag be
    // set before the table is handed out as const.
    static const std::shared_ptr<const TabelaNCM> embutida = [] {
        QFile recurso(kRecursoEmbutida);
        if (!recurso.open(QIODevice::ReadOnly))
            throw ErroTabelaNCM(QStringLiteral("A tabela NCM embutida no programa não foi encontrada."));
        auto lida = LerConteudo(recurso.readAll(), kNomeEmbutida, QDate());
        auto tabela = std::const_pointer_cast<TabelaNCM>(lida);
        tabela->nome_ = kNomeEmbutida;
        tabela->embutida_ = true;
        return std::shared_ptr<const TabelaNCM>(tabela);
    }();
    return embutida;
}

// Each failure (missing, a folder, cannot open, read error) gets its own message. isReadable is
// only consulted after open fails, to choose between the two wordings.
std::shared_ptr<const TabelaNCM> TabelaNCM::Ler(const QString& caminho, const QDate& hoje) {
    const QString nome = NomeArquivoTabela(caminho);
    const QFileInfo info(caminho);
    if (!info.exists()) Recusar(nome, QStringLiteral("arquivo não encontrado"));
    if (info.isDir()) Recusar(nome, QStringLiteral("é uma pasta, não um arquivo"));
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        Recusar(nome, info.isReadable() ? QStringLiteral("o arquivo não pôde ser aberto")
                                        : QStringLiteral("sem permissão para ler o arquivo"));
    const QByteArray conteudo = arquivo.readAll();
    if (arquivo.error() != QFileDevice::NoError) Recusar(nome, QStringLiteral("erro ao ler o arquivo"));
    return LerConteudo(conteudo, nome, hoje);
}

std::shared_ptr<const TabelaNCM> TabelaNCM::LerConteudo(const QByteArray& bytes, const QString& nome,
                                                        const QDate& hoje) {
    std::shared_ptr<TabelaNCM> tabela(new TabelaNCM);
    // This is the default name. A JSON file with a non-empty update date replaces it below.
    tabela->nome_ = QStringLiteral("Tabela NCM: ") + QFileInfo(nome).fileName();
    QByteArray conteudo = bytes;
    // The BOM is removed before the emptiness and UTF-8 checks, so a file holding only a BOM is
    // refused as empty.
    if (conteudo.startsWith(ArquivoCSV::kBOM)) conteudo.remove(0, 3);
    if (conteudo.trimmed().isEmpty()) Recusar(nome, QStringLiteral("o arquivo está vazio"));

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = utf8.decode(conteudo);
    if (utf8.hasError()) Recusar(nome, QStringLiteral("o arquivo não está em UTF-8"));

    const QString inicio = texto.trimmed().left(1);
    if (inicio == QLatin1String("{") || inicio == QLatin1String("[")) {
        // The government's download: one object with the date of its last update and every level
        // of the nomenclature, each with the dates it is in force.
        QJsonParseError erro{};
        const QJsonDocument documento = QJsonDocument::fromJson(conteudo, &erro);
        if (erro.error != QJsonParseError::NoError)
            Recusar(nome, QStringLiteral("o JSON está corrompido (%1, no caractere %2)")
                              .arg(erro.errorString())
                              .arg(erro.offset));
        const QJsonObject raiz = documento.object();
        const QJsonValue lista = raiz.value(QStringLiteral("Nomenclaturas"));
        // documento.object() of a non-object document is empty, so lista is not an array either.
        // Both tests lead to the same refusal.
        if (!documento.isObject() || !lista.isArray())
            Recusar(nome, QStringLiteral("o JSON não está no formato da Tabela NCM vigente (falta a lista "
                                         "\"Nomenclaturas\")"));
        // Example: a date text "Vigente em ..." becomes "Tabela NCM: vigente em ...".
        const QString data = raiz.value(QStringLiteral("Data_Ultima_Atualizacao_NCM")).toString().trimmed();
        if (!data.isEmpty())
            tabela->nome_ = QStringLiteral("Tabela NCM: ") + data.left(1).toLower() + data.mid(1);

        struct Item {
            QString codigo;
            QString texto;
        };
        std::vector<Item> itens;
        for (const QJsonValue& valor : lista.toArray()) {
            const QJsonObject nomenclatura = valor.toObject();
            const QString codigo = DigitosCodigo(nomenclatura.value(QStringLiteral("Codigo")).toString());
            // Unlike the CSV branch, a JSON entry with a bad code is skipped without refusing the
            // file. This includes codes that DigitosCodigo emptied.
            if (codigo.size() < 2 || codigo.size() > 8) continue;
            const QString descricao =
                TextoSimples(nomenclatura.value(QStringLiteral("Descricao")).toString());
            // Levels are kept whatever their dates. Only 8-digit items are filtered by Data_Fim.
            if (codigo.size() < 8) {
                tabela->niveis_[codigo] = descricao;
                continue;
            }
            const QDate fim =
                QDate::fromString(nomenclatura.value(QStringLiteral("Data_Fim")).toString().trimmed(),
                                  QStringLiteral("dd/MM/yyyy"));
            // An item is dropped only when both dates are valid. A missing or unparsable end date
            // keeps the item, and so does an invalid hoje.
            if (fim.isValid() && hoje.isValid() && fim < hoje) continue;  // no longer in force
            itens.push_back({codigo, descricao});
        }
        // An item's description joins its heading's and its levels' texts, as the built-in table does.
        for (const Item& item : itens) {
            QStringList partes;
            // Only prefixes of 4 to 7 digits are looked up; the 2-digit chapter is left out.
            // Example: for 01012100 the look-ups are "0101", "01012", "010121" and "0101210".
            // Niveis later splits the joined text only where dashes stand between blanks.
            for (int tamanho = 4; tamanho < 8; ++tamanho) {
                const auto nivel = tabela->niveis_.find(item.codigo.left(tamanho));
                if (nivel != tabela->niveis_.end() && !nivel->second.isEmpty()) partes << nivel->second;
            }
            partes << item.texto;
            quint32 numero = 0;
            Numero8(item.codigo, numero);
            // emplace keeps the first description of a repeated code, and the code enters codigos_
            // only once, so Quantidade counts distinct codes.
            if (tabela->descricoes_.emplace(numero, partes.join(QLatin1Char(' '))).second)
                tabela->codigos_.push_back(item.codigo);
        }
    } else {
        // "codigo;descricao", a header line allowed, descriptions quoted when they hold ";".
        const QStringList linhas = texto.split(QLatin1Char('\n'));
        for (qsizetype indice = 0; indice < linhas.size(); ++indice) {
            QString linha = linhas[indice];
            // Removing a final "\r" lets files with CRLF line ends be read the same as files with
            // LF.
            if (linha.endsWith(QLatin1Char('\r'))) linha.chop(1);
            if (linha.trimmed().isEmpty()) continue;
            // A header is recognised only on the first line. A later line starting with "codigo"
            // fails the code check and refuses the file.
            if (indice == 0 && linha.trimmed().startsWith(QLatin1String("codigo"), Qt::CaseInsensitive))
                continue;
            // The common form, eight digits and a quoted description without quotes inside, is
            // taken apart directly (the built-in table is read at every start).
            std::optional<QStringList> campos;
            const qsizetype aspaFinal = linha.size() - 1;
            // Example for the fast path: 01012100;"Reprodutores" has ";" at position 8 and a quote
            // at 9, and its next quote is the last character, so the fields are "01012100" and
            // "Reprodutores". Dotted codes, unquoted descriptions and inner quotes take
            // ArquivoCSV::LerLinha instead.
            if (linha.size() > 10 && linha[8] == QLatin1Char(';') && linha[9] == QLatin1Char('"') &&
                linha.indexOf(QLatin1Char('"'), 10) == aspaFinal)
                campos = QStringList{linha.left(8), linha.mid(10, aspaFinal - 10)};
            else
                campos = ArquivoCSV::LerLinha(linha);
            // Line numbers in the messages count from 1.
            const auto onde = [indice] { return QStringLiteral("linha %1: ").arg(indice + 1); };
            if (!campos || campos->size() < 2)
                Recusar(nome, QStringLiteral("não é JSON nem CSV no formato codigo;descricao (") + onde() +
                                  QStringLiteral("esperados código e descrição separados por \";\")"));
            const QString codigo = DigitosCodigo(campos->at(0));
            if (codigo.size() < 2 || codigo.size() > 8)
                Recusar(nome, QStringLiteral("não é JSON nem CSV no formato codigo;descricao (") + onde() +
                                  QStringLiteral("código NCM inválido \"%1\")").arg(campos->at(0).trimmed()));
            const QString descricao = campos->at(1).trimmed();
            if (codigo.size() < 8) {
                tabela->niveis_[codigo] = descricao;
                continue;
            }
            quint32 numero = 0;
            Numero8(codigo, numero);
            if (tabela->descricoes_.emplace(numero, descricao).second) tabela->codigos_.push_back(codigo);
        }
    }
    tabela->Concluir(nome);
    return tabela;
}

void TabelaNCM::Concluir(const QString& arquivo) {
    // Sorting is needed for the lower_bound searches. All codes have 8 ASCII digits, so comparing
    // the strings gives numeric order.
    if (codigos_.empty()) Recusar(arquivo, QStringLiteral("não há nenhum código NCM de 8 dígitos em vigor"));
    std::sort(codigos_.begin(), codigos_.end());
}

bool TabelaNCM::Contem(QStringView codigo) const {
    quint32 numero = 0;
    // Anything that is not exactly 8 ASCII digits is false before any look-up is made.
    return Numero8(codigo, numero) && descricoes_.count(numero) > 0;
}

// lower_bound finds the first code not below the prefix. All codes starting with the prefix sort
// together from that point, so testing that one code is enough. Example: "0101" finds "01012100"
// and gives true; "0100" finds a code that does not start with it and gives false.
bool TabelaNCM::ContemPrefixo(QStringView codigo) const {
    if (codigo.size() == 8) return Contem(codigo);
    if (codigo.isEmpty() || codigo.size() > 8) return false;
    for (const QChar c : codigo)
        if (c.unicode() < u'0' || c.unicode() > u'9') return false;
    const auto primeiro =
        std::lower_bound(codigos_.begin(), codigos_.end(), codigo,
                         [](const QString& a, QStringView b) { return QStringView(a) < b; });
    return primeiro != codigos_.end() && QStringView(*primeiro).startsWith(codigo);
}

QString TabelaNCM::Descricao(QStringView codigo) const {
    // 8 digits are answered from descricoes_ only. An 8-digit code with no entry is not looked for
    // among the levels.
    if (codigo.size() == 8) {
        quint32 numero = 0;
        if (!Numero8(codigo, numero)) return {};
        const auto achada = descricoes_.find(numero);
        return achada == descricoes_.end() ? QString() : achada->second;
    }
    if (!ContemPrefixo(codigo)) return {};
    const auto nivel = niveis_.find(codigo.toString());
    if (nivel != niveis_.end()) return nivel->second;
    // Without the level's own text: the heading's, the first piece of its first item's description.
    const auto primeiro =
        std::lower_bound(codigos_.begin(), codigos_.end(), codigo,
                         [](const QString& a, QStringView b) { return QStringView(a) < b; });
    const auto cabeca = niveis_.find(primeiro->left(4));
    if (cabeca != niveis_.end()) return cabeca->second;
    // For 8 digits this recursion reads descricoes_ directly, so it goes only one level deep.
    const QStringList partes = Niveis(Descricao(*primeiro));
    return partes.isEmpty() ? QString() : partes.first();
}

QString TabelaNCM::DescricaoCurta(QStringView codigo) const {
    // Taking the last piece of the split description gives the item's own text, without the texts
    // of the levels above it.
    const QStringList partes = Niveis(Descricao(codigo));
    if (partes.isEmpty()) return {};
    QString curta = partes.last();
    // "Outros" alone says nothing: the level above names what it is the rest of.
    static const QRegularExpression resto(QStringLiteral("^(Outr[oa]s|Outr[oa])\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Example: pieces ["Cavalos:", "Outros"] give "Cavalos: Outros". The colon is removed and
    // added back, so it is never doubled. The \b makes "Outros" match but not a longer word that
    // merely starts with "Outro".
    if (partes.size() > 1 && resto.match(curta).hasMatch()) {
        QString acima = partes[partes.size() - 2];
        if (acima.endsWith(QLatin1Char(':'))) acima.chop(1);
        curta = acima + QStringLiteral(": ") + curta;
    }
    return curta;
}
