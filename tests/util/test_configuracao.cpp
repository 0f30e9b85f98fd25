/*
 * These tests check how Configuracao finds the database passwords and the recordset memory limit:
 * from environment variables, from a file named by a variable, or from the file installed beside
 * the executable. VariavelTemporaria sets or clears one variable for the length of a scope and
 * restores it afterwards, so each test starts from a known environment. Nested scopes let a test
 * change the source and then return to the previous one.
 */
#include "util/configuracao.h"
#include "util/segredos.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// Sets an environment variable for one test and restores it afterwards.
class VariavelTemporaria {
public:
    // Saves the old value and whether the variable existed before changing it. A null QByteArray
    // means "unset", not "set to empty".
    VariavelTemporaria(const char* nome, const QByteArray& valor) : nome_(nome), antes_(qgetenv(nome)) {
        existia_ = qEnvironmentVariableIsSet(nome);
        if (valor.isNull()) qunsetenv(nome); else qputenv(nome, valor);
    }
    // Puts back the saved value, or removes the variable if it did not exist before.
    ~VariavelTemporaria() {
        if (existia_) qputenv(nome_, antes_); else qunsetenv(nome_);
    }

private:
    const char* nome_;
    QByteArray antes_;
    bool existia_;
};
}  // namespace

TEST(Configuracao, ReadsTheFileBesideTheExecutable) {
    // With every override cleared, all three passwords must come from the installed file.
    VariavelTemporaria semArquivo(Configuracao::kVariavelArquivo, QByteArray());
    VariavelTemporaria semSenha(Configuracao::kVariavelSenhaBanco, QByteArray());
    VariavelTemporaria semAntiga1(Configuracao::kVariavelSenhaAntiga1, QByteArray());
    VariavelTemporaria semAntiga2(Configuracao::kVariavelSenhaAntiga2, QByteArray());
    EXPECT_EQ(Configuracao::SenhaBanco(), QStringLiteral("dowhimbe"));
    EXPECT_EQ(Configuracao::SenhaAntiga1(), QStringLiteral("tuskavin"));
    EXPECT_EQ(Configuracao::SenhaAntiga2(), QStringLiteral("pelgriso"));
}

TEST(Configuracao, EnvironmentOverridesTheFile) {
    VariavelTemporaria senha(Configuracao::kVariavelSenhaBanco, "outra");
    EXPECT_EQ(Configuracao::SenhaBanco(), QStringLiteral("outra"));
}

TEST(Configuracao, MissingFileOrKeyIsAClearError) {
    QTemporaryDir pasta;
    VariavelTemporaria semSenha(Configuracao::kVariavelSenhaBanco, QByteArray());
    {
        // A missing file must produce an error whose message names the VELMO_SENHA_BANCO variable,
        // so the user knows what to set.
        VariavelTemporaria arquivo(Configuracao::kVariavelArquivo, (pasta.path() + "/nao-existe.ini").toUtf8());
        try {
            Configuracao::SenhaBanco();
            FAIL() << "expected ConfiguracaoAusente";
        } catch (const ConfiguracaoAusente& erro) {
            EXPECT_NE(std::string(erro.what()).find("VELMO_SENHA_BANCO"), std::string::npos);
        }
    }
    const QString vazio = pasta.path() + "/vazio.ini";
    QFile f(vazio);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file has a [banco] section but no senha key, which must also count as missing.
    f.write("[banco]\nsenha_antiga_1=x\n");
    f.close();
    VariavelTemporaria arquivo(Configuracao::kVariavelArquivo, vazio.toUtf8());
    EXPECT_THROW(Configuracao::SenhaBanco(), ConfiguracaoAusente);
}

TEST(Configuracao, MemoryLimitOfARecordset) {
    VariavelTemporaria semVariavel(Configuracao::kVariavelMemoriaRecordset, QByteArray());
    {
        // The file installed with the programs says the default.
        VariavelTemporaria semArquivo(Configuracao::kVariavelArquivo, QByteArray());
        // The installed file supplies the default of 1024.
        EXPECT_EQ(Configuracao::MemoriaMaximaRecordsetMB(), std::optional<long>(1024));
    }
    QTemporaryDir pasta;
    const QString caminho = pasta.path() + "/motor.ini";
    const auto escrever = [&](const QByteArray& conteudo) {
        QFile f(caminho);
        // Truncate makes each write replace the previous contents. The file closes when f leaves
        // the lambda.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
    };
    VariavelTemporaria arquivo(Configuracao::kVariavelArquivo, caminho.toUtf8());
    escrever("[banco]\nsenha=x\n");
    // A file without the [motor] key yields nullopt.
    EXPECT_EQ(Configuracao::MemoriaMaximaRecordsetMB(), std::nullopt);  // the engine keeps its own
    escrever("[motor]\nmemoria_recordset_mb=64\n");
    EXPECT_EQ(Configuracao::MemoriaMaximaRecordsetMB(), std::optional<long>(64));
    {
        VariavelTemporaria variavel(Configuracao::kVariavelMemoriaRecordset, "8");
        // The variable wins over the file's 64.
        EXPECT_EQ(Configuracao::MemoriaMaximaRecordsetMB(), std::optional<long>(8));
    }
    // Zero, a negative number, a non-number and a fraction are all rejected with
    // ConfiguracaoAusente.
    for (const QByteArray& errado :
         {QByteArray("0"), QByteArray("-5"), QByteArray("muito"), QByteArray("1.5")}) {
        escrever("[motor]\nmemoria_recordset_mb=" + errado + "\n");
        EXPECT_THROW(Configuracao::MemoriaMaximaRecordsetMB(), ConfiguracaoAusente) << errado.constData();
    }
}

TEST(Segredos, SemDespejoDeMemoria) {
    Segredos::DesativarDespejoDeMemoria();
    // Once disabled, the query must report memory dumps as disabled.
    EXPECT_TRUE(Segredos::DespejoDeMemoriaDesativado());
}
