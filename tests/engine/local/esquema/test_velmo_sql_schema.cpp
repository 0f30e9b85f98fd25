// velmo-sql schema: the tables of a file, and one table's fields and indexes, as the shell prints
// them.

#include "tests/engine/local/esquema/apoio_esquema.h"

namespace TesteEsquema {
namespace {

// The schema command is run as a separate program on the file. With only the path it lists the
// tables; given a table name, it lists that table's fields and then its indexes.
TEST_F(BancoNovo, VelmoSqlSchemaListaTabelasECamposEIndices) {
    Executar(
        QStringLiteral("CREATE TABLE PRODUTOS (ID COUNTER CONSTRAINT PK PRIMARY KEY, NOME TEXT(40) NOT NULL, "
                       "OBS MEMO)"));
    Executar(QStringLiteral("CREATE INDEX IX_NOME ON PRODUTOS (NOME DESC) WITH IGNORE NULL"));
    Executar(QStringLiteral("CREATE TABLE CLIENTES (CODIGO LONG)"));
    banco_->TableDefs()
        .Item(QStringLiteral("PRODUTOS"))
        ->Fields()
        .Item(QStringLiteral("OBS"))
        ->setDefaultValue(QStringLiteral("'a\tb'"));
    // The database is closed before the shell opens the same file.
    banco_->Close();

    // The empty password is given here as a separate argument, and below in the "--password="
    // form; both forms must work.
    const SaidaShell tabelas =
        Shell({QStringLiteral("schema"), Caminho(), QStringLiteral("--password"), QString()});
    EXPECT_EQ(tabelas.status, 0) << tabelas.erros.toStdString();
    // CLIENTES is listed before PRODUTOS although it was created later, and local tables show an
    // empty connect column.
    EXPECT_EQ(tabelas.texto, QStringLiteral("name\tconnect\nCLIENTES\t\nPRODUTOS\t\n"));

    const SaidaShell produtos = Shell(
        {QStringLiteral("schema"), Caminho(), QStringLiteral("produtos"), QStringLiteral("--password=")});
    EXPECT_EQ(produtos.status, 0) << produtos.erros.toStdString();
    // The table is named in lower case and is still found. The tab in OBS's default prints as
    // backslash-t, so the line keeps its column count, and the descending index field is shown
    // with a leading minus.
    EXPECT_EQ(produtos.texto, QStringLiteral("field\ttype\tsize\tdefault\trequired\n"
                                             "ID\t4\t4\t\tTrue\n"
                                             "NOME\t10\t40\t\tTrue\n"
                                             "OBS\t12\t0\t'a\\tb'\tFalse\n"
                                             "\n"
                                             "index\tfields\tprimary\tunique\tignorenulls\n"
                                             "PK\tID\tTrue\tTrue\tFalse\n"
                                             "IX_NOME\t-NOME\tFalse\tFalse\tTrue\n"));

    const SaidaShell ausente =
        Shell({QStringLiteral("schema"), Caminho(), QStringLiteral("NAO_HA"), QStringLiteral("--password=")});
    // A missing table ends with status 1 and error 3265 on the error output.
    EXPECT_EQ(ausente.status, 1);
    EXPECT_TRUE(ausente.erros.contains(QStringLiteral("erro 3265"))) << ausente.erros.toStdString();
}

}  // namespace
}  // namespace TesteEsquema
