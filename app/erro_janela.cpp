#include "app/erro_janela.h"

#include "engine/erro.h"
#include "util/plataforma.h"
#include "util/rotinas.h"

#include <exception>
#include <new>

ErroCapturado ErroEmAndamento() {
    try {
        throw;
    } catch (const Motor::ErroEngine& erro) {
        return {erro.Number(), erro.Description()};
    } catch (const Rotinas::ErroArquivo& erro) {
        return {erro.Numero(), erro.Descricao()};
    } catch (const std::bad_alloc&) {
        return {7, QStringLiteral("Memória insuficiente")};
    } catch (const std::exception& erro) {
        // Anything else the libraries raise: "invalid procedure call or argument", with its text.
        return {5, QString::fromLocal8Bit(erro.what())};
    }
    // Plataforma::ProgramaEncerrado and other non-errors leave through the rethrow above.
    return {};
}

void MostrarErroJanela(const ErroCapturado& erro, const QString& rotina) {
    Plataforma::Mensagem(QStringLiteral("Ocorreu o erro ") + QString::number(erro.numero) +
                             QStringLiteral(" - ") + erro.descricao + QStringLiteral("\r\n") + rotina,
                         Plataforma::Botoes::OK, Plataforma::Icone::Nenhum);
}
