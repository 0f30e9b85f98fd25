#pragma once
// What the window and the confirmation say about the open database and about what an update
// writes, so the user sees where the work happens before saying yes.

#include <QString>

class Camada_BaseDados;

// "<path> (Access)" for an Access database; "SQL Server <server>, base <base> (front-end <path>)"
// for a front-end of a server database; "" when none is open.
QString DescricaoBanco(const Camada_BaseDados& base);

// A rate as the regional settings write it, with as many decimals as it has ("0,165", "0,76").
QString TextoAliquota(double aliquota);

// The paragraph the update's confirmation ends with: the rates and base it writes, and the
// database it writes them to.
QString TextoValoresAtualizacao(bool habilita9141, const QString& descricaoBanco);
