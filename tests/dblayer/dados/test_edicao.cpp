// The INSERT/UPDATE builders: value literals of both dialects under several regional settings, the
// statements they build, the guard against an UPDATE without condition, and the product update
// of the tool run for real on the local engine.

#include "ambiente_consultas.h"

#include <QDateTime>

namespace teste_consultas {
namespace {

class TesteEdicao : public TesteCamada {};

struct CasoValor {
    const char* nome;
    QVariant valor;
    qint32 tipo;
    QString access;
    QString sqlServer;
};

// The literal queued for a value, on each kind of database.
TEST_F(TesteEdicao, ValoresDosSeteTiposNosDoisDialetos) {
    const std::vector<CasoValor> casos = {
        {"nulo em texto", QVariant(), 0, "NULL", "NULL"},
        {"nulo em data", QVariant(), 3, "NULL", "NULL"},
        {"nulo em decimal", QVariant(), 2, "NULL", "NULL"},
        {"texto com apóstrofo", QStringLiteral("D'ÁVILA"), 0, QStringLiteral(" 'D''ÁVILA' "),
         QStringLiteral(" N'D''ÁVILA' ")},
        {"texto aparado", QStringLiteral("  abc  "), 0, " 'abc' ", " N'abc' "},
        {"número em texto", 0.5, 0, " '0,5' ", " N'0,5' "},
        {"inteiro", 1234, 1, "1234", "1234"},
        {"SQL pronto", QStringLiteral(" CODIGO + 1 "), 1, "CODIGO + 1", "CODIGO + 1"},
        {"decimal inteiro", 100, 2, "100", "(100)"},
        {"decimal negativo", -5, 2, "-5", "(-5)"},
        {"decimal", 0.165, 2, "0.165", "(0.165)"},
        {"decimal negativo fracionário", -0.165, 2, "-0.165", "(-0.165)"},
        {"decimal em texto com milhar", QStringLiteral("1.234,56"), 2, "1234.56", "(1234.56)"},
        {"decimal em texto com vírgula", QStringLiteral(" 12,5 "), 2, "12.5", "(12.5)"},
        // one reading, the dialect's regional one: the point groups thousands here
        {"decimal em texto com ponto", QStringLiteral("1.5"), 2, "15", "(15)"},
        {"decimal em texto com ponto e três casas", QStringLiteral("0.165"), 2, "165", "(165)"},
        {"quatro casas", 1.23456, 2, "1.2346", "(1.2346)"},
        {"expressão", QStringLiteral("PRECO * 2"), 2, "PRECO * 2", "(PRECO * 2)"},
        {"data", QDate(2020, 12, 25), 3, " CDBL(CVDATE('25/12/2020')) ", " '2020-12-25T00:00:00' "},
        {"data em texto", QStringLiteral(" 25/12/2020 "), 3, " CDBL(CVDATE('25/12/2020')) ",
         " '2020-12-25T00:00:00' "},
        {"data com hora só a data", QDateTime(QDate(2020, 12, 25), QTime(14, 5, 9)), 3,
         " CDBL(CVDATE('25/12/2020')) ", " '2020-12-25T00:00:00' "},
        {"data e hora", QDateTime(QDate(2020, 12, 25), QTime(14, 5, 9)), 4,
         " CDBL(CVDATE('25/12/2020 14:05:09')) ", " '2020-12-25T14:05:09' "},
        {"verdadeiro", true, 5, " TRUE ", " 1 "},
        {"falso em texto", QStringLiteral("False"), 5, " FALSE ", " 0 "},
        {"número como booleano", 0, 5, " FALSE ", " 0 "},
        {"outro tipo", 7, 6, "7", "7"},
        {"outro tipo fracionário", 0.5, 6, "0.5", "0.5"},
    };
    for (const CasoValor& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (int tipo : {0, 1}) {
            camada_.TipoBancoDados = tipo;
            camada_.EDITAR_Limpar();
            camada_.EDITAR_CampoValor(QStringLiteral("C"), caso.valor, caso.tipo);
            ASSERT_EQ(camada_.EditarCampoValor.size(), 1u);
            EXPECT_EQ(camada_.EditarCampoValor.front()->comCampo, QStringLiteral("C"));
            EXPECT_EQ(camada_.EditarCampoValor.front()->comValor, tipo == 0 ? caso.access : caso.sqlServer)
                << "tipo de banco " << tipo;
        }
    }
}

// A decimal reaches the statement with a point whatever the regional decimal separator, both from
// a number and from the text the user typed in the regional form.
TEST_F(TesteEdicao, DecimalComPontoEmQualquerRegiao) {
    const std::vector<QLocale> regioes = {
        kBrasil, QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::French, QLocale::France), QLocale(QLocale::Swedish, QLocale::Sweden)};
    for (const QLocale& regiao : regioes) {
        LocalRegional local(regiao);
        SCOPED_TRACE(regiao.name().toStdString());
        const std::vector<std::pair<QVariant, QString>> casos = {
            {0.165, "0.165"},
            {0.76, "0.76"},
            {1234.5, "1234.5"},
            {-0.065, "-0.065"},
            {QLocale().toString(1234.5), "1234.5"},
            {QLocale().toString(-0.3), "-0.3"},
            {QLocale().toString(-1234.5), "-1234.5"},
        };
        for (const auto& [valor, esperado] : casos) {
            camada_.EDITAR_Limpar();
            camada_.EDITAR_CampoValor(QStringLiteral("C"), valor, 2);
            EXPECT_EQ(camada_.EditarCampoValor.front()->comValor, esperado) << valor.toString().toStdString();
        }
    }
}

// A value that cannot be written and an unknown type code are refused at once: nothing is queued,
// so the next statement stays valid.
TEST_F(TesteEdicao, ValorInvalidoNaoEntraNaLista) {
    camada_.EDITAR_CampoValor(QStringLiteral("A"), 1, 1);
    const std::vector<std::tuple<const char*, QVariant, qint32, long>> casos = {
        {"decimal que não é número", QStringLiteral("abc"), 2, 13},
        {"booleano que não é booleano", QStringLiteral("talvez"), 5, 13},
        {"código 7", 1, 7, 5},
        {"código negativo", QStringLiteral("x"), -1, 5},
    };
    for (const auto& [nome, valor, tipo, numero] : casos) {
        SCOPED_TRACE(nome);
        try {
            camada_.EDITAR_CampoValor(QStringLiteral("B"), valor, tipo);
            ADD_FAILURE() << "sem erro";
        } catch (const Motor::ErroEngine& erro) {
            EXPECT_EQ(erro.Number(), numero);
        }
        EXPECT_EQ(Pares(camada_), QStringList{QStringLiteral("A=1")});
    }
}

// The example statement on both kinds; building it keeps the pending list.
TEST_F(TesteEdicao, TextoDoUpdate) {
    for (int tipo : {0, 1}) {
        camada_.TipoBancoDados = tipo;
        camada_.EDITAR_Limpar();
        camada_.EDITAR_CampoValor(QStringLiteral("Base_PIS"), 100, 2);
        camada_.EDITAR_CampoValor(QStringLiteral("NCM"), 1234, 0);
        const QString sql = camada_.Func_Get_SQL_EDITAR_Executar_UPDATE(QStringLiteral("TABELA_PRO"),
                                                                        QStringLiteral("Codigo = '7'"));
        EXPECT_EQ(
            sql,
            tipo == 0
                ? QStringLiteral("UPDATE TABELA_PRO SET Base_PIS = 100, NCM =  '1234'  WHERE Codigo = '7'")
                : QStringLiteral(
                      "UPDATE TABELA_PRO SET Base_PIS = (100), NCM =  N'1234'  WHERE Codigo = '7'"));
        EXPECT_EQ(camada_.EditarCampoValor.size(), 2u);
    }
    // No condition: no WHERE, and no guard in the text builder.
    EXPECT_EQ(camada_.Func_Get_SQL_EDITAR_Executar_UPDATE(QStringLiteral("TABELA_PRO"), QStringLiteral("  ")),
              QStringLiteral("UPDATE TABELA_PRO SET Base_PIS = (100), NCM =  N'1234' "));
    EXPECT_TRUE(plataforma_->caixas.empty());
}

class TesteEdicaoBanco : public TesteEdicao {
protected:
    void SetUp() override {
        TesteEdicao::SetUp();
        Abrir();
        Executar(
            QStringLiteral("CREATE TABLE TABELA_PRO (Codigo TEXT(20), Descricao TEXT(50), Base_PIS DOUBLE, "
                           "Aliquota_PIS DOUBLE, Base_Cofins DOUBLE, Aliquota_Cofins DOUBLE, "
                           "DATA_ATUALIZADO DATETIME, DATA_KVT DATETIME, DATA_WEB DATETIME, Ativo YESNO)"));
        Executar(
            QStringLiteral("INSERT INTO TABELA_PRO (Codigo, Descricao, Base_PIS) VALUES ('7', 'CAFE', 0)"));
        Executar(
            QStringLiteral("INSERT INTO TABELA_PRO (Codigo, Descricao, Base_PIS) VALUES ('8', 'CHA', 0)"));
        Executar(QStringLiteral("CREATE TABLE TABELA_CONFIG (MINHA_UN INTEGER, VERSAO TEXT(20))"));
        Executar(QStringLiteral("INSERT INTO TABELA_CONFIG (MINHA_UN, VERSAO) VALUES (1, '11.0')"));
        Executar(QStringLiteral("INSERT INTO TABELA_CONFIG (MINHA_UN, VERSAO) VALUES (2, '11.0')"));
        Executar(QStringLiteral("CREATE TABLE TABELA_NF (NUMERO LONG, OBS TEXT(20))"));
        Executar(QStringLiteral("INSERT INTO TABELA_NF (NUMERO) VALUES (1)"));
        Executar(QStringLiteral("INSERT INTO TABELA_NF (NUMERO) VALUES (2)"));
    }
};

// The tool's product update, for each regional setting: seven pairs and one UPDATE of one product,
// read back from the engine as the same numbers and dates.
TEST_F(TesteEdicaoBanco, AtualizacaoDoProdutoEmVariasRegioes) {
    const QDate hoje(2024, 3, 15);
    plataforma_->agora = QDateTime(hoje, QTime(9, 30));
    for (const QLocale& regiao : {kBrasil, QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        LocalRegional local(regiao);
        SCOPED_TRACE(regiao.name().toStdString());
        Executar(QStringLiteral("UPDATE TABELA_PRO SET Base_PIS = 0, Aliquota_PIS = 0, DATA_KVT = NULL"));
        camada_.EDITAR_CampoValor(QStringLiteral("Base_PIS"), 100, 2);
        camada_.EDITAR_CampoValor(QStringLiteral("Aliquota_PIS"), 0.165, 2);
        camada_.EDITAR_CampoValor(QStringLiteral("Base_Cofins"), 100, 2);
        camada_.EDITAR_CampoValor(QStringLiteral("Aliquota_Cofins"), 0.76, 2);
        camada_.EDITAR_CampoValor(QStringLiteral("DATA_ATUALIZADO"), hoje, 3);
        camada_.EDITAR_CampoValor(QStringLiteral("DATA_KVT"), hoje, 3);
        camada_.EDITAR_CampoValor(QStringLiteral("DATA_WEB"), hoje, 3);
        camada_.EDITAR_Executar_UPDATE(QStringLiteral("TABELA_PRO"), QStringLiteral("Codigo = '7'"), true,
                                       false, 3);

        EXPECT_EQ(camada_.RegistrosAfetados, 1);
        EXPECT_TRUE(camada_.EditarCampoValor.empty());
        EXPECT_DOUBLE_EQ(Ler(QStringLiteral("SELECT Base_PIS FROM TABELA_PRO WHERE Codigo = '7'")).toDouble(),
                         100);
        EXPECT_DOUBLE_EQ(
            Ler(QStringLiteral("SELECT Aliquota_PIS FROM TABELA_PRO WHERE Codigo = '7'")).toDouble(), 0.165);
        EXPECT_DOUBLE_EQ(
            Ler(QStringLiteral("SELECT Aliquota_Cofins FROM TABELA_PRO WHERE Codigo = '7'")).toDouble(),
            0.76);
        EXPECT_EQ(Ler(QStringLiteral("SELECT DATA_KVT FROM TABELA_PRO WHERE Codigo = '7'")).toDateTime(),
                  QDateTime(hoje, QTime(0, 0)));
        EXPECT_DOUBLE_EQ(Ler(QStringLiteral("SELECT Base_PIS FROM TABELA_PRO WHERE Codigo = '8'")).toDouble(),
                         0);
    }
}

// An UPDATE without condition is refused with the box, except on the two tables that have one
// row per installation, where it changes every row.
TEST_F(TesteEdicaoBanco, GuardaDoUpdateSemCondicao) {
    camada_.EDITAR_CampoValor(QStringLiteral("Base_PIS"), 5, 2);
    camada_.EDITAR_Executar_UPDATE(QStringLiteral("TABELA_PRO"), QStringLiteral("   "));
    ASSERT_EQ(plataforma_->caixas.size(), 1u);
    const Plataforma::CaixaMensagem esperada{QStringLiteral("Erro catastrófico: UPDATE SEM TABELA!") + CRLF +
                                                 QStringLiteral("O comando não foi executado!"),
                                             QStringLiteral("ATENÇÃO!"), Plataforma::Botoes::OK,
                                             Plataforma::Icone::Critico, 1};
    EXPECT_EQ(plataforma_->caixas.front(), esperada);
    EXPECT_DOUBLE_EQ(Ler(QStringLiteral("SELECT SUM(Base_PIS) FROM TABELA_PRO")).toDouble(), 0);
    EXPECT_EQ(camada_.ErroNumero, 0);
    // The refused pairs are gone: the next statement carries only its own.
    EXPECT_TRUE(camada_.EditarCampoValor.empty());
    camada_.EDITAR_CampoValor(QStringLiteral("Descricao"), QStringLiteral("LEITE"), 0);
    EXPECT_EQ(camada_.Func_Get_SQL_EDITAR_Executar_UPDATE(QStringLiteral("TABELA_PRO"),
                                                          QStringLiteral("Codigo = '8'")),
              QStringLiteral("UPDATE TABELA_PRO SET Descricao =  'LEITE'  WHERE Codigo = '8'"));
    camada_.EDITAR_Limpar();

    const std::vector<std::pair<QString, QString>> livres = {
        {QStringLiteral("tabela_config"),
         QStringLiteral("SELECT COUNT(*) FROM TABELA_CONFIG WHERE VERSAO = '12.0'")},
        {QStringLiteral("Tabela_Nf"), QStringLiteral("SELECT COUNT(*) FROM TABELA_NF WHERE OBS = '12.0'")},
    };
    for (const auto& [tabela, contagem] : livres) {
        SCOPED_TRACE(tabela.toStdString());
        camada_.EDITAR_CampoValor(tabela.compare(QLatin1String("tabela_config"), Qt::CaseInsensitive) == 0
                                      ? QStringLiteral("VERSAO")
                                      : QStringLiteral("OBS"),
                                  QStringLiteral("12.0"), 0);
        camada_.EDITAR_Executar_UPDATE(tabela, QString());
        EXPECT_EQ(camada_.RegistrosAfetados, 2);
        EXPECT_EQ(Ler(contagem).toInt(), 2);
    }
    EXPECT_EQ(plataforma_->caixas.size(), 1u);
}

// The INSERT writes the row and empties the list; on Access TABELA_OPER is never framed by the
// identity statements, which the local engine would refuse.
TEST_F(TesteEdicaoBanco, InsertGravaALinha) {
    Executar(QStringLiteral("CREATE TABLE TABELA_OPER (CODIGO COUNTER, NOME TEXT(20))"));
    camada_.EDITAR_CampoValor(QStringLiteral("Codigo"), QStringLiteral("9"), 0);
    camada_.EDITAR_CampoValor(QStringLiteral("Descricao"), QStringLiteral("PÃO D'ÁGUA"), 0);
    camada_.EDITAR_CampoValor(QStringLiteral("Base_PIS"), QStringLiteral("1.234,5"), 2);
    camada_.EDITAR_CampoValor(QStringLiteral("DATA_WEB"), QDateTime(QDate(2020, 12, 25), QTime(14, 5, 9)), 4);
    camada_.EDITAR_CampoValor(QStringLiteral("Ativo"), true, 5);
    camada_.EDITAR_Executar_INSERT(QStringLiteral("TABELA_PRO"));
    EXPECT_EQ(camada_.RegistrosAfetados, 1);
    EXPECT_TRUE(camada_.EditarCampoValor.empty());
    EXPECT_EQ(Ler(QStringLiteral("SELECT Descricao FROM TABELA_PRO WHERE Codigo = '9'")).toString(),
              QStringLiteral("PÃO D'ÁGUA"));
    EXPECT_DOUBLE_EQ(Ler(QStringLiteral("SELECT Base_PIS FROM TABELA_PRO WHERE Codigo = '9'")).toDouble(),
                     1234.5);
    EXPECT_EQ(Ler(QStringLiteral("SELECT DATA_WEB FROM TABELA_PRO WHERE Codigo = '9'")).toDateTime(),
              QDateTime(QDate(2020, 12, 25), QTime(14, 5, 9)));
    EXPECT_TRUE(Ler(QStringLiteral("SELECT Ativo FROM TABELA_PRO WHERE Codigo = '9'")).toBool());

    for (bool chave : {false, true}) {
        camada_.EDITAR_CampoValor(QStringLiteral("NOME"), QStringLiteral("VENDA"), 0);
        camada_.EDITAR_Executar_INSERT(QStringLiteral("tabela_oper"), true, false, chave);
        EXPECT_EQ(camada_.RegistrosAfetados, 1);
    }
    EXPECT_EQ(Ler(QStringLiteral("SELECT COUNT(*) FROM TABELA_OPER")).toInt(), 2);
}

// On a SQL Server front-end a statement run through the local engine (vRodarComoAccess) carries the
// server's literals: an N'...' text, a text split after a backslash that ends a line, an ISO date.
// The local engine reads them as the same values.
TEST_F(TesteEdicaoBanco, LiteraisDoServidorPeloMotorLocal) {
    camada_.TipoBancoDados = 1;
    const QString texto = QStringLiteral("PÃO D'ÁGUA \\\r\nfim");
    const QDateTime momento(QDate(2020, 12, 5), QTime(14, 5, 9));
    camada_.EDITAR_CampoValor(QStringLiteral("Descricao"), texto, 0);
    camada_.EDITAR_CampoValor(QStringLiteral("DATA_WEB"), momento, 4);
    camada_.EDITAR_CampoValor(QStringLiteral("DATA_KVT"), QDate(2020, 12, 5), 3);
    camada_.EDITAR_Executar_UPDATE(QStringLiteral("TABELA_PRO"), QStringLiteral("Codigo = '7'"), true, true);
    EXPECT_EQ(camada_.RegistrosAfetados, 1);
    EXPECT_EQ(Ler(QStringLiteral("SELECT Descricao FROM TABELA_PRO WHERE Codigo = '7'")).toString(), texto);
    EXPECT_EQ(Ler(QStringLiteral("SELECT DATA_WEB FROM TABELA_PRO WHERE Codigo = '7'")).toDateTime(),
              momento);
    EXPECT_EQ(Ler(QStringLiteral("SELECT DATA_KVT FROM TABELA_PRO WHERE Codigo = '7'")).toDateTime(),
              QDateTime(QDate(2020, 12, 5), QTime(0, 0)));
}

// A failing INSERT: propagated, the pairs stay pending; reported by the layer, they are dropped.
// An INSERT with no pairs is refused by the engine like any other bad statement.
TEST_F(TesteEdicaoBanco, InsertQueFalha) {
    camada_.EDITAR_CampoValor(QStringLiteral("NOME"), QStringLiteral("X"), 0);
    EXPECT_THROW(camada_.EDITAR_Executar_INSERT(QStringLiteral("TABELA_AUSENTE")), Motor::ErroEngine);
    EXPECT_EQ(Pares(camada_), QStringList{QStringLiteral("NOME= 'X' ")});

    camada_.EDITAR_Executar_INSERT(QStringLiteral("TABELA_AUSENTE"), false);
    EXPECT_NE(camada_.ErroNumero, 0);
    EXPECT_TRUE(camada_.EditarCampoValor.empty());
    ASSERT_EQ(plataforma_->caixas.size(), 1u);
    EXPECT_TRUE(
        plataforma_->caixas.front().texto.endsWith(QStringLiteral("(Camada_BaseDados.COMANDO_Executar)")));

    EXPECT_THROW(camada_.EDITAR_Executar_INSERT(QStringLiteral("TABELA_PRO")), Motor::ErroEngine);
    EXPECT_EQ(Ler(QStringLiteral("SELECT COUNT(*) FROM TABELA_PRO")).toInt(), 2);
}

}  // namespace
}  // namespace teste_consultas
