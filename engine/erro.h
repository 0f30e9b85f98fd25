#pragma once
// The one exception type of the engine. Every failing operation raises it with the engine's
// number and a Portuguese description; the engine's error list (DBEngine::Errors) keeps every
// record of the last failure, the server's own records first after an ODBC failure.

#include <QString>

#include <exception>
#include <string>
#include <vector>

namespace Motor {

struct RegistroErro {
    long Number = 0;
    QString Description;
    QString Source;  // "DAO.Database", "ODBC.QueryDef", the driver's SQLSTATE, ...
};

class ErroEngine : public std::exception {
public:
    ErroEngine(long numero, QString descricao, QString origem = {})
        : numero_(numero), descricao_(std::move(descricao)), origem_(std::move(origem)),
          texto_(QStringLiteral("%1: %2").arg(numero_).arg(descricao_).toStdString()) {}

    long Number() const noexcept { return numero_; }
    const QString& Description() const noexcept { return descricao_; }
    const QString& Source() const noexcept { return origem_; }
    const char* what() const noexcept override { return texto_.c_str(); }

private:
    long numero_;
    QString descricao_;
    QString origem_;
    std::string texto_;
};

}  // namespace Motor
