/*
 * Implements the test platform by recording each call in its public fields and answering from
 * their scripts, falling back to the console behaviour when a script or override is empty.
 * PlataformaTesteInstalada puts one in the shared slot for a scope and hands back the previous
 * implementation afterwards.
 */
#include "util/plataforma_teste.h"

#include <QDir>
#include <QFileInfo>

namespace Plataforma {

int PlataformaTeste::MostrarMensagem(const CaixaMensagem& caixa) {
    caixas.push_back(caixa);
    // A scripted answer is returned as given, even one the box's buttons could not produce.
    if (!respostas.empty()) {
        const int resposta = respostas.front();
        respostas.pop_front();
        return resposta;
    }
    switch (caixa.botoes) {
        case Botoes::OK: return RespostaOK;
        case Botoes::SimNao: return caixa.botaoPadrao == 2 ? RespostaNao : RespostaSim;
        case Botoes::RepetirCancelar: return caixa.botaoPadrao == 2 ? RespostaCancelar : RespostaRepetir;
    }
    return RespostaOK;
}

namespace {

// The next scripted answer of a file dialog; none left is a cancel.
QString Proxima(std::deque<QString>& respostas) {
    if (respostas.empty()) return {};
    QString escolhida = respostas.front();
    respostas.pop_front();
    return escolhida;
}

}  // namespace

QString PlataformaTeste::EscolherArquivo(const DialogoArquivo& dialogo) {
    dialogos.push_back(dialogo);
    return Proxima(arquivosEscolhidos);
}

QString PlataformaTeste::EscolherArquivoSalvar(const DialogoArquivo& dialogo) {
    dialogos.push_back(dialogo);
    return Proxima(arquivosSalvos);
}

void PlataformaTeste::Encerrar(int codigo) {
    encerradoCom = codigo;
    // Throwing keeps the [[noreturn]] promise without ending the test process; encerradoCom is set
    // first so it survives the unwinding.
    throw ProgramaEncerrado{codigo};
}

void PlataformaTeste::ProcessarEventos() {
    ++eventosProcessados;
    PlataformaConsole::ProcessarEventos();
}

QString PlataformaTeste::PastaAtual() const { return pastaAtual ? *pastaAtual : PlataformaConsole::PastaAtual(); }

bool PlataformaTeste::MudarPasta(const QString& pasta) {
    // The folder is only faked when pastaAtual was set; otherwise the real current folder changes.
    if (pastaAtual) {
        pastaAtual = pasta;
        return true;
    }
    return PlataformaConsole::MudarPasta(pasta);
}

namespace {

QString PastaComparavel(const QString& pasta) {
    const QFileInfo info(pasta);
    const QString canonica = info.canonicalFilePath();
    // A folder that does not exist has no canonical path, so its cleaned absolute path is used;
    // keys and the folder asked about are normalised the same way.
    return canonica.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonica;
}

}  // namespace

SistemaArquivos PlataformaTeste::SistemaArquivosDe(const QString& pasta) const {
    const QString procurada = PastaComparavel(pasta);
    qsizetype melhor = -1;
    // The real file system stays the answer when no key matches.
    SistemaArquivos sistema = PlataformaConsole::SistemaArquivosDe(pasta);
    for (auto it = sistemasArquivos.constBegin(); it != sistemasArquivos.constEnd(); ++it) {
        const QString chave = PastaComparavel(it.key());
        const bool dentro = procurada == chave || procurada.startsWith(chave + QLatin1Char('/'));
        // The longest matching key wins: with keys "/mnt" and "/mnt/rede", the folder
        // "/mnt/rede/x" takes the second. The slash test keeps "/mntx" outside "/mnt".
        if (dentro && chave.size() > melhor) {
            melhor = chave.size();
            sistema = it.value();
        }
    }
    return sistema;
}

QString PlataformaTeste::VariavelAmbiente(const QString& nome) const {
    auto it = variaveis.find(nome);
    if (it != variaveis.end()) return *it;
    return PlataformaConsole::VariavelAmbiente(nome);
}

QString PlataformaTeste::PastaPrograma() const {
    return pastaPrograma ? *pastaPrograma : PlataformaConsole::PastaPrograma();
}

bool PlataformaTeste::IniciarPrograma(const QString& programa, const QStringList& argumentos) {
    iniciados.push_back({programa, argumentos});
    return iniciarFunciona;
}

QDateTime PlataformaTeste::Agora() const { return agora ? *agora : PlataformaConsole::Agora(); }

double PlataformaTeste::SegundosDesdeMeiaNoite() const {
    if (!segundos) return PlataformaConsole::SegundosDesdeMeiaNoite();
    const double lido = *segundos;
    // Returns the reading, then advances: with segundos 86399.5 and passoSegundos 1, this call
    // returns 86399.5 and the next 0.5.
    double proximo = lido + passoSegundos;
    if (proximo >= 86400) proximo -= 86400;  // the clock wraps at midnight
    segundos = proximo;
    return lido;
}

double PlataformaTeste::Aleatorio() {
    if (aleatorios.empty()) return PlataformaConsole::Aleatorio();
    const double valor = aleatorios.front();
    aleatorios.pop_front();
    return valor;
}

// No real pause; tests read the total instead.
void PlataformaTeste::Dormir(int milissegundos) { milissegundosDormidos += milissegundos; }

QStringList PlataformaTeste::Textos() const {
    QStringList textos;
    for (const auto& caixa : caixas) textos << caixa.texto;
    return textos;
}

PlataformaTesteInstalada::PlataformaTesteInstalada() {
    auto teste = std::make_unique<PlataformaTeste>();
    // The raw pointer is taken before ownership moves into the slot; it stays valid until the
    // destructor replaces the installation.
    teste_ = teste.get();
    anterior_ = Definir(std::move(teste));
}

PlataformaTesteInstalada::~PlataformaTesteInstalada() { Definir(std::move(anterior_)); }

}  // namespace Plataforma
