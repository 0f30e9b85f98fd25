#pragma once
// Statements on linked tables. The engine runs a statement whose tables are all links to one data
// source on that source: it finds the tables a statement names (FROM and JOIN lists, UPDATE, INSERT
// INTO, subqueries) and rewrites the link names into the source's table names. Both work on tokens
// (strings, quoted names, comments recognised), never on raw text.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace Motor::Odbc {

struct AnaliseInstrucao {
    QStringList tabelas;          // table names as written (a dotted name whole), without duplicates
    bool select = false;          // a SELECT that returns rows (not SELECT ... INTO)
    bool somenteLeitura = false;  // joins, several tables, DISTINCT, GROUP BY, UNION: no dynaset writes
};

AnaliseInstrucao AnalisarInstrucao(const QString& sql);

// The statement with each table name of the map (local name, any case -> source name) replaced,
// where it stands as a table or as the qualifier of a column ("TABELA.CAMPO"). Nothing else moves.
QString MapearNomes(const QString& sql, const std::vector<std::pair<QString, QString>>& nomes);

}  // namespace Motor::Odbc
