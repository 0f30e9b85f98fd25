// velmo-sql: the database shell. Runs statements of the ERP's dialect through the engine.
//   velmo-sql ARQUIVO                      an interactive session (line editing, history)
//   velmo-sql COMANDO ARQUIVO [ARGUMENTOS]  one command (create, exec, query, schema, link,
//                                           passthrough, demo)
//   velmo-sql --help | --version
// The password: --password-file F reads it from the first line of F; F "-" reads it from standard
// input (typed without echo at a terminal). --password P is kept for scripts, but every user of
// the machine sees P in the process list. Without either, the configured one.
// Exit status 0 on success, 1 on an engine error (last line of stderr: "erro N: description"),
// 2 on a usage error.

#include "engine/constantes.h"
#include "tools/velmo-sql/comandos.h"
#include "tools/velmo-sql/interativo.h"
#include "util/configuracao.h"
#include "util/segredos.h"
#include "util/versao_programa.h"

#include <QCoreApplication>

#include <cstdio>
#include <stdexcept>

namespace {

void EscreverErro(const QString& texto) {
    const QByteArray bytes = texto.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

QString TextoUso() {
    QString texto = QStringLiteral(
        "uso: velmo-sql ARQUIVO [OPÇÕES DE SENHA]\n"
        "       abre uma sessão interativa no banco: instruções terminadas por ';', .ajuda lista os\n"
        "       comandos da sessão\n"
        "     velmo-sql COMANDO ARQUIVO [OPÇÕES DE SENHA] [ARGUMENTOS]\n"
        "comandos:\n");
    for (const VelmoSql::Comando& comando : VelmoSql::Comandos())
        texto += QStringLiteral("  %1 %2\n").arg(QLatin1String(comando.nome), QString::fromUtf8(comando.uso));
    texto += QStringLiteral(
        "opções de senha (sem elas, vale a senha configurada em converte.ini):\n"
        "  --password-file ARQUIVO  a senha na primeira linha do ARQUIVO; com - , a senha é lida da\n"
        "                    entrada padrão (sem eco no terminal)\n"
        "  --password SENHA  a senha na linha de comando: visível a outros usuários na lista de processos\n"
        "outras opções:\n"
        "  --help            mostra este texto e termina\n"
        "  --version         mostra a versão e termina\n"
        "saída: 0 sucesso; 1 erro do motor (a última linha da saída de erro é \"erro N: descrição\");\n"
        "2 uso incorreto.");
    return texto;
}

int Uso(const QString& problema) {
    if (!problema.isEmpty()) EscreverErro(QStringLiteral("velmo-sql: ") + problema);
    EscreverErro(TextoUso());
    return VelmoSql::kErroUso;
}

}  // namespace

int main(int argc, char** argv) {
    // The password is held in memory from here on: no core dump may write it to disk.
    Segredos::DesativarDespejoDeMemoria();
    QCoreApplication aplicacao(argc, argv);
    QStringList argumentos = aplicacao.arguments().mid(1);
    if (argumentos.isEmpty()) return Uso({});
    if (argumentos.front() == QLatin1String("--help") || argumentos.front() == QLatin1String("--ajuda")) {
        VelmoSql::EscreverLinha(TextoUso());
        return VelmoSql::kSucesso;
    }
    if (argumentos.front() == QLatin1String("--version")) {
        VelmoSql::EscreverLinha(QStringLiteral("velmo-sql %1.%2.%3")
                                    .arg(VELMO_VERSAO_MAIOR)
                                    .arg(VELMO_VERSAO_MENOR)
                                    .arg(VELMO_VERSAO_REVISAO));
        return VelmoSql::kSucesso;
    }
    const VelmoSql::Comando* comando = nullptr;
    for (const VelmoSql::Comando& candidato : VelmoSql::Comandos())
        if (argumentos.front() == QLatin1String(candidato.nome)) comando = &candidato;
    // Without a command, the first argument is the database of an interactive session.
    const bool interativo = !comando && !argumentos.front().startsWith(QLatin1String("--"));
    if (!comando && !interativo) return Uso(QStringLiteral("opção desconhecida: ") + argumentos.front());
    if (comando) argumentos.removeFirst();

    VelmoSql::Argumentos dados;
    bool senhaInformada = false;
    QString arquivoSenha;  // --password-file
    QStringList posicionais;
    for (int i = 0; i < argumentos.size(); ++i) {
        const QString& argumento = argumentos[i];
        if (argumento == QLatin1String("--password")) {
            if (i + 1 >= argumentos.size()) return Uso(QStringLiteral("--password precisa de um valor"));
            dados.senha = argumentos[++i];
            senhaInformada = true;
        } else if (argumento.startsWith(QLatin1String("--password="))) {
            dados.senha = argumento.mid(11);
            senhaInformada = true;
        } else if (argumento == QLatin1String("--password-file")) {
            if (i + 1 >= argumentos.size())
                return Uso(QStringLiteral("--password-file precisa de um arquivo"));
            arquivoSenha = argumentos[++i];
            if (arquivoSenha.isEmpty()) return Uso(QStringLiteral("--password-file precisa de um arquivo"));
        } else if (argumento.startsWith(QLatin1String("--password-file="))) {
            arquivoSenha = argumento.mid(16);
            if (arquivoSenha.isEmpty()) return Uso(QStringLiteral("--password-file precisa de um arquivo"));
        } else if (argumento == QLatin1String("--")) {
            posicionais += argumentos.mid(i + 1);
            break;
        } else if (argumento.startsWith(QLatin1String("--")) && (!comando || !comando->opcoesProprias)) {
            return Uso(QStringLiteral("opção desconhecida: ") + argumento);
        } else {
            posicionais << argumento;
        }
    }
    if (posicionais.isEmpty()) return Uso(QStringLiteral("falta o arquivo do banco de dados"));
    dados.arquivo = posicionais.takeFirst();
    dados.valores = posicionais;
    if (interativo && !dados.valores.isEmpty())
        return Uso(QStringLiteral("comando desconhecido: ") + dados.arquivo);
    if (senhaInformada && !arquivoSenha.isEmpty())
        return Uso(QStringLiteral("use --password ou --password-file, não os dois"));
    try {
        if (!arquivoSenha.isEmpty()) {
            try {
                dados.senha = arquivoSenha == QLatin1String("-")
                                  ? Segredos::LerSenhaDaEntrada(QStringLiteral("Senha: "))
                                  : Segredos::LerSenhaDeArquivo(arquivoSenha);
            } catch (const std::runtime_error& erro) {
                EscreverErro(QStringLiteral("velmo-sql: ") + QString::fromUtf8(erro.what()));
                return VelmoSql::kErroUso;
            }
        } else if (!senhaInformada) {
            dados.senha = Configuracao::SenhaBanco();
        }
        if (const auto megabytes = Configuracao::MemoriaMaximaRecordsetMB())
            Motor::Engine().SetOption(Motor::dbMemoriaMaximaRecordset, *megabytes);
        const int status = interativo ? VelmoSql::SessaoInterativa(dados) : comando->executar(dados);
        std::fflush(stdout);
        return status;
    } catch (const VelmoSql::ErroUso& erro) {
        return Uso(erro.mensagem);
    } catch (const ConfiguracaoAusente& erro) {
        EscreverErro(QStringLiteral("velmo-sql: ") + QString::fromUtf8(erro.what()));
        return VelmoSql::kErroUso;
    } catch (const Motor::ErroEngine& erro) {
        std::fflush(stdout);
        EscreverErro(QStringLiteral("erro %1: %2").arg(erro.Number()).arg(erro.Description()));
        return VelmoSql::kErroMotor;
    }
}
