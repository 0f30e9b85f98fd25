// Arbitrary statements run through the engine on a real database file (the tables of the dialect
// tests): every input must end in a result or an engine error, never a crash, a hang or runaway
// memory. The database goes back to its first state every few hundred inputs.

#include "engine/erro.h"
#include "engine/objetos.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Builds a template database once, then hands out a working copy that is replaced by a fresh copy
// of the template after 300 further uses.
class Banco {
public:
    Banco() {
        modelo_ = pasta_.filePath(QStringLiteral("modelo.mdb"));
        caminho_ = pasta_.filePath(QStringLiteral("fuzz.mdb"));
        // The template is filled with statements run with dbFailOnError, plus one saved query, and
        // then closed so it can be copied.
        auto banco = Motor::Engine().CreateDatabase(modelo_);
        for (const char* sql : {
                 "CREATE TABLE GRUPO (CODIGO SHORT CONSTRAINT PK PRIMARY KEY, NOME TEXT(30))",
                 "CREATE TABLE PRODUTO (CODIGO TEXT(10) CONSTRAINT PK PRIMARY KEY, DESCRICAO TEXT(50), "
                 "NCM TEXT(10), GRUPO SHORT, PRECO CURRENCY, QTD LONG, ATIVO YESNO, DATA DATETIME)",
                 "CREATE TABLE MARCA (GRUPO SHORT, MARCA TEXT(20))",
                 "INSERT INTO GRUPO VALUES (1, 'Laticinios')",
                 "INSERT INTO GRUPO VALUES (2, 'Peixes')",
                 "INSERT INTO PRODUTO VALUES ('1', 'Iogurte Grego', '04032000', 1, 10.5, 3, True, "
                 "#12/25/2020#)",
                 "INSERT INTO PRODUTO VALUES ('2', 'Salmao fresco', '03044100', 2, 49.9, 10, False, Null)",
                 "INSERT INTO PRODUTO VALUES ('3', 'Agua 500ml', Null, 3, 1.25, 100, False, #1/1/2021#)",
                 "INSERT INTO MARCA VALUES (1, 'Danone')",
             })
            banco->Execute(QString::fromUtf8(sql), Motor::dbFailOnError);
        banco->CreateQueryDef(QStringLiteral("CARO"),
                              QStringLiteral("SELECT * FROM PRODUTO WHERE PRECO > 10"));
        banco->Close();
    }

    Motor::Database& Atual() {
        // The first call makes the copy. Later calls raise usos_ to 1..300, and the call that
        // raises it to 301 closes the copy and makes a new one, so damage such as dropped tables
        // stops piling up.
        if (!banco_ || ++usos_ > 300) {
            if (banco_) banco_->Close();
            banco_.reset();
            Motor::Engine().CopiarBanco(modelo_, caminho_);
            banco_ = Motor::Engine().OpenDatabase(caminho_);
            usos_ = 0;
        }
        return *banco_;
    }

private:
    // Declared first so the folder exists before the constructor body runs and is removed only
    // after banco_ is released.
    QTemporaryDir pasta_;
    QString modelo_;
    QString caminho_;
    Motor::DatabasePtr banco_;
    int usos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    // Static, so the template is built once per process and shared by every input.
    static Banco banco;
    const QString sql =
        QString::fromUtf8(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    Motor::Database& atual = banco.Atual();
    try {
        // SELECT statements, whatever their leading space or case, are opened as snapshots and
        // every field of up to 1000 rows is read; anything else is executed. Only ErroEngine is
        // caught, so any other exception leaves the function.
        if (sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
            auto registros = atual.OpenRecordset(sql, Motor::dbOpenSnapshot);
            for (int linhas = 0; !registros->Eof() && linhas < 1000; ++linhas) {
                for (int i = 0; i < registros->Fields().Count(); ++i) registros->Fields().Item(i)->Value();
                registros->MoveNext();
            }
            registros->Close();
        } else {
            atual.Execute(sql);
        }
    } catch (const Motor::ErroEngine&) {
    }
    return 0;
}
