// Opening the ERP database: an Access database in place, or a SQL Server front-end through a
// private working copy under the user's profile.

#include "dblayer/abertura/caminhos.h"
#include "dblayer/camada_basedados.h"
#include "dblayer/erros_execucao.h"
#include "dblayer/texto_erp.h"
#include "engine/constantes.h"
#include "util/plataforma.h"
#include "util/rotinas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using Camada::CRLF;

namespace {

const QString kTabelaConfig = QStringLiteral("TABELA_CONFIG");
constexpr int kCodigoSaidaErro = 1;

// The folder of the working copy, by the program's title and executable name.
QString PastaCopiaLocal() {
    auto& plataforma = Plataforma::Atual();
    const QString sep = Camada::Separador();
    const QString temp = Camada::PastaPerfil() + sep + QStringLiteral("Temp") + sep;
    const QString executavel = plataforma.NomeExecutavel();
    if (plataforma.TituloPrograma().toUpper().contains(QStringLiteral("TORVANE")))
        return temp + QStringLiteral("Brixel") + sep;
    if (executavel.toUpper() == QStringLiteral("KVT")) return temp + QStringLiteral("KVT") + sep;
    if (executavel.toUpper() == QStringLiteral("VELMO")) return temp;
    return temp + executavel + sep;
}

// The copy of the shared front-end into the working copy: through the engine, so a front-end that
// another station has open is copied with every committed row. Reports only whether it worked; the
// caller goes on either way (the following open reports a missing or broken copy).
void CopiarArquivoSistema(const QString& origem, const QString& destino) {
    try {
        Motor::Engine().CopiarBanco(origem, destino);
    } catch (const std::exception&) {
    }
}

// The message of the opening routine for the error that stopped it at step `linha`.
QString MensagemAbertura(long numero, int linha) {
    QString texto;
    switch (numero) {
        case Motor::Erro::NaoEBancoDeDados:
        case Motor::Erro::FormatoNaoReconhecido:
            texto = QStringLiteral("A Base de dados precisa ser reparada.");
            break;
        case Motor::Erro::ArquivoNaoEncontrado:
            texto = QStringLiteral(
                "O programa não encontrou a base de dados. Para instalá-la use o CD original do Velmo.");
            break;
        case Motor::Erro::DiscoOuRede:
            texto = QStringLiteral(
                "Ocorreu um erro no acesso a base de dados. Reinicialize o seu computador para "
                "solucionar este problema.");
            break;
        case Motor::Erro::SenhaInvalida:
            texto = QStringLiteral("A base de dados do Velmo não se encontra na versão 9!");
            break;
        default:
            texto = QStringLiteral("Ocorreu o erro ") + QString::number(numero) +
                    QStringLiteral(
                        ". Entre em contato com seu fornecedor, informe o número do erro para solucionar "
                        "este problema.");
            break;
    }
    return texto + QStringLiteral(" Erro na linha: ") + QString::number(linha);
}

}  // namespace

void Camada_BaseDados::BASE_Definir(QString& vLocal, const QString& vSenha,
                                    bool vRotinaQueChamaTemTratamentoErro, bool vCopiarSQLParaTemp,
                                    bool vTenhoDadosBancoOriginal, bool vTrocarSenha,
                                    bool vSQLServerNaoExcluirTemporario,
                                    bool vForcarUtilizacaoSQLServerLocal) {
    // The step being run; a report names it ("Erro na linha: ").
    int linha = 10;
    try {
        Erro_Limpar();
        linha = 20;

        linha = 60;
        if (BancoDados) {
            linha = 70;
            BancoDados->Close();
            linha = 80;
            BancoDados.reset();
        }

        linha = 100;
        if (vTrocarSenha) {
            linha = 110;
            pTrocarSenha(vLocal, vSenha);
        }

        linha = 130;
        if (vForcarUtilizacaoSQLServerLocal) {
            linha = 140;
            vCopiarSQLParaTemp = false;
            linha = 150;
            vTenhoDadosBancoOriginal = true;
            linha = 170;
            const QString pasta = PastaCopiaLocal();
            linha = 260;
            const QString nome = Outros_Arquivos_RetornaBanco(vLocal);
            linha = 270;
            vLocal = pasta + nome;
        }

        linha = 290;
        BancoDados_Local = vLocal;
        linha = 300;
        BancoDados_Senha = vSenha;
        linha = 310;
        BancoDados = Motor::Engine().OpenDatabase(Camada::CaminhoAbsoluto(BancoDados_Local), false,
                                                  false, BancoDados_Senha);

        linha = 320;
        if (Existe_Tabela(kTabelaConfig)) {
            linha = 330;
            const QString conexao = BancoDados->TableDefs().Item(kTabelaConfig)->Connect();
            TipoBancoDados = Camada::Aparar(conexao).isEmpty() ? kBancoAccess : kBancoSqlServer;
            linha = 340;
            if (!vTenhoDadosBancoOriginal) {
                linha = 350;
                vBancoOriginal_Local = vLocal;
                linha = 360;
                vBancoOriginal_Conexao = conexao;
            }
            linha = 380;
            if (BancoSqlServer()) {
                linha = 390;
                SQL_Servidor = Func_Get_Valor_Conexao(vBancoOriginal_Conexao, QStringLiteral("SERVER="));
                linha = 400;
                SQL_User = Func_Get_Valor_Conexao(vBancoOriginal_Conexao, QStringLiteral("UID="));
                linha = 410;
                SQL_Base = Func_Get_Valor_Conexao(vBancoOriginal_Conexao, QStringLiteral("DATABASE="));
                linha = 420;
                SQL_Password = Func_Get_Valor_Conexao(vBancoOriginal_Conexao, QStringLiteral("PWD="));
            }
        } else {
            linha = 450;
            TipoBancoDados = kBancoAccess;
        }

        linha = 470;
        if (BancoSqlServer() && vCopiarSQLParaTemp) {
            const QString perfil = Camada::PastaPerfil();
            linha = 480;
            if (!vLocal.toUpper().contains(perfil.toUpper())) {
                // The shared front-end: work on a private copy of it.
                linha = 490;
                vBancoCopia_Conexao = vBancoOriginal_Conexao;
                linha = 500;
                const QString temp = perfil + Camada::Separador() + QStringLiteral("Temp");
                if (!Rotinas::ExisteDiretorio(temp)) {
                    linha = 510;
                    Rotinas::CriarDiretorio(temp);
                }
                linha = 520;
                const QString pasta = PastaCopiaLocal();
                linha = 610;
                if (!Outros_Arquivos_ExisteDiretorio(pasta)) Rotinas::CriarDiretorio(pasta);
                linha = 620;
                vBancoOriginal_Local = vLocal;
                linha = 630;
                vBancoOriginal_Conexao = BancoDados->TableDefs().Item(kTabelaConfig)->Connect();
                linha = 640;
                BancoDados->Close();
                linha = 650;
                BancoDados.reset();

                linha = 660;
                const QString nome = Outros_Arquivos_RetornaBanco(vLocal);
                linha = 661;
                // The engine's lock file of the copy; a lock file no live process holds does not count,
                // so a copy left by a killed program is still refreshed.
                const QString bloqueio = pasta + Motor::NomeArquivoBloqueio(nome);
                linha = 670;
                vBancoCopia_Local = pasta + nome;

                linha = 680;
                if (Outros_Arquivos_ExisteArquivo(pasta + nome)) {
                    linha = 690;
                    if (!vSQLServerNaoExcluirTemporario) {
                        linha = 700;
                        if (!Camada::BloqueioEmUso(bloqueio)) {
                            linha = 701;
                            pExcluirArquivoLocal(pasta + nome);
                        }
                    }
                }
                linha = 730;
                if (!Outros_Arquivos_ExisteArquivo(pasta + nome)) {
                    if (!Camada::BloqueioEmUso(bloqueio)) {
                        linha = 740;
                        CopiarArquivoSistema(Camada::CaminhoAbsoluto(vLocal), pasta + nome);
                    }
                }
                linha = 760;
                QString copia = pasta + nome;
                BASE_Definir(copia, vSenha, vRotinaQueChamaTemTratamentoErro, false, true, false, false,
                             false);
            } else {
                // Already the working copy: refresh it when the shared file's link has changed.
                linha = 780;
                if (vLocal.toUpper() != vBancoOriginal_Local.toUpper() &&
                    BancoDados->TableDefs().Item(kTabelaConfig)->Connect() != vBancoCopia_Conexao) {
                    linha = 790;
                    BancoDados->Close();
                    linha = 800;
                    BancoDados.reset();
                    linha = 810;
                    const QString destino = Camada::CaminhoAbsoluto(vLocal);
                    // Another program still has the copy open: overwriting it would pull the file from
                    // under that program, so the copy fails as the system's copy of a file in use does.
                    if (Camada::BloqueioEmUso(Motor::NomeArquivoBloqueio(destino)))
                        throw Camada::ErroExecucao(Camada::ErroPermissaoNegada);
                    Motor::Engine().CopiarBanco(Camada::CaminhoAbsoluto(vBancoOriginal_Local), destino);
                    linha = 820;
                    BASE_Definir(vLocal, vSenha, vRotinaQueChamaTemTratamentoErro, false, true, false, false,
                                 false);
                }
            }
        }

        linha = 860;
        Outros_Buscar_Dados_CFG();
        linha = 870;
        MinhaMaquina = Outros_BuscarNumeroMaquinas();
        linha = 880;
    } catch (const Plataforma::ProgramaEncerrado&) {
        throw;
    } catch (...) {
        if (vRotinaQueChamaTemTratamentoErro) Camada::RelancarComoErroEngine();

        // Steps 900 to 1110: report the failing step and end the program.
        const int n = linha;
        Erro_Carregar();
        QString mensagem = MensagemAbertura(ErroAtual.Number, n);
        if (ErroAtual.Number == Motor::Erro::SenhaInvalida) {
            // The ERP's sentence blames the version; the cause a support person looks for is the
            // password.
            mensagem += CRLF + CRLF + Camada::kSenhaNaoConfere;
            Plataforma::Mensagem(mensagem, Plataforma::Botoes::OK, Plataforma::Icone::Critico);
        } else {
            mensagem += CRLF + QStringLiteral("(Base de dados = ") + vLocal + QStringLiteral(")");
            if (ErroAtual.Number == Motor::Erro::ArquivoNaoEncontrado)
                mensagem += CRLF + QStringLiteral("Pasta em que o programa procurou: ") +
                            QDir::toNativeSeparators(QFileInfo(Camada::CaminhoAbsoluto(vLocal)).absolutePath());
            Erro_Tratar(true, QStringLiteral("Camada_BaseDados.BASE_Definir"), mensagem, false, false, false,
                        {});
        }
        Plataforma::Atual().Encerrar(kCodigoSaidaErro);
    }
}

void Camada_BaseDados::BASE_Refresh() {
    QString local = BancoDados_Local;
    const QString senha = BancoDados_Senha;
    BASE_Definir(local, senha, false, true, false, false, false, false);
}

bool Camada_BaseDados::Existe_Tabela(const QString& vTabela) {
    if (!BancoDados) return false;
    try {
        BancoDados->TableDefs().Item(vTabela);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool Camada_BaseDados::Outros_Arquivos_ExisteDiretorio(const QString& vDiretorio) {
    return Rotinas::ExisteDiretorio(Camada::CaminhoAbsoluto(vDiretorio));
}

bool Camada_BaseDados::Outros_Arquivos_ExisteArquivo(const QString& vPath) {
    return Rotinas::ExisteArquivo(Camada::CaminhoAbsoluto(vPath));
}

QString Camada_BaseDados::Outros_Arquivos_RetornaBanco(const QString& vLocalBanco) {
    // The platform's separator, and "/" which Qt accepts on every platform.
    const qsizetype posicao =
        std::max(vLocalBanco.lastIndexOf(QDir::separator()), vLocalBanco.lastIndexOf(QLatin1Char('/')));
    if (posicao < 0) return vLocalBanco;
    return vLocalBanco.mid(posicao + 1);
}

void Camada_BaseDados::pExcluirArquivoLocal(const QString& vArquivo) {
    // With its -wal/-shm/-journal: a dead copy's log would be replayed into the fresh copy.
    Motor::Engine().ApagarBanco(Camada::CaminhoAbsoluto(vArquivo));
}
