// Golden texts of the schema engine: the statements of every operation in both dialects (the SQL
// Server ones can only be checked as text here), the detail texts of the error report, the type
// translation and the tolerated error numbers.

#include "dblayer/camada_basedados.h"
#include "dblayer/estrutura/instrucoes.h"
#include "engine/erro.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace teste_estrutura {
namespace {

using Estrutura::Fila;
using Estrutura::Passo;
using Acao = Passo::Acao;

// A statement step: only instrucao is set, and acao keeps its default. Descrever prints the step
// as SQL[...] only when that default is Acao::Comando.
Passo C(const QString& instrucao) {
    Passo p;
    p.instrucao = instrucao;
    return p;
}

// An object-model step with action, table, object and value. For a table rename the object is
// empty and the value is the new name; for a default value the object is the field and the value
// is the default as queued.
Passo M(Acao acao, const QString& tabela, const QString& objeto, const QString& valor) {
    Passo p;
    p.acao = acao;
    p.tabela = tabela;
    p.objeto = objeto;
    p.valor = valor;
    return p;
}

// Turns steps into text, one per line: SQL[statement] for commands and
// OBJ[action|table|object|value] for the rest. A failing EXPECT_EQ then prints both lists
// readably, and no Passo equality is needed. Example: M(Acao::RenomearTabela, "ANTIGA", "",
// "NOVA") gives OBJ[n|ANTIGA||NOVA], where n is the action's integer value.
QString Descrever(const std::vector<Passo>& passos) {
    QStringList linhas;
    for (const Passo& p : passos) {
        if (p.acao == Acao::Comando) {
            linhas << QStringLiteral("SQL[%1]").arg(p.instrucao);
        } else {
            // The first arg fills %1 with the action number. The three-string arg then fills the
            // lowest remaining placeholders, %2 to %4.
            linhas << QStringLiteral("OBJ[%1|%2|%3|%4]").arg(int(p.acao)).arg(p.tabela, p.objeto, p.valor);
        }
    }
    return linhas.join(QLatin1Char('\n'));
}

// One golden case holds the queue the record lands in, the call that queues it, and the steps
// expected for dialect 0 (Access) and dialect 1 (SQL Server), which is the third argument of
// MontarPassos.
struct CasoInstrucoes {
    const char* nome;
    Fila fila;
    std::function<void(Camada_BaseDados&)> enfileirar;
    std::vector<Passo> access;
    std::vector<Passo> sqlServer;
};

// Each case is queued through the public enqueue method, so the record is the one callers build.
const std::vector<CasoInstrucoes>& Casos() {
    using CB = Camada_BaseDados;
    // Built once, on the first call. Exact spacing matters because steps are compared as text:
    // index statements carry doubled blanks where a keyword is absent and, on the server, around
    // each keyword. On the server a field drop first drops its default constraint
    // VP_<table>_<field>, and a default change runs as one XACT_ABORT batch followed by an UPDATE
    // of the NULL rows. The value is quoted only when the field is marked as text, with N'' on the
    // server.
    static const std::vector<CasoInstrucoes> casos = {
        {"criar tabela",
         Fila::Tabela,
         [](CB& c) { c.Est_Tabela_Criar("CLIENTES", "CODIGO COUNTER,NOME TEXT(50)"); },
         {C("CREATE TABLE CLIENTES(CODIGO COUNTER,NOME TEXT(50))")},
         {C("CREATE TABLE CLIENTES(CODIGO INT IDENTITY(1,1) NOT NULL,NOME NVARCHAR(50))")}},
        {"criar tabela com brancos na lista",
         Fila::Tabela,
         [](CB& c) { c.Est_Tabela_Criar("T", " A LONG , B DATE,C MEMO ,D yesno"); },
         {C("CREATE TABLE T( A LONG , B DATE,C MEMO ,D yesno)")},
         {C("CREATE TABLE T(A INT,B DATETIME,C NVARCHAR(MAX),D BIT)")}},
        // A precision with a scale stays with its field; the Access list goes as written.
        {"criar tabela com decimal",
         Fila::Tabela,
         [](CB& c) { c.Est_Tabela_Criar("T", "A DECIMAL(10,2),B VARCHAR(20) NOT NULL,C  DOUBLE"); },
         {C("CREATE TABLE T(A DECIMAL(10,2),B VARCHAR(20) NOT NULL,C  DOUBLE)")},
         {C("CREATE TABLE T(A DECIMAL(10,2),B NVARCHAR(20) NOT NULL,C FLOAT)")}},
        {"deletar tabela",
         Fila::Tabela,
         [](CB& c) { c.Est_Tabela_Deletar("VELHA"); },
         {C("DROP TABLE VELHA")},
         {C("DROP TABLE VELHA")}},
        {"renomear tabela",
         Fila::Tabela,
         [](CB& c) { c.Est_Tabela_AlterarNome("ANTIGA", "NOVA"); },
         {M(Acao::RenomearTabela, "ANTIGA", "", "NOVA")},
         {C("EXEC SP_RENAME N'ANTIGA', N'NOVA'")}},
        {"criar campo",
         Fila::Campo,
         [](CB& c) { c.Est_Campo_Criar("CLIENTES", "EMAIL TEXT(80)"); },
         {C("ALTER TABLE CLIENTES ADD COLUMN EMAIL TEXT(80)")},
         {C("ALTER TABLE CLIENTES ADD EMAIL NVARCHAR(80)")}},
        {"deletar campo",
         Fila::Campo,
         [](CB& c) { c.Est_Campo_Deletar("CLIENTES", "FAX"); },
         {C("ALTER TABLE CLIENTES DROP COLUMN FAX")},
         {C("ALTER TABLE CLIENTES DROP CONSTRAINT [VP_CLIENTES_FAX]"),
          C("ALTER TABLE CLIENTES DROP COLUMN FAX")}},
        {"renomear campo",
         Fila::Campo,
         [](CB& c) { c.Est_Campo_AlterarNome("CLIENTES", "FONE", "TELEFONE"); },
         {M(Acao::RenomearCampo, "CLIENTES", "FONE", "TELEFONE")},
         {C("EXEC SP_RENAME N'CLIENTES.[FONE]', N'TELEFONE', 'COLUMN'")}},
        // On the server the old default is dropped and the new one added in one transaction, so a
        // value the server refuses leaves the old default in place.
        {"valor padrao de texto",
         Fila::Campo,
         [](CB& c) { c.Est_Campo_AlterarValorPadrao("CLIENTES", "UF", "SP", true); },
         {M(Acao::DefinirValorPadrao, "CLIENTES", "UF", "SP"),
          C("UPDATE CLIENTES SET UF = 'SP' WHERE ISNULL(UF)")},
         {C("SET XACT_ABORT ON\r\nBEGIN TRANSACTION\r\nIF EXISTS (SELECT * FROM sys.default_constraints "
            "WHERE name = N'VP_CLIENTES_UF' AND parent_object_id = OBJECT_ID(N'CLIENTES')) ALTER TABLE "
            "CLIENTES "
            "DROP CONSTRAINT [VP_CLIENTES_UF]\r\nALTER TABLE CLIENTES ADD CONSTRAINT [VP_CLIENTES_UF] "
            "DEFAULT "
            "N'SP' FOR UF\r\nCOMMIT TRANSACTION\r\nSET XACT_ABORT OFF"),
          C("UPDATE CLIENTES SET UF = N'SP' WHERE UF IS NULL")}},
        {"valor padrao numerico",
         Fila::Campo,
         [](CB& c) { c.Est_Campo_AlterarValorPadrao("PRODUTOS", "ESTOQUE", "0", false); },
         {M(Acao::DefinirValorPadrao, "PRODUTOS", "ESTOQUE", "0"),
          C("UPDATE PRODUTOS SET ESTOQUE = 0 WHERE ISNULL(ESTOQUE)")},
         {C("SET XACT_ABORT ON\r\nBEGIN TRANSACTION\r\nIF EXISTS (SELECT * FROM sys.default_constraints "
            "WHERE name = N'VP_PRODUTOS_ESTOQUE' AND parent_object_id = OBJECT_ID(N'PRODUTOS')) ALTER TABLE "
            "PRODUTOS DROP CONSTRAINT [VP_PRODUTOS_ESTOQUE]\r\nALTER TABLE PRODUTOS ADD CONSTRAINT "
            "[VP_PRODUTOS_ESTOQUE] DEFAULT 0 FOR ESTOQUE\r\nCOMMIT TRANSACTION\r\nSET XACT_ABORT OFF"),
          C("UPDATE PRODUTOS SET ESTOQUE = 0 WHERE ESTOQUE IS NULL")}},
        // Apostrophes inside the value are written as queued.
        {"valor padrao com apostrofo",
         Fila::Campo,
         [](CB& c) { c.Est_Campo_AlterarValorPadrao("T", "OBS", "D''AGUA", true); },
         {M(Acao::DefinirValorPadrao, "T", "OBS", "D''AGUA"),
          C("UPDATE T SET OBS = 'D''AGUA' WHERE ISNULL(OBS)")},
         {C("SET XACT_ABORT ON\r\nBEGIN TRANSACTION\r\nIF EXISTS (SELECT * FROM sys.default_constraints "
            "WHERE name = N'VP_T_OBS' AND parent_object_id = OBJECT_ID(N'T')) ALTER TABLE T DROP CONSTRAINT "
            "[VP_T_OBS]\r\nALTER TABLE T ADD CONSTRAINT [VP_T_OBS] DEFAULT N'D''AGUA' FOR OBS\r\nCOMMIT "
            "TRANSACTION\r\nSET XACT_ABORT OFF"),
          C("UPDATE T SET OBS = N'D''AGUA' WHERE OBS IS NULL")}},
        {"tamanho",
         Fila::Campo,
         [](CB& c) { c.Est_Campo_AlterarTamanho("T", "C", 60); },
         {C("ALTER TABLE T ALTER COLUMN C TEXT(60)")},
         {C("ALTER TABLE T ALTER COLUMN C NVARCHAR(60)")}},
        {"indice simples",
         Fila::Indice,
         [](CB& c) { c.Est_Indice_Criar("T", "A,B", "IX_AB", false, false); },
         {C("CREATE  INDEX IX_AB ON T (A,B)")},
         {C("CREATE  INDEX IX_AB ON T (A,B)")}},
        {"indice unico",
         Fila::Indice,
         [](CB& c) { c.Est_Indice_Criar("T", "A", "IX_A", true, false); },
         {C("CREATE UNIQUE INDEX IX_A ON T (A)")},
         {C("CREATE  UNIQUE  INDEX IX_A ON T (A)")}},
        {"indice primario unico",
         Fila::Indice,
         [](CB& c) { c.Est_Indice_Criar("T", "A", "PK_T", true, true); },
         {C("CREATE UNIQUE INDEX PK_T ON T (A) WITH PRIMARY")},
         {C("CREATE  UNIQUE  CLUSTERED  INDEX PK_T ON T (A) ON [PRIMARY]")}},
        {"indice primario nao unico",
         Fila::Indice,
         [](CB& c) { c.Est_Indice_Criar("T", "A", "PK_T", false, true); },
         {C("CREATE  INDEX PK_T ON T (A) WITH PRIMARY")},
         {C("CREATE  CLUSTERED  INDEX PK_T ON T (A) ON [PRIMARY]")}},
        {"deletar indice",
         Fila::Indice,
         [](CB& c) { c.Est_Indice_Deletar("T", "IX_A"); },
         {C("DROP INDEX IX_A ON T")},
         {C("DROP INDEX IX_A ON T")}},
        {"renomear indice",
         Fila::Indice,
         [](CB& c) { c.Est_Indice_AlterarNome("T", "IX_A", "IX_B"); },
         {M(Acao::RenomearIndice, "T", "IX_A", "IX_B")},
         {C("EXEC SP_RENAME N'T.[IX_A]', N'IX_B', 'INDEX'")}},
        // Names the server would not read as names: a blank, a reserved word, a "]", an apostrophe.
        // They are bracketed ("]" doubled) in statements and written as Unicode literals where a
        // statement passes them as text; the Access side is unchanged.
        {"criar tabela com nomes dificeis",
         Fila::Tabela,
         [](CB& c) { c.Est_Tabela_Criar("ORDER", "[DATA EMISSAO] DATE,KEY LONG,[A]]B] TEXT(5),COD_1 LONG"); },
         {C("CREATE TABLE ORDER([DATA EMISSAO] DATE,KEY LONG,[A]]B] TEXT(5),COD_1 LONG)")},
         {C("CREATE TABLE [ORDER]([DATA EMISSAO] DATETIME,[KEY] INT,[A]]B] NVARCHAR(5),COD_1 INT)")}},
        {"renomear tabela com apostrofo",
         Fila::Tabela,
         [](CB& c) { c.Est_Tabela_AlterarNome("D'AGUA", "D'OURO"); },
         {M(Acao::RenomearTabela, "D'AGUA", "", "D'OURO")},
         {C("EXEC SP_RENAME N'[D''AGUA]', N'D''OURO'")}},
        {"deletar campo de nome com branco",
         Fila::Campo,
         [](CB& c) { c.Est_Campo_Deletar("NOTAS", "DATA EMISSAO"); },
         {C("ALTER TABLE NOTAS DROP COLUMN DATA EMISSAO")},
         {C("ALTER TABLE NOTAS DROP CONSTRAINT [VP_NOTAS_DATA EMISSAO]"),
          C("ALTER TABLE NOTAS DROP COLUMN [DATA EMISSAO]")}},
        {"renomear campo com colchete",
         Fila::Campo,
         [](CB& c) { c.Est_Campo_AlterarNome("T", "A]B", "GROUP"); },
         {M(Acao::RenomearCampo, "T", "A]B", "GROUP")},
         {C("EXEC SP_RENAME N'T.[A]]B]', N'GROUP', 'COLUMN'")}},
        {"valor padrao de campo reservado",
         Fila::Campo,
         [](CB& c) { c.Est_Campo_AlterarValorPadrao("USER", "DEFAULT", "X", true); },
         {M(Acao::DefinirValorPadrao, "USER", "DEFAULT", "X"),
          C("UPDATE USER SET DEFAULT = 'X' WHERE ISNULL(DEFAULT)")},
         {C("SET XACT_ABORT ON\r\nBEGIN TRANSACTION\r\nIF EXISTS (SELECT * FROM sys.default_constraints "
            "WHERE name = N'VP_USER_DEFAULT' AND parent_object_id = OBJECT_ID(N'[USER]')) ALTER TABLE [USER] "
            "DROP CONSTRAINT [VP_USER_DEFAULT]\r\nALTER TABLE [USER] ADD CONSTRAINT [VP_USER_DEFAULT] "
            "DEFAULT "
            "N'X' FOR [DEFAULT]\r\nCOMMIT TRANSACTION\r\nSET XACT_ABORT OFF"),
          C("UPDATE [USER] SET [DEFAULT] = N'X' WHERE [DEFAULT] IS NULL")}},
        {"indice com nomes dificeis",
         Fila::Indice,
         [](CB& c) {
             // Arguments are table, field list, then index name. On the server, the blank names IX
             // DATA and ITENS NOTA and the reserved ORDER are bracketed, the already bracketed
             // field and its DESC pass unchanged, and COD stays bare; Access receives everything
             // verbatim.
             c.Est_Indice_Criar("ITENS NOTA", "[DATA EMISSAO] DESC,ORDER,COD", "IX DATA", true, false);
         },
         {C("CREATE UNIQUE INDEX IX DATA ON ITENS NOTA ([DATA EMISSAO] DESC,ORDER,COD)")},
         {C("CREATE  UNIQUE  INDEX [IX DATA] ON [ITENS NOTA] ([DATA EMISSAO] DESC,[ORDER],COD)")}},
        {"deletar e renomear indice com nomes dificeis",
         Fila::Indice,
         [](CB& c) { c.Est_Indice_AlterarNome("ITENS NOTA", "IX DATA", "IX'D"); },
         {M(Acao::RenomearIndice, "ITENS NOTA", "IX DATA", "IX'D")},
         {C("EXEC SP_RENAME N'[ITENS NOTA].[IX DATA]', N'IX''D', 'INDEX'")}},
    };
    return casos;
}

// Maps the queue tag to the layer's member. Any value other than Tabela or Campo selects the index
// queue.
Colecao_Estrutura& FilaDe(Camada_BaseDados& c, Fila fila) {
    return fila == Fila::Tabela ? c.EstruturaTabela
                                : (fila == Fila::Campo ? c.EstruturaCampo : c.EstruturaIndice);
}

// For each case, the record is read back from the queue it should be in. at() throws if the
// enqueue call put it elsewhere, so a wrong queue fails the case instead of reading past the end.
TEST(InstrucoesEstrutura, CadaOperacaoNosDoisDialetos) {
    for (const CasoInstrucoes& caso : Casos()) {
        SCOPED_TRACE(caso.nome);
        Camada_BaseDados camada;
        caso.enfileirar(camada);
        const Camada_BaseDados_Estrutura& registro = *FilaDe(camada, caso.fila).at(0);
        EXPECT_EQ(Descrever(Estrutura::MontarPassos(caso.fila, registro, 0)), Descrever(caso.access));
        EXPECT_EQ(Descrever(Estrutura::MontarPassos(caso.fila, registro, 1)), Descrever(caso.sqlServer));
    }
}

// Tests the layer's Est_TrocarTipoCampo on its own. Type words match in any case and come out
// upper case, while the field name keeps its own case. Blanks inside the size are dropped, so "T
// TEXT( 5 )" becomes "T NVARCHAR(5)", and a definition that is only a type is translated too.
TEST(InstrucoesEstrutura, TraducaoDeTipos) {
    const std::pair<const char*, const char*> casos[] = {
        {"CODIGO LONG", "CODIGO INT"},
        {"ativo yesno", "ativo BIT"},
        {"TEXT(10)", "NVARCHAR(10)"},
        {"VALOR DOUBLE NOT NULL", "VALOR FLOAT NOT NULL"},  // the words after the type stay
        {"NOME TEXT(50) NOT NULL", "NOME NVARCHAR(50) NOT NULL"},
        {"Nome text(50)", "Nome NVARCHAR(50)"},
        {"OBS MEMO", "OBS NVARCHAR(MAX)"},
        {"B BYTE", "B TINYINT"},
        {"I INTEGER", "I SMALLINT"},
        {"S SINGLE", "S REAL"},
        {"D date", "D DATETIME"},
        {"DH DATETIME", "DH DATETIME"},
        {"V CURRENCY", "V MONEY"},
        {"ID COUNTER", "ID INT IDENTITY(1,1) NOT NULL"},
        {"LONG", "INT"},
        {"T TEXT( 5 )", "T NVARCHAR(5)"},
        // Above the largest size the server keeps in the row the column is MAX: no text is cut.
        {"T TEXT(4000)", "T NVARCHAR(4000)"},
        {"T TEXT(4001)", "T NVARCHAR(MAX)"},
        {"T VARCHAR(10000)", "T NVARCHAR(MAX)"},
        {"TEXT(32000)", "NVARCHAR(MAX)"},
        {"B BINARY(8000)", "B VARBINARY(8000)"},
        {"B BINARY(8001)", "B VARBINARY(MAX)"},
    };
    // A default-constructed layer is enough: nothing is opened in this test before translating.
    Camada_BaseDados camada;
    for (const auto& [entrada, saida] : casos) {
        EXPECT_EQ(camada.Est_TrocarTipoCampo(entrada), QString::fromUtf8(saida)) << entrada;
    }
}

// Every type name the dialect's DDL accepts creates on the server the field it creates in an
// Access database; the Yes/No spellings are BIT, and nothing else is.
TEST(InstrucoesEstrutura, TraducaoDeCadaTipoDoDialeto) {
    // Tests the free function Estrutura::TrocarTipoCampo, one case per type word. DECIMAL without
    // precision becomes FLOAT, VARCHAR without size becomes NVARCHAR(255), and the blank inside
    // NUMERIC(12, 4) is removed. WITH COMPRESSION is dropped while NOT NULL, CONSTRAINT and
    // DEFAULT clauses stay, an AUTOINCREMENT seed and step carry into IDENTITY, and COUNTER NOT
    // NULL yields a single NOT NULL.
    const std::pair<const char*, const char*> casos[] = {
        {"A INT", "A INT"},
        {"A INTEGER4", "A INT"},
        {"A SMALLINT", "A SMALLINT"},
        {"A SHORT", "A SMALLINT"},
        {"A INTEGER2", "A SMALLINT"},
        {"A TINYINT", "A TINYINT"},
        {"A INTEGER1", "A TINYINT"},
        {"A FLOAT", "A FLOAT"},
        {"A FLOAT8", "A FLOAT"},
        {"A IEEEDOUBLE", "A FLOAT"},
        {"A NUMBER", "A FLOAT"},
        {"A REAL", "A REAL"},
        {"A FLOAT4", "A REAL"},
        {"A IEEESINGLE", "A REAL"},
        {"A MONEY", "A MONEY"},
        {"A DECIMAL(10,2)", "A DECIMAL(10,2)"},
        {"A NUMERIC(12, 4)", "A NUMERIC(12,4)"},
        {"A DECIMAL", "A FLOAT"},  // the server's default scale 0 would drop the decimals
        {"A VARCHAR(20)", "A NVARCHAR(20)"},
        {"A CHAR(3)", "A NVARCHAR(3)"},
        {"A NCHAR(3)", "A NVARCHAR(3)"},
        {"A NVARCHAR(30)", "A NVARCHAR(30)"},
        {"A STRING(8)", "A NVARCHAR(8)"},
        {"A ALPHANUMERIC(8)", "A NVARCHAR(8)"},
        {"A CHARACTER(8)", "A NVARCHAR(8)"},
        {"A VARCHAR", "A NVARCHAR(255)"},
        {"A LONGTEXT", "A NVARCHAR(MAX)"},
        {"A LONGCHAR", "A NVARCHAR(MAX)"},
        {"A NOTE", "A NVARCHAR(MAX)"},
        {"A NTEXT", "A NVARCHAR(MAX)"},
        {"A TIME", "A DATETIME"},
        {"A TIMESTAMP", "A DATETIME"},
        {"A AUTOINCREMENT", "A INT IDENTITY(1,1) NOT NULL"},
        {"A AUTOINCREMENT(100,5)", "A INT IDENTITY(100,5) NOT NULL"},
        {"A IDENTITY", "A INT IDENTITY(1,1) NOT NULL"},
        {"A COUNTER NOT NULL", "A INT IDENTITY(1,1) NOT NULL"},
        {"A LONGBINARY", "A VARBINARY(MAX)"},
        {"A OLEOBJECT", "A VARBINARY(MAX)"},
        {"A GENERAL", "A VARBINARY(MAX)"},
        {"A IMAGE", "A VARBINARY(MAX)"},
        {"A BINARY(16)", "A VARBINARY(16)"},
        {"A VARBINARY", "A VARBINARY(MAX)"},
        {"A YESNO", "A BIT"},
        {"A BIT", "A BIT"},
        {"A LOGICAL", "A BIT"},
        {"A LOGICAL1", "A BIT"},
        {"A BOOLEAN", "A BIT"},
        {"A  LONG", "A INT"},  // more than one blank before the type
        {"A  TEXT(10)", "A NVARCHAR(10)"},
        {"A TEXT(50) WITH COMPRESSION NOT NULL", "A NVARCHAR(50) NOT NULL"},
        {"A LONG CONSTRAINT PK_T PRIMARY KEY", "A INT CONSTRAINT PK_T PRIMARY KEY"},
        {"A DOUBLE DEFAULT 0", "A FLOAT DEFAULT 0"},
    };
    // Each definition is one the local engine takes as it stands.
    QTemporaryDir pasta;
    // Created inside the temporary folder, so the file goes away with pasta at the end of scope.
    Motor::DatabasePtr banco = Motor::Engine().CreateDatabase(pasta.filePath(QStringLiteral("tipos.mdb")));
    // A counter that gives each case its own table, T1 for the first and T2 for the next, so no
    // CREATE meets an existing name.
    int numero = 0;
    for (const auto& [entrada, saida] : casos) {
        SCOPED_TRACE(entrada);
        EXPECT_EQ(Estrutura::TrocarTipoCampo(entrada), QString::fromUtf8(saida));
        // dbFailOnError makes a refused definition throw, which EXPECT_NO_THROW reports against
        // the traced input.
        EXPECT_NO_THROW(banco->Execute(QStringLiteral("CREATE TABLE T%1 (%2)").arg(++numero).arg(entrada),
                                       Motor::dbFailOnError));
    }
    // Closed before the end of scope, where the temporary folder and its file are removed.
    banco->Close();
}

// Definitions the translation cannot read throw Motor::ErroEngine. The cases give 13 where the
// parentheses hold something that is not a number (empty, or letters). They give 5 for a missing,
// unclosed or stray size, an unknown or absent type, or a size of 0 or below. Unlike VARCHAR, a
// bare TEXT gets no default size and is refused.
TEST(InstrucoesEstrutura, DefinicaoIlegivelLevantaErroSemInstrucao) {
    const std::pair<const char*, long> casos[] = {
        {"NOME TEXT", 5},
        {"NOME TEXT)", 5},
        {"NOME TEXT()", 13},
        {"NOME TEXT(abc)", 13},
        {"NOME TEXTO", 5},
        {"NOME GUID", 5},
        {"NOME VARCHAR(x)", 13},
        {"NOME DECIMAL(10,", 5},
        {"NOME", 5},
        // The server has no column of size 0 or below.
        {"NOME TEXT(0)", 5},
        {"NOME TEXT(-5)", 5},
        {"NOME CHAR(0)", 5},
        {"NOME BINARY(0)", 5},
    };
    for (const auto& [entrada, numero] : casos) {
        SCOPED_TRACE(entrada);
        try {
            Estrutura::TrocarTipoCampo(entrada);
            // Reached only when nothing was thrown. Any exception other than ErroEngine escapes
            // the catch and fails the test through gtest.
            ADD_FAILURE() << "no error";
        } catch (const Motor::ErroEngine& erro) {
            EXPECT_EQ(erro.Number(), numero);
        }
        // The operation gets no statement at all.
        Camada_BaseDados camada;
        // The same text is queued as a field creation. Building steps for the server throws, so
        // the operation gets no statement on that side.
        camada.Est_Campo_Criar("T", entrada);
        EXPECT_THROW(Estrutura::MontarPassos(Fila::Campo, *camada.EstruturaCampo[0], 1), Motor::ErroEngine);
        // The Access side does not throw on the same text and still builds its one step. The
        // ExecucaoAccess case shows the server side reporting error 5 and sending nothing.
        EXPECT_EQ(Estrutura::MontarPassos(Fila::Campo, *camada.EstruturaCampo[0], 0).size(), 1u);
    }
}

// Detail texts appended to the error report. Each starts with "\r\n", the action label and a tab,
// then the first field, with every later field on its own "\r\n\t"-prefixed line. Flags read Sim
// or Não, and a resize shows the size as stored, "(60)".
TEST(InstrucoesEstrutura, TextosDeDetalhe) {
    Camada_BaseDados c;
    c.Est_Tabela_Criar("CLIENTES", "CODIGO COUNTER,NOME TEXT(50)");
    c.Est_Tabela_Deletar("VELHA");
    c.Est_Tabela_AlterarNome("A", "B");
    c.Est_Campo_Criar("T", "NOME TEXT(50)");
    c.Est_Campo_Deletar("T", "FAX");
    c.Est_Campo_AlterarNome("T", "FONE", "TELEFONE");
    c.Est_Campo_AlterarValorPadrao("T", "UF", "SP", true);
    c.Est_Campo_AlterarValorPadrao("T", "N", "0", false);
    c.Est_Campo_AlterarTamanho("T", "NOME", 60);
    c.Est_Indice_Criar("T", "A,B", "IX_AB", true, false);
    c.Est_Indice_Deletar("T", "IX_A");
    c.Est_Indice_AlterarNome("T", "IX_A", "IX_B");

    // Each record is paired with its queue because the same operation code means different
    // operations in different queues.
    const std::pair<const Camada_BaseDados_Estrutura*, Fila> registros[] = {
        {c.EstruturaTabela[0].get(), Fila::Tabela}, {c.EstruturaTabela[1].get(), Fila::Tabela},
        {c.EstruturaTabela[2].get(), Fila::Tabela}, {c.EstruturaCampo[0].get(), Fila::Campo},
        {c.EstruturaCampo[1].get(), Fila::Campo},   {c.EstruturaCampo[2].get(), Fila::Campo},
        {c.EstruturaCampo[3].get(), Fila::Campo},   {c.EstruturaCampo[4].get(), Fila::Campo},
        {c.EstruturaCampo[5].get(), Fila::Campo},   {c.EstruturaIndice[0].get(), Fila::Indice},
        {c.EstruturaIndice[1].get(), Fila::Indice}, {c.EstruturaIndice[2].get(), Fila::Indice},
    };
    const QString esperados[] = {
        "\r\nCriando Tabela\tTabela: CLIENTES\r\n\tCampos: CODIGO COUNTER,NOME TEXT(50)",
        "\r\nDeletando Tabela\tTabela: VELHA",
        "\r\nAlterando Nome de Tabela\tTabela: A\r\n\tNova Tabela: B",
        "\r\nCriando Campo\tTabela: T\r\n\tCampo: NOME TEXT(50)",
        "\r\nDeletando Campo\tTabela: T\r\n\tCampo: FAX",
        "\r\nAlterando Nome de Campo\tTabela: T\r\n\tCampo: FONE\r\n\tNovo Campo: TELEFONE",
        "\r\nAlterando Valor Padrão de Campo\tTabela: T\r\n\tCampo: UF\r\n\tValor Padrão: SP\r\n\tCampo "
        "Texto: Sim",
        "\r\nAlterando Valor Padrão de Campo\tTabela: T\r\n\tCampo: N\r\n\tValor Padrão: 0\r\n\tCampo Texto: "
        "Não",
        "\r\nAlterando Tamanho do Campo\tTabela: T\r\n\tCampo: NOME\r\n\tTamanho: (60)\r\n\tCampo Texto: Sim",
        "\r\nCriando Índice\tTabela: T\r\n\tÍndice: IX_AB\r\n\tCampos: A,B\r\n\tÍndice Único: "
        "Sim\r\n\tÍndice "
        "Primário: Não",
        "\r\nDeletando Índice\tTabela: T\r\n\tÍndice: IX_A",
        "\r\nAlterando Nome de Índice\tTabela: T\r\n\tÍndice: IX_A\r\n\tNovo Índice: IX_B",
    };
    // The index is streamed on failure, pointing at the pair that differs.
    for (size_t i = 0; i < std::size(registros); ++i) {
        EXPECT_EQ(Estrutura::TextoDetalhe(registros[i].second, *registros[i].first), esperados[i]) << i;
    }
}

// TipoDaOperacao folds a queue and its code into one number. Table create 0 gives 9, table rename
// 2 gives 11 and index drop 1 gives 7, field codes 3 and 4 share 4, and a code the queue does not
// know gives 0.
TEST(InstrucoesEstrutura, TiposDeOperacaoEErrosTolerados) {
    EXPECT_EQ(Estrutura::TipoDaOperacao(Fila::Tabela, 0), 9);
    EXPECT_EQ(Estrutura::TipoDaOperacao(Fila::Tabela, 2), 11);
    EXPECT_EQ(Estrutura::TipoDaOperacao(Fila::Tabela, 3), 0);
    EXPECT_EQ(Estrutura::TipoDaOperacao(Fila::Campo, 3), 4);
    EXPECT_EQ(Estrutura::TipoDaOperacao(Fila::Campo, 4), 4);
    EXPECT_EQ(Estrutura::TipoDaOperacao(Fila::Campo, 5), 0);
    EXPECT_EQ(Estrutura::TipoDaOperacao(Fila::Indice, 1), 7);
    EXPECT_EQ(Estrutura::TipoDaOperacao(Fila::Indice, -1), 0);

    // ErroTolerado(tipo, dialeto, numero) answers whether that error number is passed over for
    // that kind and dialect. The answer can differ by dialect or by kind: 3010 is tolerated for
    // kind 9 on Access but not on the server, 3380 for kind 1 only on Access, and 3265 for kind 10
    // but not for kinds 4 or 5. The {4, 0, 3265} row agrees with ExecucaoAccess, where an Access
    // default change failing with 3265 is reported.
    struct {
        int tipo;
        qint32 dialeto;
        long numero;
        bool tolerado;
    } casos[] = {
        {9, 0, 3010, true},  {9, 1, 3010, false}, {9, 1, 2714, true},  {10, 0, 3376, true},
        {10, 0, 3265, true}, {10, 1, 3701, true}, {11, 0, 3010, true}, {11, 1, 15225, true},
        {1, 0, 3380, true},  {1, 1, 2705, true},  {1, 1, 3380, false}, {2, 0, 3371, true},
        {2, 1, 3728, true},  {2, 1, 4902, true},  {3, 0, 3191, true},  {3, 1, 15248, true},
        {4, 0, 3265, false}, {4, 1, 3728, true},  {6, 0, 3283, true},  {6, 1, 1902, true},
        {7, 0, 3372, true},  {7, 1, 3701, true},  {8, 0, 3284, true},  {8, 1, 15335, true},
        {6, 0, 3022, false}, {5, 0, 3265, false},
    };
    // All three inputs are streamed on failure so the failing row can be found.
    for (const auto& caso : casos) {
        EXPECT_EQ(Estrutura::ErroTolerado(caso.tipo, caso.dialeto, caso.numero), caso.tolerado)
            << caso.tipo << "/" << caso.dialeto << "/" << caso.numero;
    }
}

}  // namespace
}  // namespace teste_estrutura
