/*
 * Test helpers that turn engine query results into compact strings, start the helper process and
 * give each test a fresh database in a temporary folder. Consultar opens a snapshot recordset on
 * that database and passes it to Linhas, which formats every field with Texto, so whole results
 * can be compared as one string.
 */
#include "apoio.h"

#include <QDateTime>

namespace TesteMotor {

QString Texto(const QVariant& valor) {
    // Invalid and null values both print as \N.
    if (!valor.isValid() || valor.isNull()) return QStringLiteral("\\N");
    switch (valor.typeId()) {
        case QMetaType::Bool:
            return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::QDateTime: {
            const QDateTime data = valor.toDateTime();
            // A value at exactly 00:00 prints as a date alone.
            return data.toString(data.time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd")
                                                            : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        case QMetaType::Double:
            return QString::number(valor.toDouble(), 'g', 15);
        default:
            return valor.toString();
    }
}

QString Linhas(Motor::Recordset& registros) {
    QStringList linhas;
    while (!registros.Eof()) {
        QStringList campos;
        for (int i = 0; i < registros.Fields().Count(); ++i)
            campos << Texto(registros.Fields().Item(i)->Value());
        linhas << campos.join(QLatin1Char('|'));
        registros.MoveNext();
    }
    // Fields are joined by '|' and rows by ';', so two rows (1, A) and (2, B) give "1|A;2|B".
    return linhas.join(QLatin1Char(';'));
}

std::unique_ptr<QProcess> IniciarAuxiliar(const QStringList& argumentos, const char* esperar) {
    auto processo = std::make_unique<QProcess>();
    processo->setProcessChannelMode(QProcess::SeparateChannels);
    processo->start(QStringLiteral(VELMO_MOTOR_AUXILIAR), argumentos);
    // Returns nullptr if the process never starts, sends no line in time, or its first line
    // differs from esperar.
    if (!processo->waitForStarted(10000)) return nullptr;
    if (esperar) {
        while (!processo->canReadLine()) {
            if (!processo->waitForReadyRead(20000)) return nullptr;
        }
        const QByteArray linha = processo->readLine().trimmed();
        if (linha != esperar) {
            ADD_FAILURE() << "auxiliar respondeu: " << linha.constData();
            return nullptr;
        }
    }
    return processo;
}

void BancoTemporario::SetUp() {
    ASSERT_TRUE(pasta_.isValid());
    banco_ = Motor::Engine().CreateDatabase(Caminho());
}

void BancoTemporario::TearDown() {
    if (banco_) banco_->Close();
}

QString BancoTemporario::Consultar(const QString& sql) {
    auto registros = banco_->OpenRecordset(sql, Motor::dbOpenSnapshot);
    return Linhas(*registros);
}

}  // namespace TesteMotor
