// Error capture and the one form of database error report of the ERP's programs.

#include "dblayer/camada_basedados.h"
#include "dblayer/erros_execucao.h"
#include "dblayer/erros_servidor.h"
#include "dblayer/texto_erp.h"
#include "engine/constantes.h"
#include "util/plataforma.h"

#include <algorithm>
#include <array>

using Camada::CRLF;

namespace {

// Exit code passed to Encerrar when the SQL Server connection is lost.
constexpr int kCodigoSaidaErro = 1;

// The engine's lock conflicts: the operation may succeed when tried again.
constexpr std::array<long, 13> kBancoOcupado = {3008, 3046, 3072, 3158, 3186, 3187, 3188,
                                                3189, 3197, 3218, 3260, 3261, 3263};

constexpr long kChaveDuplicada = 3022;
constexpr long kChaveDuplicadaServidor = 2601;
constexpr long kVitimaDeadlock = 1205;
constexpr long kConexaoOdbcFalhou = 3151;
constexpr long kConexaoReiniciada = 10054;

// Both numbers are handled as a lost connection: no "redo" note, and SQL Server ends the program.
bool ConexaoPerdida(long numero) {
    return numero == kConexaoOdbcFalhou || numero == kConexaoReiniciada;
}

}  // namespace

// Resets the captured error and the number and description that Erro_Tratar formats.
void Camada_BaseDados::Erro_Limpar() {
    ErroAtual = ErroCorrente{};
    ErroNumero = 0;
    ErroDescricao.clear();
}

void Camada_BaseDados::Erro_Carregar() {
    // Inside a catch block the exception being handled is the current error; elsewhere the current
    // error stays as it was last captured.
    if (const auto excecao = std::current_exception()) ErroAtual = Camada::ErroDe(excecao);

    bool tomado = false;
    // Only for databases other than Access; otherwise the number and description come from
    // ErroAtual.
    if (ErroAtual.Number == Motor::Erro::OdbcFalhou && !BancoAccess()) {
        // The general ODBC failure: the server's own error, first in the engine's list, says more.
        // Informational records (a changed language) are not the failure.
        const auto registros = Motor::Engine().Errors();
        // When PrimeiroErro finds no record, tomado stays false and the number and description
        // fall back to ErroAtual.
        if (const Motor::RegistroErro* servidor = ErrosServidor::PrimeiroErro(registros)) {
            ErroNumero = static_cast<qint32>(servidor->Number);
            ErroDescricao = servidor->Description;
            tomado = true;
        }
    }
    if (!tomado) {
        ErroNumero = static_cast<qint32>(ErroAtual.Number);
        ErroDescricao = ErroAtual.Description;
    }
    EDITAR_Limpar();
}

// Reads ErroNumero and ErroDescricao, so it is meant to follow Erro_Carregar. It returns
// RespostaRepetir or RespostaCancelar, and sSql is ignored.
qint16 Camada_BaseDados::Erro_Tratar(bool vMostrarErro, const QString& vRotinaErro, const QString& vDetalhe,
                                     bool vAtualizacao, bool vLinkDuplicado, bool vMsgMovimentacao,
                                     const QString& sSql) {
    Q_UNUSED(sSql);
    const bool sqlServer = BancoSqlServer();

    // Example: "Ocorreu o erro 3022 na ATUALIZAÇÃO da base de dados (Access). " followed by the
    // description.
    QString m = QStringLiteral("Ocorreu o erro ") + QString::number(ErroNumero) +
                (vAtualizacao ? QStringLiteral(" na ATUALIZAÇÃO da") : QStringLiteral(" na")) +
                QStringLiteral(" base de dados ");
    if (BancoAccess())
        m += QStringLiteral("(Access).");
    else if (sqlServer)
        m += QStringLiteral("(SQL Server).");
    m += QStringLiteral(" ") + ErroDescricao;
    if (!Camada::Aparar(vDetalhe).isEmpty()) m += CRLF + CRLF + vDetalhe;
    // A lost connection never gets the "redo" note; on SQL Server it gets a cannot-connect line
    // instead, and otherwise a single line break ends the text.
    if (vMsgMovimentacao && !ConexaoPerdida(ErroNumero))
        m += CRLF + CRLF + QStringLiteral("A movimentação não foi efetuada. Você deve refazer a operação.");
    else if (sqlServer && ConexaoPerdida(ErroNumero))
        m += CRLF + QStringLiteral("Não foi possível se conectar ao SQL Server.");
    else
        m += CRLF;
    if (!Camada::Aparar(vRotinaErro).isEmpty())
        m += CRLF + QStringLiteral("(") + vRotinaErro + QStringLiteral(")");
    // Replaces the description with the full report, so calling again would nest the previous
    // report.
    ErroDescricao = m;

    // A busy database always asks the user, whatever vMostrarErro says; any answer other than
    // Repetir comes back as Cancelar.
    if (std::find(kBancoOcupado.begin(), kBancoOcupado.end(), ErroNumero) != kBancoOcupado.end()) {
        const int resposta = Plataforma::Mensagem(
            QStringLiteral("A movimentação não pode ser efetuada pois a base de dados está ocupada!") + CRLF +
                CRLF + m,
            Plataforma::Botoes::RepetirCancelar, Plataforma::Icone::Aviso);
        return static_cast<qint16>(resposta == Plataforma::RespostaRepetir ? Plataforma::RespostaRepetir
                                                                           : Plataforma::RespostaCancelar);
    }
    // With vLinkDuplicado, a duplicate key asks the caller to retry without showing anything.
    if (vLinkDuplicado &&
        (ErroNumero == kChaveDuplicada || (sqlServer && ErroNumero == kChaveDuplicadaServidor)))
        return Plataforma::RespostaRepetir;
    if (sqlServer && ErroNumero == kVitimaDeadlock) return Plataforma::RespostaRepetir;
    // On SQL Server, a lost connection shows the message regardless of vMostrarErro, then requests
    // program exit.
    if (sqlServer && ConexaoPerdida(ErroNumero)) {
        Plataforma::Mensagem(m + CRLF + CRLF + QStringLiteral("O programa será encerrado!"),
                             Plataforma::Botoes::OK, Plataforma::Icone::Critico,
                             QStringLiteral("A T E N Ç Ã O"));
        Plataforma::Atual().Encerrar(kCodigoSaidaErro);
    }
    if (vMostrarErro) Plataforma::Mensagem(m, Plataforma::Botoes::OK, Plataforma::Icone::Critico);
    return Plataforma::RespostaCancelar;
}

// Only on SQL Server, each engine error record is appended as "(number-description)", with CRLF
// prepended when any were found; otherwise the result is empty.
QString Camada_BaseDados::Func_Get_Error_DAO() {
    try {
        QString r;
        if (BancoSqlServer()) {
            for (const auto& registro : Motor::Engine().Errors())
                r += QStringLiteral("(") + QString::number(registro.Number) + QStringLiteral("-") +
                     registro.Description + QStringLiteral(")");
            if (!Camada::Aparar(r).isEmpty()) r = CRLF + r;
        }
        return r;
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (...) {
        const auto erro = Camada::ErroDe(std::current_exception());
        Plataforma::Mensagem(QStringLiteral("Ocorreu o erro ") + QString::number(erro.Number) +
                             QStringLiteral(" - ") + erro.Description + CRLF +
                             QStringLiteral("Camada_BaseDados.Func_Get_Error_DAO"));
        return {};
    }
}
