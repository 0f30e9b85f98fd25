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

void LerProdutosExportacao(Camada_BaseDados& base, const QStringList& regras,
                           const std::function<void(const ProdutoExportado&)>& produto) {
    for (const QString& regra : regras) {
        ProdutoExportado linha;
        linha.codigoRegra = CodigoDoItem(regra);
        linha.palavrasChave = PalavrasChaveDoItem(regra);
        qint16 tempo = 270;
        auto registros = base.CONSULTA_Carregar(
            QStringLiteral(
                "SELECT CODIGO, DESCRICAO, NCM, Base_PIS, Aliquota_PIS, Base_Cofins, Aliquota_Cofins "
                "FROM TABELA_PRO WHERE ") +
                CondicaoRegra(base, linha.codigoRegra, linha.palavrasChave) +
                QStringLiteral(" AND CODIGO IS NOT NULL"),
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
        }
        registros->Close();
    }
}

qint32 ExportarProdutos(Camada_BaseDados& base, const QStringList& regras, const ValoresAtualizacao& valores,
                        const QString& caminho) {
    // Written aside and put in place whole: a failure never leaves half a file under the name.
    QSaveFile arquivo(caminho);
    auto falha = [&arquivo, &caminho] {
        return Rotinas::ErroArquivo(
            Rotinas::ErroArquivo::ErroAcessoCaminho,
            QStringLiteral("Não foi possível gravar %1: %2")
                .arg(QDir::toNativeSeparators(caminho), Rotinas::MotivoFalhaArquivo(arquivo, caminho, true)));
    };
    if (!arquivo.open(QIODevice::WriteOnly)) throw falha();
    QString texto = CabecalhoExportacao() + QStringLiteral("\r\n");
    const QStringList novos = {ArquivoCSV::Numero(100), ArquivoCSV::Numero(valores.aliquotaPIS),
                               ArquivoCSV::Numero(100), ArquivoCSV::Numero(valores.aliquotaCofins),
                               ArquivoCSV::Data(QDateTime(valores.hoje, QTime(0, 0)))};
    qint32 linhas = 0;
    LerProdutosExportacao(base, regras, [&](const ProdutoExportado& produto) {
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
        texto += ArquivoCSV::Linha(campos) + QStringLiteral("\r\n");
        ++linhas;
    });
    const QByteArray bytes = QByteArray(ArquivoCSV::kBOM) + texto.toUtf8();
    if (arquivo.write(bytes) != bytes.size() || !arquivo.commit()) throw falha();
    return linhas;
}
