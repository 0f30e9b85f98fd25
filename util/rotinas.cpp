#include "util/rotinas.h"

#include "util/plataforma.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace Rotinas {

namespace {

namespace fs = std::filesystem;

constexpr double kLimiteApagarSegundos = 10.0;
constexpr int kPausaApagarMilissegundos = 50;

BarraProgresso*& BarraRegistrada() {
    static BarraProgresso* barra = nullptr;
    return barra;
}

fs::path CaminhoNativo(const QString& caminho) {
    return fs::path(QFile::encodeName(caminho).toStdString());
}

QString Descricao(long numero) {
    switch (numero) {
        case ErroArquivo::ArquivoNaoEncontrado:
            return QStringLiteral("Arquivo não encontrado");
        case ErroArquivo::PermissaoNegada:
            return QStringLiteral("Permissão negada");
        case ErroArquivo::CaminhoNaoEncontrado:
            return QStringLiteral("Caminho não encontrado");
        default:
            return QStringLiteral("Erro de acesso ao caminho/arquivo");
    }
}

[[noreturn]] void Falhar(long numero) {
    throw ErroArquivo(numero, Descricao(numero));
}

// The runtime's number for a failed file operation, from the system's reason.
long NumeroDe(const std::error_code& erro, long seAusente) {
    switch (erro.value()) {
        case ENOENT:
        case ENOTDIR:
            return seAusente;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case EBUSY:
            return ErroArquivo::PermissaoNegada;
        default:
            return ErroArquivo::ErroAcessoCaminho;
    }
}

bool TemCuringa(const QString& caminho) {
    return caminho.contains(QLatin1Char('*')) || caminho.contains(QLatin1Char('?'));
}

bool SoEspacos(const QString& texto) {
    for (const QChar c : texto)
        if (c != QLatin1Char(' ')) return false;
    return true;
}

// The two paths name one file (the same path written otherwise, a link, a hard link): copying or
// renaming it onto itself would delete the only copy first.
bool MesmoArquivo(const QString& a, const QString& b) {
    std::error_code erro;
    return fs::equivalent(CaminhoNativo(a), CaminhoNativo(b), erro) && !erro;
}

}  // namespace

ErroArquivo::ErroArquivo(long numero, const QString& descricao)
    : std::runtime_error(QStringLiteral("%1: %2").arg(numero).arg(descricao).toStdString()),
      numero_(numero),
      descricao_(descricao) {}

bool ExisteArquivo(const QString& caminho) {
    try {
        Plataforma::Atual().ProcessarEventos();
        // Wildcards never name one file; a folder is not a file even where the system opens it.
        if (caminho.isEmpty() || TemCuringa(caminho) || QFileInfo(caminho).isDir()) return false;
        QFile arquivo(caminho);
        const bool abriu = arquivo.open(QIODevice::ReadOnly);
        arquivo.close();
        return abriu;
    } catch (const std::exception&) {
        return false;
    }
}

bool ExisteDiretorio(const QString& caminho) {
    if (caminho.isEmpty()) return false;
    std::error_code erro;
    return fs::is_directory(CaminhoNativo(caminho), erro);
}

void CriarDiretorio(const QString& caminho) {
    if (ExisteDiretorio(caminho)) return;
    if (caminho.isEmpty()) Falhar(ErroArquivo::CaminhoNaoEncontrado);
    std::error_code erro;
    fs::create_directory(CaminhoNativo(caminho), erro);
    if (erro) {
        // A file of that name is an access error; a missing parent is a path not found.
        Falhar(erro.value() == EEXIST ? ErroArquivo::ErroAcessoCaminho
                                      : NumeroDe(erro, ErroArquivo::CaminhoNaoEncontrado));
    }
}

void ApagarArquivo(const QString& caminho) {
    try {
        auto& plataforma = Plataforma::Atual();
        const double inicio = plataforma.SegundosDesdeMeiaNoite();
        for (;;) {
            if (!ExisteArquivo(caminho)) return;
            double passados = plataforma.SegundosDesdeMeiaNoite() - inicio;
            if (passados < 0) passados += 86400;  // the clock went past midnight
            if (passados >= kLimiteApagarSegundos) return;
            plataforma.ProcessarEventos();
            if (QFile::remove(caminho)) continue;
            // Held by someone else for now: give it a moment instead of spinning the processor.
            plataforma.Dormir(kPausaApagarMilissegundos);
        }
    } catch (const std::exception&) {
        // Deleting is a courtesy here; the caller goes on either way.
    }
}

void CopiarArquivoSobre(const QString& origem, const QString& destino) {
    if (QFileInfo(origem).isDir()) Falhar(ErroArquivo::ErroAcessoCaminho);
    if (!QFileInfo::exists(origem)) Falhar(ErroArquivo::ArquivoNaoEncontrado);
    if (MesmoArquivo(origem, destino)) Falhar(ErroArquivo::ErroAcessoCaminho);
    std::error_code erro;
    fs::copy_file(CaminhoNativo(origem), CaminhoNativo(destino), fs::copy_options::overwrite_existing, erro);
    if (erro) Falhar(NumeroDe(erro, ErroArquivo::CaminhoNaoEncontrado));
}

void CopiarArquivo(const QString& origem, const QString& destino, bool apagarOrigem) {
    if (!ExisteArquivo(origem)) return;
    if (MesmoArquivo(origem, destino)) Falhar(ErroArquivo::ErroAcessoCaminho);
    ApagarArquivo(destino);
    CopiarArquivoSobre(origem, destino);
    if (apagarOrigem) ApagarArquivo(origem);
}

void RenomearArquivo(const QString& antigo, const QString& novo) {
    if (!ExisteArquivo(antigo)) return;
    if (MesmoArquivo(antigo, novo)) Falhar(ErroArquivo::ErroAcessoCaminho);
    ApagarArquivo(novo);
    std::error_code erro;
    fs::rename(CaminhoNativo(antigo), CaminhoNativo(novo), erro);
    if (erro) Falhar(NumeroDe(erro, ErroArquivo::CaminhoNaoEncontrado));
}

QString SomenteNumeros(const QString& texto) {
    if (SoEspacos(texto)) return {};
    QString digitos;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digitos += c;
    return digitos;
}

void DefinirBarraProgresso(BarraProgresso* barra) {
    BarraRegistrada() = barra;
}

void AvancarProgresso() {
    try {
        Plataforma::Atual().ProcessarEventos();
        BarraProgresso* barra = BarraRegistrada();
        if (!barra) return;
        const int valor = barra->Valor();
        if (valor < barra->Maximo()) barra->DefinirValor(valor + 1);
    } catch (const std::exception&) {
        // A progress step must never interrupt the work it reports on.
    }
}

void DefinirFoco(ControleFocavel& controle) {
    if (controle.Visivel() && controle.Habilitado()) controle.ReceberFoco();
}

}  // namespace Rotinas
