// velmo-sql: the database shell. Runs statements of the ERP's dialect through the engine.
//   velmo-sql create FILE [--password P | --password-file F]
//   velmo-sql exec FILE [--password P | --password-file F] SQL [SQL ...]    (or a single - to read stdin)
//   velmo-sql query FILE [--password P | --password-file F] SQL
// --password-file F reads the password from the first line of F; F "-" reads it from standard
// input (typed without echo at a terminal). --password P is kept for scripts, but every user of
// the machine sees P in the process list.
// Exit status 0 on success, 1 on an engine error (last line of stderr: "erro N: description"),
// 2 on a usage error.

#include "engine/constantes.h"
#include "tools/velmo-sql/comandos.h"
#include "util/configuracao.h"
#include "util/segredos.h"

#include <QCoreApplication>

#include <cstdio>
#include <stdexcept>

namespace {

void EscreverErro(const QString& texto) {
    const QByteArray bytes = texto.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

int Uso(const QString& problema) {
    if (!problema.isEmpty()) EscreverErro(QStringLiteral("velmo-sql: ") + problema);
    EscreverErro(QStringLiteral("uso:"));
    for (const VelmoSql::Comando& comando : VelmoSql::Comandos())
        EscreverErro(
            QStringLiteral("  velmo-sql %1 %2").arg(QLatin1String(comando.nome), QLatin1String(comando.uso)));
    EscreverErro(
        QStringLiteral("--password P: a senha do banco (padrão: a senha configurada em converte.ini); "
                       "visível a outros usuários na lista de processos"));
    EscreverErro(
        QStringLiteral("--password-file F: a senha na primeira linha do arquivo F; "
                       "F = - lê a senha da entrada padrão (sem eco no terminal)"));
    return VelmoSql::kErroUso;
}

}  // namespace

int main(int argc, char** argv) {
    // The password is held in memory from here on: no core dump may write it to disk.
    Segredos::DesativarDespejoDeMemoria();
    QCoreApplication aplicacao(argc, argv);
    QStringList argumentos = aplicacao.arguments().mid(1);
    if (argumentos.isEmpty()) return Uso({});
    const QString nome = argumentos.takeFirst();
    const VelmoSql::Comando* comando = nullptr;
    for (const VelmoSql::Comando& candidato : VelmoSql::Comandos())
        if (nome == QLatin1String(candidato.nome)) comando = &candidato;
    if (!comando) return Uso(QStringLiteral("comando desconhecido: ") + nome);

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
        } else if (argumento.startsWith(QLatin1String("--")) && !comando->opcoesProprias) {
            return Uso(QStringLiteral("opção desconhecida: ") + argumento);
        } else {
            posicionais << argumento;
        }
    }
    if (posicionais.isEmpty()) return Uso(QStringLiteral("falta o arquivo do banco de dados"));
    dados.arquivo = posicionais.takeFirst();
    dados.valores = posicionais;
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
        const int status = comando->executar(dados);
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
