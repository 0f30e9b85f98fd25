#pragma once
// Shared set-up of the layer object's tests: a test platform whose profile folder, current folder
// and program folder all lie in a temporary folder, and helpers that build real database files
// through the engine.

#include "dblayer/camada_basedados.h"
#include "engine/objetos.h"
#include "tests/comum/texto_qt.h"
#include "util/configuracao.h"
#include "util/plataforma_teste.h"
#include "util/valores_programa.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <initializer_list>
#include <ostream>

namespace CamadaTeste {

inline const QString CRLF = QStringLiteral("\r\n");

// ";pwd=" followed by the password of the settings: what the window passes.
inline QString ArgumentoSenha() {
    return QStringLiteral(";pwd=") + Configuracao::SenhaBanco();
}

// The description the engine gives for a failure of `acao`.
template <class Acao>
QString DescricaoDe(Acao&& acao, long* numero = nullptr) {
    try {
        acao();
    } catch (const Motor::ErroEngine& erro) {
        if (numero) *numero = erro.Number();
        return erro.Description();
    }
    ADD_FAILURE() << "the action was expected to fail";
    return {};
}

class AmbienteCamada : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(raiz.isValid());
        QDir(raiz.path()).mkpath(QStringLiteral("perfil"));
        QDir(raiz.path()).mkpath(QStringLiteral("programa"));
        perfil = raiz.filePath(QStringLiteral("perfil"));
        programa = raiz.filePath(QStringLiteral("programa"));
        plataforma->variaveis.insert(QStringLiteral("USERPROFILE"), perfil);
        plataforma->pastaAtual = programa;
        plataforma->pastaPrograma = programa;
        plataforma->nomeExecutavel = QStringLiteral("Converte");
        plataforma->titulo = QStringLiteral("Converte");
        ValoresPrograma::DiretorioSistema = programa;
        ValoresPrograma::DiretorioInicial = programa;
        ValoresPrograma::CaminhoBancoPadrao.clear();
        ValoresPrograma::SenhaBanco = ArgumentoSenha();
    }

    void TearDown() override {
        LiberarBaseDados();
        ValoresPrograma::DiretorioSistema.clear();
        ValoresPrograma::DiretorioInicial.clear();
        ValoresPrograma::SenhaBanco.clear();
    }

    QString NoPrograma(const QString& nome) const { return QDir(programa).filePath(nome); }

    // Creates a closed database file with the given bare password and statements.
    static void CriarBanco(const QString& caminho, const QString& senha,
                           std::initializer_list<QString> comandos = {}) {
        auto banco = Motor::Engine().CreateDatabase(caminho, senha);
        for (const auto& comando : comandos) banco->Execute(comando, Motor::dbFailOnError);
        banco->Close();
    }

    // An ERP database of the Access kind with TABELA_CONFIG holding one record.
    void CriarBancoAccess(const QString& caminho, const QString& unidade = QStringLiteral("3"),
                          const QString& versao = QStringLiteral("'11.2'")) const {
        CriarBanco(caminho, Configuracao::SenhaBanco(),
                   {QStringLiteral("CREATE TABLE TABELA_CONFIG (MINHA_UN INTEGER, VERSAO TEXT(20))"),
                    QStringLiteral("INSERT INTO TABELA_CONFIG (MINHA_UN, VERSAO) VALUES (%1, %2)")
                        .arg(unidade, versao)});
    }

    static void EscreverArquivo(const QString& caminho, const QByteArray& conteudo) {
        QFile arquivo(caminho);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly)) << caminho.toStdString();
        arquivo.write(conteudo);
    }

    Plataforma::PlataformaTesteInstalada plataforma;
    QTemporaryDir raiz;
    QString perfil;
    QString programa;
};

}  // namespace CamadaTeste
