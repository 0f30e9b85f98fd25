// Connect strings: their items, and the password item sealed for the front-end file.

#include "engine/odbc/cadeia_conexao.h"
#include "tests/comum/texto_qt.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Motor::Odbc;

namespace {

const QString kConexao = QStringLiteral(
    "ODBC;DRIVER={SQL Server};SERVER=servidor\\INST;UID=velmo;PWD={s3nh;a}}};DATABASE=VELMO;APP=Velmo");

TEST(CadeiaConexao, ItensComChaves) {
    const auto itens = SepararConexao(kConexao.mid(5));
    ASSERT_EQ(itens.size(), 6u);
    EXPECT_EQ(itens[1].chave, QStringLiteral("SERVER"));
    EXPECT_EQ(itens[3].valor, QStringLiteral("{s3nh;a}}}"));
    EXPECT_EQ(JuntarConexao(itens), kConexao.mid(5));
    EXPECT_EQ(ValorItemConexao(kConexao, QStringLiteral("pwd")), QStringLiteral("s3nh;a}"));
    EXPECT_EQ(ValorItemConexao(kConexao, QStringLiteral("database")), QStringLiteral("VELMO"));
    EXPECT_EQ(ValorItemConexao(kConexao, QStringLiteral("PORT")), QString());
    EXPECT_TRUE(ConexaoOdbc(QStringLiteral(" odbc;DSN=x")));
    EXPECT_FALSE(ConexaoOdbc(QStringLiteral(";pwd=x")));
}

TEST(CadeiaConexao, SenhaSeladaSoAbreComASenhaDoBanco) {
    const QString guardada = ConexaoParaGuardar(kConexao, QStringLiteral("senha-do-banco"), {});
    // Nothing of the password is left in the stored text; everything else is as it was.
    EXPECT_FALSE(guardada.contains(QStringLiteral("s3nh")));
    EXPECT_TRUE(guardada.startsWith(
        QStringLiteral("ODBC;DRIVER={SQL Server};SERVER=servidor\\INST;UID=velmo;PWD=velmo1:")));
    EXPECT_TRUE(guardada.endsWith(QStringLiteral(";DATABASE=VELMO;APP=Velmo")));
    EXPECT_TRUE(ConexaoCifrada(guardada));
    EXPECT_FALSE(ConexaoCifrada(kConexao));

    EXPECT_EQ(ConexaoGuardadaParaUso(guardada, QStringLiteral("senha-do-banco")), kConexao);
    // Another password: the item is left out, never given wrong.
    EXPECT_EQ(
        ConexaoGuardadaParaUso(guardada, QStringLiteral("outra")),
        QStringLiteral("ODBC;DRIVER={SQL Server};SERVER=servidor\\INST;UID=velmo;DATABASE=VELMO;APP=Velmo"));
    // A damaged value is left out too.
    QString estragada = guardada;
    estragada.replace(QStringLiteral("velmo1:"), QStringLiteral("velmo1:AAAA"));
    EXPECT_FALSE(
        ConexaoGuardadaParaUso(estragada, QStringLiteral("senha-do-banco")).contains(QStringLiteral("PWD")));

    // The same file's salt serves the next value: one connect string, one stored text, so links to
    // one source compare equal; another password seals differently.
    const QByteArray sal = SalDaConexao(guardada);
    EXPECT_EQ(sal.size(), 16);
    EXPECT_EQ(ConexaoParaGuardar(kConexao, QStringLiteral("senha-do-banco"), sal), guardada);
    QString outroPwd = kConexao;
    outroPwd.replace(QStringLiteral("s3nh"), QStringLiteral("S3NH"));
    const QString outra = ConexaoParaGuardar(outroPwd, QStringLiteral("senha-do-banco"), sal);
    EXPECT_EQ(SalDaConexao(outra), sal);
    EXPECT_NE(outra, guardada);
    EXPECT_EQ(ConexaoGuardadaParaUso(outra, QStringLiteral("senha-do-banco")), outroPwd);
    EXPECT_NE(ConexaoParaGuardar(kConexao, QStringLiteral("outra-senha"), sal), guardada);
    // Sealing a stored string again changes nothing.
    EXPECT_EQ(ConexaoParaGuardar(guardada, QStringLiteral("senha-do-banco"), sal), guardada);
}

TEST(CadeiaConexao, SemGuardarSenhaOItemSai) {
    EXPECT_EQ(
        ConexaoParaGuardar(kConexao, QStringLiteral("x"), {}, false),
        QStringLiteral("ODBC;DRIVER={SQL Server};SERVER=servidor\\INST;UID=velmo;DATABASE=VELMO;APP=Velmo"));
    // Strings without a password pass unchanged both ways.
    const QString sem = QStringLiteral("ODBC;DSN=Velmo;Trusted_Connection=Yes");
    EXPECT_EQ(ConexaoParaGuardar(sem, QStringLiteral("x"), {}), sem);
    EXPECT_EQ(ConexaoGuardadaParaUso(sem, QStringLiteral("x")), sem);
    EXPECT_EQ(ConexaoParaGuardar(QString(), QStringLiteral("x"), {}), QString());
    // The synonym some drivers take is sealed too.
    const QString sinonimo = QStringLiteral("ODBC;DSN=Velmo;Password=segredo");
    const QString guardado = ConexaoParaGuardar(sinonimo, QStringLiteral("x"), {});
    EXPECT_FALSE(guardado.contains(QStringLiteral("segredo")));
    EXPECT_EQ(ConexaoGuardadaParaUso(guardado, QStringLiteral("x")), sinonimo);
}

}  // namespace
