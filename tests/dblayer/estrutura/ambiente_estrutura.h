#pragma once
// Shared fixture of the schema tests: a layer object working on an Access database in a temporary
// folder, the test platform recording every box, and a readable dump of a database's schema.

#include "dblayer/camada_basedados.h"
#include "engine/erro.h"
#include "engine/objetos.h"
#include "tests/comum/texto_qt.h"
#include "util/plataforma_teste.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace teste_estrutura {

// One line per table, field and index, in the engine's order, with the properties the schema
// engine changes. Two databases with the same dump have the same schema.
inline QString DescreverEsquema(Motor::Database& banco) {
    QStringList linhas;
    Motor::Colecao<Motor::TableDef>& tabelas = banco.TableDefs();
    for (int t = 0; t < tabelas.Count(); ++t) {
        Motor::TableDefPtr tabela = tabelas.Item(t);
        linhas << QStringLiteral("TABELA %1").arg(tabela->Name());
        Motor::Colecao<Motor::Field>& campos = tabela->Fields();
        for (int c = 0; c < campos.Count(); ++c) {
            Motor::FieldPtr campo = campos.Item(c);
            linhas << QStringLiteral("  CAMPO %1 tipo=%2 tamanho=%3 padrao=%4")
                          .arg(campo->Name())
                          .arg(campo->Type())
                          .arg(campo->Size())
                          .arg(campo->DefaultValue());
        }
        Motor::Colecao<Motor::Index>& indices = tabela->Indexes();
        for (int i = 0; i < indices.Count(); ++i) {
            Motor::IndexPtr indice = indices.Item(i);
            linhas << QStringLiteral("  INDICE %1 (%2) primario=%3 unico=%4")
                          .arg(indice->Name(), indice->Fields().join(QLatin1Char(',')))
                          .arg(indice->Primary())
                          .arg(indice->Unique());
        }
    }
    return linhas.join(QLatin1Char('\n'));
}

inline bool TemTabela(Motor::Database& banco, const QString& nome) {
    try {
        banco.TableDefs().Item(nome);
        return true;
    } catch (const Motor::ErroEngine&) {
        return false;
    }
}

inline bool TemCampo(Motor::Database& banco, const QString& tabela, const QString& campo) {
    try {
        banco.TableDefs().Item(tabela)->Fields().Item(campo);
        return true;
    } catch (const Motor::ErroEngine&) {
        return false;
    }
}

inline Motor::IndexPtr Indice(Motor::Database& banco, const QString& tabela, const QString& indice) {
    try {
        return banco.TableDefs().Item(tabela)->Indexes().Item(indice);
    } catch (const Motor::ErroEngine&) {
        return nullptr;
    }
}

// A layer object on a new Access database (no password) in a temporary folder.
class TesteAccess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta_.isValid());
        caminho_ = pasta_.filePath(QStringLiteral("Velmo.mdb"));
        Motor::Engine().CreateDatabase(caminho_)->Close();
        Reabrir();
    }
    void TearDown() override {
        if (camada_.BancoDados) camada_.BancoDados->Close();
    }

    void Reabrir() {
        if (camada_.BancoDados) camada_.BancoDados->Close();
        camada_.BancoDados = Motor::Engine().OpenDatabase(caminho_);
        camada_.TipoBancoDados = 0;
    }

    Motor::Database& Banco() { return *camada_.BancoDados; }
    void Executar(const QString& sql) { Banco().Execute(sql, Motor::dbFailOnError); }

    QVariant Valor(const QString& sql) {
        Motor::RecordsetPtr registros = Banco().OpenRecordset(sql, Motor::dbOpenSnapshot);
        QVariant valor = registros->Eof() ? QVariant() : registros->Campo(0)->Value();
        registros->Close();
        return valor;
    }

    Plataforma::PlataformaTesteInstalada plataforma_;
    QTemporaryDir pasta_;
    QString caminho_;
    Camada_BaseDados camada_;
};

}  // namespace teste_estrutura
