// Commands: every statement that changes data or schema, on either kind of database, with the
// affected-row count left in RegistrosAfetados.

#include "dblayer/camada_basedados.h"
#include "dblayer/dados/conversoes.h"
#include "dblayer/erros_servidor.h"

#include <QStringList>

#include <limits>

namespace {

const QString kQuebra = QStringLiteral("\r\n");

}  // namespace

void Camada_BaseDados::COMANDO_Executar(QString& vSQL, bool vRotinaQueChamaTemTratamentoErro,
                                        bool vRodarComoAccess, bool vDefinirIdioma, qint16 vTimeOut) {
    if (!BancoDados) return;
    Erro_Limpar();
    RegistrosAfetados = 0;

    Motor::RecordsetPtr contagem;
    try {
        if (BancoAccess() || (BancoSqlServer() && vRodarComoAccess)) {
            BancoDados->Execute(vSQL, Motor::dbFailOnError);
            const long afetados = BancoDados->RecordsAffected();
            // An INSERT that wrote nothing is taken as a duplicate key, so that the caller never
            // believes a row exists that was not written. Inserts into another database file are
            // exempt: their count is not reported back.
            if (!vSQL.toUpper().contains(QLatin1String("MS ACCESS;DATABASE")) && afetados == 0 &&
                vSQL.left(6).toUpper() == QLatin1String("INSERT")) {
                EDITAR_Limpar();
                throw Motor::ErroEngine(
                    Motor::Erro::ChaveDuplicada,
                    QStringLiteral(
                        "As alterações solicitadas para a tabela não tiveram êxito porque criariam valores "
                        "duplicados no índice, chave primária ou relação.") +
                        kQuebra + kQuebra + QStringLiteral("RecordsAffected = 0") + kQuebra +
                        QStringLiteral("Comando: ") + vSQL,
                    QStringLiteral("Camada_BaseDados"));
            }
            RegistrosAfetados = static_cast<qint32>(afetados);
            return;
        }
        if (!BancoSqlServer()) return;

        // On the server the statement travels in a batch that answers with its own row count.
        CONSULTA_CriarConsultaPassagem(true);
        QStringList partes;
        // The SET lines end with ";": a caller's statement may begin with WITH, which the server
        // reads as part of the statement before it otherwise.
        if (vDefinirIdioma) partes << Con_Idioma() + QStringLiteral(";");
        partes << QStringLiteral(" SET NOCOUNT ON ;") << vSQL
               << QStringLiteral(" SELECT @@RowCount AS RegistroAfetados ");
        vSQL = partes.join(kQuebra);

        Motor::QueryDefPtr definicao = BancoDados->QueryDefs().Item(cConsultaExecutar);
        definicao->setSQL(vSQL);
        definicao->setODBCTimeout(vTimeOut);
        contagem = definicao->OpenRecordset();
        if (!contagem->Eof()) {
            RegistrosAfetados = static_cast<qint32>(
                Edicao::ParaInteiro(contagem->Valor(QStringLiteral("RegistroAfetados")),
                                    std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
        }
        contagem->Close();
        contagem.reset();
    } catch (const Motor::ErroEngine&) {
        if (vRotinaQueChamaTemTratamentoErro) throw;
        const bool limite = BancoSqlServer() && ErrosServidor::LimiteDeTamanho(Motor::Engine().Errors());
        if (contagem) {
            try {
                contagem->Close();
            } catch (const Motor::ErroEngine&) {
            }
            contagem.reset();
        }
        Erro_Carregar();
        if (limite) ErroDescricao = QStringLiteral("(Tamanho do banco de dados atingiu o limite de dados)");
        Erro_Tratar(true, QStringLiteral("Camada_BaseDados.COMANDO_Executar"), Func_Get_Error_DAO(), false,
                    false, true, QStringLiteral(" SQL = ") + vSQL);
    }
}
