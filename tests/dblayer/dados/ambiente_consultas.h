#pragma once
// Shared pieces of the query, command and editing tests: Brazilian regional settings, the test
// platform, a layer object on a database file of its own in a temporary folder, and the pending
// pairs read back as text.

#include "dblayer/camada_basedados.h"
#include "engine/erro.h"
#include "engine/objetos.h"
#include "tests/comum/texto_qt.h"
#include "util/configuracao.h"
#include "util/plataforma_teste.h"

#include "tests/comum/local_regional.h"

#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace teste_consultas {

inline const QString CRLF = QStringLiteral("\r\n");
inline const QLocale kBrasil(QLocale::Portuguese, QLocale::Brazil);

using teste_comum::LocalRegional;

// The pending field/value list as "campo=valor" texts, in order.
inline QStringList Pares(const Camada_BaseDados& camada) {
    QStringList pares;
    for (const auto& par : camada.EditarCampoValor) pares << par->comCampo + QLatin1Char('=') + par->comValor;
    return pares;
}

// A layer object with an Access database of its own (created with the program's password), the
// test platform and Brazilian regional settings. Members are destroyed in reverse order: the
// layer closes its database before the folder goes away.
class TesteCamada : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pasta_.isValid()); }

    // Creates the database file and hands it to the layer as an Access database.
    Motor::DatabasePtr Abrir(const QString& nome = QStringLiteral("Velmo.mdb")) {
        camada_.BancoDados =
            Motor::Engine().CreateDatabase(pasta_.filePath(nome), Configuracao::SenhaBanco());
        camada_.TipoBancoDados = 0;
        return camada_.BancoDados;
    }

    void Executar(const QString& sql) { camada_.BancoDados->Execute(sql, Motor::dbFailOnError); }

    // The value of one column of the first row of a statement, read straight from the engine.
    QVariant Ler(const QString& sql) {
        Motor::RecordsetPtr registros = camada_.BancoDados->OpenRecordset(sql, Motor::dbOpenSnapshot);
        QVariant valor;
        if (!registros->Eof()) valor = registros->Campo(0)->Value();
        registros->Close();
        return valor;
    }

    LocalRegional regional_{kBrasil};
    Plataforma::PlataformaTesteInstalada plataforma_;
    QTemporaryDir pasta_;
    Camada_BaseDados camada_;
};

}  // namespace teste_consultas
