// The golden table of what reaches SQL Server: whole statements and batches built by the builders,
// the INSERT/UPDATE builders, the command and read batches and the schema engine, kept in a data
// file (ouro_sqlserver.txt) that scripts/verificar_tsql also reads and parses with a Transact-SQL
// parser. Every row of the file has a case here and every case a row.

#include "ambiente_construtores.h"

#include "dblayer/estrutura/instrucoes.h"
#include "engine/erro.h"
#include "engine/objetos.h"
#include "util/plataforma_teste.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>

namespace teste_construtores {
namespace {

using C = Camada_BaseDados;

const QString kQuebra = QStringLiteral("\r\n");

// The file's escapes: \r, \n, \t and \\ stand for themselves.
QString Desescapar(const QString& texto) {
    QString saida;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] != QLatin1Char('\\') || i + 1 == texto.size()) {
            saida += texto[i];
            continue;
        }
        const QChar c = texto[++i];
        saida += c == QLatin1Char('r')   ? QChar('\r')
                 : c == QLatin1Char('n') ? QChar('\n')
                 : c == QLatin1Char('t') ? QChar('\t')
                                         : c;
    }
    return saida;
}

QString Escapar(const QString& texto) {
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
    std::vector<std::pair<QString, QString>> linhas;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) return linhas;
    for (const QString& linha : QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n'))) {
        if (linha.isEmpty() || linha.startsWith(QLatin1Char('#'))) continue;
        const qsizetype tab = linha.indexOf(QLatin1Char('\t'));
        if (tab < 0) continue;
        linhas.emplace_back(linha.left(tab), Desescapar(linha.mid(tab + 1)));
    }
    return linhas;
}

// A fragment in a statement of its own, as the parser needs it.
QString Sel(const QString& fragmento) {
    return QStringLiteral("SELECT") + fragmento + QStringLiteral("AS V FROM T");
}
QString Onde(const QString& fragmento) {
    return QStringLiteral("SELECT V FROM T WHERE") + fragmento;
}

// A local front-end whose pass-through definitions point at a driver that does not exist: every
// server command fails at once and leaves the batch it would have sent in its definition.
class OuroSqlServer : public TesteConstrutores {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta_.isValid());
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
        if (camada_.BancoDados) camada_.BancoDados->Close();
        camada_.BancoDados.reset();
    }

    QString Enviado(const QString& nome) {
        camada_.BancoDados->QueryDefs().Refresh();
        return camada_.BancoDados->QueryDefs().Item(nome)->SQL();
    }

    // The batch a command sends.
    QString Comando(const std::function<void(C&)>& executar) {
        try {
            executar(camada_);
        } catch (const Motor::ErroEngine&) {
        }
        camada_.EDITAR_Limpar();
        return Enviado(camada_.cConsultaExecutar);
    }

    QString Leitura(const QString& sql) {
        try {
            camada_.CONSULTA_Carregar(sql, false, true);
        } catch (const Motor::ErroEngine&) {
        }
        return Enviado(camada_.cConsultaPadrao);
    }

    std::vector<std::pair<QString, QString>> Casos();

    Plataforma::PlataformaTesteInstalada plataforma_;
    QTemporaryDir pasta_;
};

QString Passos(const Camada_BaseDados& camada, Estrutura::Fila fila, int posicao) {
    const Colecao_Estrutura& colecao =
        fila == Estrutura::Fila::Tabela
            ? camada.EstruturaTabela
            : (fila == Estrutura::Fila::Campo ? camada.EstruturaCampo : camada.EstruturaIndice);
    QStringList instrucoes;
    for (const auto& passo : Estrutura::MontarPassos(fila, *colecao.at(posicao), 1))
        instrucoes << passo.instrucao;
    return instrucoes.join(QStringLiteral("\r\n"));
}

std::vector<std::pair<QString, QString>> OuroSqlServer::Casos() {
    C& c = camada_;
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
    for (int codigo = 0; codigo <= 27; ++codigo)
        casos.emplace_back(QStringLiteral("Format %1").arg(codigo, 2, 10, QLatin1Char('0')),
                           Sel(c.Con_Format("D", codigo)));

    // The INSERT and UPDATE builders and the command batch around them.
    auto pares = [](C& k) {
        k.EDITAR_CampoValor(QStringLiteral("NOME"), QStringLiteral("D'ÁVILA \\\r\nSÃO"), 0);
        k.EDITAR_CampoValor(QStringLiteral("QTD"), 7, 1);
        k.EDITAR_CampoValor(QStringLiteral("PRECO"), 0.165, 2);
        k.EDITAR_CampoValor(QStringLiteral("DIA"), QDate(2020, 12, 5), 3);
        k.EDITAR_CampoValor(QStringLiteral("MOMENTO"), QDateTime(QDate(2020, 12, 5), QTime(14, 5, 9)), 4);
        k.EDITAR_CampoValor(QStringLiteral("ATIVO"), true, 5);
        k.EDITAR_CampoValor(QStringLiteral("OBS"), QVariant(), 0);
    };
    casos.emplace_back("Insert", Comando([&](C& k) {
                           pares(k);
                           k.EDITAR_Executar_INSERT(QStringLiteral("TABELA_PRO"));
                       }));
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
                           k.COMANDO_Executar(sql, true, false, false);
                       }));
    casos.emplace_back("Leitura",
                       Leitura(QStringLiteral("SELECT CODIGO FROM TABELA_PRO WHERE NCM LIKE '2101%'")));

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
    using F = Estrutura::Fila;
    const std::pair<const char*, std::pair<F, int>> esquema[] = {
        {"Criar tabela", {F::Tabela, 0}},          {"Deletar tabela", {F::Tabela, 1}},
        {"Renomear tabela", {F::Tabela, 2}},       {"Criar campo", {F::Campo, 0}},
        {"Deletar campo", {F::Campo, 1}},          {"Renomear campo", {F::Campo, 2}},
        {"Valor padrao de texto", {F::Campo, 3}},  {"Valor padrao numerico", {F::Campo, 4}},
        {"Tamanho do campo", {F::Campo, 5}},       {"Criar indice", {F::Indice, 0}},
        {"Criar indice primario", {F::Indice, 1}}, {"Deletar indice", {F::Indice, 2}},
        {"Renomear indice", {F::Indice, 3}},
    };
    for (const auto& [nome, onde] : esquema) casos.emplace_back(nome, Passos(e, onde.first, onde.second));
    return casos;
}

TEST_F(OuroSqlServer, CadaInstrucaoDoArquivo) {
    const QString caminho = QStringLiteral(VELMO_OURO_SQLSERVER);
    const auto casos = Casos();
    if (qEnvironmentVariableIsSet("VELMO_OURO_ESCREVER")) {
        // Rewrites the file from the builders; the diff is then read by a person before it is kept.
        QFile arquivo(caminho);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write(
            "# What the layer sends to SQL Server: name, a tab, the statement or batch (\\r \\n \\t \\\\ "
            "escaped).\n# Checked by test_dblayer_construtores (OuroSqlServer) and parsed by "
            "scripts/verificar_tsql.\n");
        for (const auto& [nome, sql] : casos) arquivo.write((nome + '\t' + Escapar(sql) + '\n').toUtf8());
    }
    const auto linhas = LerArquivo(caminho);
    std::map<QString, QString> esperados(linhas.begin(), linhas.end());
    EXPECT_EQ(esperados.size(), linhas.size()) << "a name repeated in the file";
    EXPECT_EQ(linhas.size(), casos.size()) << "the file and the cases differ in number";
    for (const auto& [nome, sql] : casos) {
        SCOPED_TRACE(nome.toStdString());
        const auto linha = esperados.find(nome);
        ASSERT_NE(linha, esperados.end()) << "no row in the file";
        EXPECT_EQ(sql, linha->second);
    }
}

}  // namespace
}  // namespace teste_construtores
