#include "engine/local/arquivo/politica_arquivo.h"

#include "engine/constantes.h"
#include "engine/local/erros_sqlite.h"
#include "util/plataforma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace Motor::Local {

namespace {

QString PastaReal(const QString& pasta) {
    const QString canonica = QFileInfo(pasta).canonicalFilePath();
    return canonica.isEmpty() ? QDir::cleanPath(QFileInfo(pasta).absoluteFilePath()) : canonica;
}

bool Dentro(const QString& pasta, const QString& raiz) {
    // A profile at the root would take in every folder of the machine.
    if (raiz.isEmpty() || raiz == QLatin1String("/")) return false;
    return pasta == raiz ||
           pasta.startsWith(raiz.endsWith(QLatin1Char('/')) ? raiz : raiz + QLatin1Char('/'));
}

}  // namespace

PoliticaArquivo PoliticaDoArquivo(const QString& caminho) {
    const QString pasta = PastaReal(QFileInfo(caminho).absolutePath());
    const Plataforma::SistemaArquivos sistema = Plataforma::Atual().SistemaArquivosDe(pasta);
    PoliticaArquivo politica;
    politica.rede = sistema.rede;
    politica.somenteLeitura = sistema.somenteLeitura;
    const QString perfil = Plataforma::PastaPerfil();
    politica.wal =
        !sistema.rede && !sistema.somenteLeitura && !perfil.isEmpty() && Dentro(pasta, PastaReal(perfil));
    return politica;
}

void ExigirArquivoComum(const QString& caminho) {
    struct stat dados {};
    if (::stat(QFile::encodeName(caminho).constData(), &dados) != 0) Falhar(Erro::ArquivoNaoEncontrado);
    if (S_ISDIR(dados.st_mode)) Falhar(Erro::ArquivoNaoEncontrado);
    if (!S_ISREG(dados.st_mode)) Falhar(Erro::FormatoNaoReconhecido);
}

bool CabecalhoEmWal(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) return false;
    const QByteArray cabecalho = arquivo.read(20);
    return cabecalho.size() == 20 && (cabecalho[18] == 2 || cabecalho[19] == 2);
}

}  // namespace Motor::Local
