#include "util/configuracao.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// Sets an environment variable for one test and restores it afterwards.
class VariavelTemporaria {
public:
    VariavelTemporaria(const char* nome, const QByteArray& valor) : nome_(nome), antes_(qgetenv(nome)) {
        existia_ = qEnvironmentVariableIsSet(nome);
        if (valor.isNull()) qunsetenv(nome); else qputenv(nome, valor);
    }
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
    f.write("[banco]\nsenha_antiga_1=x\n");
    f.close();
    VariavelTemporaria arquivo(Configuracao::kVariavelArquivo, vazio.toUtf8());
    EXPECT_THROW(Configuracao::SenhaBanco(), ConfiguracaoAusente);
}
