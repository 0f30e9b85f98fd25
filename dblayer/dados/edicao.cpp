// INSERT and UPDATE built from field/value pairs: each value is written as an SQL literal of the
// open database's dialect when it is queued, and the statement is put together when it is run.

#include "dblayer/camada_basedados.h"
#include "dblayer/construtores/valores_sql.h"
#include "dblayer/dados/conversoes.h"
#include "dblayer/erros_execucao.h"
#include "dblayer/texto_erp.h"
#include "util/plataforma.h"

namespace {

const QString kQuebra = QStringLiteral("\r\n");

bool TipoData(const QVariant& valor) {
    return valor.typeId() == QMetaType::QDate || valor.typeId() == QMetaType::QDateTime ||
           valor.typeId() == QMetaType::QTime;
}

// Appends an item to a list joined by ", " (no separator while the list is still blank).
void Acrescentar(QString& lista, const QString& item) {
    if (!Camada::Aparar(lista).isEmpty()) lista += QStringLiteral(", ");
    lista += item;
}

}  // namespace

void Camada_BaseDados::EDITAR_CampoValor(const QString& vCampo, const QVariant& vValor, qint32 vTipo) {
    QString texto;
    if (Edicao::ValorNulo(vValor)) {
        texto = QStringLiteral("NULL");
    } else {
        switch (vTipo) {
            case 0:
                texto = Con_Texto(Camada::Aparar(Edicao::TextoRegional(vValor)));
                break;
            case 1:
            case 6:
                texto = Camada::Aparar(Edicao::TextoSql(vValor));
                break;
            case 2: {
                // Expressions and signed numbers go as written; any other value through a
                // fixed-point number of four decimals, written with a decimal comma for Con_Valor,
                // so that the statement gets a point whatever the regional decimal separator. A
                // signed number typed in the regional form is rewritten in the plain form first,
                // for the same reason (its group separators would otherwise become decimals).
                QString numero;
                if (Construtores::ValorNumerico(vValor)) {
                    numero = Edicao::TextoSql(vValor);
                    if (!Edicao::TextoDeExpressao(numero)) numero = Edicao::DecimalComVirgula(vValor);
                } else {
                    numero = Camada::Aparar(Edicao::TextoRegional(vValor));
                    if (!Edicao::TextoDeExpressao(numero)) {
                        numero = Edicao::DecimalComVirgula(vValor);
                    } else if (const auto lido = Edicao::LerNumero(numero)) {
                        numero = QString::number(*lido, 'g', 15);
                    }
                }
                QVariant valor(numero);
                texto = Con_Valor(valor, false);
                break;
            }
            case 3:
            case 4: {
                // A date value goes to the builder as a date, so that no regional text of it has to
                // be read back; any other value as its trimmed text.
                const QVariant data =
                    TipoData(vValor) ? vValor : QVariant(Camada::Aparar(Edicao::TextoRegional(vValor)));
                texto = Con_DataHora(data, vTipo == 4, true, true, false);
                break;
            }
            case 5:
                texto = Con_Boolean(Edicao::ParaBooleano(vValor));
                break;
            default:
                // An unknown code would leave an empty value and break the statement built later;
                // refusing it here keeps the pending list valid.
                throw Camada::ErroExecucao(Camada::ErroArgumentoInvalido);
        }
    }
    auto par = std::make_shared<Camada_BaseDados_Estrutura>();
    par->AddCampoValor(vCampo, texto);
    EditarCampoValor.push_back(std::move(par));
}

void Camada_BaseDados::EDITAR_Executar_INSERT(const QString& vTabela, bool vRotinaQueChamaTemTratamentoErro,
                                              bool vCopiandoRegistro, bool bInsert_Key_Unidade_Negocio) {
    // A row of a counter table is found again after the insert by the temporary key of its table's
    // field. Without one the swap could only look for nothing once the row is written: the insert
    // is refused before it runs, and nothing is written.
    const int membro = vCopiandoRegistro ? -1 : Func_Membro_Contador(vTabela);
    if (membro >= 0 && Camada::Aparar(Func_Codigo_Temporario(membro)).isEmpty()) {
        try {
            throw Camada::ErroExecucao(Camada::ErroArgumentoInvalido);
        } catch (const Motor::ErroEngine&) {
            if (vRotinaQueChamaTemTratamentoErro) throw;
            Erro_Carregar();
            Erro_Tratar(true, QStringLiteral("Camada_BaseDados.EDITAR_Executar_INSERT"), {}, false, false,
                        true);
            return;
        }
    }

    QString colunas;
    QString valores;
    for (const auto& par : EditarCampoValor) {
        Acrescentar(colunas, par->comCampo);
        Acrescentar(valores, par->comValor);
    }
    QString instrucao = QStringLiteral("INSERT INTO ") + vTabela + QStringLiteral(" (") + colunas +
                        QStringLiteral(") VALUES (") + valores + QStringLiteral(")");
    if (BancoSqlServer() &&
        (bInsert_Key_Unidade_Negocio || vTabela.toUpper() == QLatin1String("TABELA_OPER"))) {
        // The count is read right after the INSERT: the SET that closes the frame resets the
        // server's row count. The batch answers with the first result set, which is this one.
        instrucao = QStringLiteral("SET IDENTITY_INSERT ") + vTabela + QStringLiteral(" ON") + kQuebra +
                    instrucao + kQuebra + QStringLiteral(" SELECT @@RowCount AS RegistroAfetados ") +
                    kQuebra + QStringLiteral("SET IDENTITY_INSERT ") + vTabela + QStringLiteral(" OFF");
    }
    COMANDO_Executar(instrucao, vRotinaQueChamaTemTratamentoErro, false, true, 270);
    EDITAR_Limpar();
    if (vCopiandoRegistro) return;

    // A new row of a counter table still carries its temporary key: swap it for the final one.
    if (membro >= 0) Sub_Trocar_Codigo(membro);
}

void Camada_BaseDados::EDITAR_Executar_UPDATE(const QString& vTabela, const QString& vWhere,
                                              bool vRotinaQueChamaTemTratamentoErro, bool vRodarComoAccess,
                                              qint16 vTimeOut) {
    const QString tabela = vTabela.toUpper();
    if (vWhere.trimmed().isEmpty() && tabela != QLatin1String("TABELA_NF") &&
        tabela != QLatin1String("TABELA_CONFIG")) {
        Plataforma::Mensagem(QStringLiteral("Erro catastrófico: UPDATE SEM TABELA!") + kQuebra +
                                 QStringLiteral("O comando não foi executado!"),
                             Plataforma::Botoes::OK, Plataforma::Icone::Critico, QStringLiteral("ATENÇÃO!"));
        // The refused pairs are dropped too, so that they cannot slip into the caller's next statement.
        EDITAR_Limpar();
        return;
    }
    QString instrucao = Func_Get_SQL_EDITAR_Executar_UPDATE(vTabela, vWhere, vRotinaQueChamaTemTratamentoErro,
                                                            vRodarComoAccess, vTimeOut);
    COMANDO_Executar(instrucao, vRotinaQueChamaTemTratamentoErro, vRodarComoAccess, true, vTimeOut);
    EDITAR_Limpar();
}

QString Camada_BaseDados::Func_Get_SQL_EDITAR_Executar_UPDATE(const QString& vTabela, const QString& vWhere,
                                                              bool /*vRotinaQueChamaTemTratamentoErro*/,
                                                              bool /*vRodarComoAccess*/,
                                                              qint16 /*vTimeOut*/) {
    QString atribuicoes;
    for (const auto& par : EditarCampoValor)
        Acrescentar(atribuicoes, par->comCampo + QStringLiteral(" = ") + par->comValor);
    QString instrucao = QStringLiteral("UPDATE ") + vTabela + QStringLiteral(" SET ") + atribuicoes;
    if (!vWhere.trimmed().isEmpty()) instrucao += QStringLiteral(" WHERE ") + vWhere;
    return instrucao;
}
