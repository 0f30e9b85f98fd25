#include "app/execucao_regra.h"

#include "app/ferramentas/diario_execucao.h"
#include "dblayer/camada_basedados.h"
#include "util/plataforma.h"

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

namespace {

// Reads the rule's products with their values, counts those without a code and journals the rest;
// returns how many lines went to the journal.
qint32 RegistrarProdutos(Camada_BaseDados& base, const QString& condicao, const ValoresAtualizacao& valores,
                         DiarioExecucao& diario, const QString& regra, ResultadoRegra& resultado) {
    QString campos;
    for (const char* campo : kCamposAtualizados) campos += QStringLiteral(", ") + QString::fromLatin1(campo);
    auto registros = Consultar(base, QStringLiteral("SELECT CODIGO, NCM, DESCRICAO") + campos +
                                         QStringLiteral(" FROM TABELA_PRO WHERE ") + condicao);
    const QDateTime agora = Plataforma::Atual().Agora();
    const QDateTime dia(valores.hoje, QTime(0, 0));
    const ValoresProduto depois = {100, valores.aliquotaPIS, 100, valores.aliquotaCofins, dia, dia, dia};
    std::vector<LinhaDiario> linhas;
    for (; !registros->Eof(); registros->MoveNext()) {
        const QVariant codigo = registros->Valor(QStringLiteral("CODIGO"));
        if (codigo.isNull()) {
            ++resultado.semCodigo;
            continue;
        }
        LinhaDiario linha{agora,
                          kOperacaoAtualizar,
                          regra,
                          codigo.toString(),
                          registros->Valor(QStringLiteral("NCM")).toString(),
                          registros->Valor(QStringLiteral("DESCRICAO")).toString(),
                          {},
                          depois};
        for (size_t campo = 0; campo < linha.antes.size(); ++campo)
            linha.antes[campo] = registros->Valor(QString::fromLatin1(kCamposAtualizados[campo]));
        linhas.push_back(std::move(linha));
    }
    registros->Close();
    diario.Registrar(linhas);
    return static_cast<qint32>(linhas.size());
}

}  // namespace

ResultadoRegra AtualizarRegra(Camada_BaseDados& base, const QString& condicao,
                              const ValoresAtualizacao& valores, DiarioExecucao* diario,
                              const QString& regra) {
    ResultadoRegra resultado;
    if (diario) {
        if (RegistrarProdutos(base, condicao, valores, *diario, regra, resultado) == 0) return resultado;
    } else {
        resultado.semCodigo = ContarRegra(base, condicao + QStringLiteral(" AND CODIGO IS NULL")).quantidade;
    }
    EnfileirarValores(base, valores);
    // One statement for the rule's rows; it may change many rows, so it gets a query's time-out
    // rather than a single row's.
    base.EDITAR_Executar_UPDATE(QStringLiteral("TABELA_PRO"),
                                condicao + QStringLiteral(" AND CODIGO IS NOT NULL"), true, false, 270);
    resultado.quantidade = base.RegistrosAfetados;
    return resultado;
}
