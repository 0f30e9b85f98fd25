#pragma once
// Test support for suites that run against the PostgreSQL test server (VELMO_TEST_PG): statements
// sent to the server through a pass-through definition, and a database of the suite's own on the
// server, so suites that share the server never see each other's tables.

#include "engine/erro.h"
#include "engine/objetos.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

namespace teste_comum {

inline const QString kConsultaNoServidor = QStringLiteral("EXECUTAR_NO_SERVIDOR");

// Runs a statement on the server through a pass-through definition of the given database.
inline void ExecutarNoServidor(Motor::Database& banco, const QString& conexao, const QString& sql) {
    Motor::QueryDefPtr consulta;
    try {
        consulta = banco.QueryDefs().Item(kConsultaNoServidor);
    } catch (const Motor::ErroEngine&) {
        consulta = banco.CreateQueryDef(kConsultaNoServidor, sql);
    }
    consulta->setConnect(QStringLiteral("ODBC;") + conexao);
    consulta->setReturnsRecords(false);
    consulta->setSQL(sql);
    consulta->Execute(Motor::dbFailOnError);
}

// A database named `prefixo` + the process id, made afresh on the test server; its connection
// string is VELMO_TEST_PG's with that DATABASE. Empty when VELMO_TEST_PG is not set.
class BaseServidor {
public:
    static QString Criar(const QString& prefixo) {
        const QString servidor = qEnvironmentVariable("VELMO_TEST_PG");
        if (servidor.isEmpty()) return {};
        nome_ = prefixo + QString::number(QCoreApplication::applicationPid());
        NoServidorAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + nome_);
        NoServidorAdmin(QStringLiteral("CREATE DATABASE ") + nome_);
        return QString(servidor).replace(
            QRegularExpression(QStringLiteral("DATABASE=[^;]*"), QRegularExpression::CaseInsensitiveOption),
            QStringLiteral("DATABASE=") + nome_);
    }

    static void Apagar() {
        if (nome_.isEmpty()) return;
        try {
            NoServidorAdmin(QStringLiteral("DROP DATABASE IF EXISTS ") + nome_ +
                            QStringLiteral(" WITH (FORCE)"));
        } catch (const Motor::ErroEngine&) {
            // The server is a temporary one; a leftover database goes with it.
        }
        nome_.clear();
    }

private:
    // Runs a statement from a scratch local database connected to the server's own database.
    static void NoServidorAdmin(const QString& sql) {
        QTemporaryDir pasta;
        Motor::DatabasePtr admin =
            Motor::Engine().CreateDatabase(pasta.filePath(QStringLiteral("admin.mdb")));
        ExecutarNoServidor(*admin, qEnvironmentVariable("VELMO_TEST_PG"), sql);
        admin->Close();
    }

    static inline QString nome_;
};

}  // namespace teste_comum
