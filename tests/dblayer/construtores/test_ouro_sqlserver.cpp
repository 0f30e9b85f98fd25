// The golden table of what reaches SQL Server: whole statements and batches built by the builders,
// the INSERT/UPDATE builders, the command and read batches and the schema engine, kept in a data
// file (ouro_sqlserver.txt) that scripts/verificar_tsql also reads and parses with a Transact-SQL
// parser. Every row of the file has a case here and every case a row.

#include "ambiente_construtores.h"

#include "dblayer/construtores/valores_sql.h"
#include "dblayer/estrutura/instrucoes.h"
#include "engine/erro.h"
#include "engine/objetos.h"
#include "engine/odbc/sessao.h"
#include "util/plataforma_teste.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>

namespace teste_construtores {
namespace {

using C = Camada_BaseDados;

// Joins the several statements of one golden case with CRLF.
const QString kQuebra = QStringLiteral("\r\n");

// The file's escapes: \r, \n, \t and \\ stand for themselves.
QString Desescapar(const QString& texto) {
    // A backslash followed by r, n or t becomes CR, LF or TAB. A backslash followed by any other
    // character (including a second backslash) yields that character, and a lone backslash at the
    // very end is kept. For example, "a\\tb" becomes "a", TAB, "b".
    QString saida;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        // When the backslash is the last character, the i + 1 == size test keeps it as it is.
        if (texto[i] != QLatin1Char('\\') || i + 1 == texto.size()) {
            saida += texto[i];
            continue;
        }
        // Pre-increment consumes the escaped character, so the loop does not read it again.
        const QChar c = texto[++i];
        saida += c == QLatin1Char('r')   ? QChar('\r')
                 : c == QLatin1Char('n') ? QChar('\n')
                 : c == QLatin1Char('t') ? QChar('\t')
                                         : c;
    }
    return saida;
}

QString Escapar(const QString& texto) {
    // This is the inverse of Desescapar, so Desescapar(Escapar(s)) == s. Escaping '\n' keeps every
    // SQL text on one file row.
    QString saida;
    for (const QChar c : texto) {
        if (c == QLatin1Char('\\'))
            saida += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\r'))
            saida += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            saida += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            saida += QStringLiteral("\\t");
        else
            saida += c;
    }
    return saida;
}

std::vector<std::pair<QString, QString>> LerArquivo(const QString& caminho) {
    // Each row is name, TAB, escaped SQL. Empty rows, rows starting with '#' and rows without a
    // TAB are skipped. A file that cannot be opened gives no rows, which then fails the count
    // check.
    std::vector<std::pair<QString, QString>> linhas;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) return linhas;
    for (const QString& linha : QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n'))) {
        if (linha.isEmpty() || linha.startsWith(QLatin1Char('#'))) continue;
        const qsizetype tab = linha.indexOf(QLatin1Char('\t'));
        if (tab < 0) continue;
        // Only the first TAB splits the row. Tabs inside the SQL arrive escaped.
        linhas.emplace_back(linha.left(tab), Desescapar(linha.mid(tab + 1)));
    }
    return linhas;
}

// A fragment in a statement of its own, as the parser needs it.
QString Sel(const QString& fragmento) {
    // No blanks are added, so the fragment must bring its own. For example, " X " gives "SELECT X
    // AS V FROM T".
    return QStringLiteral("SELECT") + fragmento + QStringLiteral("AS V FROM T");
}
QString Onde(const QString& fragmento) {
    // Same contract as Sel: the fragment supplies the blank after WHERE.
    return QStringLiteral("SELECT V FROM T WHERE") + fragmento;
}

// A local front-end whose pass-through definitions point at a driver that does not exist: every
// server command fails at once and leaves the batch it would have sent in its definition.
class OuroSqlServer : public TesteConstrutores {
protected:
    // Creates a fresh database in the temporary folder and switches the layer to dialect 1. It
    // then creates the execute query and the default query under new names, each connected through
    // ODBC to a driver that does not exist, so every send fails but leaves its batch in the
    // definition's SQL.
    void SetUp() override {
        ASSERT_TRUE(pasta_.isValid());
        // CreateDatabase needs the folder, which the assert above has confirmed.
        camada_.BancoDados = Motor::Engine().CreateDatabase(pasta_.filePath(QStringLiteral("ouro.mdb")));
        camada_.TipoBancoDados = 1;
        camada_.cConsultaExecutar = QStringLiteral("ConsultaExecutarOuro");
        camada_.cConsultaPadrao = QStringLiteral("ConsultaPadraoOuro");
        for (const QString& nome : {camada_.cConsultaExecutar, camada_.cConsultaPadrao}) {
            Motor::QueryDefPtr definicao =
                camada_.BancoDados->CreateQueryDef(nome, QStringLiteral("SELECT 1"));
            definicao->setConnect(QStringLiteral("ODBC;DRIVER={Velmo Sem Driver};SERVER=ninguem"));
            definicao->setReturnsRecords(true);
        }
    }
    void TearDown() override {
        // Closes and drops the database before the fixture's temporary folder is removed.
        if (camada_.BancoDados) camada_.BancoDados->Close();
        camada_.BancoDados.reset();
    }

    QString Enviado(const QString& nome) {
        // Refresh rereads the definitions so SQL() returns what the failed send stored.
        camada_.BancoDados->QueryDefs().Refresh();
        return camada_.BancoDados->QueryDefs().Item(nome)->SQL();
    }

    // The batch a command sends.
    QString Comando(const std::function<void(C&)>& executar) {
        // The send is expected to fail against the missing driver, so engine errors are swallowed.
        try {
            executar(camada_);
        } catch (const Motor::ErroEngine&) {
        }
        // Queued field values are cleared even after an error, so the next case starts from an
        // empty queue.
        camada_.EDITAR_Limpar();
        return Enviado(camada_.cConsultaExecutar);
    }

    QString Leitura(const QString& sql) {
        try {
            // Reads fail the same way. Their batch is left in the default query definition
            // instead.
            camada_.CONSULTA_Carregar(sql, false, true);
        } catch (const Motor::ErroEngine&) {
        }
        return Enviado(camada_.cConsultaPadrao);
    }

    std::vector<std::pair<QString, QString>> Casos();

    // Keeps the test platform installed for the fixture's lifetime.
    Plataforma::PlataformaTesteInstalada plataforma_;
    QTemporaryDir pasta_;
};

QString Passos(const Camada_BaseDados& camada, Estrutura::Fila fila, int posicao) {
    // Picks the queue the Fila names. posicao counts the calls made on that queue, starting at 0.
    const Colecao_Estrutura& colecao =
        fila == Estrutura::Fila::Tabela
            ? camada.EstruturaTabela
            : (fila == Estrutura::Fila::Campo ? camada.EstruturaCampo : camada.EstruturaIndice);
    QStringList instrucoes;
    // Each step the schema engine builds for the entry contributes its statement. The statements
    // are joined by CRLF into one golden text.
    for (const auto& passo : Estrutura::MontarPassos(fila, *colecao.at(posicao), 1))
        instrucoes << passo.instrucao;
    return instrucoes.join(QStringLiteral("\r\n"));
}

std::vector<std::pair<QString, QString>> OuroSqlServer::Casos() {
    // The order of the cases does not matter, because the test looks them up by name. The names,
    // however, must be unique.
    C& c = camada_;
    // These are regional numbers: '.' marks thousands and ',' marks decimals.
    QVariant milhar(QStringLiteral("1.234,56"));
    QVariant meio(QStringLiteral("12,5"));
    std::vector<std::pair<QString, QString>> casos = {
        {"Boolean", Sel(c.Con_Boolean(true)) + kQuebra + Onde(QStringLiteral(" A =") + c.Con_Boolean(false))},
        {"Not", Onde(c.Con_Not("A") + QStringLiteral("= 1"))},
        {"IsNull", Onde(c.Con_IsNull("A", false))},
        {"IsNull negado", Onde(c.Con_IsNull("A", true))},
        {"IIf", Sel(c.Con_IIf("A > 1", "'S'", "'N'"))},
        {"IIf aninhado", Sel(c.Con_IIf("A > 1", "'S'", c.Con_IIf("A > 0", "'Z'", "'N'"), true) + " END) ")},
        {"IsDate", Sel(c.Con_IsDate("A"))},
        {"Texto com apostrofo", Sel(c.Con_Texto(QStringLiteral("O'Brien")))},
        {"Texto fora da pagina de codigo", Sel(c.Con_Texto(QStringLiteral("Ação ₢ 日本")))},
        {"Texto com barra no fim da linha",
         Sel(c.Con_Texto(QStringLiteral("C:\\pasta\\\r\nlinha\\\nfim\\")))},
        {"Inteiro", Sel(c.Con_Inteiro("A"))},
        {"Val", Sel(c.Con_Val("A"))},
        {"Mid", Sel(c.Con_Mid("A", 2, 3))},
        {"InStr", Sel(c.Con_InStr("A", "a'b", 3))},
        {"IsNumeric", Onde(c.Con_IsNumeric("A"))},
        {"ASC", Sel(c.Con_ASC("A"))},
        {"DateDiff", Sel(c.Con_DateDiff(0, "D1", "D2")) + kQuebra + Sel(c.Con_DateDiff(1, "D1", "D2")) +
                         kQuebra + Sel(c.Con_DateDiff(2, QDate(2020, 12, 5), "D2"))},
        {"DateAdd", Sel(c.Con_DateAdd(0, 1, "D")) + kQuebra + Sel(c.Con_DateAdd(1, 2, "D")) + kQuebra +
                        Sel(c.Con_DateAdd(2, 3, "D"))},
        {"Now", Sel(c.Con_Now())},
        {"Trim", Sel(c.Con_Trim("A"))},
        {"Ucase", Sel(c.Con_Ucase("A"))},
        {"Str", Sel(c.Con_Str("A"))},
        {"CaracterEspecial", Onde(QStringLiteral(" A LIKE") + c.Con_Texto(c.Con_CaracterEspecial("*CAFE?")))},
        // A keyword's own wildcards stay literal as sets of one character, its apostrophe doubled.
        {"CaracterEspecial conjuntos",
         Onde(QStringLiteral(" A LIKE") +
              c.Con_Texto(c.Con_CaracterEspecial("*PAO D'ALHO[*][?][[][%][_]?*")))},
        {"FormatZero", Sel(c.Con_FormatZero("A", 3))},
        {"FormatCasasDecimais", Sel(c.Con_FormatCasasDecimais("A", 2))},
        {"FormatTextoEmValor", Sel(c.Con_FormatTextoEmValor("A", true, 2))},
        {"FormatTextoEmValor sem divisor", Sel(c.Con_FormatTextoEmValor("A", false, 0))},
        {"Money", Sel(c.Con_Money("A"))},
        {"Data de coluna",
         QStringLiteral("SELECT ") + c.Con_Data("DT_EMISSAO", "DIA") + QStringLiteral(" FROM T")},
        {"Data de texto", Sel(QStringLiteral(" ") + c.Con_Data("25/12/2020", "") + QStringLiteral(" "))},
        {"DataHora",
         Onde(QStringLiteral(" D =") + c.Con_DataHora(QStringLiteral("25/12/2020"), false, true, true))},
        {"DataHora com hora", Onde(QStringLiteral(" D =") +
                                   c.Con_DataHora(QStringLiteral("25/12/2020 14:05:09"), true, true, true))},
        {"DataHora so hora",
         Onde(QStringLiteral(" D =") + c.Con_DataHora(QTime(14, 5, 9), false, true, true, true))},
        {"Valor", Sel(c.Con_Valor(milhar, false))},
        {"Valor com divisao", Sel(c.Con_Valor(meio, true))},
    };
    // Names are zero-padded ("Format 07") so every code has a row of the same shape.
    for (int codigo = 0; codigo <= 27; ++codigo)
        casos.emplace_back(QStringLiteral("Format %1").arg(codigo, 2, 10, QLatin1Char('0')),
                           Sel(c.Con_Format("D", codigo)));
    // A date literal is made a date before it is formatted.
    const QString literal = c.Con_DataHora(QDate(2020, 12, 5), false, true, true);
    for (int codigo = 0; codigo <= 27; ++codigo)
        casos.emplace_back(QStringLiteral("Format %1 de literal").arg(codigo, 2, 10, QLatin1Char('0')),
                           Sel(c.Con_Format(literal, codigo)));
    QVariant divisao(QStringLiteral("10/4"));
    QVariant potencia(QStringLiteral("-(A+1)^2/3"));
    casos.emplace_back("Valor expressao com divisao",
                       Sel(QStringLiteral(" ") + c.Con_Valor(divisao) + QStringLiteral(" ")));
    casos.emplace_back("Valor expressao com potencia",
                       Sel(QStringLiteral(" ") + c.Con_Valor(potencia) + QStringLiteral(" ")));
    casos.emplace_back("Texto longo dividido",
                       Sel(c.Con_Texto(QString(3000, QLatin1Char('a')) + QStringLiteral("\\\r\n") +
                                       QString(3000, QLatin1Char('b')))));
    casos.emplace_back(
        "DataHora so hora com hora",
        Onde(QStringLiteral(" D =") + c.Con_DataHora(QTime(14, 5, 9), true, true, true, true)));

    // The INSERT and UPDATE builders and the command batch around them.
    auto pares = [](C& k) {
        // The text holds an apostrophe, accents and a backslash right before CRLF, which the text
        // builder must keep intact.
        k.EDITAR_CampoValor(QStringLiteral("NOME"), QStringLiteral("D'ÁVILA \\\r\nSÃO"), 0);
        k.EDITAR_CampoValor(QStringLiteral("QTD"), 7, 1);
        k.EDITAR_CampoValor(QStringLiteral("PRECO"), 0.165, 2);
        k.EDITAR_CampoValor(QStringLiteral("DIA"), QDate(2020, 12, 5), 3);
        k.EDITAR_CampoValor(QStringLiteral("MOMENTO"), QDateTime(QDate(2020, 12, 5), QTime(14, 5, 9)), 4);
        k.EDITAR_CampoValor(QStringLiteral("ATIVO"), true, 5);
        // OBS gets a null under code 0, so the batch shows how a null text field is written.
        k.EDITAR_CampoValor(QStringLiteral("OBS"), QVariant(), 0);
    };
    casos.emplace_back("Insert", Comando([&](C& k) {
                           pares(k);
                           k.EDITAR_Executar_INSERT(QStringLiteral("TABELA_PRO"));
                       }));
    // These are the same pairs as the insert above, aimed at TABELA_OPER. Its golden row records
    // what the batch adds for that table.
    casos.emplace_back("Insert com IDENTITY_INSERT", Comando([&](C& k) {
                           pares(k);
                           k.EDITAR_Executar_INSERT(QStringLiteral("TABELA_OPER"));
                       }));
    casos.emplace_back("Update", Comando([&](C& k) {
                           pares(k);
                           k.EDITAR_Executar_UPDATE(QStringLiteral("TABELA_PRO"),
                                                    QStringLiteral("Codigo = '7'"));
                       }));
    casos.emplace_back("Comando sem idioma", Comando([](C& k) {
                           QString sql = QStringLiteral("DELETE FROM T WHERE A = 1");
                           // The three flags are pinned here. The row shows the batch sent without
                           // the session language setting.
                           k.COMANDO_Executar(sql, true, false, false);
                       }));
    casos.emplace_back("Leitura",
                       Leitura(QStringLiteral("SELECT CODIGO FROM TABELA_PRO WHERE NCM LIKE '2101%'")));
    // A caller's statement that begins with WITH follows SET lines ended with ";".
    casos.emplace_back(
        "Leitura com WITH",
        Leitura(QStringLiteral("WITH P AS (SELECT CODIGO FROM TABELA_PRO) SELECT CODIGO FROM P")));
    casos.emplace_back("Comando com WITH", Comando([](C& k) {
                           QString sql = QStringLiteral(
                               "WITH P AS (SELECT CODIGO, BASE_PIS FROM TABELA_PRO WHERE NCM LIKE '2101%') "
                               "UPDATE P SET BASE_PIS = 100");
                           k.COMANDO_Executar(sql);
                       }));

    // A record copy with bytes: a binary literal.
    casos.emplace_back(
        "Copia com bytes", Comando([](C& k) {
            // The table is built and filled with dialect 0 (Access SQL) on the local database
            // before switching.
            k.TipoBancoDados = 0;
            k.BancoDados->Execute(
                QStringLiteral("CREATE TABLE TABELA_ARQ (CODIGO TEXT(5), DADOS LONGBINARY)"));
            Motor::RecordsetPtr tabela = k.CONSULTA_Carregar(QStringLiteral("TABELA_ARQ"), true);
            tabela->AddNew();
            tabela->Campo(QStringLiteral("CODIGO"))->setValue(QStringLiteral("A"));
            // Three bytes, a zero, an apostrophe and 0xFF, that must come through as a binary
            // literal.
            tabela->Campo(QStringLiteral("DADOS"))->setValue(QByteArray("\x00'\xff", 3));
            tabela->Update();
            tabela->Close();
            Motor::RecordsetPtr origem = k.BancoDados->OpenRecordset(
                QStringLiteral("SELECT * FROM TABELA_ARQ"), Motor::dbOpenSnapshot);
            // Dialect 1 is set before copying, so the queued values and the INSERT are built for
            // the server.
            k.TipoBancoDados = 1;
            // Queues the record from origem for TABELA_ARQ. origem can then be closed, because the
            // INSERT uses the queue.
            k.EDITAR_CopiarRegistros(origem, QString(), QString(), QStringLiteral("TABELA_ARQ"));
            origem->Close();
            k.EDITAR_Executar_INSERT(QStringLiteral("TABELA_ARQ"), true, true);
        }));

    // What the server path sends after a batch that set session settings: the session's own
    // settings read first, then put back (here those of a Portuguese login).
    Motor::Odbc::PadroesSessao padroes;
    // These are the settings read from a session. RestauracaoSqlServer turns them back into the
    // statements that put them back.
    padroes.idioma = QStringLiteral("Português (Brasil)");
    padroes.formatoData = QStringLiteral("dmy");
    padroes.primeiroDia = 7;
    padroes.isolamento = 2;
    padroes.opcoes = 8 | 16 | 32 | 64 | 256 | 4096;
    casos.emplace_back("Leitura das configuracoes da sessao", Motor::Odbc::ConsultaPadroesSqlServer());
    casos.emplace_back("Restauracao da sessao",
                       Motor::Odbc::RestauracaoSqlServer(padroes, {QStringLiteral("TABELA_OPER")}));

    // The schema engine.
    Camada_BaseDados e;
    e.Est_Tabela_Criar("CLIENTES", "CODIGO COUNTER,NOME TEXT(50) NOT NULL,VALOR DECIMAL(10,2),ATIVO YESNO");
    e.Est_Tabela_Deletar("VELHA");
    e.Est_Tabela_AlterarNome("ANTIGA", "NOVA");
    e.Est_Campo_Criar("CLIENTES", "EMAIL  VARCHAR(80)");
    e.Est_Campo_Deletar("CLIENTES", "FAX");
    e.Est_Campo_AlterarNome("CLIENTES", "FONE", "TELEFONE");
    e.Est_Campo_AlterarValorPadrao("CLIENTES", "UF", "SP", true);
    e.Est_Campo_AlterarValorPadrao("CLIENTES", "LIMITE", "0", false);
    e.Est_Campo_AlterarTamanho("CLIENTES", "NOME", 60);
    e.Est_Indice_Criar("CLIENTES", "NOME,UF", "IX_NOME", false, false);
    e.Est_Indice_Criar("CLIENTES", "CODIGO", "PK_CLIENTES", true, true);
    e.Est_Indice_Deletar("CLIENTES", "IX_NOME");
    e.Est_Indice_AlterarNome("CLIENTES", "IX_A", "IX_B");
    // Names the server reads only between brackets, and sizes it has no NVARCHAR(n) for.
    e.Est_Tabela_Criar("ORDER", "[DATA EMISSAO] DATE,KEY LONG,[A]]B] TEXT(5000),OBS TEXT(4000)");
    e.Est_Tabela_AlterarNome("D'AGUA", "D'OURO");
    e.Est_Campo_Deletar("NOTAS", "DATA EMISSAO");
    e.Est_Campo_AlterarNome("ITENS NOTA", "A]B", "GROUP");
    e.Est_Campo_AlterarValorPadrao("USER", "DEFAULT", "0", false);
    e.Est_Campo_AlterarTamanho("NOTAS", "OBS", 4001);
    e.Est_Indice_Criar("ITENS NOTA", "[DATA EMISSAO] DESC,ORDER", "IX DATA", true, true);
    e.Est_Indice_Deletar("ITENS NOTA", "IX DATA");
    e.Est_Indice_AlterarNome("ITENS NOTA", "IX DATA", "IX'D");
    using F = Estrutura::Fila;
    const std::pair<const char*, std::pair<F, int>> esquema[] = {
        {"Criar tabela", {F::Tabela, 0}},
        {"Deletar tabela", {F::Tabela, 1}},
        {"Renomear tabela", {F::Tabela, 2}},
        {"Criar campo", {F::Campo, 0}},
        {"Deletar campo", {F::Campo, 1}},
        {"Renomear campo", {F::Campo, 2}},
        {"Valor padrao de texto", {F::Campo, 3}},
        {"Valor padrao numerico", {F::Campo, 4}},
        {"Tamanho do campo", {F::Campo, 5}},
        {"Criar indice", {F::Indice, 0}},
        {"Criar indice primario", {F::Indice, 1}},
        {"Deletar indice", {F::Indice, 2}},
        {"Renomear indice", {F::Indice, 3}},
        {"Criar tabela com nomes e tamanhos dificeis", {F::Tabela, 3}},
        {"Renomear tabela com apostrofo", {F::Tabela, 4}},
        {"Deletar campo com branco", {F::Campo, 6}},
        {"Renomear campo com colchete", {F::Campo, 7}},
        {"Valor padrao de nomes reservados", {F::Campo, 8}},
        {"Tamanho acima de 4000", {F::Campo, 9}},
        {"Criar indice com nomes dificeis", {F::Indice, 4}},
        {"Deletar indice com branco", {F::Indice, 5}},
        {"Renomear indice com apostrofo", {F::Indice, 6}},
    };
    // Each schema case becomes a row joining the statements of its queue entry.
    for (const auto& [nome, onde] : esquema) casos.emplace_back(nome, Passos(e, onde.first, onde.second));
    return casos;
}

TEST_F(OuroSqlServer, CadaInstrucaoDoArquivo) {
    // The path comes from a build-time macro that points at the data file.
    const QString caminho = QStringLiteral(VELMO_OURO_SQLSERVER);
    const auto casos = Casos();
    // When the variable is set, the file is rewritten first and then read back, so the comparison
    // passes by construction.
    if (qEnvironmentVariableIsSet("VELMO_OURO_ESCREVER")) {
        // Rewrites the file from the builders; the diff is then read by a person before it is kept.
        QFile arquivo(caminho);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write(
            "# What the layer sends to SQL Server: name, a tab, the statement or batch (\\r \\n \\t \\\\ "
            "escaped).\n# Checked by test_dblayer_construtores (OuroSqlServer) and parsed by "
            "scripts/verificar_tsql.\n");
        // Escaping keeps each case on one line. Names must contain no TAB, since the reader splits
        // on the first TAB.
        for (const auto& [nome, sql] : casos) arquivo.write((nome + '\t' + Escapar(sql) + '\n').toUtf8());
    }
    const auto linhas = LerArquivo(caminho);
    // std::map keeps the first of any repeated name, so the size comparison reveals duplicates.
    std::map<QString, QString> esperados(linhas.begin(), linhas.end());
    EXPECT_EQ(esperados.size(), linhas.size()) << "a name repeated in the file";
    // Equal counts plus every case being found means no row in the file lacks a case.
    EXPECT_EQ(linhas.size(), casos.size()) << "the file and the cases differ in number";
    for (const auto& [nome, sql] : casos) {
        SCOPED_TRACE(nome.toStdString());
        const auto linha = esperados.find(nome);
        // ASSERT stops at the first case with no row instead of reporting every missing name.
        ASSERT_NE(linha, esperados.end()) << "no row in the file";
        EXPECT_EQ(sql, linha->second);
    }
}

// The quotes, brackets and parentheses of a server text pair up: strings ('...', '' inside) and
// bracketed names (]] inside) close, and parentheses outside them close in order.
bool BemFormado(const QString& sql) {
    // Parentheses are counted only outside strings and brackets. For example, "'it''s' ([A]]B])"
    // passes, while "(')" fails because the string never closes.
    int profundidade = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('[')) {
            const QChar fim = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('\'');
            // Scans for the closing character. Running off the end of the text means an unclosed
            // string or name.
            for (++i;; ++i) {
                if (i >= sql.size()) return false;
                if (sql[i] != fim) continue;
                // A doubled closer ('' or ]]) is an escaped character inside the string or name,
                // not its end.
                if (i + 1 < sql.size() && sql[i + 1] == fim) {
                    ++i;
                    continue;
                }
                break;
            }
        } else if (c == QLatin1Char('(')) {
            ++profundidade;
        } else if (c == QLatin1Char(')') && --profundidade < 0) {
            return false;
        }
    }
    return profundidade == 0;
}

// The generator of awkward inputs: the public builders, the INSERT/UPDATE builders, the command and
// read batches and the schema statements driven over a table of the values a real register holds
// (apostrophes, accents, backslashes before line breaks, long memos, regional numbers and
// expressions, dates in every form, NCMs with dots, names with blanks and reserved words). Every
// SQL Server text is written to a file (VELMO_TSQL_GERADOS, or tsql_gerados.txt in the build
// folder) in the golden table's form, which scripts/verificar_tsql parses too; here each must be
// well formed, and a value the builders refuse must be refused with an error, never written.
TEST_F(OuroSqlServer, GeradorDeEntradasDificeis) {
    C& c = camada_;
    std::vector<std::pair<QString, QString>> textos;
    // Counts the refusals, which the end of the test requires to be above zero.
    int recusados = 0;
    // Stores the built text under its name. An ErroEngine with a listed number counts as a
    // refusal. Any other number fails the case, and other exception types propagate out of the
    // test.
    auto guardar = [&](const QString& nome, const std::function<QString()>& montar) {
        try {
            textos.emplace_back(nome, montar());
        } catch (const Motor::ErroEngine& erro) {
            // Refused values: only the builders' own refusals.
            EXPECT_TRUE(erro.Number() == 5 || erro.Number() == 13 || erro.Number() == 3464 ||
                        erro.Number() == 94)
                << nome.toStdString() << ": " << erro.Number();
            ++recusados;
        }
    };

    // Over 6000 characters, with a backslash before CRLF between an ASCII half and an accented
    // half.
    const QString longo =
        QString(3000, QLatin1Char('x')) + QStringLiteral("\\\r\n") + QString(3000, QChar(0x00E3));
    const QVariant textosDificeis[] = {
        QString(),
        QStringLiteral("O'Brien"),
        QStringLiteral("D'ÁVILA"),
        QStringLiteral("Ação ₢ 日本"),
        QStringLiteral("C:\\pasta\\\r\nfim\\"),
        QStringLiteral("linha1\r\nlinha2\n"),
        QStringLiteral("%_[]*?"),
        QStringLiteral("   espaços   "),
        QStringLiteral("'; DROP TABLE T; --"),
        QStringLiteral("\\"),
        QStringLiteral("it's \\\n"),
        longo,
        QString(9000, QLatin1Char('m')),
        QStringLiteral("2101.11.10"),
        QStringLiteral("2101110"),
        QStringLiteral("CAMARÃO"),
    };
    const QVariant numeros[] = {
        QStringLiteral("1.234,56"),
        QStringLiteral("0,165"),
        QStringLiteral("-5"),
        QStringLiteral("10/4"),
        QStringLiteral("1/3"),
        QStringLiteral("2^3"),
        QStringLiteral("(A+B)/2"),
        QStringLiteral("PRECO*1,1"),
        QStringLiteral("10\\4"),
        QStringLiteral("7 Mod 2"),
        QStringLiteral("abc"),
        0.165,
        100,
        1e10,
        -0.0001,
        true,
    };
    const QVariant datas[] = {
        QStringLiteral("25/12/2020"),
        QStringLiteral("5/1/20"),
        QStringLiteral("25/12/2020 14:05:09"),
        QDate(2020, 2, 29),
        QDateTime(QDate(2020, 12, 25), QTime(14, 5, 9)),
        QTime(14, 5, 9),
        QStringLiteral("14:05:09"),
        QStringLiteral("2020-12-05"),
        QStringLiteral("5 de dezembro de 2020"),
        -1.25,
        44000,
        QVariant(),
        QDate(),
        QStringLiteral(" "),
        QStringLiteral("31/02/2020"),
        QStringLiteral("1/1/2020') OR ('1"),
    };
    const QString nomes[] = {"CLIENTES", "DATA EMISSAO", "ORDER", "A]B", "D'AGUA", "ÍNDICE", "Nome"};

    int n = 0;
    // Each call numbers a new name, so "Texto 0001" and the rest never collide in the output file.
    auto nome = [&](const char* tipo) {
        return QStringLiteral("%1 %2").arg(QLatin1String(tipo)).arg(++n, 4, 10, QLatin1Char('0'));
    };

    for (const QVariant& texto : textosDificeis) {
        // The lambdas capture by reference. guardar calls them at once, so the loop variables are
        // still alive.
        guardar(nome("Texto"), [&] { return Sel(c.Con_Texto(texto.toString())); });
        guardar(nome("Like"), [&] {
            return Onde(QStringLiteral(" A LIKE") + c.Con_Texto(c.Con_CaracterEspecial(texto.toString())));
        });
        guardar(nome("InStr"), [&] { return Sel(c.Con_InStr("A", texto.toString(), 2)); });
    }
    for (const QVariant& numero : numeros) {
        guardar(nome("Valor"), [&] {
            QVariant v = numero;
            return Sel(" " + c.Con_Valor(v) + " ");
        });
        guardar(nome("Valor com divisao"), [&] {
            QVariant v = numero;
            return Sel(" " + c.Con_Valor(v, true) + " ");
        });
    }
    for (const QVariant& data : datas) {
        // Forms 0 to 3 leave time-only off while alternating the time flag. Forms 4 and 5 turn
        // time-only on without and with the time flag.
        for (int forma = 0; forma < 6; ++forma) {
            const bool comHora = forma & 1;
            const bool soHora = forma >= 4;
            guardar(nome("DataHora"), [&] {
                return Onde(QStringLiteral(" D =") + c.Con_DataHora(data, comHora, true, true, soHora));
            });
        }
        // A short text with "/" is a date text there; a longer text would be an expression.
        if (data.typeId() == QMetaType::QString && data.toString().size() <= 10 &&
            data.toString().contains('/'))
            guardar(nome("Data"), [&] {
                return Sel(QStringLiteral(" ") + c.Con_Data(data.toString(), "") + QStringLiteral(" "));
            });
        // Untyped date arguments are written as dates when they are dates (texts are expressions).
        if (Construtores::ValorData(data) || data.typeId() == QMetaType::QTime)
            guardar(nome("DateDiff"), [&] { return Sel(c.Con_DateDiff(0, data, "D")); });
        for (int codigo = 0; codigo <= 27; ++codigo) {
            guardar(nome("Format"),
                    [&] { return Sel(c.Con_Format(c.Con_DataHora(data, true, true, true), codigo)); });
        }
    }
    for (const QString& coluna :
         {QStringLiteral("D"), QStringLiteral("[DATA EMISSAO]"), QStringLiteral("GETDATE()")}) {
        for (int codigo = 0; codigo <= 27; ++codigo)
            guardar(nome("Format de coluna"), [&] { return Sel(c.Con_Format(coluna, codigo)); });
        guardar(nome("FormatZero"), [&] { return Sel(c.Con_FormatZero(coluna, 8)); });
        guardar(nome("FormatCasasDecimais"), [&] { return Sel(c.Con_FormatCasasDecimais(coluna, 4)); });
        guardar(nome("FormatTextoEmValor"), [&] { return Sel(c.Con_FormatTextoEmValor(coluna, true, 2)); });
    }

    // INSERT and UPDATE of every type code over every value, and the batches around them.
    // A value the builder refuses is refused before any statement exists.
    auto parDe = [&](qint32 codigo, const QVariant& valor) {
        guardar(nome("Insert"), [&] {
            c.EDITAR_Limpar();
            c.EDITAR_CampoValor(QStringLiteral("CAMPO"), valor, codigo);
            return Comando([&](C& k) { k.EDITAR_Executar_INSERT(QStringLiteral("TABELA_PRO")); });
        });
    };
    for (const QVariant& texto : textosDificeis) parDe(0, texto);
    // Code 1 is a whole number or SQL the caller wrote; only whole numbers here.
    for (const QVariant& inteiro :
         {QVariant(100), QVariant(QStringLiteral("-5")), QVariant(QStringLiteral(" 42 "))})
        parDe(1, inteiro);
    for (const QVariant& numero : numeros) {
        // Type codes 2 and 5 receive every number, including expressions and texts that are not
        // numbers.
        parDe(2, numero);
        parDe(5, numero);
    }
    for (const QVariant& data : datas) {
        // Type codes 3 and 4 receive every date form, including the null, blank and impossible
        // ones.
        parDe(3, data);
        parDe(4, data);
    }
    for (const QVariant& texto : textosDificeis) {
        guardar(nome("Update"), [&] {
            return Comando([&](C& k) {
                // The same awkward text goes into the SET list and, quoted by Con_Texto, into the
                // WHERE clause.
                k.EDITAR_CampoValor(QStringLiteral("NCM"), texto, 0);
                k.EDITAR_CampoValor(QStringLiteral("DATA_ATUALIZADO"), QDate(2024, 5, 17), 3);
                k.EDITAR_Executar_UPDATE(QStringLiteral("TABELA_PRO"),
                                         QStringLiteral("Codigo =") + k.Con_Texto(texto.toString()));
            });
        });
        guardar(nome("Leitura"), [&] {
            // The text is wrapped in '*' on both sides and passed through Con_CaracterEspecial
            // before quoting.
            return Leitura(QStringLiteral("SELECT CODIGO FROM TABELA_PRO WHERE DESCRICAO LIKE") +
                           c.Con_Texto(c.Con_CaracterEspecial(QStringLiteral("*") + texto.toString() +
                                                              QStringLiteral("*"))));
        });
    }

    // Schema statements over awkward names and every type of the dialect.
    const char* const tipos[] = {"TEXT(50)", "TEXT(4001)", "MEMO",          "BYTE",       "INTEGER",
                                 "LONG",     "SINGLE",     "DOUBLE",        "DATE",       "CURRENCY",
                                 "COUNTER",  "YESNO",      "DECIMAL(10,2)", "LONGBINARY", "TEXT(0)"};
    // Covers all 49 table and field name pairs. A name with a blank not already bracketed is
    // bracketed with ']' doubled, so "DATA EMISSAO" becomes "[DATA EMISSAO]", while "A]B" has no
    // blank and stays bare.
    for (const QString& tabela : nomes) {
        for (const QString& campo : nomes) {
            // A fresh layer for each pair restarts every queue at position 0.
            Camada_BaseDados e;
            const QString definicao = (campo.startsWith(QLatin1Char('[')) || !campo.contains(QLatin1Char(' '))
                                           ? campo
                                           : QStringLiteral("[") + QString(campo).replace("]", "]]") + "]");
            e.Est_Tabela_Criar(tabela, definicao + QStringLiteral(" LONG,OUTRO TEXT(10)"));
            e.Est_Tabela_AlterarNome(tabela, campo);
            e.Est_Campo_Criar(tabela, definicao + QStringLiteral(" DATE"));
            e.Est_Campo_Deletar(tabela, campo);
            e.Est_Campo_AlterarNome(tabela, campo, tabela);
            e.Est_Campo_AlterarValorPadrao(tabela, campo, QStringLiteral("X"), true);
            e.Est_Campo_AlterarTamanho(tabela, campo, 5000);
            e.Est_Indice_Criar(tabela, campo + QStringLiteral(",OUTRO"), campo, true, true);
            e.Est_Indice_Deletar(tabela, campo);
            e.Est_Indice_AlterarNome(tabela, campo, tabela);
            using F = Estrutura::Fila;
            // Walks every entry of all three queues, so each schema call above yields one text.
            for (const auto& par :
                 {std::pair{F::Tabela, &e.EstruturaTabela}, std::pair{F::Campo, &e.EstruturaCampo},
                  std::pair{F::Indice, &e.EstruturaIndice}}) {
                const F fila = par.first;
                for (int posicao = 0; posicao < static_cast<int>(par.second->size()); ++posicao)
                    guardar(nome("Esquema"), [&] { return Passos(e, fila, posicao); });
            }
        }
    }
    // Each dialect type is placed alone in a one-column table, including TEXT(4001) and TEXT(0).
    for (const char* tipo : tipos) {
        guardar(nome("Tipo"), [&] {
            Camada_BaseDados e;
            e.Est_Tabela_Criar(QStringLiteral("T"), QStringLiteral("A ") + QLatin1String(tipo));
            return Passos(e, Estrutura::Fila::Tabela, 0);
        });
    }

    // The environment variable overrides the output path compiled into the build.
    const QString caminho = qEnvironmentVariableIsSet("VELMO_TSQL_GERADOS")
                                ? qEnvironmentVariable("VELMO_TSQL_GERADOS")
                                : QStringLiteral(VELMO_TSQL_GERADOS);
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    arquivo.write(
        "# SQL Server texts of the generator of awkward inputs (test_dblayer_construtores,\n"
        "# OuroSqlServer.GeradorDeEntradasDificeis), in the golden table's form.\n");
    for (const auto& [nomeTexto, sql] : textos) {
        SCOPED_TRACE(nomeTexto.toStdString() + ": " + sql.left(300).toStdString());
        // Every stored text must be non-empty and balanced before it is written in the golden
        // table's form.
        EXPECT_FALSE(sql.isEmpty());
        EXPECT_TRUE(BemFormado(sql));
        arquivo.write((nomeTexto + '\t' + Escapar(sql) + '\n').toUtf8());
    }
    // The date list holds a null, a blank and an invalid date, so at least one refusal is
    // expected, and more than 500 texts overall.
    EXPECT_GT(recusados, 0);
    EXPECT_GT(textos.size(), 500u);
}

}  // namespace
}  // namespace teste_construtores
