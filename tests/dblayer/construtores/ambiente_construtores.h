#pragma once
// Shared pieces of the builder tests: the regional settings of a test, the layer object in either
// dialect, and the well-formedness check of SQL Server fragments.

#include "dblayer/camada_basedados.h"

#include "tests/comum/local_regional.h"

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace teste_construtores {

inline const QLocale kBrasil(QLocale::Portuguese, QLocale::Brazil);
inline const QLocale kEstadosUnidos(QLocale::English, QLocale::UnitedStates);
inline const QLocale kAlemanha(QLocale::German, QLocale::Germany);

using teste_comum::LocalRegional;

using Construtor = std::function<QString(Camada_BaseDados&)>;

// The output of a builder for one kind of database (0 Access, 1 SQL Server).
inline QString Saida(Camada_BaseDados& camada, int tipo, const Construtor& construtor) {
    camada.TipoBancoDados = tipo;
    return construtor(camada);
}

// True when the fragment's apostrophes pair up and its parentheses, outside the quoted texts,
// close in order: what the server needs to parse it as one expression.
inline bool Equilibrado(const QString& sql) {
    int profundidade = 0;
    bool emTexto = false;
    for (const QChar c : sql) {
        if (c == QLatin1Char('\'')) {
            emTexto = !emTexto;
        } else if (!emTexto && c == QLatin1Char('(')) {
            ++profundidade;
        } else if (!emTexto && c == QLatin1Char(')')) {
            if (--profundidade < 0) return false;
        }
    }
    return !emTexto && profundidade == 0;
}

// Brazilian regional settings for every test; a test switches them where it says so.
class TesteConstrutores : public ::testing::Test {
protected:
    LocalRegional regional_{kBrasil};
    Camada_BaseDados camada_;
};

}  // namespace teste_construtores
