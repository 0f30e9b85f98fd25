/*
 * Implements the platform for a process without a window and owns the installed implementation.
 * Atual creates a PlataformaConsole on first use when nothing was installed, and Definir swaps
 * implementations, so every caller goes through that one shared slot. Queries go straight to Qt
 * Core or to system calls; message boxes print their text to standard error and answer with their
 * default button.
 */
#include "util/plataforma_console.h"

#include "util/versao_programa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace Plataforma {

namespace {
// A function-local static, so the slot exists before any caller needs it, whatever the order of
// static initialization.
std::unique_ptr<Interface>& Instalada() {
    static std::unique_ptr<Interface> instancia;
    return instancia;
}
}  // namespace

Interface& Atual() {
    auto& instancia = Instalada();
    // Filled lazily: once a test restores an empty slot, the next call installs a fresh console
    // again.
    if (!instancia) instancia = std::make_unique<PlataformaConsole>();
    return *instancia;
}

std::unique_ptr<Interface> Definir(std::unique_ptr<Interface> nova) {
    // The previous implementation may be empty when nothing had been used yet; passing it back to
    // Definir later restores that empty state.
    auto anterior = std::move(Instalada());
    Instalada() = std::move(nova);
    return anterior;
}

QString PastaPerfil() {
    auto& plataforma = Atual();
    const QString perfil = plataforma.VariavelAmbiente(QStringLiteral("USERPROFILE"));
    if (!perfil.isEmpty()) return perfil;
    return plataforma.VariavelAmbiente(QStringLiteral("HOME"));
}

int Mensagem(const QString& texto, Botoes botoes, Icone icone, const QString& titulo, int botaoPadrao) {
    return Atual().MostrarMensagem(CaixaMensagem{texto, titulo, botoes, icone, botaoPadrao});
}

QString CaminhoExecutavel() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
    // Without a QCoreApplication, the link the Linux kernel keeps for the running process is
    // resolved to the executable's real path.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

int PlataformaConsole::MostrarMensagem(const CaixaMensagem& caixa) {
    // Only the text is printed; title, icon and buttons are not shown.
    std::fprintf(stderr, "%s\n", caixa.texto.toLocal8Bit().constData());
    std::fflush(stderr);
    switch (caixa.botoes) {
        case Botoes::OK: return RespostaOK;
        // The default button decides: botaoPadrao 2 answers with the second button (Não), any
        // other value with the first (Sim).
        case Botoes::SimNao: return caixa.botaoPadrao == 2 ? RespostaNao : RespostaSim;
        case Botoes::RepetirCancelar: return caixa.botaoPadrao == 2 ? RespostaCancelar : RespostaRepetir;
    }
    return RespostaOK;
}

QString PlataformaConsole::EscolherArquivo(const DialogoArquivo&) { return {}; }

QString PlataformaConsole::EscolherArquivoSalvar(const DialogoArquivo&) { return {}; }

void PlataformaConsole::Encerrar(int codigo) {
    std::fflush(stdout);
    std::fflush(stderr);
    // exit() runs the engine's exit handlers, which close open databases and their lock files.
    std::exit(codigo);
}

void PlataformaConsole::ProcessarEventos() {
    // Without a QCoreApplication there is no event loop to run, so nothing happens.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

QString PlataformaConsole::PastaAtual() const { return QDir::toNativeSeparators(QDir::currentPath()); }

bool PlataformaConsole::MudarPasta(const QString& pasta) { return QDir::setCurrent(pasta); }

QString PlataformaConsole::VariavelAmbiente(const QString& nome) const {
    // An unset variable reads as an empty string.
    return qEnvironmentVariable(nome.toLocal8Bit().constData());
}

namespace {

// Magic numbers of statfs(2) for file systems shared between machines. FUSE counts as one: sshfs and
// the like are, and a local FUSE file system loses nothing by the rollback journal.
bool TipoDeRede(unsigned long tipo) {
    switch (tipo) {
        case 0x6969UL:      // NFS
        case 0x517BUL:      // SMB
        case 0xFF534D42UL:  // CIFS
        case 0xFE534D42UL:  // SMB2
        case 0x564CUL:      // NCP
        case 0x73757245UL:  // Coda
        case 0x5346414FUL:  // AFS
        case 0x6B414653UL:  // kAFS
        case 0x01021997UL:  // 9P
        case 0x00C36400UL:  // Ceph
        case 0x01161970UL:  // GFS2
        case 0x7461636FUL:  // OCFS2
        case 0x0BD00BD0UL:  // Lustre
        case 0x65735546UL:  // FUSE
            return true;
        default:
            return false;
    }
}

}  // namespace

SistemaArquivos PlataformaConsole::SistemaArquivosDe(const QString& pasta) const {
    SistemaArquivos sistema;
    // An empty folder means the current one.
    const QByteArray caminho = QFile::encodeName(pasta.isEmpty() ? QStringLiteral(".") : pasta);
    struct statfs dados {};
    // When statfs fails, the folder is reported as local.
    if (::statfs(caminho.constData(), &dados) == 0)
        sistema.rede = TipoDeRede(static_cast<unsigned long>(dados.f_type));
    struct statvfs montagem {};
    const bool montagemSomenteLeitura =
        ::statvfs(caminho.constData(), &montagem) == 0 && (montagem.f_flag & ST_RDONLY) != 0;
    sistema.montagemSomenteLeitura = montagemSomenteLeitura;
    // Also read-only when this process may not write the folder, which includes a folder that does
    // not exist, since access then fails.
    sistema.somenteLeitura = montagemSomenteLeitura || ::access(caminho.constData(), W_OK) != 0;
    return sistema;
}

QString PlataformaConsole::TituloPrograma() const {
    if (QCoreApplication::instance() && !QCoreApplication::applicationName().isEmpty())
        return QCoreApplication::applicationName();
    // Falls back to the executable's name, e.g. "/usr/bin/converte.bin" gives "converte".
    return NomeExecutavel();
}

QString PlataformaConsole::NomeExecutavel() const { return QFileInfo(CaminhoExecutavel()).completeBaseName(); }

QString PlataformaConsole::PastaPrograma() const {
    return QDir::toNativeSeparators(QFileInfo(CaminhoExecutavel()).absolutePath());
}

int PlataformaConsole::VersaoMaior() const { return VELMO_VERSAO_MAIOR; }
int PlataformaConsole::VersaoMenor() const { return VELMO_VERSAO_MENOR; }
int PlataformaConsole::VersaoRevisao() const { return VELMO_VERSAO_REVISAO; }

bool PlataformaConsole::IniciarPrograma(const QString& programa, const QStringList& argumentos) {
    return QProcess::startDetached(programa, argumentos);
}

QDateTime PlataformaConsole::Agora() const { return QDateTime::currentDateTime(); }

double PlataformaConsole::SegundosDesdeMeiaNoite() const {
    const QTime agora = QTime::currentTime();
    // Millisecond resolution: 13:00:00.250 gives 46800.25.
    return agora.msecsSinceStartOfDay() / 1000.0;
}

double PlataformaConsole::Aleatorio() { return QRandomGenerator::global()->generateDouble(); }

void PlataformaConsole::Dormir(int milissegundos) { QThread::msleep(static_cast<unsigned long>(milissegundos)); }

}  // namespace Plataforma
