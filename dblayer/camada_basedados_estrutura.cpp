/*
 * Fills one queued record in place. Each Add method overwrites only the fields its kind of entry
 * uses and leaves every other field as it was. AddTabela, AddCampo and AddIndice also set Criado
 * back to false. AddCampoValor writes only the field/value pair.
 */
#include "dblayer/camada_basedados_estrutura.h"

void Camada_BaseDados_Estrutura::AddTabela(qint32 newTipoOperacao, const QString& newTabela,
                                           const QString& newCamposSeparadosPorVirgula,
                                           const QString& newTabelaDestino, bool newIgnorarErro) {
    TipoOperacao = newTipoOperacao;
    Tabela = newTabela;
    CamposSeparadosPorVirgula = newCamposSeparadosPorVirgula;
    TabelaDestino = newTabelaDestino;
    // Cleared on every add, so a record filled again does not keep an earlier true Criado.
    Criado = false;
    IgnorarErro = newIgnorarErro;
}

void Camada_BaseDados_Estrutura::AddCampo(qint32 newTipoOperacao, const QString& newTabela,
                                          const QString& newCampo, const QString& newCampoDestino,
                                          const QString& newValorPadrao, bool newCampoTexto,
                                          bool newIgnorarErro) {
    TipoOperacao = newTipoOperacao;
    Tabela = newTabela;
    Campo = newCampo;
    CampoDestino = newCampoDestino;
    ValorPadrao = newValorPadrao;
    CampoTexto = newCampoTexto;
    Criado = false;
    IgnorarErro = newIgnorarErro;
}

void Camada_BaseDados_Estrutura::AddIndice(qint32 newTipoOperacao, const QString& newTabela,
                                           const QString& newIndice,
                                           const QString& newCamposSeparadosPorVirgula, bool newUnico,
                                           bool newPrimario, const QString& newIndiceDestino,
                                           bool newIgnorarErro) {
    TipoOperacao = newTipoOperacao;
    Tabela = newTabela;
    Indice = newIndice;
    // Unico and Primario are stored as given; neither one implies the other here.
    Unico = newUnico;
    Primario = newPrimario;
    CamposSeparadosPorVirgula = newCamposSeparadosPorVirgula;
    IndiceDestino = newIndiceDestino;
    Criado = false;
    IgnorarErro = newIgnorarErro;
}

// Sets only comCampo and comValor; TipoOperacao, Tabela, Criado and IgnorarErro keep whatever they
// held before.
void Camada_BaseDados_Estrutura::AddCampoValor(const QString& newCampo, const QString& newValor) {
    comCampo = newCampo;
    comValor = newValor;
}
