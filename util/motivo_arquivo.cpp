/*
 * Turns a failed file opening or writing into a Portuguese reason for the user. MotivoFalhaArquivo
 * trusts the device's own error code first and falls back to examining the path, which is all
 * MotivoFalhaGravacao has to go on; both end in a generic sentence when nothing specific is found.
 */
#include "util/motivo_arquivo.h"

#include <QDir>
#include <QFileInfo>

namespace Rotinas {

namespace {

// What the path itself tells about a failed opening; empty when it tells nothing.
QString MotivoDoCaminho(const QString& caminho, bool gravar) {
    const QFileInfo arquivo(caminho);
    if (arquivo.isDir()) return QStringLiteral("o caminho é uma pasta");
    if (!gravar) {
        if (!arquivo.exists()) return QStringLiteral("arquivo não encontrado");
        if (!arquivo.isReadable()) return QStringLiteral("sem permissão para ler o arquivo");
        // A readable, existing file explains nothing, so the caller falls back to its generic
        // sentence.
        return {};
    }
    // For writing, the folder is examined before the file: a missing or non-folder parent explains
    // the failure whatever the file is.
    const QFileInfo pasta(arquivo.absolutePath());
    if (!pasta.exists()) return QStringLiteral("pasta não encontrada");
    if (!pasta.isDir()) return QStringLiteral("o caminho da pasta não é uma pasta");
    // An existing read-only file is named before the folder's rights, so a locked file in a
    // writable folder still gets its own reason.
    if (arquivo.exists() && !arquivo.isWritable())
        return QStringLiteral("sem permissão para gravar o arquivo");
    if (!pasta.isWritable()) return QStringLiteral("sem permissão para gravar na pasta");
    return {};
}

}  // namespace

QString MotivoFalhaArquivo(const QFileDevice& arquivo, const QString& caminho, bool gravar) {
    switch (arquivo.error()) {
        case QFileDevice::PermissionsError:
            return gravar ? QStringLiteral("sem permissão para gravar o arquivo")
                          : QStringLiteral("sem permissão para ler o arquivo");
        case QFileDevice::ResourceError:
            return QStringLiteral("sem espaço em disco ou sem recursos do sistema");
        case QFileDevice::WriteError:
            return QStringLiteral("falha ao gravar (o disco pode estar cheio)");
        case QFileDevice::ReadError:
            return QStringLiteral("falha ao ler o arquivo");
        default:
            break;
    }
    // Other codes, such as OpenError or no error at all, carry no reason of their own, so the path
    // is examined instead.
    const QString motivo = MotivoDoCaminho(caminho, gravar);
    if (!motivo.isEmpty()) return motivo;
    return gravar ? QStringLiteral("o arquivo não pôde ser gravado")
                  : QStringLiteral("o arquivo não pôde ser aberto");
}

QString MotivoFalhaGravacao(const QString& caminho) {
    const QString motivo = MotivoDoCaminho(caminho, true);
    return motivo.isEmpty() ? QStringLiteral("o arquivo não pôde ser gravado") : motivo;
}

}  // namespace Rotinas
