/*
 * Helpers for the schema tests turn engine state into plain text that tests compare as strings.
 * Descrever walks a TableDef's Fields and then its Indexes. Linhas reads a snapshot recordset,
 * formatting each value through Valor. Shell and SegurarTabelaEmOutroProcesso run separate
 * executables whose paths come from build macros. BancoNovo gives each test a new database file in
 * its own temporary folder, and Reabrir closes and reopens that same file so a test can check what
 * was stored.
 */
#include "tests/engine/local/esquema/apoio_esquema.h"

#include <QDateTime>
#include <QStringList>

namespace TesteEsquema {

namespace {

// The null check comes first, so a null date or bool never reaches the formatting branches.
// Doubles use 'g' with 15 digits, so 10.5 reads as "10.5" and 20.0 as "20". Other types fall to
// QVariant::toString.
QString Valor(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull()) return QStringLiteral("\\N");
    if (valor.typeId() == QMetaType::QDateTime)
        return valor.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (valor.typeId() == QMetaType::Bool)
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (valor.typeId() == QMetaType::Double) return QString::number(valor.toDouble(), 'g', 15);
    return valor.toString();
}

QString Sim(bool valor) {
    return valor ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

// Lines follow the collections' own order, fields before indexes, so comparing two descriptions
// also compares that order. The counter flag is read from the dbAutoIncrField bit of Attributes. A
// name the database lacks makes Item raise rather than return null.
QString Descrever(Motor::Database& banco, const QString& tabela) {
    QStringList linhas;
    Motor::TableDefPtr definicao = banco.TableDefs().Item(tabela);
    linhas << QStringLiteral("TABELA %1").arg(definicao->Name());
    Motor::Colecao<Motor::Field>& campos = definicao->Fields();
    for (int i = 0; i < campos.Count(); ++i) {
        Motor::FieldPtr c = campos.Item(i);
        // DefaultValue is printed as stored, so a text default keeps its quotes, e.g. padrao='SP',
        // and an empty one prints as padrao= with nothing after it.
        linhas << QStringLiteral("  %1 tipo=%2 tamanho=%3 padrao=%4 obrigatorio=%5 vazio=%6 contador=%7")
                      .arg(c->Name())
                      .arg(c->Type())
                      .arg(c->Size())
                      .arg(c->DefaultValue())
                      .arg(Sim(c->Required()), Sim(c->AllowZeroLength()),
                           Sim((c->Attributes() & Motor::dbAutoIncrField) != 0));
    }
    Motor::Colecao<Motor::Index>& indices = definicao->Indexes();
    for (int i = 0; i < indices.Count(); ++i) {
        Motor::IndexPtr x = indices.Item(i);
        // The index's field names are joined by ';' as Fields() returns them, e.g. NOME;-PRECO for
        // a descending second key.
        linhas << QStringLiteral("  INDICE %1 (%2) primario=%3 unico=%4 ignora=%5")
                      .arg(x->Name(), x->Fields().join(QLatin1Char(';')))
                      .arg(Sim(x->Primary()), Sim(x->Unique()), Sim(x->IgnoreNulls()));
    }
    return linhas.join(QLatin1Char('\n'));
}

// Any source the engine accepts as a snapshot works here: a statement, a table name or a saved
// query name. An empty result gives an empty string, and so does a single row holding one empty
// text.
QString Linhas(Motor::Database& banco, const QString& sql) {
    Motor::RecordsetPtr registros = banco.OpenRecordset(sql, Motor::dbOpenSnapshot);
    QStringList linhas;
    for (; !registros->Eof(); registros->MoveNext()) {
        QStringList valores;
        for (int i = 0; i < registros->Fields().Count(); ++i) valores << Valor(registros->Campo(i)->Value());
        linhas << valores.join(QLatin1Char('|'));
    }
    registros->Close();
    return linhas.join(QLatin1Char(';'));
}

// If the process does not finish within 60 seconds, or never starts, the result is the default
// SaidaShell: status -1 and empty texts. Otherwise the exit code and both streams are returned,
// decoded as UTF-8.
SaidaShell Shell(const QStringList& argumentos) {
    QProcess processo;
    processo.start(QStringLiteral(VELMO_SQL_EXECUTAVEL), argumentos);
    if (!processo.waitForFinished(60000)) return {};
    return {processo.exitCode(), QString::fromUtf8(processo.readAllStandardOutput()),
            QString::fromUtf8(processo.readAllStandardError())};
}

// Returns only after the helper has printed "pronto", which it does once the file and table are
// open. Output is accumulated across reads because the word may arrive in pieces. If the helper
// exits, or stays silent for 20 seconds, the loop ends and the result is null.
std::unique_ptr<QProcess> SegurarTabelaEmOutroProcesso(const QString& arquivo, const QString& tabela) {
    auto processo = std::make_unique<QProcess>();
    processo->start(QStringLiteral(VELMO_ESQUEMA_AUXILIAR), {arquivo, tabela});
    if (!processo->waitForStarted(20000)) return nullptr;
    QByteArray saida;
    while (!saida.contains("pronto") && processo->waitForReadyRead(20000))
        saida += processo->readAllStandardOutput();
    if (!saida.contains("pronto")) return nullptr;
    return processo;
}

// If ASSERT_TRUE fails, SetUp returns early and banco_ stays null, which is why TearDown checks it
// before closing.
void BancoNovo::SetUp() {
    ASSERT_TRUE(pasta_.isValid());
    banco_ = Motor::Engine().CreateDatabase(Caminho());
}

void BancoNovo::TearDown() {
    if (banco_) banco_->Close();
}

// Closing first makes the new handle read the file as stored. Definitions taken from the old
// handle belong to a closed database afterwards.
void BancoNovo::Reabrir() {
    banco_->Close();
    banco_ = Motor::Engine().OpenDatabase(Caminho());
}

}  // namespace TesteEsquema
