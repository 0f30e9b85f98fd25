#pragma once
// The tables a statement of the dialect names, read from its tokens: the engine decides by them,
// once per statement, whether it runs on the local file or on the data source of its links
// (vinculos_odbc.h), and a statement sent to a data source gets the source's table names.

#include "engine/local/dialeto/tokenizador.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace Motor::Local {

struct TabelasDaInstrucao {
    QStringList nomes;             // FROM and JOIN lists, UPDATE, INSERT INTO, DELETE FROM, subqueries;
                                   // as written (a dotted name whole), without duplicates
    std::vector<size_t> posicoes;  // the tokens that hold a table name (single-part names)
    bool select = false;           // a SELECT that returns rows (not SELECT ... INTO)
    bool somenteLeitura = false;   // joins, several tables, DISTINCT, GROUP BY, UNION: no dynaset writes
};

TabelasDaInstrucao LerTabelas(const std::vector<Token>& tokens);

// The statement with each table name of the map (local name, any case -> source name) replaced,
// where it stands as a table or as the qualifier of a column ("TABELA.CAMPO"). Nothing else moves.
QString TrocarNomes(const QString& sql, const std::vector<Token>& tokens, const TabelasDaInstrucao& tabelas,
                    const std::vector<std::pair<QString, QString>>& nomes);

}  // namespace Motor::Local
