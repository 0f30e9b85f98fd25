// The headless mode, run as the real program in a temporary folder: what it prints, what it writes
// to the database and its exit status.

#include "ambiente_converte.h"
#include "leitor_xlsx.h"

#include "app/demo_banco.h"
#include "app/ferramentas/diario_execucao.h"
#include "app/rotinas_converte.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <iostream>
#include <set>

#include <sqlite3.h>

namespace {

using namespace TesteConverte;

// Result of one run of the program: status holds the exit code, or -1 when the process did not end
// normally, so a crash never matches an expected 0, 2 or 3; both streams are decoded as UTF-8
// after the process ends.
struct Saida {
    int status = -1;
    QString saida;
    QString erros;
};

// Each test gets its own temporary folder and runs the program with that folder as its working
// directory, so the database file the tests create there is the one the program opens.
class ModoConsole : public ::testing::Test {
protected:
    // Every path below is built from the temporary folder, so a folder that could not be created
    // stops the test here rather than failing later with confusing paths.
    void SetUp() override { ASSERT_TRUE(pasta.isValid()); }

    QString Banco() const { return QDir(pasta.path()).filePath(QStringLiteral("Velmo.mdb")); }

    // The program with its locale taken from `idioma` (LANG) when one is given.
    Saida Rodar(const QStringList& argumentos, const QByteArray& entrada = {}, const QString& idioma = {}) {
        // The whole input is written and stdin is closed right after start, so a program reading a
        // confirmation sees end of input instead of waiting; the "sem entrada" case relies on that
        // to get status 3. Output is read only once the process ends (up to 120 s), from what
        // QProcess has buffered.
        QProcess processo;
        processo.setWorkingDirectory(pasta.path());
        if (!idioma.isEmpty()) {
            QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
            // LC_ALL and the other LC_* variables take precedence over LANG, and LANGUAGE affects
            // messages, so they are removed to let LANG alone decide the locale of the child
            // process.
            for (const char* nome : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LANGUAGE"})
                ambiente.remove(QString::fromLatin1(nome));
            ambiente.insert(QStringLiteral("LANG"), idioma);
            processo.setProcessEnvironment(ambiente);
        }
        processo.start(qEnvironmentVariable("VELMO_BIN") + QStringLiteral("/converte"), argumentos);
        EXPECT_TRUE(processo.waitForStarted(30000));
        processo.write(entrada);
        processo.closeWriteChannel();
        EXPECT_TRUE(processo.waitForFinished(120000));
        Saida saida;
        // A crash or kill gives -1 instead of the exit code, which for an abnormal exit carries no
        // meaning.
        saida.status = processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
        saida.saida = QString::fromUtf8(processo.readAllStandardOutput());
        saida.erros = QString::fromUtf8(processo.readAllStandardError());
        return saida;
    }

    QVariant LerProduto(const QString& codigo, const QString& coluna) {
        auto banco = Motor::Engine().OpenDatabase(Banco(), false, true,
                                                  QStringLiteral(";pwd=") + Configuracao::SenhaBanco());
        auto registros = banco->OpenRecordset(
            QStringLiteral("SELECT %1 FROM TABELA_PRO WHERE CODIGO = %2").arg(coluna, Literal(codigo)),
            Motor::dbOpenSnapshot);
        QVariant valor = registros->Eof() ? QVariant() : registros->Campo(0)->Value();
        registros->Close();
        banco->Close();
        return valor;
    }

    // Four products: A1 and A2 fall under rule 7 (A2's NCM has ten digits), D1 under rule 12
    // though its description is null, and Z1 matches rule 1 by NCM and description but has PIS
    // situation 1, so every run passes it over and its Base_PIS stays 0.
    static std::vector<Produto> Produtos() {
        return {
            {QStringLiteral("A1"), QStringLiteral("04032000"), 6,
             QStringLiteral("IOGURTE NATURAL")},  // item 7
            {QStringLiteral("A2"), QStringLiteral("0403200099"), 6,
             QStringLiteral("BEB LACT MORANGO")},                                               // item 7
            {QStringLiteral("D1"), QStringLiteral("04079000"), 6, QVariant()},                  // item 12
            {QStringLiteral("Z1"), QStringLiteral("03034600"), 1, QStringLiteral("BACALHAU")},  // PIS 1
        };
    }

    // The output of an update without its last paragraph, which names the run's journal in the
    // folder beside the database (checked here, once).
    QString SemDiario(const QString& saida) const {
        // The journal is named in the last paragraph, so the last occurrence of the marker is
        // searched. With no marker the text gets "[sem diário]" appended, so the caller's equality
        // check fails and shows why.
        const QString marca = QStringLiteral("\n\nDiário: ");
        const qsizetype onde = saida.lastIndexOf(marca);
        if (onde < 0) return saida + QStringLiteral("[sem diário]");
        // Everything after the marker, trimmed, is the journal path; it has to sit in the Diarios
        // folder next to the database, with a name starting with atualizar_, and exist on disk.
        const QString caminho = saida.mid(onde + marca.size()).trimmed();
        EXPECT_TRUE(caminho.startsWith(QDir(pasta.path()).filePath(QStringLiteral("Diarios/atualizar_"))))
            << caminho.toStdString();
        EXPECT_TRUE(QFileInfo::exists(caminho)) << caminho.toStdString();
        // The trailing newline keeps the summary line whole: "...alterados.\n\nDiário:
        // /tmp/x/Diarios/atualizar_1.csv\n" becomes "...alterados.\n".
        return saida.left(onde) + QLatin1Char('\n');
    }

    QTemporaryDir pasta;
};

// A rule's line as the program prints it: the NCM, " | ", then the keywords joined by ';',
// followed by " - N localizado(s)" or " - N atualizado(s)". Rule 12 has no keywords, so its text
// ends in "| ".
const QString kItem7 = QStringLiteral("04032000 | IOG;IOGURTE;BEB LACT;DANONINHO;GREGO;CHAMYTO");
const QString kItem12 = QStringLiteral("04079000 | ");

// With the default marks only rules 7 and 12 print a line for these products: A1 and A2 under 7,
// D1 under 12, 3 in all, and Z1 is not counted.
TEST_F(ModoConsole, ConsultaImprimeItensMarcadosEMensagemFinal) {
    DadosBanco dados;
    dados.produtos = Produtos();
    CriarBanco(Banco(), dados);
    const Saida saida = Rodar({QStringLiteral("--consultar")});
    EXPECT_EQ(saida.status, 0) << saida.erros.toStdString();
    EXPECT_EQ(saida.saida,
              kItem7 + QStringLiteral(" - 2 localizado(s)\n") + kItem12 +
                  QStringLiteral(" - 1 localizado(s)\n") +
                  QStringLiteral("Consulta finalizada.\n\n3 produto(s) foi(foram) localizado(s) para a "
                                 "alteração das alíquotas de Pis/Cofins.\n"));
    // A query asks nothing, so stderr stays empty, and it writes nothing: A1's Base_PIS is still 0
    // afterwards.
    EXPECT_TRUE(saida.erros.isEmpty()) << saida.erros.toStdString();
    EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("A1"), QStringLiteral("Base_PIS")).toDouble(), 0.0);
}

TEST_F(ModoConsole, AtualizacaoConfirmadaPorSimOuPelaEntrada) {
    // Each case gives its label, arguments, stdin, expected exit status and whether the products
    // must be written. The answer is accepted with surrounding spaces and in either case (" Y "),
    // while "n" or no input at all cancels with status 3.
    const struct {
        const char* nome;
        QStringList argumentos;
        QByteArray entrada;
        int status;
        bool grava;
    } casos[] = {
        {"--sim", {QStringLiteral("--atualizar"), QStringLiteral("--sim")}, {}, 0, true},
        {"resposta sim", {QStringLiteral("--atualizar")}, "sim\n", 0, true},
        {"resposta Y", {QStringLiteral("--atualizar")}, " Y \n", 0, true},
        {"resposta n", {QStringLiteral("--atualizar")}, "n\n", 3, false},
        {"sem entrada", {QStringLiteral("--atualizar")}, {}, 3, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A confirmed case before this one has already changed the products, so every case starts
        // from a newly created file with the same four products.
        QFile::remove(Banco());
        DadosBanco dados;
        dados.produtos = Produtos();
        CriarBanco(Banco(), dados);
        const Saida saida = Rodar(caso.argumentos, caso.entrada);
        EXPECT_EQ(saida.status, caso.status) << saida.erros.toStdString();
        // Without --sim the confirmation is shown before the answer is read.
        EXPECT_EQ(saida.erros.contains(QStringLiteral("Você deseja continuar?")),
                  !caso.argumentos.contains(QStringLiteral("--sim")));
        if (caso.grava) {
            // Confirmed runs report 2 products under rule 7 and 1 under rule 12, 3 in all,
            // followed by the journal paragraph removed by SemDiario.
            EXPECT_EQ(SemDiario(saida.saida),
                      kItem7 + QStringLiteral(" - 2 atualizado(s)\n") + kItem12 +
                          QStringLiteral(
                              " - 1 atualizado(s)\nOperação finalizada.\n\n3 produtos foram alterados.\n"));
            // After the update A2's Aliquota_Cofins is 0.76, and D1's DATA_KVT holds the date of
            // the run at midnight, compared with today's date as the test sees it.
            EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("A2"), QStringLiteral("Aliquota_Cofins")).toDouble(),
                             0.76);
            EXPECT_EQ(LerProduto(QStringLiteral("D1"), QStringLiteral("DATA_KVT")).toDateTime(),
                      QDateTime(QDate::currentDate(), QTime(0, 0)));
        } else {
            // A cancelled run prints no rule lines and leaves A2's Aliquota_Cofins at 0.
            EXPECT_TRUE(saida.saida.isEmpty());
            EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("A2"), QStringLiteral("Aliquota_Cofins")).toDouble(),
                             0.0);
        }
        // Z1 stays at 0 in every case, confirmed or not, because its PIS situation keeps it out of
        // every rule.
        EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("Z1"), QStringLiteral("Base_PIS")).toDouble(), 0.0);
    }
}

// While it holds the database password the program can leave no core dump: seen from outside
// while it waits for the confirmation, the database open.
TEST_F(ModoConsole, SemDespejoDeMemoriaComASenhaNaMemoria) {
    // The program is started without --sim, so it stops at the confirmation with the database
    // open; that is the moment whose core limit is read from outside.
    DadosBanco dados;
    dados.produtos = Produtos();
    CriarBanco(Banco(), dados);
    QProcess processo;
    processo.setWorkingDirectory(pasta.path());
    processo.start(qEnvironmentVariable("VELMO_BIN") + QStringLiteral("/converte"), {QStringLiteral("--atualizar")});
    ASSERT_TRUE(processo.waitForStarted(30000));
    QString limiteCore;
    QElapsedTimer espera;
    espera.start();
    // Polls /proc/<pid>/limits (Linux only) for up to 30 s. waitForReadyRead(20) serves as a short
    // pause between reads. The "Max core file size" line, with runs of spaces collapsed, must end
    // in a soft and hard limit of 0, " 0 0 bytes".
    while (espera.elapsed() < 30000 && !limiteCore.endsWith(QStringLiteral(" 0 0 bytes"))) {
        processo.waitForReadyRead(20);
        QFile limites(QStringLiteral("/proc/%1/limits").arg(processo.processId()));
        if (limites.open(QIODevice::ReadOnly))
            for (const QByteArray& linha : limites.readAll().split('\n'))
                if (linha.startsWith("Max core file size")) limiteCore = QString::fromUtf8(linha.simplified());
    }
    EXPECT_TRUE(limiteCore.endsWith(QStringLiteral(" 0 0 bytes"))) << limiteCore.toStdString();
    // Answering "n" lets the program leave through the cancel path, with status 3 and nothing
    // written.
    processo.write("n\n");
    processo.closeWriteChannel();
    EXPECT_TRUE(processo.waitForFinished(120000));
    EXPECT_EQ(processo.exitCode(), 3);
}

// --itens 1,12,128 replaces the default marks. Lines come out in that order and a rule with no
// match still prints its line with 0: rule 1 finds nothing (Z1 is passed over), rule 12 updates D1
// and rule 128 (49030000, no keywords) finds nothing, 1 product in all.
TEST_F(ModoConsole, ItensEscolhidosSubstituemAsMarcasPadrao) {
    DadosBanco dados;
    dados.produtos = Produtos();
    CriarBanco(Banco(), dados);
    const Saida saida = Rodar({QStringLiteral("--atualizar"), QStringLiteral("--itens"),
                               QStringLiteral("1,12,128"), QStringLiteral("--sim")});
    EXPECT_EQ(saida.status, 0) << saida.erros.toStdString();
    EXPECT_EQ(SemDiario(saida.saida),
              QStringLiteral("03034600 | BACALHAU - 0 atualizado(s)\n") + kItem12 +
                  QStringLiteral(" - 1 atualizado(s)\n49030000 |  - 0 atualizado(s)\n"
                                 "Operação finalizada.\n\n1 produtos foram alterados.\n"));
    // D1 gets Base_PIS 100 while A1, under rule 7 which was not chosen, keeps 0.
    EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("D1"), QStringLiteral("Base_PIS")).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("A1"), QStringLiteral("Base_PIS")).toDouble(), 0.0);
}

// Runs statements on the database file with SQLite itself, beside the engine; returns the first
// column of the last row, if any.
QVariant SQLiteDireto(const QString& arquivo, const QStringList& comandos) {
    // Opened read-write without SQLITE_OPEN_CREATE, so a missing file fails this expectation
    // instead of creating an empty database.
    sqlite3* banco = nullptr;
    EXPECT_EQ(sqlite3_open_v2(arquivo.toUtf8().constData(), &banco, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // While the program holds a lock the statements wait up to 10 s instead of failing at once
    // with SQLITE_BUSY.
    sqlite3_busy_timeout(banco, 10000);
    QVariant valor;
    for (const QString& comando : comandos) {
        sqlite3_stmt* passo = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(banco, comando.toUtf8().constData(), -1, &passo, nullptr), SQLITE_OK)
            << sqlite3_errmsg(banco);
        int rc;
        while ((rc = sqlite3_step(passo)) == SQLITE_ROW) valor = sqlite3_column_double(passo, 0);
        EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(banco);
        sqlite3_finalize(passo);
    }
    sqlite3_close(banco);
    return valor;
}

// An update of a local file is one transaction: its rules' lines come out once it is committed, never
// before (a line out before the commit would name changes that a stop still undoes).
TEST_F(ModoConsole, LinhasDasRegrasSaemDepoisDaConfirmacao) {
    DadosBanco dados;
    dados.produtos = Produtos();
    CriarBanco(Banco(), dados);
    // Changing D1 (rule 12, the run's second rule) takes a second or more: a trigger in the file
    // works through a large join first. Rule 7's line comes out only after that.
    SQLiteDireto(Banco(),
                 {QStringLiteral("CREATE TABLE lento (x)"),
                  QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                                 "i < 400) INSERT INTO lento SELECT i FROM n"),
                  QStringLiteral("CREATE TRIGGER devagar AFTER UPDATE ON TABELA_PRO FOR EACH ROW WHEN "
                                 "NEW.CODIGO = 'D1' BEGIN SELECT count(*) FROM lento a, lento b, lento c; "
                                 "END")});
    QProcess processo;
    processo.setWorkingDirectory(pasta.path());
    processo.start(qEnvironmentVariable("VELMO_BIN") + QStringLiteral("/converte"),
                   {QStringLiteral("--atualizar"), QStringLiteral("--sim"), QStringLiteral("--itens"),
                    QStringLiteral("7,12")});
    ASSERT_TRUE(processo.waitForStarted(30000));
    while (!processo.canReadLine() && processo.state() == QProcess::Running) processo.waitForReadyRead(100);
    const QString primeira = QString::fromUtf8(processo.readLine());
    // Read straight after the first line came out: if D1's Base_PIS is already 100, the update of
    // D1, which belongs to the second rule, was committed before rule 7's line was printed.
    const QVariant d1 =
        SQLiteDireto(Banco(), {QStringLiteral("SELECT Base_PIS FROM TABELA_PRO WHERE CODIGO = 'D1'")});
    EXPECT_EQ(primeira, kItem7 + QStringLiteral(" - 2 atualizado(s)\n"));
    EXPECT_EQ(d1.toDouble(), 100.0) << "the first rule's line came out before the run was committed";

    ASSERT_TRUE(processo.waitForFinished(120000));
    EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
    // The first line has been consumed by readLine, so the rest of the output starts at rule 12's
    // line.
    EXPECT_EQ(SemDiario(QString::fromUtf8(processo.readAllStandardOutput())),
              kItem12 + QStringLiteral(
                            " - 1 atualizado(s)\nOperação finalizada.\n\n3 produtos foram alterados.\n"));
}

TEST_F(ModoConsole, PortoesEFalhasDeAberturaSaemComStatus1) {
    // No database in the folder: the layer reports the missing file.
    Saida saida = Rodar({QStringLiteral("--consultar")});
    EXPECT_EQ(saida.status, 1);
    EXPECT_TRUE(saida.erros.contains(QStringLiteral("O programa não encontrou a base de dados.")))
        << saida.erros.toStdString();
    EXPECT_TRUE(saida.saida.isEmpty());

    DadosBanco dados;
    // A database that reports version 10.1 is refused with only the version message on stderr,
    // also with status 1.
    dados.versao = QVariant(QStringLiteral("10.1"));
    CriarBanco(Banco(), dados);
    saida = Rodar({QStringLiteral("--consultar")});
    EXPECT_EQ(saida.status, 1);
    EXPECT_EQ(saida.erros,
              QStringLiteral("Este módulo somente está disponível para a versão 11 do Velmo!\n"));
    EXPECT_TRUE(saida.saida.isEmpty());
}

// Another program's SQLite file named Velmo.mdb, left in WAL mode with rows only in its log: refused
// as no database of the program before anything in it (or its log) changes.
TEST_F(ModoConsole, ArquivoSqliteAlheioEmWalRecusadoSemMudar) {
    const QString origem = QDir(pasta.path()).filePath(QStringLiteral("alheio.db"));
    {
        sqlite3* alheio = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(origem).constData(), &alheio), SQLITE_OK);
        // With autocheckpoint turned off and the connection still open, the inserted row exists
        // only in the -wal file, not in the main file.
        ASSERT_EQ(sqlite3_exec(alheio,
                               "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE X (A INTEGER);"
                               "INSERT INTO X VALUES (1)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Copied while open, as a killed program leaves it.
        ASSERT_TRUE(QFile::copy(origem, Banco()));
        ASSERT_TRUE(QFile::copy(origem + QStringLiteral("-wal"), Banco() + QStringLiteral("-wal")));
        sqlite3_close(alheio);
    }
    // An unreadable or missing file reads as an empty array, so its absence also shows up in the
    // comparisons below.
    const auto bytes = [](const QString& caminho) {
        QFile arquivo(caminho);
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
    };
    const QByteArray arquivo = bytes(Banco());
    const QByteArray wal = bytes(Banco() + QStringLiteral("-wal"));
    // The log must hold data, otherwise the byte comparison below would prove nothing about it
    // being replayed.
    ASSERT_FALSE(wal.isEmpty());
    Saida saida = Rodar({QStringLiteral("--consultar")});
    EXPECT_EQ(saida.status, 1);
    EXPECT_TRUE(saida.erros.contains(QStringLiteral("A Base de dados precisa ser reparada.")))
        << saida.erros.toStdString();
    // The main file and its log keep every byte, so opening the file never replayed the log into
    // it.
    EXPECT_EQ(bytes(Banco()), arquivo);
    EXPECT_EQ(bytes(Banco() + QStringLiteral("-wal")), wal);
}

TEST_F(ModoConsole, ErrosDeUsoSaemComStatus2) {
    // The cases are --sim without a mode, two modes at once, --itens without a list, item 0, item
    // 129 (valid items run from 1 to 128), an empty entry in the list, and an unknown option.
    const QStringList casos[] = {
        {QStringLiteral("--sim")},
        {QStringLiteral("--consultar"), QStringLiteral("--atualizar")},
        {QStringLiteral("--consultar"), QStringLiteral("--itens")},
        {QStringLiteral("--consultar"), QStringLiteral("--itens"), QStringLiteral("0")},
        {QStringLiteral("--consultar"), QStringLiteral("--itens"), QStringLiteral("3,129")},
        {QStringLiteral("--consultar"), QStringLiteral("--itens"), QStringLiteral("3,,7")},
        {QStringLiteral("--consultar"), QStringLiteral("--todos")},
    };
    for (const QStringList& argumentos : casos) {
        const Saida saida = Rodar(argumentos);
        EXPECT_EQ(saida.status, 2) << argumentos.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(saida.erros.contains(QStringLiteral("Uso: converte"))) << saida.erros.toStdString();
        EXPECT_TRUE(saida.saida.isEmpty());
    }
    // --help prints the same usage text, but on stdout and with status 0.
    const Saida ajuda = Rodar({QStringLiteral("--help")});
    EXPECT_EQ(ajuda.status, 0);
    EXPECT_TRUE(ajuda.saida.startsWith(QStringLiteral("Uso: converte")));
}

// Export, rules file, undo and the built-in rules written out, as a script would use them.
TEST_F(ModoConsole, RevisaoRegrasEDesfazer) {
    DadosBanco dados;
    dados.produtos = Produtos();
    CriarBanco(Banco(), dados);
    const QString revisao = QDir(pasta.path()).filePath(QStringLiteral("revisao.csv"));
    Saida saida = Rodar({QStringLiteral("--consultar"), QStringLiteral("--exportar"), revisao});
    EXPECT_EQ(saida.status, 0) << saida.erros.toStdString();
    EXPECT_TRUE(saida.erros.contains(QStringLiteral("3 produto(s) exportado(s) para ")))
        << saida.erros.toStdString();
    QFile exportado(revisao);
    ASSERT_TRUE(exportado.open(QIODevice::ReadOnly));
    // The CSV ends its lines in CRLF: one header plus the three products gives 4.
    EXPECT_EQ(exportado.readAll().count("\r\n"), 4);  // header and three products
    // A name ending in .xlsx gets a spreadsheet (its cells are checked in test_ferramentas.cpp).
    const QString planilha = QDir(pasta.path()).filePath(QStringLiteral("revisao.XLSX"));
    saida = Rodar({QStringLiteral("--consultar"), QStringLiteral("--exportar"), planilha});
    EXPECT_EQ(saida.status, 0) << saida.erros.toStdString();
    EXPECT_EQ(LerXlsx(planilha).celulas.value(QStringLiteral("C4")).formato, QStringLiteral("@"));

    // A rules file that is not there is told in the user's words.
    saida = Rodar({QStringLiteral("--consultar"), QStringLiteral("--regras"),
                   QDir(pasta.path()).filePath(QStringLiteral("faltando.txt"))});
    EXPECT_EQ(saida.status, 1);
    // A missing rules file fails with status 1 and a message in the program's own words.
    EXPECT_TRUE(saida.erros.contains(QStringLiteral("o arquivo não pôde ser aberto: arquivo não encontrado")))
        << saida.erros.toStdString();

    // So is a journal that is not there.
    saida = Rodar({QStringLiteral("--desfazer"), QDir(pasta.path()).filePath(QStringLiteral("faltando.csv")),
                   QStringLiteral("--sim")});
    EXPECT_EQ(saida.status, 1);
    EXPECT_TRUE(saida.erros.contains(QStringLiteral("arquivo não encontrado"))) << saida.erros.toStdString();
    // The system's English error text must not show through for a missing journal.
    EXPECT_FALSE(saida.erros.contains(QStringLiteral("No such file"))) << saida.erros.toStdString();

    // A rules file with a bad line is refused with its number; nothing runs.
    const QString regras = QDir(pasta.path()).filePath(QStringLiteral("regras.txt"));
    QFile arquivo(regras);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("# duas regras\n04032000 | IOGURTE;BEB LACT\n0407 | OVO;;\n");
    arquivo.close();
    saida =
        Rodar({QStringLiteral("--atualizar"), QStringLiteral("--regras"), regras, QStringLiteral("--sim")});
    EXPECT_EQ(saida.status, 1);
    EXPECT_TRUE(saida.erros.contains(QStringLiteral("linha 3: palavra-chave vazia")))
        << saida.erros.toStdString();
    EXPECT_TRUE(saida.saida.isEmpty());
    EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("A1"), QStringLiteral("Base_PIS")).toDouble(), 0.0);

    // Mended, the file's rules run instead of the built-in ones.
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // "0407 |" with no keywords still matches D1, whose NCM 04079000 starts with 0407; the file's
    // two rules replace the 128 built-in ones.
    arquivo.write("# duas regras\n04032000 | IOGURTE;BEB LACT\n0407 |\n");
    arquivo.close();
    saida =
        Rodar({QStringLiteral("--atualizar"), QStringLiteral("--regras"), regras, QStringLiteral("--sim")});
    EXPECT_EQ(saida.status, 0) << saida.erros.toStdString();
    EXPECT_EQ(SemDiario(saida.saida),
              QStringLiteral("04032000 | IOGURTE;BEB LACT - 2 atualizado(s)\n0407 |  - 1 "
                             "atualizado(s)\nOperação finalizada.\n\n3 produtos foram "
                             "alterados.\n"));
    // The journal path is cut from the raw output; SemDiario has already checked that the file
    // exists.
    const QString diario = saida.saida.section(QStringLiteral("Diário: "), 1).trimmed();
    EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("D1"), QStringLiteral("Base_PIS")).toDouble(), 100.0);

    // The undo asks first; without an answer nothing changes.
    saida = Rodar({QStringLiteral("--desfazer"), diario});
    EXPECT_EQ(saida.status, 3);
    EXPECT_TRUE(
        saida.erros.endsWith(QStringLiteral("[s/N] Desfazer cancelado: nenhum produto foi alterado.\n")))
        << saida.erros.toStdString();
    EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("D1"), QStringLiteral("Base_PIS")).toDouble(), 100.0);
    saida = Rodar({QStringLiteral("--desfazer"), diario, QStringLiteral("--sim")});
    EXPECT_EQ(saida.status, 0) << saida.erros.toStdString();
    EXPECT_TRUE(saida.saida.startsWith(QStringLiteral(
        "Operação finalizada.\n\n3 produto(s) voltou(voltaram) aos valores anteriores.\n\nDiário: ")))
        << saida.saida.toStdString();
    // The undo puts the three products back: D1's Base_PIS is 0 again and A2's DATA_WEB is null,
    // as it was before the update.
    EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("D1"), QStringLiteral("Base_PIS")).toDouble(), 0.0);
    EXPECT_TRUE(LerProduto(QStringLiteral("A2"), QStringLiteral("DATA_WEB")).isNull());

    const QString embutidas = QDir(pasta.path()).filePath(QStringLiteral("embutidas.txt"));
    saida = Rodar({QStringLiteral("--exportar-regras"), embutidas});
    EXPECT_EQ(saida.status, 0) << saida.erros.toStdString();
    QFile escritas(embutidas);
    ASSERT_TRUE(escritas.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(escritas.readAll());
    // The built-in rules come out in the rules-file format, one "NCM | keywords" per line. The
    // surrounding newlines check whole lines, so rule 12's line ends in "| " with nothing after
    // it.
    EXPECT_TRUE(texto.contains(QStringLiteral("\n03034600 | BACALHAU\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("\n04079000 | \n")));
}

// An update killed in the middle (SIGKILL, as a crash or a closed terminal would) leaves a journal
// with a line for every product it changed.
TEST_F(ModoConsole, AtualizacaoMortaNoMeioDeixaNoDiarioTudoOQueMudou) {
    OpcoesDemo opcoes;
    // 3000 products give the run enough work that it can be killed while still running.
    opcoes.produtos = 3000;
    opcoes.semente = 11;
    CriarBancoDemo(Banco(), opcoes);
    QProcess processo;
    processo.setWorkingDirectory(pasta.path());
    processo.start(qEnvironmentVariable("VELMO_BIN") + QStringLiteral("/converte"),
                   {QStringLiteral("--atualizar"), QStringLiteral("--sim")});
    ASSERT_TRUE(processo.waitForStarted(30000));
    // Killed once the first products have changed: the journal's lines are all on disk by then (the
    // run writes them before its first UPDATE), and later rules' UPDATEs still wait.
    sqlite3* leitor = nullptr;
    ASSERT_EQ(sqlite3_open_v2(Banco().toUtf8().constData(), &leitor, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    // A short busy timeout keeps each poll brief while the program holds a lock; a failed prepare
    // or step counts as 0, and polling continues.
    sqlite3_busy_timeout(leitor, 50);
    const auto alteradosAgora = [leitor] {
        sqlite3_stmt* passo = nullptr;
        int quantos = 0;
        if (sqlite3_prepare_v2(leitor, "SELECT COUNT(*) FROM TABELA_PRO WHERE Base_PIS = 100", -1, &passo,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(passo) == SQLITE_ROW)
            quantos = sqlite3_column_int(passo, 0);
        sqlite3_finalize(passo);
        return quantos;
    };
    QElapsedTimer relogio;
    relogio.start();
    // Polls every 2 ms, for at most 60 s, until another connection sees a product with Base_PIS
    // 100 or the process stops.
    while (relogio.elapsed() < 60000 && processo.state() == QProcess::Running && alteradosAgora() == 0)
        QThread::msleep(2);
    // Recorded before the kill and checked only after the journal is found, so a failure still
    // reports the journal's state.
    const bool noMeio = processo.state() == QProcess::Running;
    ::kill(static_cast<pid_t>(processo.processId()), SIGKILL);
    processo.waitForFinished(30000);
    sqlite3_close(leitor);
    const QDir diarios(QDir(pasta.path()).filePath(QStringLiteral("Diarios")));
    const QStringList achados = diarios.entryList({QStringLiteral("atualizar_*.csv")});
    // The killed run must have left exactly one update journal.
    ASSERT_EQ(achados.size(), 1);
    const QString diario = diarios.filePath(achados.first());
    EXPECT_TRUE(noMeio);

    std::set<QString> noDiario;
    for (const LinhaDiario& linha : LerDiario(diario)) noDiario.insert(linha.codigo);
    auto banco = Motor::Engine().OpenDatabase(Banco(), false, true,
                                              QStringLiteral(";pwd=") + Configuracao::SenhaBanco());
    auto registros = banco->OpenRecordset(
        QStringLiteral("SELECT CODIGO FROM TABELA_PRO WHERE Base_PIS = 100"), Motor::dbOpenSnapshot);
    int alterados = 0;
    // Every product seen with Base_PIS 100 after the kill must have a line in the journal; the
    // printout gives both counts for information.
    for (; !registros->Eof(); registros->MoveNext(), ++alterados)
        EXPECT_TRUE(noDiario.count(registros->Campo(0)->Value().toString()))
            << registros->Campo(0)->Value().toString().toStdString();
    registros->Close();
    banco->Close();
    EXPECT_GT(alterados, 0);
    std::cout << "killed with " << alterados << " products changed and " << noDiario.size()
              << " in the journal\n";
}

// The users' locale and the C one give the same count, the same update and the same stored values:
// the numbers and dates the program writes never go through the C library's locale.
TEST_F(ModoConsole, ContagemEAtualizacaoIguaisNosDoisLocais) {
    // Dumps the whole table as sorted, tab-separated lines, with nulls as \N, doubles at 17
    // significant digits so any difference in the stored value shows, and dates in ISO form.
    // Sorting makes the comparison independent of row order.
    const auto tabela = [this] {
        auto banco = Motor::Engine().OpenDatabase(Banco(), false, true,
                                                  QStringLiteral(";pwd=") + Configuracao::SenhaBanco());
        auto registros =
            banco->OpenRecordset(QStringLiteral("SELECT * FROM TABELA_PRO"), Motor::dbOpenSnapshot);
        QStringList linhas;
        for (; !registros->Eof(); registros->MoveNext()) {
            QStringList valores;
            for (int campo = 0; campo < registros->Fields().Count(); ++campo) {
                const QVariant valor = registros->Campo(campo)->Value();
                if (valor.isNull())
                    valores << QStringLiteral("\\N");
                else if (valor.typeId() == QMetaType::Double)
                    valores << QString::number(valor.toDouble(), 'g', 17);
                else if (valor.typeId() == QMetaType::QDateTime)
                    valores << valor.toDateTime().toString(Qt::ISODate);
                else
                    valores << valor.toString();
            }
            linhas << valores.join(QLatin1Char('\t'));
        }
        registros->Close();
        banco->Close();
        linhas.sort();
        return linhas;
    };
    struct Resultado {
        QString contagem, atualizacao;
        QStringList antes, depois;
    };
    const auto rodar = [&](const QString& idioma) {
        SCOPED_TRACE(idioma.toStdString());
        // Both locales start from the same generated file, 400 products with seed 11; equal
        // "antes" tables confirm that.
        QFile::remove(Banco());
        OpcoesDemo opcoes;
        opcoes.produtos = 400;
        opcoes.semente = 11;
        CriarBancoDemo(Banco(), opcoes);
        Resultado r;
        r.antes = tabela();
        const Saida contagem = Rodar({QStringLiteral("--consultar")}, {}, idioma);
        EXPECT_EQ(contagem.status, 0) << contagem.erros.toStdString();
        r.contagem = contagem.saida;
        const Saida atualizacao = Rodar({QStringLiteral("--atualizar"), QStringLiteral("--sim")}, {}, idioma);
        EXPECT_EQ(atualizacao.status, 0) << atualizacao.erros.toStdString();
        r.atualizacao = SemDiario(atualizacao.saida);
        r.depois = tabela();
        return r;
    };
    const Resultado brasil = rodar(QStringLiteral("pt_BR.UTF-8"));
    const Resultado c = rodar(QStringLiteral("C.UTF-8"));
    // The update has to change something, otherwise equal "depois" tables would prove nothing.
    EXPECT_NE(brasil.antes, brasil.depois);  // the run changed products
    EXPECT_EQ(brasil.antes, c.antes);
    EXPECT_EQ(brasil.contagem, c.contagem);
    EXPECT_EQ(brasil.atualizacao, c.atualizacao);
    EXPECT_EQ(brasil.depois, c.depois);
}

}  // namespace
