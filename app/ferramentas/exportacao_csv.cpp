#include "app/ferramentas/exportacao_csv.h"

#include "app/condicao_regra.h"
#include "app/execucao_regra.h"
#include "app/ferramentas/arquivo_csv.h"
#include "app/regras_ncm.h"
#include "dblayer/camada_basedados.h"
#include "util/motivo_arquivo.h"
#include "util/rotinas.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <vector>

QStringList TitulosExportacao() {
    return {QStringLiteral("NCM da regra"),
            QStringLiteral("Palavras-chave"),
            QStringLiteral("Código"),
            QStringLiteral("Descrição"),
            QStringLiteral("NCM"),
            QStringLiteral("Base PIS"),
            QStringLiteral("Alíquota PIS"),
            QStringLiteral("Base Cofins"),
            QStringLiteral("Alíquota Cofins"),
            QStringLiteral("Nova Base PIS"),
            QStringLiteral("Nova Alíquota PIS"),
            QStringLiteral("Nova Base Cofins"),
            QStringLiteral("Nova Alíquota Cofins"),
            QStringLiteral("Nova data")};
}

QString CabecalhoExportacao() {
    return ArquivoCSV::Linha(TitulosExportacao());
}

namespace {

// How often the reading tells how far it is: often enough to keep a window painted and answer a
// close request at once, seldom enough to cost nothing beside the reading.
constexpr qint64 kLinhasPorAviso = 1024;

// What a CSV export keeps in memory before it goes to the file.
constexpr qsizetype kBytesPorGravacao = 1 << 20;

}  // namespace

bool LerProdutosExportacao(Camada_BaseDados& base, const QStringList& regras,
                           const std::function<void(const ProdutoExportado&)>& produto,
                           const ProgressoExportacao& progresso) {
    // The conditions once: counting and reading use the very same.
    std::vector<QString> condicoes;
    condicoes.reserve(static_cast<size_t>(regras.size()));
    for (const QString& regra : regras)
        condicoes.push_back(CondicaoRegra(base, CodigoDoItem(regra), PalavrasChaveDoItem(regra)) +
                            QStringLiteral(" AND CODIGO IS NOT NULL"));

    // The lines the file will hold, counted first so the progress has its real total; the products
    // are read only once, and never all kept in memory.
    qint64 total = 0;
    if (progresso) {
        for (const QString& condicao : condicoes) {
            if (progresso(0, -1)) return false;
            total += ContarRegra(base, condicao).quantidade;
        }
        if (progresso(0, total)) return false;
    }

    qint64 lidos = 0;
    for (qsizetype indice = 0; indice < regras.size(); ++indice) {
        const QString& regra = regras[indice];
        ProdutoExportado linha;
        linha.codigoRegra = CodigoDoItem(regra);
        linha.palavrasChave = PalavrasChaveDoItem(regra);
        qint16 tempo = 270;
        auto registros = base.CONSULTA_Carregar(
            QStringLiteral(
                "SELECT CODIGO, DESCRICAO, NCM, Base_PIS, Aliquota_PIS, Base_Cofins, Aliquota_Cofins "
                "FROM TABELA_PRO WHERE ") +
                condicoes[static_cast<size_t>(indice)],
            false, true, tempo);
        for (; !registros->Eof(); registros->MoveNext()) {
            linha.codigo = registros->Valor(QStringLiteral("CODIGO"));
            linha.descricao = registros->Valor(QStringLiteral("DESCRICAO"));
            linha.ncm = registros->Valor(QStringLiteral("NCM"));
            linha.basePIS = registros->Valor(QStringLiteral("Base_PIS"));
            linha.aliquotaPIS = registros->Valor(QStringLiteral("Aliquota_PIS"));
            linha.baseCofins = registros->Valor(QStringLiteral("Base_Cofins"));
            linha.aliquotaCofins = registros->Valor(QStringLiteral("Aliquota_Cofins"));
            produto(linha);
            ++lidos;
            if (progresso && lidos % kLinhasPorAviso == 0 && progresso(lidos, std::max(total, lidos))) {
                registros->Close();
                return false;
            }
        }
        registros->Close();
    }
    // The last word comes after the last line: a stop asked for now finds nothing left to stop.
    if (progresso) progresso(lidos, lidos);
    return true;
}

std::optional<qint32> ExportarProdutos(Camada_BaseDados& base, const QStringList& regras,
                                       const ValoresAtualizacao& valores, const QString& caminho,
                                       const ProgressoExportacao& progresso) {
    // Written aside and put in place whole: a failure or a stop never leaves half a file under the
    // name, nor touches a file already there.
    QSaveFile arquivo(caminho);
    auto falha = [&arquivo, &caminho] {
        return Rotinas::ErroArquivo(
            Rotinas::ErroArquivo::ErroAcessoCaminho,
            QStringLiteral("Não foi possível gravar %1: %2")
                .arg(QDir::toNativeSeparators(caminho), Rotinas::MotivoFalhaArquivo(arquivo, caminho, true)));
    };
    if (!arquivo.open(QIODevice::WriteOnly)) throw falha();
    // The text goes to the file a piece at a time: a large register is never held whole in memory.
    QByteArray pendente =
        QByteArray(ArquivoCSV::kBOM) + (CabecalhoExportacao() + QStringLiteral("\r\n")).toUtf8();
    const auto gravar = [&] {
        if (arquivo.write(pendente) != pendente.size()) throw falha();
        pendente.clear();
    };
    const QStringList novos = {ArquivoCSV::Numero(100), ArquivoCSV::Numero(valores.aliquotaPIS),
                               ArquivoCSV::Numero(100), ArquivoCSV::Numero(valores.aliquotaCofins),
                               ArquivoCSV::Data(QDateTime(valores.hoje, QTime(0, 0)))};
    qint32 linhas = 0;
    const bool inteiro = LerProdutosExportacao(
        base, regras,
        [&](const ProdutoExportado& produto) {
            QStringList campos = {produto.codigoRegra,
                                  produto.palavrasChave,
                                  produto.codigo.toString(),
                                  produto.descricao.toString(),
                                  produto.ncm.toString(),
                                  ArquivoCSV::Numero(produto.basePIS),
                                  ArquivoCSV::Numero(produto.aliquotaPIS),
                                  ArquivoCSV::Numero(produto.baseCofins),
                                  ArquivoCSV::Numero(produto.aliquotaCofins)};
            campos << novos;
            pendente += (ArquivoCSV::Linha(campos) + QStringLiteral("\r\n")).toUtf8();
            if (pendente.size() >= kBytesPorGravacao) gravar();
            ++linhas;
        },
        progresso);
    if (!inteiro) {
        arquivo.cancelWriting();
        return std::nullopt;
    }
    gravar();
    if (!arquivo.commit()) throw falha();
    return linhas;
}
