#pragma once
// Camada_BaseDados: the database layer the ERP's programs share. One object stands for one open ERP
// database (an Access database used directly, or a SQL Server database reached through a front-end
// whose tables are ODBC links) and carries everything the layer's operations share.
//
// How the ERP's calling conventions map to C++, for the whole layer:
// - An argument that a routine rewrites for its caller is a non-const reference: BASE_Definir's
//   path (vLocal), Con_Valor's value, COMANDO_Executar's statement, CONSULTA_Carregar's time-out
//   (in the overload that takes it), CONSULTA_Seek's recordset, Atualizar_6x7's path. Every other
//   argument is taken by value or const reference, even where the ERP passed it by reference,
//   because no caller can observe a change to it (BASE_Definir's flags are rewritten only for the
//   rest of that call, as the ERP's callers pass constants).
// - Optional arguments are default arguments with the ERP's defaults. Where an optional argument
//   is also rewritten (CONSULTA_Carregar's time-out) there are two overloads: one without it (the
//   default applies and the rewrite is invisible) and one with it as a reference.
// - Untyped arguments that are spliced into SQL (Con_Mid's start and length, Con_DateDiff's
//   dates) are QVariant and are written with their text form.
// - A recordset is Motor::RecordsetPtr; "none" is a null pointer. The caller owns and closes it.
//
// Errors. Every failure is a Motor::ErroEngine (engine failures carry the engine's numbers; the
// layer raises the same type for its own failures, with the ERP runtime's numbers such as 53 file
// not found, 75 path/file access error, 13 type mismatch, 6 overflow). "The current error" is the
// exception being handled: a routine calls Erro_Carregar() inside its catch block, and
// Erro_Carregar reads the in-flight exception (std::current_exception) into ErroAtual; outside a
// catch block it uses ErroAtual as it stands. Plataforma::ProgramaEncerrado (the test platform's
// "end the program") is never caught by the layer.

#include "dblayer/camada_basedados_estrutura.h"
#include "engine/objetos.h"

#include <QString>
#include <QVariant>

#include <memory>

class Camada_BaseDados {
public:
    Camada_BaseDados();
    ~Camada_BaseDados();
    Camada_BaseDados(const Camada_BaseDados&) = delete;
    Camada_BaseDados& operator=(const Camada_BaseDados&) = delete;

    // The kinds of database TipoBancoDados holds; with any other value the layer runs nothing.
    static constexpr qint32 kBancoAccess = 0;
    static constexpr qint32 kBancoSqlServer = 1;
    bool BancoAccess() const { return TipoBancoDados == kBancoAccess; }
    bool BancoSqlServer() const { return TipoBancoDados == kBancoSqlServer; }

    // ---- Public fields, in the ERP's declared order --------------------------------------------
    Motor::DatabasePtr BancoDados;
    QString BancoDados_Local;
    QString BancoDados_Senha;
    qint32 RegistrosAfetados = 0;
    qint32 ErroNumero = 0;
    QString ErroDescricao;
    qint32 TipoBancoDados = 0;
    QString SQL_Servidor;
    QString SQL_User;
    QString SQL_Base;
    QString SQL_Password;
    QString cConsultaExecutar;
    QString cConsultaPadrao;
    Colecao_Estrutura EstruturaTabela;
    Colecao_Estrutura EstruturaCampo;
    Colecao_Estrutura EstruturaIndice;
    Colecao_Estrutura EditarCampoValor;
    QString CodigoFluxoTemp;
    QString CodigoMovTemp;
    QString CodigoMovBancariaTemp;
    QString CodigoChequeTemp;
    QString CodigoCreditoTemp;
    QString CodigoSenhaTemp;
    QString CodigoCupomTemp;
    qint16 MinhaUN = 0;
    QString MinhaMaquina;
    QString VersaoBase;
    QString VersaoCompletaBase;
    bool EmTransacao = false;
    QString vBancoOriginal_Conexao;

    // The current error (number, description, source), set by Erro_Carregar from the exception
    // being handled and reset by Erro_Limpar.
    struct ErroCorrente {
        long Number = 0;
        QString Description;
        QString Source;
    };
    ErroCorrente ErroAtual;

    // ---- Lifecycle and the pending field list (camada_basedados.cpp) ---------------------------
    void EDITAR_Limpar();

    // ---- Opening (abertura.cpp) -----------------------------------------------------------------
    void BASE_Definir(QString& vLocal, const QString& vSenha, bool vRotinaQueChamaTemTratamentoErro = false,
                      bool vCopiarSQLParaTemp = true, bool vTenhoDadosBancoOriginal = false,
                      bool vTrocarSenha = false, bool vSQLServerNaoExcluirTemporario = false,
                      bool vForcarUtilizacaoSQLServerLocal = false);
    void BASE_Refresh();
    bool Existe_Tabela(const QString& vTabela);
    bool Outros_Arquivos_ExisteDiretorio(const QString& vDiretorio);
    bool Outros_Arquivos_ExisteArquivo(const QString& vPath);
    QString Outros_Arquivos_RetornaBanco(const QString& vLocalBanco);
    void pExcluirArquivoLocal(const QString& vArquivo);

    // ---- Configuration table (configuracao_banco.cpp) -------------------------------------------
    qint16 Outros_Buscar_Dados_CFG();
    QString Outros_BuscarNumeroMaquinas();

    // ---- Password repair and version upgrade (senha_versao.cpp) ---------------------------------
    void Atualizar_6x7(QString& vBase);

    // ---- Errors (erros.cpp) ---------------------------------------------------------------------
    void Erro_Limpar();
    void Erro_Carregar();
    qint16 Erro_Tratar(bool vMostrarErro, const QString& vRotinaErro, const QString& vDetalhe = {},
                       bool vAtualizacao = false, bool vLinkDuplicado = false, bool vMsgMovimentacao = true,
                       const QString& sSql = {});
    QString Func_Get_Error_DAO();

    // ---- Expression builders (construtores_expressao.cpp) ---------------------------------------
    QString Con_Boolean(bool vTrue);
    QString Con_Not(const QString& vCampo);
    QString Con_IsNull(const QString& vExpressao, bool vNot = false);
    QString Con_IIf(const QString& vExpressao, const QString& vParteVerdadeira, const QString& vParteFalsa,
                    bool vNaoFinalizar = false);
    QString Con_IsDate(const QString& vExpressao);
    QString Con_Valor(QVariant& vValor, bool vDivisao = false);
    QString Con_Texto(const QString& vExpressao);
    QString Con_Inteiro(const QString& vExpressao);
    QString Con_Val(const QString& vExpressao);
    QString Con_Mid(const QString& vExpressao, const QVariant& vStart, const QVariant& vLength);
    QString Con_InStr(const QString& vExpressao, const QString& vProcurarPor, qint16 vStart = 0);
    QString Con_IsNumeric(const QString& vExpressao, bool vNumerico = true);
    QString Con_ASC(const QString& vExpressao);
    QString Con_DateDiff(qint32 vTipoDiferenca, const QVariant& vData1, const QVariant& vData2);
    QString Con_DateAdd(qint32 vTipoDiferenca, const QVariant& vData1, const QVariant& vData2);
    QString Con_Now();
    QString Con_Idioma();
    QString Con_Trim(const QString& vExpressao);
    QString Con_Ucase(const QString& vExpressao);
    QString Con_Str(const QString& vExpressao);
    QString Con_CaracterEspecial(const QString& vExpressao);

    // ---- Formatting builders (construtores_formato.cpp) -----------------------------------------
    QString Con_Format(const QString& vExpressao, qint32 vTipoFormatacao);
    QString Con_FormatZero(const QString& vExpressao, qint16 vQtdZeros);
    QString Con_FormatCasasDecimais(const QString& vExpressao, qint16 vQtdCasas);
    QString Con_FormatTextoEmValor(const QString& vExpressao, bool vMonetario, qint16 vDivisor);
    QString Con_Money(const QString& vExpressao);
    QString Con_Data(QString vExpressao, QString vAlias);
    QString Con_DataHora(const QVariant& vExpressao, bool vComHora, bool vComFormatacao, bool vComApostrofe,
                         bool vSoHora = false);

    // ---- Queries (consultas.cpp) ----------------------------------------------------------------
    Motor::RecordsetPtr CONSULTA_Carregar(QString vSQL, bool vEdit = false,
                                          bool vRotinaQueChamaTemTratamentoErro = true);
    Motor::RecordsetPtr CONSULTA_Carregar(QString vSQL, bool vEdit, bool vRotinaQueChamaTemTratamentoErro,
                                          qint16& vTimeOut);
    void CONSULTA_CriarConsultaPassagem(bool vExecutar);
    bool CONSULTA_Seek(Motor::RecordsetPtr& vRecordset, const QString& vTabela, const QString& vIndex,
                       const QString& vCampos, const QString& vValores, const QString& vFormato,
                       bool vRotinaQueChamaTemTratamentoErro = true);
    void CONSULTA_Refresh(const Motor::RecordsetPtr& vRecordset, bool vNoAccess, bool vNoSQLServer);
    void CONSULTA_Limpar();
    qint16 CONSULTA_TamanhoCampo(const QString& vTabela, const QString& vCampo);

    // ---- Commands (comandos.cpp) ----------------------------------------------------------------
    void COMANDO_Executar(QString& vSQL, bool vRotinaQueChamaTemTratamentoErro = true,
                          bool vRodarComoAccess = false, bool vDefinirIdioma = true, qint16 vTimeOut = 270);

    // ---- INSERT and UPDATE builders (edicao.cpp) ------------------------------------------------
    void EDITAR_CampoValor(const QString& vCampo, const QVariant& vValor, qint32 vTipo);
    void EDITAR_Executar_INSERT(const QString& vTabela, bool vRotinaQueChamaTemTratamentoErro = true,
                                bool vCopiandoRegistro = false, bool bInsert_Key_Unidade_Negocio = false);
    void EDITAR_Executar_UPDATE(const QString& vTabela, const QString& vWhere,
                                bool vRotinaQueChamaTemTratamentoErro = true, bool vRodarComoAccess = false,
                                qint16 vTimeOut = 3);
    QString Func_Get_SQL_EDITAR_Executar_UPDATE(const QString& vTabela, const QString& vWhere,
                                                bool vRotinaQueChamaTemTratamentoErro = true,
                                                bool vRodarComoAccess = false, qint16 vTimeOut = 3);

    // ---- Counter allocation (contadores.cpp) ----------------------------------------------------
    QString Editar_Buscar_CodigoFluxo();
    QString Editar_Buscar_CodigoMov();
    QString Editar_Buscar_CodigoMovBancaria();
    QString Editar_Buscar_CodigoCheque();
    QString Editar_Buscar_CodigoCredito();
    QString Editar_Buscar_CodigoSenha();
    QString Editar_Buscar_CodigoCupom();
    void Editar_Trocar_CodigoFluxo();
    void Editar_Trocar_CodigoMov();
    void Editar_Trocar_CodigoMovBancaria();
    void Editar_Trocar_CodigoCheque();
    void Editar_Trocar_CodigoCredito();
    void Editar_Trocar_CodigoSenha();
    void Editar_Trocar_CodigoCupom();

    // ---- Record copying (copia_registros.cpp) ---------------------------------------------------
    bool EDITAR_CopiarRegistros(const Motor::RecordsetPtr& RSTabelaOrigem, const QString& vRestricoes,
                                const QString& vNaoNulos, const QString& vTabelaRecebidaDireto);

    // ---- Schema queue (estrutura_fila.cpp) ------------------------------------------------------
    void Est_Tabela_Criar(const QString& vTabela, const QString& vCamposSeparadosPorVirgula,
                          bool vIgnorarErro = false);
    void Est_Tabela_Deletar(const QString& vTabela, bool vIgnorarErro = false);
    void Est_Tabela_AlterarNome(const QString& vTabela, const QString& vTabelaDestino, bool vIgnorarErro = false);
    void Est_Campo_Criar(const QString& vTabela, const QString& vCampo, bool vIgnorarErro = false);
    void Est_Campo_Deletar(const QString& vTabela, const QString& vCampo, bool vIgnorarErro = false);
    void Est_Campo_AlterarNome(const QString& vTabela, const QString& vCampoOrigem, const QString& vCampoDestino,
                               bool vIgnorarErro = false);
    void Est_Campo_AlterarValorPadrao(const QString& vTabela, const QString& vCampo, const QString& vValorPadrao,
                                      bool vCampoTexto, bool vIgnorarErro = false);
    void Est_Campo_AlterarTamanho(const QString& vTabela, const QString& vCampo, qint16 vTamanho,
                                  bool vIgnorarErro = false);
    void Est_Indice_Criar(const QString& vTabela, const QString& vCamposSeparadosPorVirgula, const QString& vIndice,
                          bool vUnico, bool vPrimario, bool vIgnorarErro = false);
    void Est_Indice_Deletar(const QString& vTabela, const QString& vIndice, bool vIgnorarErro = false);
    void Est_Indice_AlterarNome(const QString& vTabela, const QString& vIndiceOrigem, const QString& vIndiceDestino,
                                bool vIgnorarErro = false);
    bool Est_Campo_Criado(qint32 vTipoOperacao, const QString& vTabela, const QString& vCampo);
    bool Est_Indice_Criado(qint32 vTipoOperacao, const QString& vTabela, const QString& vIndice);

    // ---- Schema engine (estrutura_execucao.cpp) -------------------------------------------------
    void ESTRUTURA_Executar(bool vMostrarErro = true);
    QString Est_TrocarTipoCampo(const QString& vCampo);

    // ---- Schema introspection (introspeccao.cpp) ------------------------------------------------
    bool Existe_Campo(const QString& vTabela, const QString& vCampo);
    bool Existe_Indice(const QString& vTabela, const QString& vIndice);
    bool Existe_Indice_PrimarioExclusivo(const QString& vTabela, const QString& vIndice);
    qint32 Tipo_Campo_Tabela(const QString& vTabela, const QString& vCampo);
    qint16 Tamanho_Campo(const QString& vTabela, const QString& vCampo);
    void Sub_Verifica_Se_Indice_do_DB_E_o_mesmo_que_estou_tentando_criar(QString& sMSG_LOG);

    // ---- Linked tables (vinculos.cpp) -----------------------------------------------------------
    void Est_Tabela_Vincular(const QString& vTabela);
    void Est_Tabela_AtualizarVinculos();

private:
    QString vBancoOriginal_Local;
    QString vBancoCopia_Conexao;
    QString vBancoCopia_Local;

    // configuracao_banco.cpp
    QString Func_Get_Valor_Conexao(const QString& vConexao, const QString& vChave);
    // senha_versao.cpp
    void pTrocarSenha(QString vCaminho, QString vSenha);
    // consultas.cpp
    bool Func_Existe_Consulta(const QString& vNome);
    QString Func_Get_SQL_Consulta(const QString& vNome);
    // contadores.cpp
    // Waits vSegundos seconds, processing pending events; passing midnight neither ends nor
    // prolongs the wait.
    void Sub_Aguardar(double vSegundos);
    // The one procedure behind the seven Editar_Buscar_ and the seven Editar_Trocar_ methods,
    // given the row of the counter family (contadores.cpp keeps the family table).
    QString Func_Buscar_Codigo(int vMembro);
    void Sub_Trocar_Codigo(int vMembro);
    // The temporary-key field of that row of the counter family, as it stands.
    QString Func_Codigo_Temporario(int vMembro) const;
    // The row of the counter family whose table is vTabela (any case), or -1.
    static int Func_Membro_Contador(const QString& vTabela);
    // estrutura_execucao.cpp
    bool Func_Excluir_Indice_Primario(const QString& vInstrucao);
    // introspeccao.cpp
    bool Func_Tabela_tem_este_Indice(const QString& vTabela, const QString& vIndice, QString& vMensagem,
                                     bool vPrimario, bool vUnico, bool vIgnoraNulos);
    // vinculos.cpp
    bool Func_Vinculo_Diferente(const QString& vArquivo, const QString& vConexao);
};

// The program-wide instance: created on first use, released explicitly (its destruction closes the
// database). LiberarBaseDados on an instance never created does nothing.
Camada_BaseDados& BaseDados();
void LiberarBaseDados();
bool BaseDadosCriada();
