#pragma once
// A demo ERP database for newcomers and for the benchmark: TABELA_CONFIG of version 11,
// TABELA_HABILITA with the options the tool reads, TABELA_PRO with products drawn so that many of
// the tool's rules match and many products do not, and the ERP's counter tables. Built through the
// engine, with the password from the settings, so the tool opens it as it opens the ERP's file.

#include <QString>

struct OpcoesDemo {
    int produtos = 5000;
    quint32 semente = 1;
    // Exact number of products that qualify for at least one rule; -1 lets the draw decide (about
    // a third of the products).
    int qualificados = -1;
    // Option 9141 (the 0.165/0.76 rate pair) enabled.
    bool habilita9141 = true;
};

struct ResumoDemo {
    int produtos = 0;
    int qualificados = 0;  // products that at least one rule selects
};

// Creates the database file. Raises Motor::ErroEngine: 58 when the file already exists, the
// engine's errors otherwise; a missing password setting raises ConfiguracaoAusente.
ResumoDemo CriarBancoDemo(const QString& caminho, const OpcoesDemo& opcoes = {});

// Whether some rule selects a product (code prefix, PIS situation 6 and, when the rule has
// keywords, a keyword in the description, compared without regard to case). Null texts are null
// QStrings.
bool ProdutoQualificaDemo(const QString& ncm, int situacaoPIS, const QString& descricao);
