#pragma once
// Texts as the ERP writes them: the line break of its messages and reports, and its Trim.

#include "dblayer/camada_basedados.h"
#include "engine/constantes.h"
#include "engine/erro.h"

#include <QString>
#include <QVariant>

#include <exception>
#include <memory>
#include <optional>

namespace Camada {

// Carriage return and line feed, the line break of every message and report.
inline const QString CRLF = QStringLiteral("\r\n");

// What the wrong-password boxes add after the ERP's sentence (which names the version 9): the
// password did not match.
inline const QString kSenhaNaoConfere =
    QStringLiteral("A senha configurada neste programa não confere com a senha da base de dados.");

// Removes leading and trailing blanks (spaces only, as the ERP's Trim does).
QString Aparar(const QString& texto);

// Apostrophes doubled, for a value spliced between apostrophes.
QString DobrarApostrofos(const QString& texto);

}  // namespace Camada
