/*
 * Plans, applies and undoes the replacement of the products' NCM by the check's suggestion, with a
 * CSV journal on disk as the link between the two runs. PlanejarCorrecaoNCM reads the register
 * once and keeps only rows that the undo will be able to find again. The caller then writes those
 * rows with GravarDiarioNCM before AplicarCorrecaoNCM changes the table. The undo reads the
 * journal back with LerDiarioNCM, and PlanejarDesfazerNCM checks it against the register as it is
 * now. Both plans group rows by their code and NCM, folded the way the databases compare them in a
 * WHERE.
 */
#include "app/correcao_ncm.h"

#include "app/ferramentas/arquivo_csv.h"
#include "app/ferramentas/diario_execucao.h"
#include "app/tabela_ncm.h"
#include "app/verificacao_ncm.h"
#include "dblayer/camada_basedados.h"
#include "util/arquivo_duravel.h"
#include "util/rotinas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <map>
#include <unordered_map>

namespace {

const QString kFormatoHora = QStringLiteral("dd/MM/yyyy HH:mm:ss");
const QString kQuebra = QStringLiteral("\r\n");
// The journal's fields: date and time, operation, code, description, NCM before, NCM after;
// LerDiarioNCM rejects a line with any other count.
constexpr int kColunas = 6;
// Only this many codes are named in a message, and the rest are given as a count.
constexpr qsizetype kCodigosListados = 100;

QString SemBrancosFinais(const QString& texto) {
    qsizetype fim = texto.size();
    while (fim > 0 && texto[fim - 1] == QLatin1Char(' ')) --fim;
    return texto.left(fim);
}

// How the databases compare a code or an NCM in a WHERE: capitals aside (both kinds) and trailing
// blanks aside (the server's). Rows that compare equal are one group to the statements.
QString Chave(const QString& texto) {
    // Trailing blanks are removed and then the case is folded, so "ab12 " and "AB12" give the same
    // key.
    return SemBrancosFinais(texto).toCaseFolded();
}

using ChaveGrupo = std::pair<QString, QString>;  // code, NCM

struct HashGrupo {
    size_t operator()(const ChaveGrupo& chave) const {
        // The NCM's hash is multiplied before the XOR, so a key whose two texts are equal does not
        // always hash to zero.
        return qHash(chave.first) ^ (qHash(chave.second) * 31u);
    }
};

bool UmaLinhaSo(const QString& texto) {
    return !texto.contains(QLatin1Char('\r')) && !texto.contains(QLatin1Char('\n'));
}

QString UmaLinha(QString texto) {
    texto.replace(QLatin1Char('\r'), QLatin1Char(' '));
    texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return texto;
}

Motor::RecordsetPtr Consultar(Camada_BaseDados& base, const QString& sql) {
    qint16 tempo = 270;
    // The recordset is closed by the caller once it has been read through.
    return base.CONSULTA_Carregar(sql, false, true, tempo);
}

// A literal of the open database's dialect for a text from the register, exactly as stored.
QString Literal(Camada_BaseDados& base, const QString& texto) {
    // Unlike LiteralTexto, this trims blanks on both sides of the layer's literal, so the WHERE
    // matches the stored text exactly.
    return base.Con_Texto(texto).trimmed();
}

QString Codigos(const QStringList& codigos) {
    // With 130 codes, the first 100 are joined by ", " and " e mais 30" is added.
    QString texto = codigos.mid(0, kCodigosListados).join(QStringLiteral(", "));
    if (codigos.size() > kCodigosListados)
        texto += QStringLiteral(" e mais %1").arg(codigos.size() - kCodigosListados);
    return texto;
}

}  // namespace

PlanoCorrecaoNCM PlanejarCorrecaoNCM(Camada_BaseDados& base, const TabelaNCM& tabela) {
    struct Grupo {
        qint64 outros = 0;        // rows of the group that the correction leaves as they are
        QSet<QString> originais;  // the exact NCMs the corrected rows come from
        std::vector<LinhaCorrecaoNCM> linhas;
    };
    // Each group is one (code, NCM after) key. It holds the rows that would end with that NCM,
    // whether they are corrected or already hold it.
    std::unordered_map<ChaveGrupo, Grupo, HashGrupo> grupos;
    PlanoCorrecaoNCM plano;
    auto registros = Consultar(base, QStringLiteral("SELECT CODIGO, DESCRICAO, NCM FROM TABELA_PRO"));
    const Motor::FieldPtr campoCodigo = registros->Campo(0);
    const Motor::FieldPtr campoDescricao = registros->Campo(1);
    const Motor::FieldPtr campoNcm = registros->Campo(2);
    for (; !registros->Eof(); registros->MoveNext()) {
        const QVariant codigo = campoCodigo->Value();
        const QVariant ncm = campoNcm->Value();
        const DiagnosticoNCM diagnostico = DiagnosticarNCM(ncm, tabela);
        if (codigo.isNull()) {
            // A row without a code cannot be named in an UPDATE or in the journal, so it is only
            // counted, and only when it has a suggestion.
            if (!diagnostico.sugerido.isEmpty()) ++plano.semCodigo;
            continue;
        }
        const QString textoCodigo = codigo.toString();
        const QString textoNcm = ncm.toString();
        // A row without a suggestion goes into the group of the NCM it already holds. After the
        // correction it would be mixed with the corrected rows, so it counts in `outros`.
        const QString depois = diagnostico.sugerido.isEmpty() ? textoNcm : diagnostico.sugerido;
        // The key uses the folded code and NCM, so rows that the statements would treat as one go
        // into the same group.
        Grupo& grupo = grupos[{Chave(textoCodigo), Chave(depois)}];
        if (diagnostico.sugerido.isEmpty()) {
            ++grupo.outros;
            continue;
        }
        // The exact stored NCM is kept, not the folded key: two spellings of the same NCM that
        // both become one suggestion make the group impossible to undo.
        grupo.originais.insert(textoNcm);
        // A line break in the code or the NCM would not read back the same from the journal.
        if (!UmaLinhaSo(textoCodigo) || !UmaLinhaSo(textoNcm)) ++grupo.outros;
        // The description is flattened to one line here so that it does not break the journal's
        // line structure; the code and the NCM are kept exactly as stored.
        grupo.linhas.push_back({{},
                                kOperacaoCorrigirNCM,
                                textoCodigo,
                                UmaLinha(campoDescricao->Value().toString()),
                                textoNcm,
                                diagnostico.sugerido});
    }
    registros->Close();
    // A group's rows can be put back only when every one of them came from the same NCM.
    for (auto& [chave, grupo] : grupos) {
        if (grupo.linhas.empty()) continue;
        // Example: code "7" holds two rows stored as "2203.00.00", and both are suggested
        // "22030000". Then `outros` is 0 and `originais` has one entry, so both rows change. If a
        // third row of "7" already held "22030000", all three rows would be left as they are.
        if (grupo.outros == 0 && grupo.originais.size() == 1) {
            for (LinhaCorrecaoNCM& linha : grupo.linhas) plano.linhas.push_back(std::move(linha));
        } else {
            // Only the rows that had a suggestion are counted as indistinguishable; rows with no
            // suggestion in that group are not counted.
            plano.indistinguiveis += static_cast<qint64>(grupo.linhas.size());
        }
    }
    // A stable sort keeps the order the register returned for rows that share a code; the
    // comparison uses the exact code text, not the folded key.
    std::stable_sort(
        plano.linhas.begin(), plano.linhas.end(),
        [](const LinhaCorrecaoNCM& a, const LinhaCorrecaoNCM& b) { return a.codigo < b.codigo; });
    return plano;
}

qint64 AplicarCorrecaoNCM(Camada_BaseDados& base, const std::vector<LinhaCorrecaoNCM>& linhas) {
    // One statement per code and NCM as stored: the rows of a code that held one NCM all take the
    // same one.
    std::map<std::pair<QString, QString>, QString> comandos;
    for (const LinhaCorrecaoNCM& linha : linhas)
        comandos.emplace(std::make_pair(linha.codigo, linha.antes), linha.depois);
    qint64 alterados = 0;
    // The edit buffer is cleared once; each pass sets only the NCM field again before its UPDATE.
    base.EDITAR_Limpar();
    for (const auto& [chave, depois] : comandos) {
        base.EDITAR_CampoValor(QStringLiteral("NCM"), Literal(base, depois), 1);
        base.EDITAR_Executar_UPDATE(QStringLiteral("TABELA_PRO"),
                                    QStringLiteral("CODIGO = ") + Literal(base, chave.first) +
                                        QStringLiteral(" AND NCM = ") + Literal(base, chave.second),
                                    true, false, 270);
        // The affected-row counts are added up, so the result counts rows, not statements: one
        // statement can change several rows of the same code.
        alterados += base.RegistrosAfetados;
    }
    return alterados;
}

PlanoDesfazerNCM PlanejarDesfazerNCM(Camada_BaseDados& base, const std::vector<LinhaCorrecaoNCM>& diario,
                                     const QDateTime& agora) {
    // The rows each code holds now, per NCM.
    std::unordered_map<ChaveGrupo, qint64, HashGrupo> atuais;
    auto registros =
        Consultar(base, QStringLiteral("SELECT CODIGO, NCM FROM TABELA_PRO WHERE CODIGO IS NOT NULL"));
    const Motor::FieldPtr campoCodigo = registros->Campo(0);
    const Motor::FieldPtr campoNcm = registros->Campo(1);
    for (; !registros->Eof(); registros->MoveNext())
        ++atuais[{Chave(campoCodigo->Value().toString()), Chave(campoNcm->Value().toString())}];
    registros->Close();

    struct Grupo {
        QSet<QString> anteriores;
        std::vector<const LinhaCorrecaoNCM*> linhas;
    };
    // An ordered map keeps the plan's lines and the listed codes in the same key order on every
    // run.
    std::map<ChaveGrupo, Grupo> grupos;
    for (const LinhaCorrecaoNCM& linha : diario) {
        Grupo& grupo = grupos[{Chave(linha.codigo), Chave(linha.depois)}];
        grupo.anteriores.insert(linha.antes);
        grupo.linhas.push_back(&linha);
    }
    PlanoDesfazerNCM plano;
    QSet<QString> listados;
    for (const auto& [chave, grupo] : grupos) {
        const qint64 linhas = static_cast<qint64>(grupo.linhas.size());
        const auto agoraComDepois = atuais.find(chave);
        const qint64 comDepois = agoraComDepois == atuais.end() ? 0 : agoraComDepois->second;
        // A group goes back only when it had one prior NCM and the register now holds exactly as
        // many rows with the corrected NCM as the journal changed. Example: 3 lines of code "7" to
        // "22030000", and 3 such rows now, means all 3 revert. If there are 2 or 4, the code is
        // listed as changed instead.
        if (grupo.anteriores.size() == 1 && comDepois == linhas) {
            for (const LinhaCorrecaoNCM* linha : grupo.linhas)
                plano.linhas.push_back({agora, kOperacaoDesfazerNCM, linha->codigo, linha->descricao,
                                        linha->depois, linha->antes});
            continue;
        }
        if (grupo.anteriores.size() == 1 && comDepois == 0) {
            // Back already (the undo ran before): nothing to do and nothing to tell.
            const auto comAntes = atuais.find({chave.first, Chave(*grupo.anteriores.begin())});
            // The group is treated as already undone only if at least as many rows now hold the
            // prior NCM; otherwise it falls through and is listed.
            if (comAntes != atuais.end() && comAntes->second >= linhas) continue;
        }
        for (const LinhaCorrecaoNCM* linha : grupo.linhas)
            if (!listados.contains(linha->codigo)) {
                listados.insert(linha->codigo);
                plano.alterados << linha->codigo;
            }
    }
    return plano;
}

QString CabecalhoDiarioNCM() {
    // The same header starts each journal and is the test EhDiarioNCM and LerDiarioNCM use to
    // recognise one.
    return ArquivoCSV::Linha({QStringLiteral("Data e hora"), QStringLiteral("Operação"),
                              QStringLiteral("Código"), QStringLiteral("Descrição"),
                              QStringLiteral("NCM antes"), QStringLiteral("NCM depois")});
}

QString GravarDiarioNCM(const QString& pasta, const QString& operacao, const QDateTime& inicio,
                        const std::vector<LinhaCorrecaoNCM>& linhas) {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(pasta))
        throw Rotinas::ErroArquivo(Rotinas::ErroArquivo::ErroAcessoCaminho,
                                   QStringLiteral("Não foi possível criar a pasta dos diários %1")
                                       .arg(QDir::toNativeSeparators(pasta)));
    // Example name: operation "corrigir-ncm" started at 14:05:09 gives
    // "corrigir-ncm_<date>_14-05-09.csv"; later tries add "_2", "_3" and so on.
    const QString base = operacao + inicio.toString(QStringLiteral("_yyyy-MM-dd_HH-mm-ss"));
    QFile arquivo;
    for (int vez = 1;; ++vez) {
        arquivo.setFileName(QDir(pasta).filePath(vez == 1 ? base + QStringLiteral(".csv")
                                                          : base + QStringLiteral("_%1.csv").arg(vez)));
        // A journal is never written over.
        if (arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) break;
        // A failed open when no file of that name exists means the folder cannot be written, so
        // there is no further try; suffixes stop after the 1000th name.
        if (!arquivo.exists() || vez >= 1000)
            throw Rotinas::ErroArquivo(Rotinas::ErroArquivo::ErroAcessoCaminho,
                                       QStringLiteral("Não foi possível gravar o diário %1")
                                           .arg(QDir::toNativeSeparators(arquivo.fileName())));
    }
    QString texto = CabecalhoDiarioNCM() + kQuebra;
    for (const LinhaCorrecaoNCM& linha : linhas) {
        // Lines without their own time, such as the correction's lines, take the run's start time.
        const QDateTime quando = linha.quando.isValid() ? linha.quando : inicio;
        texto += ArquivoCSV::Linha({quando.toString(kFormatoHora), operacao, linha.codigo,
                                    UmaLinha(linha.descricao), linha.antes, linha.depois}) +
                 kQuebra;
    }
    // The BOM comes first and the text is written as UTF-8; the readers below remove those three
    // bytes before they compare the header.
    const QByteArray bytes = QByteArray(ArquivoCSV::kBOM) + texto.toUtf8();
    // The file must be complete and forced to disk before the caller goes on to change the table;
    // a short write or a failed flush raises the same error.
    if (arquivo.write(bytes) != bytes.size() || !Rotinas::ForcarParaDisco(arquivo))
        throw Rotinas::ErroArquivo(Rotinas::ErroArquivo::ErroAcessoCaminho,
                                   QStringLiteral("Não foi possível gravar o diário %1")
                                       .arg(QDir::toNativeSeparators(arquivo.fileName())));
    return arquivo.fileName();
}

bool EhDiarioNCM(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) return false;
    // Only the first line is read, at most 4096 bytes, so a large file that is not a journal costs
    // little to check.
    QByteArray primeira = arquivo.readLine(4096);
    if (primeira.startsWith(ArquivoCSV::kBOM)) primeira.remove(0, 3);
    return QString::fromUtf8(primeira).trimmed() == CabecalhoDiarioNCM();
}

std::vector<LinhaCorrecaoNCM> LerDiarioNCM(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Rotinas::ErroArquivo(
            Rotinas::ErroArquivo::ArquivoNaoEncontrado,
            QStringLiteral("Não foi possível abrir o diário %1").arg(QDir::toNativeSeparators(caminho)));
    QByteArray conteudo = arquivo.readAll();
    if (conteudo.startsWith(ArquivoCSV::kBOM)) conteudo.remove(0, 3);
    // Lines are split on "\n" and any "\r" before it is cut, so journals with either line ending
    // can be read.
    const QStringList linhas = QString::fromUtf8(conteudo).split(QLatin1Char('\n'));
    std::vector<LinhaCorrecaoNCM> lidas;
    for (qsizetype indice = 0; indice < linhas.size(); ++indice) {
        QString linha = linhas[indice];
        if (linha.endsWith(QLatin1Char('\r'))) linha.chop(1);
        const int numero = static_cast<int>(indice + 1);
        if (indice == 0) {
            if (linha != CabecalhoDiarioNCM())
                throw ErroDiario(numero, QStringLiteral("o arquivo não é um diário de correção de NCM"));
            continue;
        }
        // Blank lines are skipped, including the empty text after the final line break.
        if (linha.isEmpty()) continue;
        const auto campos = ArquivoCSV::LerLinha(linha);
        if (!campos || campos->size() != kColunas)
            throw ErroDiario(numero, QStringLiteral("linha com %1 campos em vez de %2")
                                         .arg(campos ? campos->size() : 0)
                                         .arg(kColunas));
        // A time that does not match kFormatoHora gives an invalid QDateTime; the line is still
        // accepted.
        LinhaCorrecaoNCM lida{QDateTime::fromString(campos->at(0), kFormatoHora),
                              campos->at(1),
                              campos->at(2),
                              campos->at(3),
                              campos->at(4),
                              campos->at(5)};
        // The after-NCM must not be empty, because the undo plan groups lines by it and looks for
        // rows that hold it now.
        if (lida.depois.isEmpty()) throw ErroDiario(numero, QStringLiteral("NCM depois vazio"));
        lidas.push_back(std::move(lida));
    }
    return lidas;
}

QString TextoConfirmacaoCorrecaoNCM(const PlanoCorrecaoNCM& plano) {
    QString texto = QStringLiteral(
                        "O NCM de %1 produto(s) será trocado pelo NCM sugerido (sem pontos, espaços e "
                        "traços, com o zero inicial que faltava).")
                        .arg(static_cast<qint64>(plano.linhas.size()));
    if (plano.semCodigo > 0)
        texto += kQuebra + kQuebra +
                 QStringLiteral("%1 produto(s) sem código não será(ão) alterado(s).").arg(plano.semCodigo);
    if (plano.indistinguiveis > 0)
        texto += kQuebra + kQuebra +
                 QStringLiteral(
                     "%1 produto(s) com código repetido não será(ão) alterado(s): a correção não "
                     "poderia ser desfeita com certeza.")
                     .arg(plano.indistinguiveis);
    return texto + kQuebra + kQuebra +
           QStringLiteral("Um diário registra cada alteração e permite desfazê-la.") + kQuebra + kQuebra +
           QStringLiteral("Você deseja continuar?") + kQuebra + kQuebra +
           QStringLiteral("Clique em SIM para iniciar") + kQuebra +
           QStringLiteral("Clique em NÃO caso não concorde");
}

QString TextoFinalCorrecaoNCM(qint64 corrigidos, const PlanoCorrecaoNCM& plano, const QString& diario) {
    QString texto =
        QStringLiteral("Correção de NCM finalizada.") + kQuebra + kQuebra +
        (corrigidos < 1 ? QStringLiteral("Nenhum produto foi alterado.")
                        : QStringLiteral("%1 produto(s) teve(tiveram) o NCM corrigido.").arg(corrigidos));
    // Both kinds of rows left alone are given as one total.
    if (plano.semCodigo + plano.indistinguiveis > 0)
        texto += kQuebra + kQuebra +
                 QStringLiteral(
                     "%1 produto(s) com sugestão não foi(foram) alterado(s) (sem código ou com código "
                     "repetido).")
                     .arg(plano.semCodigo + plano.indistinguiveis);
    // An empty path means no journal was written, so no journal line is added.
    if (!diario.isEmpty())
        texto += kQuebra + kQuebra + QStringLiteral("Diário: ") + QDir::toNativeSeparators(diario);
    return texto;
}

QString TextoConfirmacaoDesfazerNCM(const QString& caminhoDiario, const PlanoDesfazerNCM& plano) {
    // Only the file name is shown here, while the closing message shows the full path.
    QString texto = QStringLiteral(
                        "O diário %1 registra correções de NCM. %2 produto(s) voltará(ão) ao NCM "
                        "anterior.")
                        .arg(QFileInfo(caminhoDiario).fileName())
                        .arg(static_cast<qint64>(plano.linhas.size()));
    // Codes beyond the first 100 are given only as a count.
    if (!plano.alterados.isEmpty())
        texto += kQuebra + kQuebra +
                 QStringLiteral("Os produtos alterados depois da correção não serão mexidos: ") +
                 Codigos(plano.alterados) + QLatin1Char('.');
    return texto + kQuebra + kQuebra + QStringLiteral("Você deseja continuar?") + kQuebra + kQuebra +
           QStringLiteral("Clique em SIM para iniciar") + kQuebra +
           QStringLiteral("Clique em NÃO caso não concorde");
}

QString TextoFinalDesfazerNCM(qint64 restaurados, const PlanoDesfazerNCM& plano, const QString& diario) {
    QString texto =
        QStringLiteral("Operação finalizada.") + kQuebra + kQuebra +
        (restaurados < 1
             ? QStringLiteral("Nenhum produto voltou ao NCM anterior.")
             : QStringLiteral("%1 produto(s) voltou(voltaram) ao NCM anterior.").arg(restaurados));
    // Unlike the confirmation, this also states how many codes were left alone.
    if (!plano.alterados.isEmpty())
        texto += kQuebra + kQuebra +
                 QStringLiteral("%1 produto(s) alterado(s) depois da correção não foi(foram) mexido(s): ")
                     .arg(plano.alterados.size()) +
                 Codigos(plano.alterados) + QLatin1Char('.');
    if (!diario.isEmpty())
        texto += kQuebra + kQuebra + QStringLiteral("Diário: ") + QDir::toNativeSeparators(diario);
    return texto;
}
