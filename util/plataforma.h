#pragma once
// The platform seam: everything the program takes from the operating system or the window system.
// The layer and the window call Plataforma::Atual(); the program installs the Qt implementation,
// tests install PlataformaTeste, which scripts answers and records every message box.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace Plataforma {

enum class Botoes { OK, SimNao, RepetirCancelar };
enum class Icone { Nenhum, Pergunta, Aviso, Critico };

// Answers of a message box, with the values the ERP's code compares against.
enum Resposta : int { RespostaOK = 1, RespostaCancelar = 2, RespostaRepetir = 4, RespostaSim = 6, RespostaNao = 7 };

struct CaixaMensagem {
    QString texto;
    QString titulo;  // empty: the program's title
    Botoes botoes = Botoes::OK;
    Icone icone = Icone::Nenhum;
    int botaoPadrao = 1;  // 1 = first button, 2 = second button
    bool operator==(const CaixaMensagem&) const = default;
};

struct DialogoArquivo {
    QString titulo;
    QString pastaInicial;
    QString nomeArquivo;  // suggested file name
    QString filtro;       // Qt filter syntax, e.g. "Texto (*.txt)"
};

// What the file system holding a folder allows. The database engine chooses its journal by it: a
// file that stations on other machines may open must never be in WAL mode.
struct SistemaArquivos {
    bool rede = false;            // a network file system (NFS, SMB/CIFS, ...)
    bool somenteLeitura = false;  // nothing can be created or changed in the folder
    // Mounted read-only (a CD, a read-only mount): no one, whatever their rights, changes a file
    // there. A folder that only this user may not write can still be written by others.
    bool montagemSomenteLeitura = false;
    bool operator==(const SistemaArquivos&) const = default;
};

// Thrown by an implementation whose "end the program" must not end the process (tests).
// Deliberately not a std::exception, so handlers that catch engine or std errors let it through.
struct ProgramaEncerrado {
    int codigo = 0;
};

class Interface {
public:
    virtual ~Interface() = default;

    // Shows a modal box and returns the answer (a Resposta value).
    virtual int MostrarMensagem(const CaixaMensagem& caixa) = 0;
    // Asks for a file to open; empty when the user cancels.
    virtual QString EscolherArquivo(const DialogoArquivo& dialogo) = 0;
    // Asks where to save a file (the dialog asks before replacing one); empty when the user cancels.
    virtual QString EscolherArquivoSalvar(const DialogoArquivo& dialogo) = 0;
    // Ends the program at once. Never returns.
    [[noreturn]] virtual void Encerrar(int codigo) = 0;
    virtual void ProcessarEventos() = 0;

    virtual QString PastaAtual() const = 0;
    virtual bool MudarPasta(const QString& pasta) = 0;
    virtual QString VariavelAmbiente(const QString& nome) const = 0;
    // The file system of the folder, as the operating system reports it.
    virtual SistemaArquivos SistemaArquivosDe(const QString& pasta) const = 0;

    virtual QString TituloPrograma() const = 0;
    virtual QString NomeExecutavel() const = 0;  // without folder and extension
    virtual QString PastaPrograma() const = 0;   // folder of the executable
    virtual int VersaoMaior() const = 0;
    virtual int VersaoMenor() const = 0;
    virtual int VersaoRevisao() const = 0;

    // Starts another program detached; false when it could not be started.
    virtual bool IniciarPrograma(const QString& programa, const QStringList& argumentos) = 0;

    virtual QDateTime Agora() const = 0;
    // Seconds since midnight, with fractions (the clock the ERP's pauses are measured with).
    virtual double SegundosDesdeMeiaNoite() const = 0;
    // A pseudo-random number in [0, 1).
    virtual double Aleatorio() = 0;
    // Lets time pass without holding the processor (pauses between retries).
    virtual void Dormir(int milissegundos) = 0;
};

// The implementation in use. Without one installed, a console implementation is used.
Interface& Atual();
// Installs an implementation and returns the previous one (tests restore it).
std::unique_ptr<Interface> Definir(std::unique_ptr<Interface> nova);

// The user's profile folder: USERPROFILE, or HOME where it is not set.
QString PastaPerfil();

// Shortcut for the common case.
int Mensagem(const QString& texto, Botoes botoes = Botoes::OK, Icone icone = Icone::Nenhum,
             const QString& titulo = {}, int botaoPadrao = 1);

}  // namespace Plataforma
