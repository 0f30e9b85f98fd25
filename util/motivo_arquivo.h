#pragma once
// Why a file could not be read or written, in the user's words ("arquivo não encontrado", "sem
// permissão"...), for the messages that name a file. Qt's own reason is the system's English text.

#include <QFileDevice>
#include <QString>

namespace Rotinas {

// The reason a file at `caminho` could not be opened, read or written through `arquivo` (its
// error() tells which); `gravar` when it was opened to be written.
QString MotivoFalhaArquivo(const QFileDevice& arquivo, const QString& caminho, bool gravar);

// The reason a file at `caminho` could not be created or replaced by a writer that is not a
// QFileDevice (a library that writes the file itself): judged from the path alone.
QString MotivoFalhaGravacao(const QString& caminho);

}  // namespace Rotinas
