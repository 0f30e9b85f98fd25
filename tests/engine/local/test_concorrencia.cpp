// Several processes on one file: nothing lost, each sees the other's rows, lock conflicts end as
// the lock numbers after a bounded wait, and a killed process keeps what it committed.

#include "apoio.h"

#include "engine/local/motor_local.h"

#include <QElapsedTimer>

#include <sqlite3.h>

namespace TesteMotor {
namespace {

// Fixture for the multi-process tests: it creates table T, where PROC records which helper wrote a
// row and N carries a per-row number, then closes and releases its own connection so the helper
// processes start with no open handle from this process.
class Concorrencia : public BancoTemporario {
protected:
    void SetUp() override {
        BancoTemporario::SetUp();
        Executar(
            QStringLiteral("CREATE TABLE T (ID TEXT(20) CONSTRAINT PK PRIMARY KEY, PROC SHORT, N LONG)"));
        // Each test that reads or writes from this process afterwards opens a fresh connection
        // into banco_.
        banco_->Close();
        banco_.reset();
    }
};

// Both helpers insert at the same time. The final check expects, for each PROC, a count of 150 and
// a sum of N equal to 150*149/2 = 11175, which is the sum of the values 0 to 149, so a lost or
// doubled row changes one of the two numbers.
TEST_F(Concorrencia, DoisProcessosGravandoNadaSePerde) {
    constexpr int kLinhas = 150;
    auto primeiro = IniciarAuxiliar(
        {QStringLiteral("inserir"), Caminho(), QStringLiteral("1"), QString::number(kLinhas)}, nullptr);
    auto segundo = IniciarAuxiliar(
        {QStringLiteral("inserir"), Caminho(), QStringLiteral("2"), QString::number(kLinhas)}, nullptr);
    ASSERT_TRUE(primeiro && segundo);
    for (QProcess* processo : {primeiro.get(), segundo.get()}) {
        ASSERT_TRUE(processo->waitForFinished(120000));
        // gtest evaluates the streamed message only when the check fails, so on success the
        // helper's output is still unread for the next check.
        EXPECT_EQ(processo->exitCode(), 0) << processo->readAllStandardOutput().constData();
        // Each saw every row of the other.
        EXPECT_EQ(processo->readAllStandardOutput().trimmed(),
                  QByteArray("visto ") + QByteArray::number(kLinhas));
    }
    // Reopened only after both helpers have exited, so the counts include every row either one
    // committed.
    banco_ = Motor::Engine().OpenDatabase(Caminho());
    EXPECT_EQ(Consultar(QStringLiteral(
                  "SELECT PROC, COUNT(*) AS N, SUM(N) AS S FROM T GROUP BY PROC ORDER BY PROC")),
              QStringLiteral("1|%1|%2;2|%1|%2").arg(kLinhas).arg(kLinhas * (kLinhas - 1) / 2));
}

TEST_F(Concorrencia, BloqueioDeOutroProcessoViraErroDeBloqueioAposEsperaLimitada) {
    auto& motor = Motor::Local::EngineLocal();
    // The current retry count is saved here and put back at the end, because the option is set on
    // the shared local engine.
    const long tentativas = motor.Option(Motor::Local::kOpcaoTentativasBloqueio);
    motor.SetOption(Motor::Local::kOpcaoTentativasBloqueio, 3);  // 3 x 100 ms
    banco_ = Motor::Engine().OpenDatabase(Caminho());
    Executar(QStringLiteral("INSERT INTO T VALUES ('a', 1, 1)"));
    // The "segurar" helper keeps its hold on the file until its input is closed further down.
    auto dono = IniciarAuxiliar({QStringLiteral("segurar"), Caminho()});
    ASSERT_TRUE(dono);
    auto tabela = banco_->OpenRecordset(QStringLiteral("T"));
    // Each case pairs a write with the lock error it must report: row locked for UPDATE and
    // INSERT, table locked for CREATE TABLE, and locked by another user for a recordset edit.
    const struct {
        const char* descricao;
        std::function<void()> acao;
        long numero;
    } casos[] = {
        {"UPDATE", [&] { Executar(QStringLiteral("UPDATE T SET N = 2")); }, Motor::Erro::RegistroBloqueado},
        {"INSERT", [&] { Executar(QStringLiteral("INSERT INTO T VALUES ('b', 1, 1)")); },
         Motor::Erro::RegistroBloqueado},
        {"CREATE TABLE", [&] { Executar(QStringLiteral("CREATE TABLE U (A LONG)")); },
         Motor::Erro::TabelaBloqueada},
        {"Edit/Update",
         [&] {
             tabela->Edit();
             tabela->Campo(QStringLiteral("N"))->setValue(5);
             tabela->Update();
         },
         Motor::Erro::BloqueadoPorOutro},
    };
    for (const auto& caso : casos) {
        QElapsedTimer relogio;
        relogio.start();
        EXPECT_EQ(NumeroDoErro(caso.acao), caso.numero) << caso.descricao;
        // With 3 retries of 100 ms, a 20 s ceiling separates a bounded wait from a hang.
        EXPECT_LT(relogio.elapsed(), 20000) << caso.descricao;  // bounded, not a hang
    }
    // Reading goes on while the other process writes.
    EXPECT_EQ(Consultar(QStringLiteral("SELECT N FROM T")), QStringLiteral("1"));
    // Work on the whole database (a password change, on an exclusive open) cannot take it either.
    tabela->Close();
    banco_->Close();
    banco_ = Motor::Engine().OpenDatabase(Caminho(), true);
    EXPECT_EQ(NumeroDoErro([&] { banco_->NewPassword({}, QStringLiteral("nova")); }),
              Motor::Erro::BancoBloqueado);
    // Closing the helper's input lets it exit. The same UPDATE then succeeds on exactly one row,
    // which shows the earlier failures came from the helper's lock.
    dono->closeWriteChannel();
    ASSERT_TRUE(dono->waitForFinished(20000));
    Executar(QStringLiteral("UPDATE T SET N = 2"));
    EXPECT_EQ(banco_->RecordsAffected(), 1);
    motor.SetOption(Motor::Local::kOpcaoTentativasBloqueio, tentativas);
}

TEST_F(Concorrencia, ProcessoMortoMantemOQueConfirmou) {
    // The helper commits rows without end and prints one count per line. Only the last complete
    // line read is kept.
    auto processo = IniciarAuxiliar({QStringLiteral("inserir-sem-fim"), Caminho()}, nullptr);
    ASSERT_TRUE(processo);
    int confirmadas = 0;
    while (confirmadas < 40) {
        ASSERT_TRUE(processo->waitForReadyRead(20000));
        while (processo->canReadLine()) confirmadas = processo->readLine().trimmed().toInt();
    }
    // The helper is killed abruptly while it may still be in the middle of a write.
    processo->kill();
    ASSERT_TRUE(processo->waitForFinished(20000));
    banco_ = Motor::Engine().OpenDatabase(Caminho());
    // The check is "at least", because the helper may have committed more rows after the last line
    // that was read.
    EXPECT_GE(Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM T")).toInt(), confirmadas);
    banco_->Close();
    banco_.reset();
    // A raw SQLite connection, opened after the engine's handle is released, runs the integrity
    // check outside the engine; the first row must be "ok".
    sqlite3* conexao = nullptr;
    ASSERT_EQ(sqlite3_open(Caminho().toUtf8().constData(), &conexao), SQLITE_OK);
    sqlite3_stmt* instrucao = nullptr;
    sqlite3_prepare_v2(conexao, "PRAGMA integrity_check", -1, &instrucao, nullptr);
    ASSERT_EQ(sqlite3_step(instrucao), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(instrucao, 0)), "ok");
    sqlite3_finalize(instrucao);
    sqlite3_close(conexao);
}

}  // namespace
}  // namespace TesteMotor
