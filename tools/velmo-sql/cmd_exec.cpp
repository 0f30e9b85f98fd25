#include "tools/velmo-sql/comandos.h"

#include <QFile>
#include <QTextStream>

namespace VelmoSql {

// velmo-sql exec FILE [--password P] SQL [SQL ...]: each statement with fail-on-error, its records
// affected printed as it completes; "-" alone reads the statements from standard input, one a line.
int ComandoExec(const Argumentos& argumentos) {
    if (argumentos.valores.isEmpty()) throw ErroUso{QStringLiteral("exec precisa de ao menos uma instrução")};
    const bool daEntrada = argumentos.valores.size() == 1 && argumentos.valores.front() == QLatin1String("-");
    Motor::DatabasePtr banco =
        Motor::Engine().OpenDatabase(argumentos.arquivo, false, false, argumentos.Conexao());
    auto executar = [&](const QString& sql) {
        banco->Execute(sql, Motor::dbFailOnError);
        EscreverLinha(QString::number(banco->RecordsAffected()));
        std::fflush(stdout);
    };
    if (daEntrada) {
        QFile entrada;
        if (!entrada.open(stdin, QIODevice::ReadOnly))
            throw ErroUso{QStringLiteral("não foi possível ler a entrada padrão")};
        QTextStream leitor(&entrada);
        leitor.setEncoding(QStringConverter::Utf8);
        QString linha;
        while (leitor.readLineInto(&linha)) {
            if (linha.endsWith(QLatin1Char('\r'))) linha.chop(1);
            if (linha.trimmed().isEmpty()) continue;
            executar(linha);
        }
    } else {
        for (const QString& sql : argumentos.valores) executar(sql);
    }
    banco->Close();
    return kSucesso;
}

}  // namespace VelmoSql
