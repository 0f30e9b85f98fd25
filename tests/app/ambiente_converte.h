#pragma once
// Shared set-up of the tool's tests: an ERP database built through the engine in a temporary
// folder that the test platform presents as the current folder, Brazilian regional settings, and
// an independent reading of which products each rule selects.

#include "app/regras_ncm.h"
#include "dblayer/camada_basedados.h"
#include "engine/objetos.h"
#include "util/configuracao.h"
#include "util/plataforma_teste.h"
#include "util/valores_programa.h"

#include <QDate>
#include <QDir>
#include "tests/comum/local_regional.h"

#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace TesteConverte {

inline const QString CRLF = QStringLiteral("\r\n");

struct Produto {
    QString codigo;
    QVariant ncm;  // null: no NCM
    int situacaoPIS = 6;
    QVariant descricao;  // null: no description
};

struct Opcao {
    int codigo;
    QVariant habilitado;  // null: a row with a null value
};

struct DadosBanco {
    std::optional<QVariant> versao =
        QVariant(QStringLiteral("11.02"));  // nullopt: TABELA_CONFIG without rows
    std::vector<Opcao> opcoes = {{9072, false}, {9122, false}, {9141, true}};
    std::vector<Produto> produtos;
    bool comTabelaHabilita = true;
};

inline QString Literal(const QVariant& valor) {
    if (valor.isNull()) return QStringLiteral("NULL");
    if (valor.typeId() == QMetaType::Bool)
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (valor.typeId() == QMetaType::Int) return QString::number(valor.toInt());
    QString texto = valor.toString();
    texto.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + texto + QLatin1Char('\'');
}

// Creates a closed ERP database at `caminho` with the program's password.
inline void CriarBanco(const QString& caminho, const DadosBanco& dados) {
    auto banco = Motor::Engine().CreateDatabase(caminho, Configuracao::SenhaBanco());
    auto executar = [&banco](const QString& sql) { banco->Execute(sql, Motor::dbFailOnError); };
    executar(QStringLiteral("CREATE TABLE TABELA_CONFIG (MINHA_UN INTEGER, VERSAO TEXT(20))"));
    if (dados.versao)
        executar(QStringLiteral("INSERT INTO TABELA_CONFIG (MINHA_UN, VERSAO) VALUES (1, %1)")
                     .arg(Literal(*dados.versao)));
    if (dados.comTabelaHabilita) {
        executar(QStringLiteral("CREATE TABLE TABELA_HABILITA (CODIGO LONG, HABILITADO YESNO)"));
        for (const Opcao& opcao : dados.opcoes)
            executar(QStringLiteral("INSERT INTO TABELA_HABILITA (CODIGO, HABILITADO) VALUES (%1, %2)")
                         .arg(opcao.codigo)
                         .arg(Literal(opcao.habilitado)));
    }
    executar(
        QStringLiteral("CREATE TABLE TABELA_PRO (CODIGO TEXT(20), DESCRICAO TEXT(120), NCM TEXT(10), "
                       "SITUACAO_TRIBUTARIA_PIS INTEGER, Base_PIS DOUBLE, Aliquota_PIS DOUBLE, "
                       "Base_Cofins DOUBLE, Aliquota_Cofins DOUBLE, DATA_ATUALIZADO DATETIME, "
                       "DATA_KVT DATETIME, DATA_WEB DATETIME)"));
    for (const Produto& produto : dados.produtos)
        executar(QStringLiteral(
                     "INSERT INTO TABELA_PRO (CODIGO, DESCRICAO, NCM, SITUACAO_TRIBUTARIA_PIS, Base_PIS, "
                     "Aliquota_PIS, Base_Cofins, Aliquota_Cofins) VALUES (%1, %2, %3, %4, 0, 0, 0, 0)")
                     .arg(Literal(produto.codigo), Literal(produto.descricao), Literal(produto.ncm))
                     .arg(produto.situacaoPIS));
    banco->Close();
}

// Which products a rule selects, worked out here from the rule's meaning and not from the
// program's statements: NCM beginning with the code, PIS situation 6 and, when the rule has
// keywords, one of them in the description (ignoring case, as the engine's LIKE does).
inline bool RegraSeleciona(const QString& codigo, const QString& palavrasChave, const Produto& produto) {
    if (produto.ncm.isNull() || produto.situacaoPIS != 6) return false;
    if (produto.ncm.toString().left(codigo.size()) != codigo) return false;
    if (palavrasChave.isEmpty()) return true;
    if (produto.descricao.isNull()) return false;
    for (const QString& pedaco : palavrasChave.split(QLatin1Char(';')))
        if (produto.descricao.toString().contains(pedaco.trimmed(), Qt::CaseInsensitive)) return true;
    return false;
}

inline int QuantosSeleciona(int item, const std::vector<Produto>& produtos) {
    const RegraNCM& regra = RegrasNCM()[static_cast<size_t>(item)];
    int quantos = 0;
    for (const Produto& produto : produtos)
        if (RegraSeleciona(QString::fromUtf8(regra.codigo), QString::fromUtf8(regra.palavrasChave), produto))
            ++quantos;
    return quantos;
}

using teste_comum::LocalRegional;

// The test platform with the temporary folder as the current folder and a fixed clock; the shared
// layer object is released after each test so the next one starts afresh.
class AmbienteConverte : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        plataforma->pastaAtual = pasta.path();
        plataforma->variaveis.insert(QStringLiteral("USERPROFILE"), pasta.path());
        plataforma->agora = QDateTime(kHoje, QTime(15, 42, 10));
    }

    void TearDown() override {
        LiberarBaseDados();
        ValoresPrograma::DiretorioSistema.clear();
        ValoresPrograma::DiretorioInicial.clear();
        ValoresPrograma::SenhaBanco.clear();
    }

    QString Banco() const { return QDir(pasta.path()).filePath(QStringLiteral("Velmo.mdb")); }
    void Criar(const DadosBanco& dados) { CriarBanco(Banco(), dados); }

    // One product's columns, read through the open layer object.
    QVariant LerProduto(const QString& codigo, const QString& coluna) {
        auto registros = BaseDados().BancoDados->OpenRecordset(
            QStringLiteral("SELECT %1 FROM TABELA_PRO WHERE CODIGO = %2").arg(coluna, Literal(codigo)),
            Motor::dbOpenSnapshot);
        QVariant valor;
        if (!registros->Eof()) valor = registros->Campo(0)->Value();
        registros->Close();
        return valor;
    }

    static inline const QDate kHoje = QDate(2024, 5, 17);

    LocalRegional regional{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    Plataforma::PlataformaTesteInstalada plataforma;
    QTemporaryDir pasta;
};

}  // namespace TesteConverte
