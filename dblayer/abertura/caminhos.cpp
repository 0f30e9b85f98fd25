/*
 * Platform path helpers: the separator, resolving relative paths against the current folder, the
 * profile folder, and a lock-file check that counts an engine failure as in use.
 */
#include "dblayer/abertura/caminhos.h"

#include "engine/objetos.h"
#include "util/plataforma.h"
#include "util/rotinas.h"

#include <QDir>
#include <QFileInfo>

namespace Camada {

QString Separador() {
    return QString(QDir::separator());
}

QString CaminhoAbsoluto(const QString& caminho) {
    // Empty and absolute paths come back unchanged, so an empty path never turns into the current
    // folder.
    if (caminho.isEmpty() || QFileInfo(caminho).isAbsolute()) return caminho;
    return QDir::toNativeSeparators(QDir(Plataforma::Atual().PastaAtual()).filePath(caminho));
}

QString PastaPerfil() {
    return Plataforma::PastaPerfil();
}

bool BloqueioEmUso(const QString& caminhoBloqueio) {
    if (!Rotinas::ExisteArquivo(caminhoBloqueio)) return false;
    try {
        return Motor::Engine().ArquivoBloqueioEmUso(caminhoBloqueio);
    } catch (const std::exception&) {
        return true;  // when in doubt, leave the copy to whoever may be using it
    }
}

}  // namespace Camada
