#include "app/execucao_regra.h"

#include "dblayer/camada_basedados.h"

namespace {

// A query of a run: read-only, failures reach the caller, 270 seconds.
Motor::RecordsetPtr Consultar(Camada_BaseDados& base, const QString& sql) {
    qint16 tempo = 270;
    return base.CONSULTA_Carregar(sql, false, true, tempo);
}

qint32 Inteiro(const QVariant& valor) {
    return valor.isNull() ? 0 : static_cast<qint32>(valor.toLongLong());
}

}  // namespace

ResultadoRegra ContarRegra(Camada_BaseDados& base, const QString& condicao) {
    auto registros = Consultar(base, QStringLiteral("SELECT COUNT(*) AS QUANTOS, COUNT(CODIGO) AS COM_CODIGO "
                                                    "FROM TABELA_PRO WHERE ") +
                                         condicao);
    ResultadoRegra resultado;
    if (!registros->Eof()) {
        resultado.quantidade = Inteiro(registros->Valor(QStringLiteral("QUANTOS")));
        resultado.semCodigo = resultado.quantidade - Inteiro(registros->Valor(QStringLiteral("COM_CODIGO")));
    }
    registros->Close();
    return resultado;
}

void EnfileirarValores(Camada_BaseDados& base, const ValoresAtualizacao& valores) {
    base.EDITAR_CampoValor(QStringLiteral("Base_PIS"), 100, 2);
    base.EDITAR_CampoValor(QStringLiteral("Aliquota_PIS"), valores.aliquotaPIS, 2);
    base.EDITAR_CampoValor(QStringLiteral("Base_Cofins"), 100, 2);
    base.EDITAR_CampoValor(QStringLiteral("Aliquota_Cofins"), valores.aliquotaCofins, 2);
    base.EDITAR_CampoValor(QStringLiteral("DATA_ATUALIZADO"), valores.hoje, 3);
    base.EDITAR_CampoValor(QStringLiteral("DATA_KVT"), valores.hoje, 3);
    base.EDITAR_CampoValor(QStringLiteral("DATA_WEB"), valores.hoje, 3);
}

ResultadoRegra AtualizarRegra(Camada_BaseDados& base, const QString& condicao,
                              const ValoresAtualizacao& valores) {
    ResultadoRegra resultado;
    resultado.semCodigo = ContarRegra(base, condicao + QStringLiteral(" AND CODIGO IS NULL")).quantidade;
    EnfileirarValores(base, valores);
    // One statement for the rule's rows; it may change many rows, so it gets a query's time-out
    // rather than a single row's.
    base.EDITAR_Executar_UPDATE(QStringLiteral("TABELA_PRO"),
                                condicao + QStringLiteral(" AND CODIGO IS NOT NULL"), true, false, 270);
    resultado.quantidade = base.RegistrosAfetados;
    return resultado;
}
