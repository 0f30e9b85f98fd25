#include "app/ferramentas/exportacao_csv.h"

#include "app/ferramentas/arquivo_csv.h"
#include "app/execucao_regra.h"
#include "app/regras_ncm.h"
#include "app/rotinas_converte.h"
#include "dblayer/camada_basedados.h"
#include "util/rotinas.h"

#include <QDir>
#include <QSaveFile>

QString CabecalhoExportacao() {
    return ArquivoCSV::Linha({QStringLiteral("NCM da regra"), QStringLiteral("Palavras-chave"),
                              QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("NCM"),
                              QStringLiteral("Base PIS"), QStringLiteral("Alíquota PIS"),
                              QStringLiteral("Base Cofins"), QStringLiteral("Alíquota Cofins"),
                              QStringLiteral("Nova Base PIS"), QStringLiteral("Nova Alíquota PIS"),
                              QStringLiteral("Nova Base Cofins"), QStringLiteral("Nova Alíquota Cofins"),
                              QStringLiteral("Nova data")});
}

qint32 ExportarProdutos(Camada_BaseDados& base, const QStringList& regras, const ValoresAtualizacao& valores,
                        const QString& caminho) {
    // Written aside and put in place whole: a failure never leaves half a file under the name.
    QSaveFile arquivo(caminho);
    auto falha = [&arquivo, &caminho] {
        return Rotinas::ErroArquivo(Rotinas::ErroArquivo::ErroAcessoCaminho,
                                    QStringLiteral("Não foi possível gravar %1: %2")
                                        .arg(QDir::toNativeSeparators(caminho), arquivo.errorString()));
    };
    if (!arquivo.open(QIODevice::WriteOnly)) throw falha();
    QString texto = CabecalhoExportacao() + QStringLiteral("\r\n");
    const QStringList novos = {ArquivoCSV::Numero(100), ArquivoCSV::Numero(valores.aliquotaPIS),
                               ArquivoCSV::Numero(100), ArquivoCSV::Numero(valores.aliquotaCofins),
                               ArquivoCSV::Data(QDateTime(valores.hoje, QTime(0, 0)))};
    qint32 linhas = 0;
    for (const QString& regra : regras) {
        const QString codigo = CodigoDoItem(regra);
        const QString palavras = PalavrasChaveDoItem(regra);
        qint16 tempo = 270;
        auto registros = base.CONSULTA_Carregar(
            QStringLiteral(
                "SELECT CODIGO, DESCRICAO, NCM, Base_PIS, Aliquota_PIS, Base_Cofins, Aliquota_Cofins "
                "FROM TABELA_PRO WHERE ") +
                CondicaoRegra(base, codigo, palavras) + QStringLiteral(" AND CODIGO IS NOT NULL"),
            false, true, tempo);
        for (; !registros->Eof(); registros->MoveNext()) {
            QStringList campos = {codigo,
                                  palavras,
                                  registros->Valor(QStringLiteral("CODIGO")).toString(),
                                  registros->Valor(QStringLiteral("DESCRICAO")).toString(),
                                  registros->Valor(QStringLiteral("NCM")).toString(),
                                  ArquivoCSV::Numero(registros->Valor(QStringLiteral("Base_PIS"))),
                                  ArquivoCSV::Numero(registros->Valor(QStringLiteral("Aliquota_PIS"))),
                                  ArquivoCSV::Numero(registros->Valor(QStringLiteral("Base_Cofins"))),
                                  ArquivoCSV::Numero(registros->Valor(QStringLiteral("Aliquota_Cofins")))};
            campos << novos;
            texto += ArquivoCSV::Linha(campos) + QStringLiteral("\r\n");
            ++linhas;
        }
        registros->Close();
    }
    const QByteArray bytes = QByteArray(ArquivoCSV::kBOM) + texto.toUtf8();
    if (arquivo.write(bytes) != bytes.size() || !arquivo.commit()) throw falha();
    return linhas;
}
