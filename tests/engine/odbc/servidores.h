#pragma once
// The servers the ODBC tests run against, and the SQL that differs between them. One fixture per
// backend over shared test bodies: PostgreSQL (VELMO_TEST_PG, started by scripts/test.sh) and a real
// SQL Server when VELMO_TEST_MSSQL holds an ODBC connect string. A backend without its variable is
// skipped.

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace TesteOdbc {

struct Servidor {
    std::string nome;      // test name suffix
    const char* variavel;  // environment variable with the ODBC connect string
    bool postgres;

    // The connect string of this process's own database on the server: each test process gets a
    // fresh database (dropped at exit), so cases that ctest runs side by side never share tables.
    // Empty when the variable is not set.
    QString Conexao() const;

    // SQL of this server.
    QString Pausa(int segundos) const;  // a statement that takes that long
    QString Identidade() const;         // column type of an auto-numbered integer
    QString Texto(int tamanho) const;   // varchar(n)
    QString TextoLongo() const;         // unlimited text
    QString DataHora() const;           // date and time
    QString Moeda() const;              // the currency type (numeric(19,4) / money)
    QString CriarTabela(const QString& nome, const QString& colunas) const;  // drops it first
    QString Apagar(const QString& nome) const;
};

inline void PrintTo(const Servidor& s, std::ostream* os) {
    *os << s.nome;
}

const Servidor& Postgres();
const Servidor& SqlServer();

// Base fixture: skips without the server's variable.
class ComServidor : public ::testing::TestWithParam<Servidor> {
protected:
    void SetUp() override {
        if (GetParam().Conexao().isEmpty())
            GTEST_SKIP() << GetParam().variavel << " is not set: no " << GetParam().nome
                         << " server to test against";
    }
    const Servidor& S() const { return GetParam(); }
    QString Cadeia() const { return GetParam().Conexao(); }
};

// A PostgreSQL server of its own, for the tests that stop and start it (so other suites sharing the
// test server are not disturbed). Needs the PostgreSQL binaries (VELMO_PG_BIN or the Debian path).
class ServidorPrivado {
public:
    ServidorPrivado();
    ~ServidorPrivado();
    bool Disponivel() const { return pronto_; }
    QString Motivo() const { return motivo_; }
    QString Conexao() const;
    bool Iniciar();
    bool Parar();  // immediate stop: the server dies under its connections

private:
    bool Rodar(const QStringList& comando, QString* saida = nullptr);

    std::unique_ptr<QTemporaryDir> pasta_;
    QString bin_;
    int porta_ = 0;
    bool pronto_ = false;
    bool rodando_ = false;
    QString motivo_;
};

// A port on 127.0.0.1 where nothing listens.
int PortaLivre();

}  // namespace TesteOdbc
