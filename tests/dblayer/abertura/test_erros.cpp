// The error state, its capture from the exception being handled, and the composed report with its
// boxes, for both kinds of database.

#include "ambiente_camada.h"

#include "dblayer/erros_servidor.h"
#include "engine/local/erros_sqlite.h"
#include "util/rotinas.h"

#include <optional>

namespace {

using namespace CamadaTeste;
using Plataforma::Botoes;
using Plataforma::CaixaMensagem;
using Plataforma::Icone;

// Each case puts this text into ErroDescricao before the call, and the composed report repeats it
// verbatim after the "na base de dados (...)" phrase.
const QString kDescricao = QStringLiteral("Falha de teste.");
// The routine name the query cases pass; the report closes with it in parentheses.
const QString kConsulta = QStringLiteral("Camada_BaseDados.CONSULTA_Carregar");
// The transaction sentence that comes after the body whenever a case asks for it, except with the
// connection errors 3151 and 10054, where it never shows up.
const QString kMovimentacao =
    QStringLiteral("A movimentação não foi efetuada. Você deve refazer a operação.");

// One row of the table: the arguments given to Erro_Tratar, the state set before the call, and
// what must hold afterwards.
struct CasoTratar {
    const char* nome;
    int tipo;  // TipoBancoDados
    int numero;
    bool mostrar;
    QString rotina;
    QString detalhe;
    bool atualizacao;
    bool linkDuplicado;
    bool movimentacao;
    QString relatorio;                   // ErroDescricao afterwards
    std::optional<CaixaMensagem> caixa;  // the box shown, if any
    std::optional<int> resposta;         // scripted answer of the box
    // Any other value is the int that Erro_Tratar returns; with 0 the call must throw
    // ProgramaEncerrado instead.
    int resultado;                       // 0: the program ends
};

// Builds every row. The expected reports are put together from the same pieces the layer uses, so
// a change of wording shows up as one mismatch per row.
std::vector<CasoTratar> Casos() {
    // The two kinds differ in the name inside the parentheses, which follows TipoBancoDados (0
    // Access, 1 SQL Server).
    const QString acesso = QStringLiteral(" na base de dados (Access). ") + kDescricao;
    const QString servidor = QStringLiteral(" na base de dados (SQL Server). ") + kDescricao;
    // The tail of a query report. For 3078 on Access the full text is "Ocorreu o erro 3078 na base
    // de dados (Access). Falha de teste.", two line breaks, kMovimentacao, one line break, then
    // "(Camada_BaseDados.CONSULTA_Carregar)".
    const QString fimConsulta =
        CRLF + CRLF + kMovimentacao + CRLF + QStringLiteral("(") + kConsulta + QStringLiteral(")");
    // The ordinary box: no title, only OK, critical icon.
    const auto comum = [](const QString& texto) {
        return CaixaMensagem{texto, {}, Botoes::OK, Icone::Critico, 1};
    };
    // The busy box puts its sentence and a blank line before the report and offers Retry/Cancel
    // with a warning icon.
    const auto ocupado = [](const QString& texto) {
        return CaixaMensagem{
            QStringLiteral("A movimentação não pode ser efetuada pois a base de dados está ocupada!") + CRLF +
                CRLF + texto,
            {},
            Botoes::RepetirCancelar,
            Icone::Aviso,
            1};
    };
    // The box shown before the program ends: it has a title and the closing sentence after the
    // report.
    const auto fatal = [](const QString& texto) {
        return CaixaMensagem{texto + CRLF + CRLF + QStringLiteral("O programa será encerrado!"),
                             QStringLiteral("A T E N Ç Ã O"), Botoes::OK, Icone::Critico, 1};
    };

    std::vector<CasoTratar> casos;
    // Every query row passes kConsulta with no detail, no update and the transaction sentence; a
    // scripted answer goes in only for the busy rows.
    const auto comConsulta = [&](const char* nome, int tipo, int numero, bool mostrar, bool link,
                                 QString relatorio, std::optional<CaixaMensagem> caixa, int resultado,
                                 std::optional<int> resposta = std::nullopt) {
        casos.push_back({nome,
                         tipo,
                         numero,
                         mostrar,
                         kConsulta,
                         {},
                         false,
                         link,
                         true,
                         relatorio,
                         caixa,
                         resposta,
                         resultado});
    };

    // The example of a query on a missing table of an Access database.
    {
        const QString m = QStringLiteral("Ocorreu o erro 3078") + acesso + fimConsulta;
        // The same report is composed whether a box is shown or not; with mostrar false the result
        // is still 2, only without a box.
        comConsulta("access_ordinario", 0, 3078, true, false, m, comum(m), 2);
        comConsulta("access_ordinario_calado", 0, 3078, false, false, m, std::nullopt, 2);
    }
    // The error codes that follow are checked for both kinds, to show which ones the layer handles
    // apart and which are ordinary.
    for (const int tipo : {0, 1}) {
        const QString base = tipo == 0 ? acesso : servidor;
        const QString m = QStringLiteral("Ocorreu o erro 3218") + base + fimConsulta;
        // 3218 (busy) always brings up the Retry/Cancel box, even with mostrar false. Retry gives
        // 4 and Cancel gives 2.
        comConsulta(tipo == 0 ? "access_ocupado_repetir" : "sql_ocupado_repetir", tipo, 3218, false, false, m,
                    ocupado(m), 4, Plataforma::RespostaRepetir);
        comConsulta(tipo == 0 ? "access_ocupado_cancelar" : "sql_ocupado_cancelar", tipo, 3218, true, false,
                    m, ocupado(m), 2, Plataforma::RespostaCancelar);
        const QString dup = QStringLiteral("Ocorreu o erro 3022") + base + fimConsulta;
        // A duplicate 3022 with linkDuplicado true shows no box and returns 4. Without the flag it
        // is an ordinary error (2).
        comConsulta(tipo == 0 ? "access_duplicada_tenta_outra" : "sql_duplicada_tenta_outra", tipo, 3022,
                    true, true, dup, std::nullopt, 4);
        comConsulta(tipo == 0 ? "access_duplicada_comum" : "sql_duplicada_comum", tipo, 3022, true, false,
                    dup, comum(dup), 2);
    }
    {
        const QString m = QStringLiteral("Ocorreu o erro 2601") + servidor + fimConsulta;
        // 2601 is a duplicate only on SQL Server: with the same flags an Access database shows the
        // ordinary box and returns 2.
        comConsulta("sql_2601_tenta_outra", 1, 2601, true, true, m, std::nullopt, 4);
        const QString a = QStringLiteral("Ocorreu o erro 2601") + acesso + fimConsulta;
        comConsulta("access_2601_comum", 0, 2601, true, true, a, comum(a), 2);
    }
    {
        const QString m = QStringLiteral("Ocorreu o erro 1205") + servidor + fimConsulta;
        // 1205 on the server returns 4 without a box, even though linkDuplicado is false. On
        // Access it is ordinary.
        comConsulta("sql_1205_tenta_de_novo", 1, 1205, true, false, m, std::nullopt, 4);
        const QString a = QStringLiteral("Ocorreu o erro 1205") + acesso + fimConsulta;
        comConsulta("access_1205_comum", 0, 1205, true, false, a, comum(a), 2);
    }
    // On the server, losing the connection always ends the program, even with mostrar false. The
    // connection sentence takes the place of the transaction sentence, with a single line break
    // before the routine.
    for (const int numero : {3151, 10054}) {
        const QString n = QString::number(numero);
        const QString m = QStringLiteral("Ocorreu o erro ") + n + servidor + CRLF +
                          QStringLiteral("Não foi possível se conectar ao SQL Server.") + CRLF +
                          QStringLiteral("(") + kConsulta + QStringLiteral(")");
        comConsulta(numero == 3151 ? "sql_3151_encerra" : "sql_10054_encerra", 1, numero, false, false, m,
                    fatal(m), 0);
        // Access: neither the transaction sentence nor the connection sentence, only the line break.
        const QString a = QStringLiteral("Ocorreu o erro ") + n + acesso + CRLF + CRLF + QStringLiteral("(") +
                          kConsulta + QStringLiteral(")");
        comConsulta(numero == 3151 ? "access_3151_comum" : "access_10054_comum", 0, numero, true, false, a,
                    comum(a), 2);
    }
    {
        // No detail, no routine, no transaction sentence.
        const QString m = QStringLiteral("Ocorreu o erro 3078") + acesso + CRLF;
        // A routine and a detail made only of spaces count as absent. The report stops at one line
        // break after the description, with no parentheses.
        casos.push_back({"sem_detalhe_sem_rotina", 0, 3078, true, QStringLiteral("  "), QStringLiteral("   "),
                         false, false, false, m, comum(m), std::nullopt, 2});
    }
    {
        // A schema update with a detail.
        const QString m =
            QStringLiteral("Ocorreu o erro 3010 na ATUALIZAÇÃO da base de dados (SQL Server). ") +
            kDescricao + CRLF + CRLF + QStringLiteral("Criar tabela TABELA_X") + CRLF + CRLF + kMovimentacao +
            CRLF + QStringLiteral("(Camada_BaseDados.ESTRUTURA_Executar)");
        // An update row says "na ATUALIZAÇÃO" and puts the detail between the description and the
        // transaction sentence, a blank line on each side.
        casos.push_back(
            {"atualizacao_com_detalhe", 1, 3010, true, QStringLiteral("Camada_BaseDados.ESTRUTURA_Executar"),
             QStringLiteral("Criar tabela TABELA_X"), true, false, true, m, comum(m), std::nullopt, 2});
    }
    {
        // The opening routine's call: a detail and no transaction sentence.
        const QString detalhe =
            QStringLiteral("Detalhe da abertura") + CRLF + QStringLiteral("(Base de dados = x.mdb)");
        const QString m = QStringLiteral("Ocorreu o erro 3043") + acesso + CRLF + CRLF + detalhe + CRLF +
                          CRLF + QStringLiteral("(Camada_BaseDados.BASE_Definir)");
        // With the transaction sentence turned off the detail still shows up, followed by a blank
        // line and the routine.
        casos.push_back({"abertura", 0, 3043, true, QStringLiteral("Camada_BaseDados.BASE_Definir"), detalhe,
                         false, false, false, m, comum(m), std::nullopt, 2});
    }
    return casos;
}

// The installed test platform records the boxes, hands out the queued answers and notes an end of
// the program in place of a real exit.
class ErroTratarTeste : public ::testing::Test {
protected:
    Plataforma::PlataformaTesteInstalada plataforma;
};

TEST_F(ErroTratarTeste, RelatorioCaixaEResultadoDeCadaLinha) {
    // One platform serves every row, so its recorded boxes, answers and end are cleared before
    // each one. The answer has to be queued before the call that shows the box.
    for (const auto& caso : Casos()) {
        SCOPED_TRACE(caso.nome);
        plataforma->caixas.clear();
        plataforma->respostas.clear();
        plataforma->encerradoCom.reset();
        if (caso.resposta) plataforma->respostas.push_back(*caso.resposta);

        Camada_BaseDados camada;
        camada.TipoBancoDados = caso.tipo;
        camada.ErroNumero = caso.numero;
        camada.ErroDescricao = kDescricao;
        int resultado = 0;
        // Here resultado keeps its 0, so the shared check below compares 0 with 0.
        if (caso.resultado == 0) {
            EXPECT_THROW(
                camada.Erro_Tratar(caso.mostrar, caso.rotina, caso.detalhe, caso.atualizacao,
                                   caso.linkDuplicado, caso.movimentacao, QStringLiteral("SELECT 1")),
                Plataforma::ProgramaEncerrado);
            EXPECT_TRUE(plataforma->encerradoCom.has_value());
        } else {
            resultado = camada.Erro_Tratar(caso.mostrar, caso.rotina, caso.detalhe, caso.atualizacao,
                                           caso.linkDuplicado, caso.movimentacao, QStringLiteral("SELECT 1"));
            EXPECT_FALSE(plataforma->encerradoCom.has_value());
        }
        EXPECT_EQ(resultado, caso.resultado);
        // Erro_Tratar overwrites ErroDescricao with the composed report but leaves ErroNumero as
        // it was.
        EXPECT_EQ(camada.ErroDescricao, caso.relatorio);
        EXPECT_EQ(camada.ErroNumero, caso.numero);
        if (caso.caixa) {
            ASSERT_EQ(plataforma->caixas.size(), 1u);
            // The text is compared on its own first, so a failure shows a readable difference
            // before the whole box is compared.
            EXPECT_EQ(plataforma->caixas[0].texto, caso.caixa->texto);
            EXPECT_EQ(plataforma->caixas[0], *caso.caixa);
        } else {
            EXPECT_TRUE(plataforma->caixas.empty()) << plataforma->Textos().join("|").toStdString();
        }
    }
}

// The default TipoBancoDados gives the Access wording. mostrar false means no box, and 3022
// without the link flag returns 2.
TEST_F(ErroTratarTeste, DefaultsDosOpcionais) {
    // vDetalhe empty, vAtualizacao and vLinkDuplicado False, vMsgMovimentacao True.
    Camada_BaseDados camada;
    camada.ErroNumero = 3022;
    camada.ErroDescricao = kDescricao;
    EXPECT_EQ(camada.Erro_Tratar(false, QStringLiteral("R")), 2);
    EXPECT_EQ(camada.ErroDescricao, QStringLiteral("Ocorreu o erro 3022 na base de dados (Access). ") +
                                        kDescricao + CRLF + CRLF + kMovimentacao + CRLF +
                                        QStringLiteral("(R)"));
}

// Each test gets a new empty database in its own temporary folder, closed in TearDown.
class ErroCarregarTeste : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        banco = Motor::Engine().CreateDatabase(pasta.filePath(QStringLiteral("erros.mdb")));
    }
    void TearDown() override { banco->Close(); }

    Plataforma::PlataformaTesteInstalada plataforma;
    QTemporaryDir pasta;
    Motor::DatabasePtr banco;
};

TEST_F(ErroCarregarTeste, CapturaOErroEmTratamentoEEsvaziaAListaDeCampos) {
    Camada_BaseDados camada;
    // One field entry is added so the test can show that Erro_Carregar empties the list.
    camada.EditarCampoValor.push_back(std::make_shared<Camada_BaseDados_Estrutura>());
    ASSERT_FALSE(camada.EditarCampoValor.empty());
    long numero = 0;
    // The engine's own number and text for the same failing query, so no expectation spells out
    // the engine's wording.
    const QString descricao =
        DescricaoDe([&] { banco->OpenRecordset(QStringLiteral("SELECT * FROM NAO_EXISTE")); }, &numero);
    try {
        banco->OpenRecordset(QStringLiteral("SELECT * FROM NAO_EXISTE"));
    } catch (const Motor::ErroEngine&) {
        // Erro_Carregar is called inside the handler, where the engine exception is the one being
        // handled.
        camada.Erro_Carregar();
    }
    EXPECT_EQ(camada.ErroNumero, numero);
    EXPECT_EQ(camada.ErroNumero, 3078);
    EXPECT_EQ(camada.ErroDescricao, descricao);
    EXPECT_EQ(camada.ErroAtual.Number, 3078);
    EXPECT_TRUE(camada.EditarCampoValor.empty());

    // Outside a handler the current error stays the one last captured.
    camada.ErroNumero = 0;
    // ErroNumero was set to 0 by hand, and this call outside any handler brings it back to 3078.
    camada.Erro_Carregar();
    EXPECT_EQ(camada.ErroNumero, 3078);

    // Erro_Limpar resets the number, the description and ErroAtual together.
    camada.Erro_Limpar();
    EXPECT_EQ(camada.ErroNumero, 0);
    EXPECT_TRUE(camada.ErroDescricao.isEmpty());
    EXPECT_EQ(camada.ErroAtual.Number, 0);
}

TEST_F(ErroCarregarTeste, ErroDasRotinasDeArquivo) {
    Camada_BaseDados camada;
    try {
        // The parent folder "falta" does not exist, so the file routine fails; catch(...) shows
        // Erro_Carregar also takes an exception that is not the engine's.
        Rotinas::CriarDiretorio(pasta.filePath(QStringLiteral("falta/nivel")));
    } catch (...) {
        camada.Erro_Carregar();
    }
    EXPECT_EQ(camada.ErroNumero, 76);
    EXPECT_EQ(camada.ErroDescricao, QStringLiteral("Caminho não encontrado"));
}

TEST_F(ErroCarregarTeste, ListaDeErrosDoMotorSoParaSqlServer) {
    Camada_BaseDados camada;
    long numero = 0;
    const QString descricao =
        DescricaoDe([&] { banco->OpenRecordset(QStringLiteral("SELECT * FROM NAO_EXISTE")); }, &numero);
    // With the default kind the list is empty. With kind 1 each engine record becomes
    // "(number-description)" after a single leading line break, here the one left by the query run
    // inside DescricaoDe.
    EXPECT_EQ(camada.Func_Get_Error_DAO(), QString());
    camada.TipoBancoDados = 1;
    EXPECT_EQ(camada.Func_Get_Error_DAO(), CRLF + QStringLiteral("(") + QString::number(numero) +
                                               QStringLiteral("-") + descricao + QStringLiteral(")"));
    EXPECT_TRUE(plataforma->caixas.empty());
}

// The records of a failed server batch: informational ones (the changed language that every command
// batch's own language line produces, a changed database context) say nothing about the failure,
// and only the server's out-of-space errors mean a full database.
TEST_F(ErroCarregarTeste, RegistrosInformativosDoServidorNaoSaoOErro) {
    using Motor::RegistroErro;
    // Server records with their SQLSTATE. The 01xxx ones are informational, and 1105, 1101 and
    // 9002 are the out-of-space errors.
    const RegistroErro idioma{5703, QStringLiteral("Changed language setting to us_english."),
                              QStringLiteral("01000")};
    const RegistroErro contexto{5701, QStringLiteral("Changed database context to 'velmo'."),
                                QStringLiteral("01000")};
    const RegistroErro aviso{0, QStringLiteral("Warning: Null value is eliminated."),
                             QStringLiteral("01003")};
    const RegistroErro duplicada{2627, QStringLiteral("Violation of PRIMARY KEY constraint 'PK_T'."),
                                 QStringLiteral("23000")};
    const RegistroErro arquivo{1105, QStringLiteral("Could not allocate space for object 'T'."),
                               QStringLiteral("42000")};
    const RegistroErro disco{1101, QStringLiteral("Could not allocate a new page for database 'velmo'."),
                             QStringLiteral("42000")};
    const RegistroErro log{9002, QStringLiteral("The transaction log for database 'velmo' is full."),
                           QStringLiteral("42000")};
    // The general ODBC failure comes last, as the engine puts it after the server's records.
    const RegistroErro geral{Motor::Erro::OdbcFalhou, QStringLiteral("ODBC--falha na chamada."),
                             QStringLiteral("DAO.Database")};
    struct Caso {
        const char* nome;
        std::vector<RegistroErro> registros;
        long numero;
        bool limite;
    };
    // ErroNumero comes from the first record that is not informational, or from the general
    // failure when only informational ones exist. limite holds if any record is out of space, even
    // when it follows another error, as in the log case.
    const Caso casos[] = {
        {"chave duplicada depois da troca de idioma", {idioma, duplicada, geral}, 2627, false},
        {"contexto, idioma e aviso antes do erro", {contexto, idioma, aviso, duplicada, geral}, 2627, false},
        {"so registros informativos", {idioma, geral}, Motor::Erro::OdbcFalhou, false},
        {"arquivo cheio", {idioma, arquivo, geral}, 1105, true},
        {"disco cheio", {disco, geral}, 1101, true},
        {"log cheio depois de outro erro", {duplicada, log, geral}, 2627, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Camada_BaseDados camada;
        camada.TipoBancoDados = 1;
        try {
            // Fills the engine's error list with the records and throws.
            Motor::Local::FalharComRegistros(caso.registros);
        } catch (const Motor::ErroEngine&) {
            // The engine raises the general failure; its list holds the server's records first.
            try {
                // Throwing again makes the general failure the exception being handled, yet
                // ErroNumero must still come from the server record.
                throw Motor::ErroEngine(geral.Number, geral.Description, geral.Source);
            } catch (const Motor::ErroEngine&) {
                camada.Erro_Carregar();
            }
        }
        EXPECT_EQ(camada.ErroNumero, caso.numero);
        // LimiteDeTamanho reads the whole list, not only the record that became ErroNumero.
        EXPECT_EQ(ErrosServidor::LimiteDeTamanho(Motor::Engine().Errors()), caso.limite);
    }
}

}  // namespace
