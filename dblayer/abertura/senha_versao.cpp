// Password repair of older ERP databases and the hand-over to the external version converter.

#include "dblayer/abertura/caminhos.h"
#include "dblayer/camada_basedados.h"
#include "dblayer/erros_execucao.h"
#include "dblayer/instancia_programa.h"
#include "dblayer/texto_erp.h"
#include "engine/constantes.h"
#include "util/configuracao.h"
#include "util/plataforma.h"
#include "util/rotinas.h"
#include "util/valores_programa.h"

using Camada::CRLF;

namespace {

constexpr int kCodigoSaidaErro = 1;
constexpr int kCodigoSaidaConversor = 0;
constexpr int kVersaoMinima = 7;

// The password argument without its connect-string key (";pwd=").
QString SenhaNua(const QString& argumento) {
    const QString chave = QStringLiteral("pwd=");
    const qsizetype posicao = argumento.indexOf(chave, 0, Qt::CaseInsensitive);
    if (posicao < 0) return argumento;
    return argumento.mid(posicao + chave.size());
}

// The database's major version: the number its version text begins with ("10.02" is 10). A
// version without a leading digit is a type mismatch, a null one an invalid use of Null.
int VersaoPrincipal(const QVariant& versao) {
    if (versao.isNull()) throw Camada::ErroExecucao(Camada::ErroUsoInvalidoNull);
    const QString texto = versao.toString();
    qsizetype fim = 0;
    while (fim < texto.size() && fim < 9 && texto.at(fim) >= QLatin1Char('0') &&
           texto.at(fim) <= QLatin1Char('9'))
        ++fim;
    if (fim == 0) throw Camada::ErroExecucao(Camada::ErroTiposIncompativeis);
    return texto.left(fim).toInt();
}

bool ArquivoEmUsoPorOutro(long numero) {
    // 3356: open exclusively elsewhere; 3045: the exclusive open found it open elsewhere.
    return numero == Motor::Erro::AbertoExclusivo || numero == Motor::Erro::ArquivoEmUso;
}

// Closes the database the repair opened on every way out, so no exclusive open outlives it.
struct FecharAoSair {
    Motor::DatabasePtr banco;
    ~FecharAoSair() {
        try {
            if (banco) banco->Close();
        } catch (...) {
        }
    }
};

}  // namespace

void Camada_BaseDados::pTrocarSenha(QString vCaminho, QString vSenha) {
    auto& motor = Motor::Engine();
    const QString caminho = Camada::CaminhoAbsoluto(vCaminho);
    const auto arquivoEmUso = [&]() {
        Plataforma::Mensagem(QStringLiteral("Não foi possível atualizar a versão da base ") + vCaminho +
                                 CRLF +
                                 QStringLiteral("Certifique-se que ninguém esteja utilizando este arquivo!"),
                             Plataforma::Botoes::OK, Plataforma::Icone::Critico);
        Plataforma::Atual().Encerrar(kCodigoSaidaErro);
    };

    // A file that accepts the current password needs nothing.
    try {
        motor.OpenDatabase(caminho, false, false, vSenha)->Close();
        return;
    } catch (const Motor::ErroEngine& erro) {
        if (ArquivoEmUsoPorOutro(erro.Number())) arquivoEmUso();
        if (erro.Number() != Motor::Erro::SenhaInvalida) throw;
    }

    // The older passwords, in order, each on an exclusive open: the change must not happen under
    // another station's feet.
    FecharAoSair aberto;
    QString senhaAntiga;
    for (const auto& lerSenha : {&Configuracao::SenhaAntiga1, &Configuracao::SenhaAntiga2}) {
        const QString argumento = QStringLiteral(";pwd=") + lerSenha();
        try {
            aberto.banco = motor.OpenDatabase(caminho, true, false, argumento);
            senhaAntiga = argumento;
            break;
        } catch (const Motor::ErroEngine& erro) {
            if (ArquivoEmUsoPorOutro(erro.Number())) arquivoEmUso();
            if (erro.Number() != Motor::Erro::SenhaInvalida) throw;
        }
    }
    if (!aberto.banco) {
        Plataforma::Mensagem(QStringLiteral("A base de dados do Velmo não se encontra na versão 9!") + CRLF + CRLF +
                                 Camada::kSenhaNaoConfere,
                             Plataforma::Botoes::OK, Plataforma::Icone::Critico);
        Plataforma::Atual().Encerrar(kCodigoSaidaErro);
    }

    bool temConfig = true;
    try {
        aberto.banco->TableDefs().Item(QStringLiteral("TABELA_CONFIG"));
    } catch (const Motor::ErroEngine&) {
        temConfig = false;
    }
    if (!temConfig) {
        aberto.banco->NewPassword(SenhaNua(senhaAntiga), SenhaNua(vSenha));
        aberto.banco->Close();
        return;
    }

    Motor::RecordsetPtr rs = aberto.banco->OpenRecordset(QStringLiteral("SELECT Versao FROM TABELA_CONFIG"),
                                                         Motor::dbOpenSnapshot);
    if (rs->Eof()) {
        // Nothing tells the version: the file is left as it is, and the open that follows reports
        // the password it does not accept.
        rs->Close();
        return;
    }
    if (VersaoPrincipal(rs->Valor(QStringLiteral("Versao"))) < kVersaoMinima) {
        rs->Close();
        aberto.banco->Close();
        aberto.banco.reset();
        // The converter gets the default database path when the host has one, and otherwise the
        // database being repaired (with none at all it would be handed the program's folder).
        QString base =
            Camada::Aparar(ValoresPrograma::CaminhoBancoPadrao).isEmpty() ? caminho : QString();
        Atualizar_6x7(base);
        return;
    }
    rs->Close();
    aberto.banco->NewPassword(SenhaNua(senhaAntiga), SenhaNua(vSenha));
    aberto.banco->Close();
}

void Camada_BaseDados::Atualizar_6x7(QString& vBase) {
    try {
        const QString sep = Camada::Separador();
        if (Camada::Aparar(vBase).isEmpty()) vBase = ValoresPrograma::CaminhoBancoPadrao;
        if (!vBase.contains(sep) && !vBase.contains(QLatin1Char('/')))
            vBase = ValoresPrograma::DiretorioSistema + sep + vBase;

        // Release the program-wide object: its database must be closed before the converter opens the
        // file. When this routine runs on that very object, the object lives on (database closed) until
        // the program ends, since its own routines are still running.
        auto liberado = Camada::DesligarBaseDados();
        if (liberado.get() == this) {
            if (BancoDados) {
                try {
                    BancoDados->Close();
                } catch (const Motor::ErroEngine&) {
                }
                BancoDados.reset();
            }
            Camada::ReterAteOFim(std::move(liberado));
        } else {
            liberado.reset();
        }

        const QString conversor = ValoresPrograma::DiretorioSistema + sep + QStringLiteral("Dlls") + sep +
                                  QStringLiteral("AtualizaDB6x7.DLL");
        if (Rotinas::ExisteArquivo(conversor)) {
            // The path travels as one argument: a path with spaces must reach the converter whole.
            if (!Plataforma::Atual().IniciarPrograma(conversor, {vBase}))
                throw Camada::ErroExecucao(Camada::ErroAcessoCaminho);
            Plataforma::Atual().Encerrar(kCodigoSaidaConversor);
        }
        Plataforma::Mensagem(QStringLiteral("Não foi encontrada a DLL de conversão do banco de dados."),
                             Plataforma::Botoes::OK, Plataforma::Icone::Critico);
        Plataforma::Atual().Encerrar(kCodigoSaidaErro);
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (...) {
        const auto erro = Camada::ErroDe(std::current_exception());
        Plataforma::Mensagem(QStringLiteral("Error n°:") + QString::number(erro.Number) +
                                 QStringLiteral(" (") + erro.Description +
                                 QStringLiteral(") em Camada_BaseDados.Atualizar_6x7"),
                             Plataforma::Botoes::OK, Plataforma::Icone::Critico);
    }
}
