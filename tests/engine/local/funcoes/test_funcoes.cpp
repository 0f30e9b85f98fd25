// The dialect's SQL functions on a plain SQLite connection: each row is an expression and the
// value `SELECT expression` must give, under the Brazilian and the American regional settings.

#include "engine/erro.h"
#include "engine/local/funcoes/funcoes.h"
#include "engine/local/padrao_like.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace {

// One row of a test table: an SQL expression and the exact text Avaliar must return for it. The
// rows are compared as strings, so the expected text must match Avaliar's output exactly,
// apostrophes and digits included.
struct Caso {
    // The expression goes straight after SELECT. LEFT, RIGHT and ISNULL may be written bare in any
    // case, because Avaliar quotes them before the statement is prepared.
    const char* expressao;
    // Floats are written with 15 significant digits, so 44190.43767361111 appears as
    // 44190.4376736111. A whole-valued float such as 44190.0 appears as 44190, just like an
    // integer.
    const char* esperado;  // NULL; a number; 'text' in apostrophes; erro:N for a failure
};

// Names that are keywords of SQLite (LEFT, RIGHT, ISNULL) are quoted, as the translator writes
// every function name.
// 25 Dec 2020 is day 44190; 25 Dec 2020 10:30:15 is 44190.43767361111.
class Funcoes : public ::testing::Test {
protected:
    // Each test gets a fresh in-memory database with the functions registered anew, so no state
    // from an earlier test or locale can reach this one.
    void SetUp() override {
        // The process-wide default QLocale is copied before any test changes it. Verificar and
        // NomesEmQualquerCaixa both call setDefault, and TearDown puts this copy back so later
        // tests start from the same default.
        localAnterior_ = QLocale();
        sqlite3* bruta = nullptr;
        // On failure, ASSERT_EQ returns from SetUp before the connection is stored. gtest then
        // reports the fatal failure and does not run the test body.
        ASSERT_EQ(sqlite3_open(":memory:", &bruta), SQLITE_OK);
        // The raw handle is handed to conexao_ at once, so sqlite3_close runs when the fixture is
        // destroyed, whatever the test does afterwards.
        conexao_.reset(bruta);
        // Registration applies to this connection only. Every Avaliar call and every table row
        // depends on it having run first.
        Motor::Local::RegistrarFuncoesDialeto(bruta);
    }
    // Restores the locale saved in SetUp. The connection itself is closed later by conexao_'s
    // deleter, when the fixture object goes away.
    void TearDown() override { QLocale::setDefault(localAnterior_); }

    // The value of SELECT expression written as the table writes it.
    QString Avaliar(QString expressao) {
        // Matches one of the three names, as a whole word and in any case, just before its opening
        // parenthesis. The object is static, so it is compiled once for all calls. A longer name
        // such as XLEFT( is left alone, because \b finds no word boundary between X and L.
        static const QRegularExpression palavraChave(R"(\b(LEFT|RIGHT|ISNULL)\()",
                                                     QRegularExpression::CaseInsensitiveOption);
        // Wraps the captured name in double quotes and keeps its original case. For example,
        // Left('abc', 1) becomes "Left"('abc', 1). SQLite reads a quoted keyword as an identifier,
        // so the call reaches the registered function.
        expressao.replace(palavraChave, R"("\1"()");
        sqlite3_stmt* bruta = nullptr;
        // The expression becomes the single result column of a SELECT with no FROM. Column 0 of
        // the first row is the value being tested.
        const QByteArray sql = ("SELECT " + expressao).toUtf8();
        // A prepare error becomes a "preparo:" text instead of a test failure. The caller's
        // EXPECT_EQ then shows SQLite's message next to the expected value.
        if (sqlite3_prepare_v2(conexao_.get(), sql.constData(), -1, &bruta, nullptr) != SQLITE_OK)
            return "preparo: " + QString::fromUtf8(sqlite3_errmsg(conexao_.get()));
        // Finalization is tied to scope only after a successful prepare, so every return below
        // releases the statement.
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> instrucao(bruta, &sqlite3_finalize);
        // Only one step is taken. SQLITE_DONE, meaning no row, and an error result both fall
        // through to here and are reported with the connection's current message.
        if (sqlite3_step(bruta) != SQLITE_ROW) {
            const QString mensagem = QString::fromUtf8(sqlite3_errmsg(conexao_.get()));
            // A dialect error arrives as a message that begins "velmo:". section(':', 1, 1) keeps
            // the field after the first colon, up to the next colon or the end, so "velmo:5" and
            // "velmo:5:..." both become "erro:5", the form used in the tables.
            if (mensagem.startsWith("velmo:")) return "erro:" + mensagem.section(':', 1, 1);
            return "falha: " + mensagem;
        }
        // The value's storage type chooses the format, so a table can tell text '12' from the
        // integer 12.
        switch (sqlite3_column_type(bruta, 0)) {
            case SQLITE_NULL:
                return "NULL";
            // Written as a whole number. Truth values from the dialect therefore appear as -1 and
            // 0, while comparisons done by SQLite itself appear as 1.
            case SQLITE_INTEGER:
                return QString::number(sqlite3_column_int64(bruta, 0));
            case SQLITE_FLOAT:
                // Fifteen significant digits hide binary noise: 0.1 + 0.2 + 0.3 prints as 0.6
                // instead of 0.6000000000000001, and DATEADD of -30 minutes prints as
                // 44189.9791666667.
                return QString::number(sqlite3_column_double(bruta, 0), 'g', 15);
            // Text and any other remaining type are read as UTF-8 text and wrapped in apostrophes.
            // An apostrophe inside the value is not doubled.
            default:
                return "'" + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(bruta, 0))) +
                       "'";
        }
    }

    // Sets the default locale, then checks every row under it. In ValoresQueNaoDependemDoLocal the
    // same connection serves both locales in turn, so a result fixed by the locale at registration
    // time would show up as a mismatch on the second pass.
    void Verificar(const Caso* casos, size_t quantos, const char* local) {
        // fromLatin1 is enough here because the locale names passed in are plain ASCII, like
        // pt_BR.
        QLocale::setDefault(QLocale(QString::fromLatin1(local)));
        // EXPECT_EQ rather than ASSERT_EQ, so one bad row does not hide the rest. Each failure is
        // tagged with the locale and the expression.
        for (size_t i = 0; i < quantos; ++i) {
            EXPECT_EQ(Avaliar(QString::fromUtf8(casos[i].expressao)).toStdString(), casos[i].esperado)
                << local << ": " << casos[i].expressao;
        }
    }

    // Starts out null with sqlite3_close as its deleter. unique_ptr skips the deleter for null, so
    // a failed open is never closed.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> conexao_{nullptr, &sqlite3_close};
    // The default locale as it was before the test, copied in SetUp and restored in TearDown.
    QLocale localAnterior_;
};

// Functions whose value does not depend on the regional settings: both locales give the same.
const Caso casosComuns[] = {
    // text
    {"LEFT('Velmo', 3)", "'Vel'"},
    {"LEFT('Velmo', 0)", "''"},
    {"LEFT('Açúcar', 2)", "'Aç'"},
    {"LEFT('abc', 10)", "'abc'"},
    {"LEFT(NULL, 2)", "NULL"},
    {"LEFT('abc', -1)", "erro:5"},
    {"RIGHT('Velmo', 2)", "'mo'"},
    {"RIGHT('Coração', 3)", "'ção'"},
    {"RIGHT('ab', 5)", "'ab'"},
    {"MID('Velmo ERP', 7)", "'ERP'"},
    {"MID('Velmo ERP', 2, 3)", "'elm'"},
    {"MID('São Paulo', 2, 2)", "'ão'"},
    {"MID('abc', 5, 2)", "''"},
    {"MID('abc', 0, 2)", "erro:5"},
    {"MID(NULL, 1, 2)", "NULL"},
    {"LEN('Velmo')", "5"},
    {"LEN('Ação')", "4"},
    {"LEN('')", "0"},
    {"LEN(NULL)", "NULL"},
    {"LEN(123)", "3"},
    {"INSTR('Velmo ERP', 'ERP')", "7"},
    {"INSTR('Velmo ERP', 'erp')", "7"},
    {"INSTR('Velmo', 'x')", "0"},
    {"INSTR(3, 'abcabc', 'b')", "5"},
    {"INSTR(7, 'abcabc', 'b')", "0"},
    {"INSTR(2, 'abc', '')", "2"},
    {"INSTR('AÇÚCAR', 'çú')", "2"},
    {"INSTR(1, 'ABC', 'b', 0)", "0"},
    {"INSTR(NULL, 'a')", "NULL"},
    {"INSTR(0, 'abc', 'a')", "erro:5"},
    {"TRIM('  a b  ')", "'a b'"},
    {"LTRIM('  ab ')", "'ab '"},
    {"RTRIM('  ab ')", "'  ab'"},
    {"TRIM(NULL)", "NULL"},
    {"UCASE('ação x')", "'AÇÃO X'"},
    {"LCASE('AÇÃO X')", "'ação x'"},
    {"UCASE(NULL)", "NULL"},
    {"REPLACE('a.b.c', '.', '')", "'abc'"},
    {"REPLACE('Abc abc', 'ABC', 'x')", "'x x'"},
    {"REPLACE('aaaa', 'a', 'b', 2, 2)", "'bba'"},
    {"REPLACE('Abc', 'a', 'x', 1, -1, 0)", "'Abc'"},
    {"REPLACE(NULL, 'a', 'b')", "NULL"},
    {"REPLACE('123.456.789-01', '.', '')", "'123456789-01'"},
    {"REPLACE('abcabc', 'BC', 'ç', 3)", "'caç'"},
    {"REPLACE('Ação ação', 'AÇÃO', 'x')", "'x x'"},
    {"REPLACE('aaa', 'a', 'b', 5)", "''"},
    {"SPACE(3) || '|'", "'   |'"},
    {"SPACE(-1)", "erro:5"},
    {"CHR(65)", "'A'"},
    {"CHR(128)", "'€'"},
    {"CHR(233)", "'é'"},
    {"CHR(256)", "erro:5"},
    {"ASC('A')", "65"},
    {"ASC('é')", "233"},
    {"ASC('€')", "128"},
    {"ASC('')", "erro:5"},
    // the & operator
    {"velmo_concat('a', 'b')", "'ab'"},
    {"velmo_concat('a', NULL)", "'a'"},
    {"velmo_concat(NULL, 'b')", "'b'"},
    {"velmo_concat(NULL, NULL)", "NULL"},
    {"velmo_concat('n', 12)", "'n12'"},
    // Like
    {"velmo_like('Velmo', 'v*')", "-1"},
    {"velmo_like('Velmo', '*LM*')", "-1"},
    {"velmo_like('Velmo', 'V?lmo')", "-1"},
    {"velmo_like('Velmo', 'V?mo')", "0"},
    {"velmo_like('A12', 'A##')", "-1"},
    {"velmo_like('A1B', 'A##')", "0"},
    {"velmo_like('b', '[a-c]')", "-1"},
    {"velmo_like('B', '[a-c]')", "-1"},
    {"velmo_like('d', '[a-c]')", "0"},
    {"velmo_like('d', '[!a-c]')", "-1"},
    {"velmo_like('x', '[xyz]')", "-1"},
    {"velmo_like('a*b', 'a[*]b')", "-1"},
    {"velmo_like('axb', 'a[*]b')", "0"},
    {"velmo_like('AÇÚCAR CRISTAL', 'açú*')", "-1"},
    {"velmo_like('ÉCLAIR', 'é*')", "-1"},
    {"velmo_like('aaab', '*a*b')", "-1"},
    {"velmo_like('abc', 'ab')", "0"},
    {"velmo_like('', '*')", "-1"},
    {"velmo_like('ab', '')", "0"},
    {"velmo_like(NULL, '*')", "NULL"},
    {"velmo_like(1234, '12*')", "-1"},
    {"velmo_like('a', '[a')", "erro:93"},
    {"velmo_like('Feijão Preto 1kg', '*FEIJÃO*')", "-1"},
    // numbers
    {"INT(2.7)", "2"},
    {"INT(-2.5)", "-3"},
    {"INT(7)", "7"},
    {"INT(NULL)", "NULL"},
    {"ABS(-3)", "3"},
    {"ABS(-2.5)", "2.5"},
    {"ROUND(2.5)", "2"},
    {"ROUND(3.5)", "4"},
    {"ROUND(-2.5)", "-2"},
    {"ROUND(2.345, 2)", "2.34"},
    {"ROUND(2.355, 2)", "2.36"},
    {"ROUND(1.2345, 3)", "1.234"},
    {"ROUND(NULL)", "NULL"},
    {"VAL('12abc')", "12"},
    {"VAL('  1 2')", "12"},
    {"VAL('&H10')", "16"},
    {"VAL('&HFFFF')", "-1"},
    {"VAL('&O17')", "15"},
    {"VAL('12.5')", "12.5"},
    {"VAL('12,5')", "12"},
    {"VAL('-3.5e2x')", "-350"},
    {"VAL('abc')", "0"},
    {"VAL('')", "0"},
    {"VAL(NULL)", "NULL"},
    {"velmo_soma(1, 2)", "3"},
    {"velmo_soma(1.5, 2)", "3.5"},
    {"velmo_soma('a', 'b')", "'ab'"},
    {"velmo_soma(NULL, 1)", "NULL"},
    {"velmo_soma('x', 1)", "erro:3464"},
    // chains: one call, left to right, the lists of a long one packed in velmo_lista
    {"velmo_cadeia('&', 0, 'a', NULL, 12, 'b')", "'a12b'"},
    {"velmo_cadeia('&', 0, NULL, NULL)", "NULL"},
    {"velmo_cadeia('+dd', 0, '1', '2', 3)", "15"},
    {"velmo_cadeia('+dd', 0, 1, '2', '3')", "6"},
    {"velmo_cadeia('+mm', 0, 0.1, 0.2, 0.3)", "0.6"},
    {"velmo_cadeia('+dd', 0, NULL, 'x', 1)", "NULL"},
    {"velmo_cadeia('^', 0, 2, 3, 2)", "64"},
    {"velmo_cadeia('^', 1, velmo_lista(0, 2, 3), velmo_lista(0), velmo_lista(0, 2))", "64"},
    {"velmo_cadeia('&', 1, velmo_lista(1, velmo_lista(0, 'a', NULL), velmo_lista(0, x'6263')), "
     "velmo_lista(0, 15))",
     "'abc15'"},
    {"velmo_cadeia('+d', 0, 1, 2, 3)", "erro:5"},
    {"velmo_cadeia('+dx', 0, 1, 2, 3)", "erro:5"},
    {"velmo_cadeia('%', 0, 1, 2)", "erro:5"},
    {"velmo_cadeia('&', 2, 'a')", "erro:5"},
    {"velmo_cadeia('&', 1, 'nao e lista')", "erro:5"},
    {"velmo_cadeia('&', 1, x'0300')", "erro:5"},
    {"velmo_mod(10, 3)", "1"},
    {"velmo_mod(-10, 3)", "-1"},
    {"velmo_mod(10, -3)", "1"},
    {"velmo_mod(10.5, 3)", "1"},
    {"velmo_mod(11.5, 3)", "0"},
    {"velmo_mod(5, 0)", "erro:11"},
    {"velmo_mod(NULL, 3)", "NULL"},
    {"velmo_divint(7, 2)", "3"},
    {"velmo_divint(-7, 2)", "-3"},
    {"velmo_divint(7.5, 2)", "4"},
    {"velmo_divint(1, 0)", "erro:11"},
    {"velmo_divint(NULL, 2)", "NULL"},
    // conversions and logic
    {"CLNG(2.5)", "2"},
    {"CLNG(3.5)", "4"},
    {"CLNG(-2.5)", "-2"},
    {"CLNG(3000000000)", "erro:6"},
    {"CINT(32767)", "32767"},
    {"CINT(32768)", "erro:6"},
    {"CINT(NULL)", "erro:94"},
    {"CLNG('abc')", "erro:3464"},
    {"CSTR(NULL)", "erro:94"},
    {"STR(12)", "' 12'"},
    {"STR(-12)", "'-12'"},
    {"STR(1.5)", "' 1.5'"},
    {"STR(0)", "' 0'"},
    {"STR(NULL)", "NULL"},
    {"NZ(NULL, 5)", "5"},
    {"NZ(3, 5)", "3"},
    {"NZ(NULL)", "''"},
    {"ISNULL(NULL)", "-1"},
    {"ISNULL('')", "0"},
    {"IIF(1 = 1, 'sim', 'não')", "'sim'"},
    {"IIF(0, 'sim', 'não')", "'não'"},
    {"IIF(NULL, 'sim', 'não')", "'não'"},
    {"IIF(-1, 1, 2)", "1"},
    {"CHOOSE(2, 'a', 'b', 'c')", "'b'"},
    {"CHOOSE('3', 'a', 'b', 'c')", "'c'"},
    {"CHOOSE(2.9, 'a', 'b', 'c')", "'b'"},
    {"CHOOSE(4, 'a', 'b', 'c')", "NULL"},
    {"CHOOSE(0, 'a', 'b', 'c')", "NULL"},
    {"ISNUMERIC(12)", "-1"},
    {"ISNUMERIC('abc')", "0"},
    {"ISNUMERIC('')", "0"},
    {"ISNUMERIC(NULL)", "0"},
    {"ISNUMERIC('&H1F')", "-1"},
    {"ISNUMERIC('1e5')", "-1"},
    {"velmo_compara('abc', 'ABC')", "0"},
    {"velmo_compara('a', 'B')", "-1"},
    {"velmo_compara('ção', 'ÇÃO')", "0"},
    {"velmo_compara('4', 2)", "1"},
    {"velmo_compara('1', 2)", "-1"},
    {"velmo_compara(2, 2.0)", "0"},
    {"velmo_compara(NULL, 2)", "NULL"},
    {"velmo_compara('x', 2)", "erro:3464"},
    // dates: day numbers in, day numbers out
    {"YEAR(44190)", "2020"},
    {"MONTH(44190)", "12"},
    {"DAY(44190.75)", "25"},
    {"YEAR(NULL)", "NULL"},
    {"DAY(0)", "30"},
    {"YEAR(-1.25)", "1899"},
    {"DAY(-1.25)", "29"},
    {"DATEVALUE(44190.75)", "44190"},
    {"DATEVALUE(-1.25)", "-1"},
    {"CVDATE(44190.5)", "44190.5"},
    {"CVDATE(NULL)", "NULL"},
    {"CVDATE('2020-12-25')", "44190"},
    {"CVDATE('2020-12-25 10:30:15')", "44190.4376736111"},
    {"CVDATE('abc')", "erro:3464"},
    {"CVDATE('31/02/2020')", "erro:3464"},
    {"CDATE(NULL)", "erro:94"},
    {"DATEDIFF('d', 44190, 44197)", "7"},
    {"DATEDIFF('D', 44190.9, 44191.1)", "1"},
    {"DATEDIFF('m', 44196, 44197)", "1"},  // 31 Dec 2020 to 1 Jan 2021: one boundary
    {"DATEDIFF('M', 44166, 44196)", "0"},  // 1 Dec to 31 Dec
    {"DATEDIFF('yyyy', 44196, 44197)", "1"},
    {"DATEDIFF('YYYY', 44197, 44196)", "-1"},
    {"DATEDIFF('q', 44104, 44105)", "1"},  // 30 Sep to 1 Oct 2020
    {"DATEDIFF('y', 44190, 44200)", "10"},
    {"DATEDIFF('w', 44190, 44203)", "1"},            // 13 days: one whole week
    {"DATEDIFF('ww', 44190, 44192)", "1"},           // Friday to Sunday: one Sunday crossed
    {"DATEDIFF('ww', 44192, 44198)", "0"},           // Sunday to Saturday
    {"DATEDIFF('h', 44190.4576, 44190.4584)", "1"},  // 10:59 to 11:00
    {"DATEDIFF('n', 44190, 44190.5)", "720"},
    {"DATEDIFF('s', 44190, 44191)", "86400"},
    {"DATEDIFF('x', 44190, 44191)", "erro:5"},
    {"DATEDIFF('d', NULL, 44191)", "NULL"},
    {"DATEADD('d', 7, 44190)", "44197"},
    {"DATEADD('D', -1, 44190.5)", "44189.5"},
    {"DATEADD('m', 1, 43861)", "43890"},     // 31 Jan 2020 + 1 month = 29 Feb 2020
    {"DATEADD('M', 2, 44190)", "44252"},     // 25 Feb 2021
    {"DATEADD('yyyy', 1, 43890)", "44255"},  // 29 Feb 2020 + 1 year = 28 Feb 2021
    {"DATEADD('q', 1, 44190)", "44280"},     // 25 Mar 2021
    {"DATEADD('ww', 1, 44190)", "44197"},
    {"DATEADD('h', 12, 44190)", "44190.5"},
    {"DATEADD('n', -30, 44190)", "44189.9791666667"},
    {"DATEADD('s', 86400, 44190)", "44191"},
    {"DATEADD('d', 1, -1.5)", "0.5"},
    {"DATEADD('d', NULL, 44190)", "NULL"},
    {"DATEADD('d', 1, 'abc')", "erro:3464"},
    {"DATEADD('yyyy', 8000, 44190)", "erro:5"},
    {"DATEADD('m', 3000000000, 44190)", "erro:5"},
    {"ISDATE('2020-12-25')", "-1"},
    {"ISDATE('abc')", "0"},
    {"ISDATE(NULL)", "0"},
    {"ISDATE(44190)", "-1"},
    {"HOUR(44190.4376736111)", "10"},
    {"MINUTE(44190.4376736111)", "30"},
    {"SECOND(44190.4376736111)", "15"},
    {"HOUR(NULL)", "NULL"},
    {"WEEKDAY(44190)", "6"},
    {"WEEKDAY(44190, 2)", "5"},
    {"DATEPART('q', 44190)", "4"},
    {"DATEPART('ww', 44190)", "52"},
    {"DATEPART('ww', 44197, 2, 2)", "53"},  // Friday 1 Jan 2021 is in the last four-day week of 2020
    {"DATEPART('y', 44190)", "360"},
    {"DATEPART('h', 44190.4376736111)", "10"},
    {"DATESERIAL(2020, 12, 25)", "44190"},
    {"DATESERIAL(2020, 13, 1)", "44197"},
    {"DATESERIAL(2021, 3, 0)", "44255"},
    {"DATESERIAL(20, 1, 1)", "43831"},
    {"TIMESERIAL(12, 0, 0)", "0.5"},
    {"TIMESERIAL(25, 0, 0)", "1.04166666666667"},
    {"TIMEVALUE(44190.75)", "0.75"},
    {"TIMEVALUE('10:30')", "0.4375"},
    {"FIX(-2.5)", "-2"},
    {"FIX(2.7)", "2"},
    {"SGN(-3.5)", "-1"},
    {"SGN(0)", "0"},
    {"CCUR(1.23456)", "1.2346"},
    {"CCUR(1.00005)", "1"},
    {"CSNG(1.1)", "1.1"},
    {"CBOOL(5)", "-1"},
    {"CBOOL(0)", "0"},
    {"CBOOL('True')", "-1"},
    {"CBYTE(254.5)", "254"},
    {"CBYTE(255.5)", "erro:6"},
    // FORMAT with the locale-free patterns of the dialect builders
    {"FORMAT(44190, 'DD')", "'25'"},
    {"FORMAT(44197, 'dd')", "'01'"},
    {"FORMAT(44190, 'W')", "'6'"},  // a Friday; Sunday is 1
    {"FORMAT(44190, 'WW')", "'52'"},
    {"FORMAT(44197, 'WW')", "'1'"},
    {"FORMAT(44190, 'MMDD')", "'1225'"},
    {"FORMAT(44190, 'MM')", "'12'"},
    {"FORMAT(44197, 'M')", "'1'"},
    {"FORMAT(44190, 'YYYY')", "'2020'"},
    {"FORMAT(44190, 'YYYYMM')", "'202012'"},
    {"FORMAT(44190, 'Q')", "'4'"},
    {"FORMAT(44190, 'HH')", "'00'"},
    {"FORMAT(44190.4376736111, 'HH')", "'10'"},
    {"FORMAT(44190.4376736111, 'hh:nn')", "'10:30'"},
    {"FORMAT(44190, 'y')", "'360'"},
    {"FORMAT(44190.9, 'h AM/PM')", "'9 PM'"},
    {"FORMAT(44190.4, 'hh:nn am/pm')", "'09:36 am'"},
    {"FORMAT(NULL, 'DD')", "NULL"},
    {"FORMAT(1234.5, '0')", "'1235'"},
    {"FORMAT(2.5, '0')", "'3'"},
    {"FORMAT(7, '000')", "'007'"},
    {"FORMAT(1234, '000')", "'1234'"},
    {"FORMAT(-7, '000')", "'-007'"},
    {"FORMAT(12, '\"Nº \"000')", "'Nº 012'"},
    {"FORMAT(12345678, '00000-000')", "'12345-678'"},
};

// Rows checked only under pt_BR. They cover the decimal comma, point grouping, Portuguese month
// and day names, the R$ currency and day-first dates. Where day-first is impossible, as in
// 12/25/2020, the month-first reading is taken.
const Caso casosBrasil[] = {
    {"FORMAT(44190, 'MM/DD')", "'12/25'"},
    {"FORMAT(44190, 'MM/YYYY')", "'12/2020'"},
    {"FORMAT(44190, 'MMMM/YYYY')", "'dezembro/2020'"},
    {"FORMAT(44190, 'YYYY/MM')", "'2020/12'"},
    {"FORMAT(44190, 'YYYY/') || CHOOSE(FORMAT(44190, 'M'),1,1,2,2,3,3,4,4,5,5,6,6)", "'2020/6'"},
    {"FORMAT(44190, 'YYYY/Q')", "'2020/4'"},
    {"FORMAT(44190, 'Q/YYYY')", "'4/2020'"},
    {"FORMAT(44190, 'DD/MM/YYYY')", "'25/12/2020'"},
    {"FORMAT(44190, 'YYYY/MM/DD')", "'2020/12/25'"},
    {"FORMAT(44190.4376736111, 'DD/MM/YYYY HH:MM:SS')", "'25/12/2020 10:30:15'"},
    {"FORMAT(44190.4376736111, 'YYYY/MM/DD HH:MM:SS')", "'2020/12/25 10:30:15'"},
    {"FORMAT(44190.4376736111, 'HH:MM:SS')", "'10:30:15'"},
    {"FORMAT(44190, 'MMMM')", "'dezembro'"},
    {"FORMAT(44190, 'mmm')", "'dez'"},
    {"FORMAT(44190, 'dddd')", "'sexta-feira'"},
    {"FORMAT(44190, 'ddd')", "'sex'"},
    {"FORMAT(44190, 'd \"de\" mmmm \"de\" yyyy')", "'25 de dezembro de 2020'"},
    {"FORMAT(44190, 'Short Date')", "'25/12/2020'"},
    {"FORMAT(44190, 'Long Date')", "'sexta-feira, 25 de dezembro de 2020'"},
    {"FORMAT(44190.4376736111, 'General Date')", "'25/12/2020 10:30:15'"},
    {"FORMAT(44190, 'General Date')", "'25/12/2020'"},
    {"FORMAT(0.4376736111, 'General Date')", "'10:30:15'"},
    {"FORMAT(44190.4376736111, 'Long Time')", "'10:30:15'"},
    {"FORMAT(44190.4376736111, 'Short Time')", "'10:30'"},
    {"FORMAT(44190.4376736111, 'c')", "'25/12/2020 10:30:15'"},
    {"FORMAT(1234.567, 'STANDARD')", "'1.234,57'"},
    {"FORMAT(0.5, 'Standard')", "'0,50'"},
    {"FORMAT(-1234.567, 'Standard')", "'-1.234,57'"},
    {"FORMAT(1234.567, 'CURRENCY')", "'R$ 1.234,57'"},
    {"FORMAT(-1234.567, 'Currency')", "'-R$ 1.234,57'"},
    {"FORMAT(123456/1000, 'CURRENCY')", "'R$ 123,00'"},
    {"FORMAT(123456/1000.0, 'CURRENCY')", "'R$ 123,46'"},
    {"FORMAT(1234.5, 'Fixed')", "'1234,50'"},
    {"FORMAT(0.1234, 'Percent')", "'12,34%'"},
    {"FORMAT(1234.5, 'Scientific')", "'1,23E+03'"},
    {"FORMAT(1234.5, 'General Number')", "'1234,5'"},
    {"FORMAT(1.005, '0.00')", "'1,01'"},
    {"FORMAT(0.125, '0.00')", "'0,13'"},
    {"FORMAT(1234567.891, '#,##0.00')", "'1.234.567,89'"},
    {"FORMAT(0, '#,##0.00')", "'0,00'"},
    {"FORMAT(0.5, '#.##')", "',5'"},
    {"FORMAT(5, '0.0#')", "'5,0'"},
    {"FORMAT(5.678, '0.0#')", "'5,68'"},
    {"FORMAT(0.256, '0%')", "'26%'"},
    {"FORMAT(-5, '0.00;(0.00)')", "'(5,00)'"},
    {"FORMAT(0, '0.00;(0.00);\"zero\"')", "'zero'"},
    {"FORMAT(1234567, '#,##0,')", "'1.235'"},
    {"FORMAT('1234,5', '0.00')", "'1234,50'"},
    {"FORMAT('abc', '0.00')", "'abc'"},
    {"FORMAT('25/12/2020', 'yyyy-mm-dd')", "'2020-12-25'"},
    {"FORMAT('abc', 'dd/mm/yyyy')", "'abc'"},
    {"FORMAT(-1, 'Yes/No')", "'Sim'"},
    {"FORMAT(0, 'Yes/No')", "'Não'"},
    {"FORMAT(-1, 'True/False')", "'Verdadeiro'"},
    {"FORMAT(1.5)", "'1,5'"},
    {"FORMAT('abc')", "'abc'"},
    {"FORMAT('abc', '>')", "'ABC'"},
    {"FORMAT('12345', '@@@-@@')", "'123-45'"},
    {"FORMAT('ab', '@@@@')", "'  ab'"},
    // text and numbers under the regional settings
    {"CDBL('1.234,56')", "1234.56"},
    {"CDBL('1,5')", "1.5"},
    {"CDBL(' -2,5 ')", "-2.5"},
    {"CDBL('R$ 10,00')", "10"},
    {"CDBL('abc')", "erro:3464"},
    {"CLNG('2,5')", "2"},
    {"CSTR(1.5)", "'1,5'"},
    {"CSTR(12)", "'12'"},
    {"velmo_concat('x', 1.5)", "'x1,5'"},
    {"ISNUMERIC('1.234,56')", "-1"},
    {"ISNUMERIC('12,5')", "-1"},
    {"velmo_soma('1,5', 1)", "2.5"},
    // dates from text: day/month/year first
    {"CVDATE('25/12/2020')", "44190"},
    {"CVDATE('05/12/2020')", "44170"},
    {"CVDATE('12/25/2020')", "44190"},
    {"CVDATE('25/12/2020 10:30:15')", "44190.4376736111"},
    {"CVDATE('25-12-2020')", "44190"},
    {"CVDATE('25.12.2020')", "44190"},
    {"CVDATE('25/12/20')", "44190"},
    {"CVDATE('25/12/49')", "18257"},  // 1949: two-digit years from 30 on are 19xx
    {"CVDATE('25/12/29')", "47477"},
    {"CVDATE('1/1/30')", "10959"},
    {"CVDATE('25 de dezembro de 2020')", "44190"},
    {"CVDATE('25-dez-2020')", "44190"},
    {"CVDATE('December 25, 2020')", "44190"},
    {"CVDATE('10:30')", "0.4375"},
    {"CVDATE('10:30 PM')", "0.9375"},
    {"CVDATE('12/2020')", "44166"},
    {"CDBL(CVDATE('25/12/2020'))", "44190"},
    {"CDATE('25/12/2020')", "44190"},
    {"DATEVALUE('25/12/2020 10:30')", "44190"},
    {"YEAR('25/12/2020')", "2020"},
    {"ISDATE('25/12/2020')", "-1"},
    {"ISDATE('31/02/2020')", "0"},
    {"velmo_data('25/12/2020')", "44190"},
    {"velmo_data('25/12/2020 10:30:15')", "44190.4376736111"},
    {"velmo_data(44190.5)", "44190.5"},
    {"velmo_data(NULL)", "NULL"},
    {"velmo_data('44190,5')", "44190.5"},
    {"velmo_data('abc')", "erro:3421"},
    {"velmo_data('')", "erro:3421"},
    {"velmo_data(99999999)", "erro:3421"},
};

// Rows checked only under en_US. Several repeat a Brazilian row with the American answer:
// CVDATE('05/12/2020') gives 43963 (12 May) here, against 44170 (5 Dec) under pt_BR.
const Caso casosEstadosUnidos[] = {
    {"FORMAT(44190, 'MM/DD')", "'12/25'"},
    {"FORMAT(44190, 'MMMM/YYYY')", "'December/2020'"},
    {"FORMAT(44190, 'DD/MM/YYYY')", "'25/12/2020'"},
    {"FORMAT(44190, 'MMMM')", "'December'"},
    {"FORMAT(44190, 'mmm')", "'Dec'"},
    {"FORMAT(44190, 'dddd')", "'Friday'"},
    {"FORMAT(44190, 'Short Date')", "'12/25/2020'"},
    {"FORMAT(44190, 'Long Date')", "'Friday, December 25, 2020'"},
    {"FORMAT(44190.4376736111, 'General Date')", "'12/25/2020 10:30:15 AM'"},
    {"FORMAT(1234.567, 'STANDARD')", "'1,234.57'"},
    {"FORMAT(1234.567, 'CURRENCY')", "'$1,234.57'"},
    {"FORMAT(1234567.891, '#,##0.00')", "'1,234,567.89'"},
    {"FORMAT(0.1234, 'Percent')", "'12.34%'"},
    {"FORMAT(-1, 'Yes/No')", "'Yes'"},
    {"FORMAT(1.5)", "'1.5'"},
    {"CDBL('1,234.56')", "1234.56"},
    {"CDBL('1.5')", "1.5"},
    {"CSTR(1.5)", "'1.5'"},
    {"STR(1.5)", "' 1.5'"},
    {"velmo_concat('x', 1.5)", "'x1.5'"},
    // month/day/year first, the other order when that is impossible
    {"CVDATE('12/25/2020')", "44190"},
    {"CVDATE('25/12/2020')", "44190"},
    {"CVDATE('05/12/2020')", "43963"},  // 12 May 2020
    {"CVDATE('2020-12-25')", "44190"},
    {"CVDATE('25 de dezembro de 2020')", "erro:3464"},
    {"CDBL(CVDATE('25/12/2020'))", "44190"},
    {"velmo_data('25/12/2020')", "44190"},
    {"velmo_data('12/25/2020 10:30:15 AM')", "44190.4376736111"},
};

// Each common row runs twice on one connection, under pt_BR and then under en_US. The locale in a
// failure message tells which pass failed.
TEST_F(Funcoes, ValoresQueNaoDependemDoLocal) {
    for (const char* local : {"pt_BR", "en_US"}) Verificar(casosComuns, std::size(casosComuns), local);
}

// Runs the day-first, decimal-comma table under pt_BR.
TEST_F(Funcoes, LocalBrasileiro) {
    Verificar(casosBrasil, std::size(casosBrasil), "pt_BR");
}

// Runs the month-first, decimal-point table under en_US.
TEST_F(Funcoes, LocalAmericano) {
    Verificar(casosEstadosUnidos, std::size(casosEstadosUnidos), "en_US");
}

// The clock functions: NOW is today's date with a time, DATE today's date alone; neither is
// folded into a constant, so both are read at each call.
TEST_F(Funcoes, RelogioDeHoje) {
    // Read first, and checked at the end for having no decimal point.
    const QString hoje = Avaliar("DATE()");
    // The equality is evaluated by SQLite, so a true result is SQLite's integer 1, not the
    // dialect's -1. INT drops the time part of NOW, which leaves the same day number that DATE
    // gives.
    EXPECT_EQ(Avaliar("INT(NOW()) = DATE()").toStdString(), "1");
    // The day number is formatted in ISO order and compared with the date Qt reads from the local
    // clock. This ties the dialect's day count to the local calendar date.
    EXPECT_EQ(Avaliar("FORMAT(DATE(), 'yyyy-mm-dd')").toStdString(),
              ("'" + QDate::currentDate().toString("yyyy-MM-dd") + "'").toStdString());
    // DATEVALUE must drop the time part of NOW the same way INT does.
    EXPECT_EQ(Avaliar("DATEVALUE(NOW()) = DATE()").toStdString(), "1");
    // Avaliar writes a whole float or an integer without a point, so a point here would mean
    // DATE() carried a time fraction.
    EXPECT_FALSE(hoje.contains('.'));
}

// LIKE keeps its compiled pattern while the pattern is constant; over many rows the result of
// every row must still be its own (a stale or freed pattern would show here, under the sanitizer).
TEST_F(Funcoes, LikeEmMuitasLinhas) {
    // A recursive CTE yields i from 1 to 5000, and the parentheses make the whole query a scalar
    // subquery after SELECT. The first SUM uses one pattern on every row. The second switches
    // pattern on every row, so any kept compiled pattern has to follow each change. A match is -1,
    // so the sums are negative counts, and || turns them into text, which is why the result has
    // apostrophes.
    const QString sql =
        "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
        "SELECT SUM(velmo_like(printf('Produto %d ação', i), '*1## AÇÃO')) || '/' || "
        "SUM(velmo_like(printf('item%d', i), CASE WHEN i % 2 = 0 THEN 'ITEM*' ELSE '*9' END)) FROM n)";
    // *1## AÇÃO: numbers ending in 100-199 (five hundreds below 5000); ITEM* on the even rows
    // (2500), *9 on the odd rows ending in 9 (500)
    EXPECT_EQ(Avaliar(sql).toStdString(), "'-500/-3000'");
}

// A pattern matched outside a statement (PadraoLike) gives the statement's own answer, for every
// kind of element and for text in and out of ASCII; a pattern the dialect refuses fails alike.
TEST_F(Funcoes, PadraoForaDaInstrucaoDaOMesmoResultado) {
    // Each pair is a text and a pattern with no expected answer written down. The test checks that
    // the statement and PadraoLike agree, whatever the answer is.
    const std::pair<const char*, const char*> casos[] = {
        {"IOGURTE GREGO", "*iog*"},
        {"iogurte", "*IOGURTE*"},
        {"", "**"},
        {"PÃO D'ÁGUA", "*d'água*"},
        {"SUCO AÇAÍ", "*açaí*"},
        {"SUCO ACAI", "*AÇAÍ*"},
        {"DESCONTO 50%", "*50[%]*"},
        {"DESCONTO 50", "*50[%]*"},
        {"TIPO [A]", "*[[]A]*"},
        {"COM ?", "*[?]*"},
        {"COM X", "*[?]*"},
        {"A1B", "a#b"},
        {"A1B", "a[!0-9]b"},
        {"AXB", "a[!0-9]b"},
        {"straße", "STRASSE"},
        {"K", "\u212A"} /* the Kelvin sign */,
        {"abc", "a?c"},
        {"ac", "a?c"},
    };
    // Each pair is checked on its own, and a failure is reported with the text and the pattern.
    for (const auto& [texto, padrao] : casos) {
        const QString padraoTexto = QString::fromUtf8(padrao);
        // Apostrophes are doubled so that a text such as PÃO D'ÁGUA stays a single SQL string
        // literal. The %1 and %2 placeholders are filled in one arg call.
        const QString naInstrucao =
            Avaliar(QStringLiteral("velmo_like('%1', '%2')")
                        .arg(QString::fromUtf8(texto).replace('\'', QStringLiteral("''")),
                             QString(padraoTexto).replace('\'', QStringLiteral("''"))));
        // The same pattern text is compiled directly and applied to the same text, with no SQL in
        // between.
        const bool fora = Motor::Local::PadraoLike(padraoTexto).Corresponde(QString::fromUtf8(texto));
        // Maps the direct boolean onto the statement's form: -1 for a match, 0 for no match.
        EXPECT_EQ(naInstrucao, fora ? QStringLiteral("-1") : QStringLiteral("0"))
            << texto << " LIKE " << padrao;
    }
    // An unclosed bracket is refused inside a statement, and Avaliar reports the refusal as
    // erro:93.
    EXPECT_EQ(Avaliar(QStringLiteral("velmo_like('a', 'a[')")).toStdString(), "erro:93");
    // Building PadraoLike from the same pattern is expected to throw. If it does not, ADD_FAILURE
    // records that without ending the test.
    try {
        Motor::Local::PadraoLike padrao(QStringLiteral("a["));
        ADD_FAILURE() << "a[ was accepted";
    } catch (const Motor::ErroEngine& erro) {
        // The direct path must carry the same error number as the statement path, so the two
        // refuse the pattern alike.
        EXPECT_EQ(erro.Number(), 93);
    }
}

// Functions are found by name in any case, replace SQLite's own of the same name, and leave
// SQLite's other arities alone.
TEST_F(Funcoes, NomesEmQualquerCaixa) {
    // Set explicitly because this test does not go through Verificar. TearDown restores the
    // earlier default.
    QLocale::setDefault(QLocale("pt_BR"));
    // Avaliar quotes each spelling and keeps its case. The three calls therefore show that "Left",
    // "left" and "LEFT" all reach the same function.
    EXPECT_EQ(Avaliar("Left('abc', 1) || left('abc', 1) || LEFT('abc', 1)").toStdString(), "'aaa'");
    // A lowercase trim must reach the one-argument TRIM that the dialect registers.
    EXPECT_EQ(Avaliar("trim('  x  ')").toStdString(), "'x'");
    // The answer is 2, not 3: the dialect's ROUND sends halves to the even neighbour, as its table
    // rows show (2.5 gives 2, 3.5 gives 4). SQLite's own round sends halves away from zero.
    EXPECT_EQ(Avaliar("round(2.5)").toStdString(), "2");
    // The result is the integer 2, not the float 2.0.
    EXPECT_EQ(Avaliar("abs(-2)").toStdString(), "2");
    // The result is ISO text, not a day number. In RelogioDeHoje the dialect's DATE is called with
    // no arguments and returns a day number; here, with one argument, the call falls to SQLite's
    // own date.
    EXPECT_EQ(Avaliar("date('2020-12-25')").toStdString(),
              "'2020-12-25'");  // SQLite's date() with an argument
}

}  // namespace
