// Record copying on the local engine: the destination given or derived, the excluded and zeroed
// columns, the type codes chosen from the column types, and the copy written back by the INSERT.

#include "ambiente_consultas.h"

#include <QDateTime>

namespace teste_consultas {
namespace {

const QDateTime kMomento(QDate(2020, 12, 25), QTime(14, 5, 9));
const QDateTime kSoHora(QDate(1899, 12, 30), QTime(10, 30, 0));

class TesteCopia : public TesteCamada {
protected:
    void SetUp() override {
        TesteCamada::SetUp();
        Abrir();
        const QString colunas = QStringLiteral(
            "CODIGO TEXT(20), NOME TEXT(50), PRECO CURRENCY, ATIVO YESNO, QTD LONG, DATA_INCLUSAO DATETIME, "
            "DIA DATETIME, HORA DATETIME, OBS MEMO");
        Executar(QStringLiteral("CREATE TABLE TABELA_PRO (%1, EXTRA TEXT(5))").arg(colunas));
        Executar(QStringLiteral("CREATE TABLE TABELA_PRO_COPIA (%1)").arg(colunas));
        Executar(QStringLiteral("CREATE TABLE OUTRA (CODIGO TEXT(20))"));
        Executar(QStringLiteral(
            "INSERT INTO TABELA_PRO (CODIGO, NOME, PRECO, ATIVO, QTD, DATA_INCLUSAO, DIA, HORA, "
            "EXTRA) VALUES ('A1', 'O''NEIL', 12.5, True, 3, #12/25/2020 14:05:09#, #3/1/2021#, "
            "#10:30:00#, 'x')"));
    }

    Motor::RecordsetPtr Origem(const QString& sql = QStringLiteral("TABELA_PRO")) {
        Motor::RecordsetPtr registros = camada_.CONSULTA_Carregar(sql, true);
        EXPECT_TRUE(registros && !registros->Eof());
        return registros;
    }
};

// Every column the destination also has, in the recordset's order, with the code of its type;
// excluded columns left out (the list in any case), zeroed when also in the not-null list (upper
// case only); nulls as NULL.
TEST_F(TesteCopia, ParesDaCopia) {
    Motor::RecordsetPtr origem = Origem();
    EXPECT_TRUE(camada_.EDITAR_CopiarRegistros(origem, QStringLiteral(",codigo,qtd,preco,"),
                                               QStringLiteral(",QTD,preco,"),
                                               QStringLiteral("tabela_pro_copia")));
    const QStringList esperados = {
        QStringLiteral("NOME= 'O''NEIL' "),
        QStringLiteral("ATIVO= TRUE "),
        QStringLiteral("QTD=0"),
        QStringLiteral("DATA_INCLUSAO= CDBL(CVDATE('25/12/2020 14:05:09')) "),
        QStringLiteral("DIA= CDBL(CVDATE('01/03/2021')) "),
        QStringLiteral("HORA= CDBL(CVDATE('30/12/1899 10:30:00')) "),
        QStringLiteral("OBS=NULL"),
    };
    EXPECT_EQ(Pares(camada_), esperados);
    origem->Close();
}

// The copy written by the INSERT equals the source, dates, times and money included; the pairs
// queued before the call stay in front.
TEST_F(TesteCopia, CopiaGravada) {
    Motor::RecordsetPtr origem = Origem();
    camada_.EDITAR_CampoValor(QStringLiteral("CODIGO"), QStringLiteral("A2"), 0);
    ASSERT_TRUE(camada_.EDITAR_CopiarRegistros(origem, QStringLiteral(",CODIGO,"), QString(),
                                               QStringLiteral("TABELA_PRO_COPIA")));
    EXPECT_EQ(Pares(camada_).front(), QStringLiteral("CODIGO= 'A2' "));
    origem->Close();
    camada_.EDITAR_Executar_INSERT(QStringLiteral("TABELA_PRO_COPIA"), true, true);
    EXPECT_EQ(camada_.RegistrosAfetados, 1);

    Motor::RecordsetPtr copia = camada_.CONSULTA_Carregar(QStringLiteral("SELECT * FROM TABELA_PRO_COPIA"));
    ASSERT_FALSE(copia->Eof());
    EXPECT_EQ(copia->Valor(QStringLiteral("CODIGO")).toString(), QStringLiteral("A2"));
    EXPECT_EQ(copia->Valor(QStringLiteral("NOME")).toString(), QStringLiteral("O'NEIL"));
    EXPECT_DOUBLE_EQ(copia->Valor(QStringLiteral("PRECO")).toDouble(), 12.5);
    EXPECT_TRUE(copia->Valor(QStringLiteral("ATIVO")).toBool());
    EXPECT_EQ(copia->Valor(QStringLiteral("QTD")).toInt(), 3);
    EXPECT_EQ(copia->Valor(QStringLiteral("DATA_INCLUSAO")).toDateTime(), kMomento);
    EXPECT_EQ(copia->Valor(QStringLiteral("DIA")).toDateTime(), QDateTime(QDate(2021, 3, 1), QTime(0, 0)));
    EXPECT_EQ(copia->Valor(QStringLiteral("HORA")).toDateTime(), kSoHora);
    EXPECT_TRUE(copia->Valor(QStringLiteral("OBS")).isNull());
    copia->Close();
}

// A copy keeps every value as it was: a Double or Single with more than four decimals, a text with
// blanks around it, a memo with line breaks and a backslash before one.
TEST_F(TesteCopia, CopiaGuardaCadaValor) {
    const QString colunas = QStringLiteral("N DOUBLE, S SINGLE, G DOUBLE, T TEXT(20), M MEMO");
    Executar(QStringLiteral("CREATE TABLE TABELA_VALORES (%1)").arg(colunas));
    Executar(QStringLiteral("CREATE TABLE TABELA_VALORES_COPIA (%1)").arg(colunas));
    Executar(
        QStringLiteral("INSERT INTO TABELA_VALORES (N, S, G, T, M) VALUES (0.123456789, 0.1, "
                       "12345.678901234567, '  Ana  ', ' linha\\' & CHR(13) & CHR(10) & 'fim ')"));
    for (const QLocale& local : {QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale::c()}) {
        SCOPED_TRACE(local.name().toStdString());
        const QLocale anterior;
        QLocale::setDefault(local);
        Executar(QStringLiteral("DELETE FROM TABELA_VALORES_COPIA"));
        Motor::RecordsetPtr origem = Origem(QStringLiteral("TABELA_VALORES"));
        ASSERT_TRUE(camada_.EDITAR_CopiarRegistros(origem, QString(), QString(),
                                                   QStringLiteral("TABELA_VALORES_COPIA")));
        camada_.EDITAR_Executar_INSERT(QStringLiteral("TABELA_VALORES_COPIA"), true, true);
        const QString comparacao = QStringLiteral(
            "SELECT COUNT(*) FROM TABELA_VALORES AS A, TABELA_VALORES_COPIA AS B WHERE A.N = B.N AND "
            "A.S = B.S AND A.G = B.G AND A.T = B.T AND A.M = B.M AND LEN(B.T) = 7");
        EXPECT_EQ(Ler(comparacao).toInt(), 1);
        Motor::RecordsetPtr copia =
            camada_.CONSULTA_Carregar(QStringLiteral("SELECT * FROM TABELA_VALORES_COPIA"));
        EXPECT_EQ(copia->Valor(QStringLiteral("N")).toDouble(), 0.123456789);
        EXPECT_EQ(copia->Valor(QStringLiteral("T")).toString(), QStringLiteral("  Ana  "));
        EXPECT_EQ(copia->Valor(QStringLiteral("M")).toString(), QStringLiteral(" linha\\\r\nfim "));
        copia->Close();
        origem->Close();
        QLocale::setDefault(anterior);
    }
}

// The destination derived from the recordset: its table name, or the first TABELA_ word of its
// statement (which may be a column); none at all is a failure. A name given with blanks around it
// matches no column.
TEST_F(TesteCopia, DestinoDerivado) {
    struct Caso {
        QString sql;
        QString direto;
        bool resultado;
        int pares;
    };
    const std::vector<Caso> casos = {
        {"TABELA_PRO", "", true, 10},
        {"SELECT * FROM tabela_pro WHERE CODIGO = 'A1'", "", true, 10},
        {"SELECT CODIGO, NOME FROM TABELA_PRO\r\nWHERE CODIGO = 'A1'", "", true, 2},
        {"SELECT TABELA_PRO.CODIGO FROM TABELA_PRO", "", true, 0},
        {"SELECT * FROM TABELA_PRO", " TABELA_PRO_COPIA ", true, 0},
        {"SELECT 'A1' AS CODIGO FROM OUTRA", "", false, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.sql.toStdString());
        Executar(QStringLiteral("DELETE FROM OUTRA"));
        Executar(QStringLiteral("INSERT INTO OUTRA (CODIGO) VALUES ('A1')"));
        Motor::RecordsetPtr origem = Origem(caso.sql);
        camada_.EDITAR_Limpar();
        EXPECT_EQ(camada_.EDITAR_CopiarRegistros(origem, QString(), QString(), caso.direto), caso.resultado);
        EXPECT_EQ(camada_.EditarCampoValor.size(), static_cast<std::size_t>(caso.pares));
        origem->Close();
    }
    EXPECT_TRUE(plataforma_->caixas.empty());
    EXPECT_EQ(camada_.ErroNumero, 0);
}

// On SQL Server the destination comes from the statement stored in the saved definition the
// recordset was opened from; values are written in the server's dialect.
TEST_F(TesteCopia, DestinoDaDefinicaoSalvaNoSqlServer) {
    camada_.BancoDados->CreateQueryDef(
        QStringLiteral("ConsultaPadraoConverte"),
        QStringLiteral("SELECT CODIGO, PRECO, ATIVO FROM TABELA_PRO WHERE CODIGO = 'A1'"));
    Motor::RecordsetPtr origem =
        camada_.BancoDados->OpenRecordset(QStringLiteral("ConsultaPadraoConverte"), Motor::dbOpenSnapshot);
    camada_.TipoBancoDados = 1;
    ASSERT_TRUE(camada_.EDITAR_CopiarRegistros(origem, QString(), QString(), QString()));
    EXPECT_EQ(Pares(camada_), (QStringList{QStringLiteral("CODIGO= N'A1' "), QStringLiteral("PRECO=(12.5)"),
                                           QStringLiteral("ATIVO= 1 ")}));
    origem->Close();
}

// Bytes of a LongBinary column go to the server as a binary literal (0x and two hex digits a
// byte, 0x alone for no bytes), never as their raw text; the local engine's copy is unchanged.
TEST_F(TesteCopia, BytesParaOServidorComoLiteralBinario) {
    Executar(QStringLiteral("CREATE TABLE TABELA_ARQ (CODIGO TEXT(5), DADOS LONGBINARY)"));
    Motor::RecordsetPtr tabela = camada_.CONSULTA_Carregar(QStringLiteral("TABELA_ARQ"), true);
    const QByteArray bytes("\x00'\r\n\xff]", 6);
    for (const QByteArray& valor : {bytes, QByteArray("")}) {
        tabela->AddNew();
        tabela->Campo(QStringLiteral("CODIGO"))
            ->setValue(valor.isEmpty() ? QStringLiteral("B") : QStringLiteral("A"));
        tabela->Campo(QStringLiteral("DADOS"))->setValue(valor);
        tabela->Update();
    }
    tabela->Close();
    camada_.TipoBancoDados = 1;
    for (const auto& [codigo, esperado] :
         {std::pair{"A", "DADOS=0x00270d0aff5d"}, std::pair{"B", "DADOS=0x"}}) {
        Motor::RecordsetPtr origem = camada_.BancoDados->OpenRecordset(
            QStringLiteral("SELECT DADOS FROM TABELA_ARQ WHERE CODIGO = '%1'").arg(codigo),
            Motor::dbOpenSnapshot);
        camada_.EDITAR_Limpar();
        ASSERT_TRUE(
            camada_.EDITAR_CopiarRegistros(origem, QString(), QString(), QStringLiteral("TABELA_ARQ")));
        EXPECT_EQ(Pares(camada_), QStringList{QString::fromLatin1(esperado)});
        origem->Close();
    }
}

}  // namespace
}  // namespace teste_consultas
