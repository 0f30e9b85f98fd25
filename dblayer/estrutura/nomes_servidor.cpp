// Names of tables, fields and indexes in SQL Server statements: plain names as they stand, any
// other between brackets, and names passed as text in Unicode literals.

#include "dblayer/estrutura/instrucoes.h"

#include <QSet>

namespace Estrutura {

namespace {

// The server's reserved words, which name nothing unless between brackets.
const QSet<QString>& Reservadas() {
    // The set is built once, on the first call, and every later lookup reuses it; C++ runs the
    // initializer of a function-local static only once, even when threads call at the same time.
    static const QSet<QString> palavras = [] {
        // Every word is in upper case because NomeSimples upper-cases the name before the lookup,
        // so "order", "Order" and "ORDER" are all reserved.
        const char* const lista[] = {
            "ADD",
            "ALL",
            "ALTER",
            "AND",
            "ANY",
            "AS",
            "ASC",
            "AUTHORIZATION",
            "BACKUP",
            "BEGIN",
            "BETWEEN",
            "BREAK",
            "BROWSE",
            "BULK",
            "BY",
            "CASCADE",
            "CASE",
            "CHECK",
            "CHECKPOINT",
            "CLOSE",
            "CLUSTERED",
            "COALESCE",
            "COLLATE",
            "COLUMN",
            "COMMIT",
            "COMPUTE",
            "CONSTRAINT",
            "CONTAINS",
            "CONTAINSTABLE",
            "CONTINUE",
            "CONVERT",
            "CREATE",
            "CROSS",
            "CURRENT",
            "CURRENT_DATE",
            "CURRENT_TIME",
            "CURRENT_TIMESTAMP",
            "CURRENT_USER",
            "CURSOR",
            "DATABASE",
            "DBCC",
            "DEALLOCATE",
            "DECLARE",
            "DEFAULT",
            "DELETE",
            "DENY",
            "DESC",
            "DISK",
            "DISTINCT",
            "DISTRIBUTED",
            "DOUBLE",
            "DROP",
            "DUMP",
            "ELSE",
            "END",
            "ERRLVL",
            "ESCAPE",
            "EXCEPT",
            "EXEC",
            "EXECUTE",
            "EXISTS",
            "EXIT",
            "EXTERNAL",
            "FETCH",
            "FILE",
            "FILLFACTOR",
            "FOR",
            "FOREIGN",
            "FREETEXT",
            "FREETEXTTABLE",
            "FROM",
            "FULL",
            "FUNCTION",
            "GOTO",
            "GRANT",
            "GROUP",
            "HAVING",
            "HOLDLOCK",
            "IDENTITY",
            "IDENTITY_INSERT",
            "IDENTITYCOL",
            "IF",
            "IN",
            "INDEX",
            "INNER",
            "INSERT",
            "INTERSECT",
            "INTO",
            "IS",
            "JOIN",
            "KEY",
            "KILL",
            "LEFT",
            "LIKE",
            "LINENO",
            "LOAD",
            "MERGE",
            "NATIONAL",
            "NOCHECK",
            "NONCLUSTERED",
            "NOT",
            "NULL",
            "NULLIF",
            "OF",
            "OFF",
            "OFFSETS",
            "ON",
            "OPEN",
            "OPENDATASOURCE",
            "OPENQUERY",
            "OPENROWSET",
            "OPENXML",
            "OPTION",
            "OR",
            "ORDER",
            "OUTER",
            "OVER",
            "PERCENT",
            "PIVOT",
            "PLAN",
            "PRECISION",
            "PRIMARY",
            "PRINT",
            "PROC",
            "PROCEDURE",
            "PUBLIC",
            "RAISERROR",
            "READ",
            "READTEXT",
            "RECONFIGURE",
            "REFERENCES",
            "REPLICATION",
            "RESTORE",
            "RESTRICT",
            "RETURN",
            "REVERT",
            "REVOKE",
            "RIGHT",
            "ROLLBACK",
            "ROWCOUNT",
            "ROWGUIDCOL",
            "RULE",
            "SAVE",
            "SCHEMA",
            "SECURITYAUDIT",
            "SELECT",
            "SEMANTICKEYPHRASETABLE",
            "SEMANTICSIMILARITYDETAILSTABLE",
            "SEMANTICSIMILARITYTABLE",
            "SESSION_USER",
            "SET",
            "SETUSER",
            "SHUTDOWN",
            "SOME",
            "STATISTICS",
            "SYSTEM_USER",
            "TABLE",
            "TABLESAMPLE",
            "TEXTSIZE",
            "THEN",
            "TO",
            "TOP",
            "TRAN",
            "TRANSACTION",
            "TRIGGER",
            "TRUNCATE",
            "TRY_CONVERT",
            "TSEQUAL",
            "UNION",
            "UNIQUE",
            "UNPIVOT",
            "UPDATE",
            "UPDATETEXT",
            "USE",
            "USER",
            "VALUES",
            "VARYING",
            "VIEW",
            "WAITFOR",
            "WHEN",
            "WHERE",
            "WHILE",
            "WITH",
            "WITHIN",
            "WRITETEXT",
        };
        QSet<QString> conjunto;
        // fromLatin1 is enough here, since every entry is plain ASCII letters and "_".
        for (const char* palavra : lista) conjunto.insert(QString::fromLatin1(palavra));
        return conjunto;
    }();
    return palavras;
}

// True only for a non-empty name made of ASCII letters, digits and "_" that does not start with a
// digit and is no reserved word: "Cliente_1" passes, while "1Cliente", "DATA EMISSAO" and "Select"
// do not.
bool NomeSimples(const QString& nome) {
    // The leading-digit test comes first, so "1A" is refused even though each of its characters is
    // allowed on its own.
    if (nome.isEmpty() || nome[0].isDigit()) return false;
    for (const QChar c : nome) {
        // Letters are tested as ASCII ranges, so an accented letter such as "Ç" makes the name not
        // simple, and NomeServidor brackets it.
        const bool letra = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
        if (!letra && !c.isDigit() && c != QLatin1Char('_')) return false;
    }
    // The reserved-word test runs last, only for names whose characters all passed.
    return !Reservadas().contains(nome.toUpper());
}

// A name between brackets as a whole: "[" ... "]" with every "]" inside doubled.
bool EntreColchetes(const QString& nome) {
    // Fewer than two characters cannot hold both brackets, so a lone "[" is refused here and gets
    // wrapped later.
    if (nome.size() < 2 || !nome.startsWith(QLatin1Char('[')) || !nome.endsWith(QLatin1Char(']')))
        return false;
    // Only the inner characters are scanned; the bounds leave out the outer brackets.
    for (qsizetype i = 1; i < nome.size() - 1; ++i) {
        if (nome[i] != QLatin1Char(']')) continue;
        // A "]" is escaped only when the next inner character is another "]", and the pair is
        // skipped as one. "[a]]b]" passes, while "[a]]" fails: its second "]" is the closing one
        // and lies outside the inner range.
        if (i + 1 < nome.size() - 1 && nome[i + 1] == QLatin1Char(']')) {
            ++i;
            continue;
        }
        // A lone "]" inside means the text is not one bracketed name, so NomeServidor wraps it
        // again and doubles that "]".
        return false;
    }
    return true;
}

}  // namespace

// Traces: "ORDER" is reserved and not bracketed, so it gives "[ORDER]"; "a]b" gives "[a]]b]"; "[X
// Y]" is already bracketed and is returned unchanged.
QString NomeServidor(const QString& nome) {
    if (NomeSimples(nome) || EntreColchetes(nome)) return nome;
    // replace works on a copy, so the caller's const argument stays as it was.
    return QStringLiteral("[") + QString(nome).replace(QLatin1Char(']'), QStringLiteral("]]")) +
           QStringLiteral("]");
}

// Example: "it's" gives "N'it''s'" and an empty text gives "N''". The N prefix makes the server
// read the literal as Unicode text.
QString LiteralNome(const QString& texto) {
    return QStringLiteral("N'") + QString(texto).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QStringLiteral("'");
}

}  // namespace Estrutura
