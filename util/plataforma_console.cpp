#include "util/plataforma_console.h"

#include "util/versao_programa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace Plataforma {

namespace {
std::unique_ptr<Interface>& Instalada() {
    static std::unique_ptr<Interface> instancia;
    return instancia;
}
}  // namespace

Interface& Atual() {
    auto& instancia = Instalada();
    if (!instancia) instancia = std::make_unique<PlataformaConsole>();
    return *instancia;
}

std::unique_ptr<Interface> Definir(std::unique_ptr<Interface> nova) {
    auto anterior = std::move(Instalada());
    Instalada() = std::move(nova);
    return anterior;
}

int Mensagem(const QString& texto, Botoes botoes, Icone icone, const QString& titulo, int botaoPadrao) {
    return Atual().MostrarMensagem(CaixaMensagem{texto, titulo, botoes, icone, botaoPadrao});
}

QString CaminhoExecutavel() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

int PlataformaConsole::MostrarMensagem(const CaixaMensagem& caixa) {
    std::fprintf(stderr, "%s\n", caixa.texto.toLocal8Bit().constData());
    std::fflush(stderr);
    switch (caixa.botoes) {
        case Botoes::OK: return RespostaOK;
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
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

QString PlataformaConsole::PastaAtual() const { return QDir::toNativeSeparators(QDir::currentPath()); }

bool PlataformaConsole::MudarPasta(const QString& pasta) { return QDir::setCurrent(pasta); }

QString PlataformaConsole::VariavelAmbiente(const QString& nome) const {
    return qEnvironmentVariable(nome.toLocal8Bit().constData());
}

QString PlataformaConsole::TituloPrograma() const {
    if (QCoreApplication::instance() && !QCoreApplication::applicationName().isEmpty())
        return QCoreApplication::applicationName();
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
    return agora.msecsSinceStartOfDay() / 1000.0;
}

double PlataformaConsole::Aleatorio() { return QRandomGenerator::global()->generateDouble(); }

void PlataformaConsole::Dormir(int milissegundos) { QThread::msleep(static_cast<unsigned long>(milissegundos)); }

}  // namespace Plataforma
