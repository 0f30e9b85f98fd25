/*
 * Scans a SQL batch's text for SET statements that change session settings, and builds the SQL
 * Server batch that puts a session's starting settings back. Simbolos turns the text into symbols,
 * dropping comments and reducing each string to one marker, so a SET inside a string, comment or
 * quoted name is never seen. LerAjustesSessao walks those symbols and records whether any session
 * setting changes and which tables get IDENTITY_INSERT ON. ConsultaPadroesSqlServer gives the
 * query that reads the starting settings, and RestauracaoSqlServer turns those values and the
 * identity tables back into SET statements.
 */
#include "engine/odbc/sessao.h"

#include <QSet>

namespace Motor::Odbc {

namespace {

// LerAjustesSessao compares texto but copies original into an IDENTITY_INSERT table name.
struct Simbolo {
    QString texto;  // words upper-cased; a bracketed or quoted name as written; "'" for a string
    bool palavra = false;
    QString original;  // as written
};

// The batch in symbols: words, bracketed and quoted names, strings (as one "'"), other signs one
// by one. Comments and blanks are dropped.
QList<Simbolo> Simbolos(const QString& sql) {
    QList<Simbolo> simbolos;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    // Returns the index just past the closing sign and steps over doubled signs; an unclosed part
    // runs to the end of the text. Example: in 'it''s' x the scan steps over the doubled quote and
    // stops just after the quote before x.
    auto fecharEm = [&](QChar fim, qsizetype inicio) {
        // The end of a quoted part; a doubled closing sign stands for itself.
        qsizetype j = inicio + 1;
        while (j < n) {
            if (sql[j] == fim) {
                if (j + 1 < n && sql[j + 1] == fim) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            // An unclosed block comment drops the rest of the batch, as a -- comment drops the
            // rest of its line.
            const qsizetype fim = sql.indexOf(QLatin1String("*/"), i + 2);
            i = fim < 0 ? n : fim + 2;
        } else if (c == QLatin1Char('\'')) {
            // Only one ' symbol stands for the whole string, so a SET or ON inside a string is
            // never read.
            i = fecharEm(QLatin1Char('\''), i);
            simbolos.append(Simbolo{QStringLiteral("'"), false, QStringLiteral("'")});
        } else if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            const qsizetype fim = fecharEm(c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"'), i);
            // The name is kept whole with its quote signs, in texto and original alike, and is not
            // a word, so SET [NOCOUNT] is not taken for the option.
            simbolos.append(Simbolo{sql.mid(i, fim - i), false, sql.mid(i, fim - i)});
            i = fim;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') ||
                   c == QLatin1Char('#') || c == QLatin1Char('$')) {
            // Digits and _ @ # $ join letters into one word, so @@OPTIONS and #temp are single
            // symbols and 123 is a word too.
            qsizetype j = i;
            while (j < n &&
                   (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('@') ||
                    sql[j] == QLatin1Char('#') || sql[j] == QLatin1Char('$')))
                ++j;
            // N'...' is a string, not the word N.
            if (j - i == 1 && (c == QLatin1Char('N') || c == QLatin1Char('n')) && j < n &&
                sql[j] == QLatin1Char('\'')) {
                // Only the N is skipped; the next pass sees the quote and reads the string.
                i = j;
                continue;
            }
            // texto is upper-cased for comparison: set nocount on gives SET NOCOUNT ON.
            simbolos.append(Simbolo{sql.mid(i, j - i).toUpper(), true, sql.mid(i, j - i)});
            i = j;
        } else {
            // Any other sign, such as =, . or ;, is a symbol of its own.
            simbolos.append(Simbolo{QString(c), false, QString(c)});
            ++i;
        }
    }
    return simbolos;
}

// SQL Server's session options that SET changes.
const QSet<QString>& OpcoesSqlServer() {
    // Names as Simbolos upper-cases them. One of these counts only when the symbol after it is not
    // =.
    static const QSet<QString> opcoes = {"LANGUAGE",
                                         "DATEFORMAT",
                                         "DATEFIRST",
                                         "TRANSACTION",
                                         "NOCOUNT",
                                         "XACT_ABORT",
                                         "IDENTITY_INSERT",
                                         "ANSI_DEFAULTS",
                                         "ANSI_NULLS",
                                         "ANSI_NULL_DFLT_ON",
                                         "ANSI_NULL_DFLT_OFF",
                                         "ANSI_PADDING",
                                         "ANSI_WARNINGS",
                                         "ARITHABORT",
                                         "ARITHIGNORE",
                                         "QUOTED_IDENTIFIER",
                                         "CONCAT_NULL_YIELDS_NULL",
                                         "NUMERIC_ROUNDABORT",
                                         "IMPLICIT_TRANSACTIONS",
                                         "CURSOR_CLOSE_ON_COMMIT",
                                         "LOCK_TIMEOUT",
                                         "DEADLOCK_PRIORITY",
                                         "ROWCOUNT",
                                         "TEXTSIZE",
                                         "CONTEXT_INFO",
                                         "FMTONLY",
                                         "NOEXEC",
                                         "PARSEONLY",
                                         "FORCEPLAN",
                                         "STATISTICS",
                                         "SHOWPLAN_ALL",
                                         "SHOWPLAN_TEXT",
                                         "SHOWPLAN_XML",
                                         "OFFSETS",
                                         "REMOTE_PROC_TRANSACTIONS",
                                         "QUERY_GOVERNOR_COST_LIMIT",
                                         "XML"};
    return opcoes;
}

// PostgreSQL's forms: SET SESSION/LOCAL ..., and the settings set without TO.
const QSet<QString>& OpcoesPostgres() {
    // These count whatever follows them, = included.
    static const QSet<QString> opcoes = {
        "SESSION",           "LOCAL",   "ROLE", "TIME", "DATESTYLE", "SEARCH_PATH", "CLIENT_ENCODING",
        "STATEMENT_TIMEOUT", "TIMEZONE"};
    return opcoes;
}

// Unicode literal with quotes doubled: O'X gives N'O''X'.
QString Aspas(const QString& texto) {
    return QStringLiteral("N'") + QString(texto).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QStringLiteral("'");
}

}  // namespace

AjustesSessao LerAjustesSessao(const QString& sql) {
    AjustesSessao ajustes;
    const QList<Simbolo> s = Simbolos(sql);
    // Stops one short of the end, since SET needs a word after it.
    for (qsizetype i = 0; i + 1 < s.size(); ++i) {
        if (!s[i].palavra || s[i].texto != QLatin1String("SET") || !s[i + 1].palavra) continue;
        const QString& nome = s[i + 1].texto;
        const QString seguinte = i + 2 < s.size() ? s[i + 2].texto : QString();
        // Worked cases: SET NOCOUNT ON counts. UPDATE t SET NOCOUNT = 1 does not, because =
        // follows a column named like an option. SET search_path = x counts as a PostgreSQL name,
        // SET x TO y counts for any x, and UPDATE t SET preco = 2 does not.
        const bool sessao = (OpcoesSqlServer().contains(nome) && seguinte != QLatin1String("=")) ||
                            OpcoesPostgres().contains(nome) || seguinte == QLatin1String("TO");
        if (!sessao) continue;
        ajustes.altera = true;
        // Only IDENTITY_INSERT needs more than the flag: its table must be turned OFF again
        // afterwards.
        if (nome != QLatin1String("IDENTITY_INSERT")) continue;
        // The table's name runs to the ON or OFF that ends the statement.
        QString tabela;
        qsizetype j = i + 2;
        for (; j < s.size(); ++j) {
            if (s[j].palavra && (s[j].texto == QLatin1String("ON") || s[j].texto == QLatin1String("OFF")))
                break;
            // Originals are joined without spaces: SET IDENTITY_INSERT dbo.[Pedidos] ON gives
            // dbo.[Pedidos], which RestauracaoSqlServer uses as written.
            tabela += s[j].original;
        }
        // Listed only when the statement ends in ON, names a table and is not already listed in
        // any case. Without an ON or OFF before the batch ends, nothing is added.
        if (j < s.size() && s[j].texto == QLatin1String("ON") && !tabela.isEmpty() &&
            !ajustes.identidades.contains(tabela, Qt::CaseInsensitive))
            ajustes.identidades << tabela;
    }
    return ajustes;
}

QString ConsultaPadroesSqlServer() {
    // Six columns in PadroesSessao's field order; @@SPID limits the row to the current session.
    return QStringLiteral(
        "SELECT language, date_format, date_first, transaction_isolation_level, lock_timeout, @@OPTIONS "
        "FROM sys.dm_exec_sessions WHERE session_id = @@SPID");
}

QString RestauracaoSqlServer(const PadroesSessao& p, const QStringList& identidades) {
    // Indexed by transaction_isolation_level; index 0 also gives READ COMMITTED.
    static const char* const niveis[] = {"READ COMMITTED",  "READ UNCOMMITTED", "READ COMMITTED",
                                         "REPEATABLE READ", "SERIALIZABLE",     "SNAPSHOT"};
    // The options of @@OPTIONS a batch can change with SET, by their bit.
    static const std::pair<int, const char*> bits[] = {
        {2, "IMPLICIT_TRANSACTIONS"}, {8, "ANSI_WARNINGS"},  {16, "ANSI_PADDING"},
        {32, "ANSI_NULLS"},           {64, "ARITHABORT"},    {128, "ARITHIGNORE"},
        {256, "QUOTED_IDENTIFIER"},   {512, "NOCOUNT"},      {4096, "CONCAT_NULL_YIELDS_NULL"},
        {8192, "NUMERIC_ROUNDABORT"}, {16384, "XACT_ABORT"},
    };
    QStringList linhas;
    // The language first: it sets the date format and first day of its own, which follow.
    linhas << QStringLiteral("SET LANGUAGE ") + Aspas(p.idioma);
    // An empty format writes no DATEFORMAT, leaving the one that SET LANGUAGE chose.
    if (!p.formatoData.isEmpty()) linhas << QStringLiteral("SET DATEFORMAT ") + p.formatoData;
    linhas << QStringLiteral("SET DATEFIRST %1").arg(p.primeiroDia);
    // Values outside 0..5 fall back to 2, so isolamento 9 gives READ COMMITTED.
    const int nivel = p.isolamento >= 0 && p.isolamento <= 5 ? p.isolamento : 2;
    linhas << QStringLiteral("SET TRANSACTION ISOLATION LEVEL ") + QLatin1String(niveis[nivel]);
    linhas << QStringLiteral("SET LOCK_TIMEOUT %1").arg(p.tempoBloqueio);
    // Each listed option is written from its bit, whether or not the batch touched it: opcoes 512
    // gives SET NOCOUNT ON and the ten others OFF.
    for (const auto& [bit, nome] : bits)
        linhas << QStringLiteral("SET %1 %2").arg(QLatin1String(nome), (p.opcoes & bit) ? "ON" : "OFF");
    // Names go in as LerAjustesSessao copied them, quote signs included, with no further quoting.
    for (const QString& tabela : identidades)
        linhas << QStringLiteral("SET IDENTITY_INSERT %1 OFF").arg(tabela);
    // The statements are joined by ; and CRLF into one batch.
    return linhas.join(QStringLiteral(";\r\n"));
}

}  // namespace Motor::Odbc
