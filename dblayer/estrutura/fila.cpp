// The schema operation queue: the enqueue methods of the layer object and the two questions a
// caller asks after a run that stopped on an error (was this operation processed?).

#include "dblayer/camada_basedados.h"

namespace {

// Each enqueue method builds one record and appends it; nothing is checked and nothing touches the
// database, so a wrong name surfaces only when ESTRUTURA_Executar runs the operation.
std::shared_ptr<Camada_BaseDados_Estrutura> NovoRegistro(Colecao_Estrutura& fila) {
    auto registro = std::make_shared<Camada_BaseDados_Estrutura>();
    fila.push_back(registro);
    return registro;
}

// The first record of the queue with this code, table and name answers; later duplicates do not.
bool ProcessadoNaFila(const Colecao_Estrutura& fila, qint32 tipoOperacao, const QString& tabela,
                      const QString& nome, QString Camada_BaseDados_Estrutura::*membroNome) {
    for (const auto& registro : fila) {
        if (registro->TipoOperacao == tipoOperacao && registro->Tabela == tabela &&
            (*registro).*membroNome == nome) {
            return registro->Criado;
        }
    }
    return false;
}

}  // namespace

void Camada_BaseDados::Est_Tabela_Criar(const QString& vTabela, const QString& vCamposSeparadosPorVirgula,
                                        bool vIgnorarErro) {
    NovoRegistro(EstruturaTabela)->AddTabela(0, vTabela, vCamposSeparadosPorVirgula, {}, vIgnorarErro);
}

void Camada_BaseDados::Est_Tabela_Deletar(const QString& vTabela, bool vIgnorarErro) {
    NovoRegistro(EstruturaTabela)->AddTabela(1, vTabela, {}, {}, vIgnorarErro);
}

void Camada_BaseDados::Est_Tabela_AlterarNome(const QString& vTabela, const QString& vTabelaDestino,
                                              bool vIgnorarErro) {
    NovoRegistro(EstruturaTabela)->AddTabela(2, vTabela, {}, vTabelaDestino, vIgnorarErro);
}

void Camada_BaseDados::Est_Campo_Criar(const QString& vTabela, const QString& vCampo, bool vIgnorarErro) {
    NovoRegistro(EstruturaCampo)->AddCampo(0, vTabela, vCampo, {}, {}, false, vIgnorarErro);
}

void Camada_BaseDados::Est_Campo_Deletar(const QString& vTabela, const QString& vCampo, bool vIgnorarErro) {
    NovoRegistro(EstruturaCampo)->AddCampo(1, vTabela, vCampo, {}, {}, false, vIgnorarErro);
}

void Camada_BaseDados::Est_Campo_AlterarNome(const QString& vTabela, const QString& vCampoOrigem,
                                             const QString& vCampoDestino, bool vIgnorarErro) {
    NovoRegistro(EstruturaCampo)->AddCampo(2, vTabela, vCampoOrigem, vCampoDestino, {}, false, vIgnorarErro);
}

void Camada_BaseDados::Est_Campo_AlterarValorPadrao(const QString& vTabela, const QString& vCampo,
                                                    const QString& vValorPadrao, bool vCampoTexto,
                                                    bool vIgnorarErro) {
    NovoRegistro(EstruturaCampo)->AddCampo(3, vTabela, vCampo, {}, vValorPadrao, vCampoTexto, vIgnorarErro);
}

void Camada_BaseDados::Est_Campo_AlterarTamanho(const QString& vTabela, const QString& vCampo,
                                                qint16 vTamanho, bool vIgnorarErro) {
    // The size travels as the text that follows the type name: TEXT + "(60)".
    const QString tamanho = QStringLiteral("(") + QString::number(vTamanho) + QStringLiteral(")");
    NovoRegistro(EstruturaCampo)->AddCampo(4, vTabela, vCampo, tamanho, {}, true, vIgnorarErro);
}

void Camada_BaseDados::Est_Indice_Criar(const QString& vTabela, const QString& vCamposSeparadosPorVirgula,
                                        const QString& vIndice, bool vUnico, bool vPrimario,
                                        bool vIgnorarErro) {
    // The field list comes before the index name here, while the record method takes the name first.
    NovoRegistro(EstruturaIndice)
        ->AddIndice(0, vTabela, vIndice, vCamposSeparadosPorVirgula, vUnico, vPrimario, {}, vIgnorarErro);
}

void Camada_BaseDados::Est_Indice_Deletar(const QString& vTabela, const QString& vIndice, bool vIgnorarErro) {
    NovoRegistro(EstruturaIndice)->AddIndice(1, vTabela, vIndice, {}, false, false, {}, vIgnorarErro);
}

void Camada_BaseDados::Est_Indice_AlterarNome(const QString& vTabela, const QString& vIndiceOrigem,
                                              const QString& vIndiceDestino, bool vIgnorarErro) {
    NovoRegistro(EstruturaIndice)
        ->AddIndice(2, vTabela, vIndiceOrigem, {}, false, false, vIndiceDestino, vIgnorarErro);
}

bool Camada_BaseDados::Est_Campo_Criado(qint32 vTipoOperacao, const QString& vTabela, const QString& vCampo) {
    return ProcessadoNaFila(EstruturaCampo, vTipoOperacao, vTabela, vCampo,
                            &Camada_BaseDados_Estrutura::Campo);
}

bool Camada_BaseDados::Est_Indice_Criado(qint32 vTipoOperacao, const QString& vTabela,
                                         const QString& vIndice) {
    return ProcessadoNaFila(EstruturaIndice, vTipoOperacao, vTabela, vIndice,
                            &Camada_BaseDados_Estrutura::Indice);
}
