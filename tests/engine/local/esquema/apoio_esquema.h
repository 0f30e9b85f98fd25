#pragma once
// Shared pieces of the schema tests: a new database in a temporary folder, a readable description
// of a table's definition, the rows of a statement, and the number an action raises.

#include "engine/objetos.h"
#include "tests/comum/erro_motor.h"
#include "tests/comum/texto_qt.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace TesteEsquema {

// One line per field (name, type, size, default, required, zero-length, counter) and per index
// (name, fields, primary, unique, ignore-nulls, required), in the engine's order.
QString Descrever(Motor::Database& banco, const QString& tabela);
// Every row of a statement: fields joined by '|', rows by ';', nulls as \N.
QString Linhas(Motor::Database& banco, const QString& sql);
using teste_comum::NumeroDoErro;

// velmo-sql run with the arguments: exit status, standard output and standard error.
struct SaidaShell {
    int status = -1;
    QString texto;
    QString erros;
};
SaidaShell Shell(const QStringList& argumentos);

// Starts the helper process holding TABLE of FILE open; null when it did not get ready.
std::unique_ptr<QProcess> SegurarTabelaEmOutroProcesso(const QString& arquivo, const QString& tabela);

class BancoNovo : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString Caminho(const QString& nome = QStringLiteral("esquema.mdb")) const {
        return pasta_.filePath(nome);
    }
    void Executar(const QString& sql) { banco_->Execute(sql, Motor::dbFailOnError); }
    QString Linhas(const QString& sql) { return TesteEsquema::Linhas(*banco_, sql); }
    QString Descrever(const QString& tabela) { return TesteEsquema::Descrever(*banco_, tabela); }
    void Reabrir();

    QTemporaryDir pasta_;
    Motor::DatabasePtr banco_;
};

}  // namespace TesteEsquema
