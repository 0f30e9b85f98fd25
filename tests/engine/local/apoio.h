#pragma once
// Shared pieces of the engine's tests: a temporary database, values as text, error numbers.

#include "engine/objetos.h"
#include "tests/comum/erro_motor.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace TesteMotor {

// A value as the tests compare it: null \N, dates YYYY-MM-DD[ HH:MM:SS], True/False, numbers
// with up to 15 significant digits.
QString Texto(const QVariant& valor);
// Every row of a recordset: fields joined by '|', rows by ';'.
QString Linhas(Motor::Recordset& registros);
using teste_comum::NumeroDoErro;

// Starts the helper process with the arguments and waits for its "pronto" line.
std::unique_ptr<QProcess> IniciarAuxiliar(const QStringList& argumentos, const char* esperar = "pronto");

class BancoTemporario : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString Caminho(const QString& nome = QStringLiteral("teste.mdb")) const { return pasta_.filePath(nome); }
    void Executar(const QString& sql) { banco_->Execute(sql, Motor::dbFailOnError); }
    QString Consultar(const QString& sql);

    QTemporaryDir pasta_;
    Motor::DatabasePtr banco_;
};

}  // namespace TesteMotor
