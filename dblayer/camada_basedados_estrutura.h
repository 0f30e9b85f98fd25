#pragma once
// One queued schema operation, or (with comCampo/comValor) one pending field/value pair of the
// next INSERT or UPDATE.

#include <QString>

#include <memory>
#include <vector>

class Camada_BaseDados_Estrutura {
public:
    qint32 TipoOperacao = 0;
    QString Tabela;
    QString Campo;
    QString Indice;
    QString TabelaDestino;
    QString CampoDestino;
    QString IndiceDestino;
    QString ValorPadrao;
    bool CampoTexto = false;
    bool Criado = false;
    bool Unico = false;
    bool Primario = false;
    QString CamposSeparadosPorVirgula;
    bool IgnorarErro = false;
    QString comCampo;
    QString comValor;

    void AddTabela(qint32 newTipoOperacao, const QString& newTabela, const QString& newCamposSeparadosPorVirgula,
                   const QString& newTabelaDestino, bool newIgnorarErro);
    void AddCampo(qint32 newTipoOperacao, const QString& newTabela, const QString& newCampo,
                  const QString& newCampoDestino, const QString& newValorPadrao, bool newCampoTexto,
                  bool newIgnorarErro);
    void AddIndice(qint32 newTipoOperacao, const QString& newTabela, const QString& newIndice,
                   const QString& newCamposSeparadosPorVirgula, bool newUnico, bool newPrimario,
                   const QString& newIndiceDestino, bool newIgnorarErro);
    void AddCampoValor(const QString& newCampo, const QString& newValor);
};

// An ordered list of records (position 1 of the ERP's code is index 0 here). Emptying a list means
// replacing it with a new empty one.
using Colecao_Estrutura = std::vector<std::shared_ptr<Camada_BaseDados_Estrutura>>;
