/*
 * Derives the lock-file name the engine keeps beside a database by upper-casing the file name and
 * replacing or appending ".LDB".
 */
#include "engine/objetos.h"

#include <QDir>
#include <QFileInfo>

namespace Motor {

QString NomeArquivoBloqueio(const QString& caminhoBanco) {
    const QFileInfo info(caminhoBanco);
    QString nome = info.fileName().toUpper();
    const QString trocado = QString(nome).replace(QStringLiteral(".MDB"), QStringLiteral(".LDB"));
    nome = trocado == nome ? nome + QStringLiteral(".LDB") : trocado;
    const QString pasta = info.path();
    // "dados.mdb" gives "DADOS.LDB", "c:/x/notas.db" gives "c:/x/NOTAS.DB.LDB", and a bare name
    // gets no folder.
    if (caminhoBanco.contains(QLatin1Char('/')) || caminhoBanco.contains(QDir::separator()))
        return QDir(pasta).filePath(nome);
    return nome;
}

}  // namespace Motor
