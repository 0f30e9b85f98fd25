#pragma once
// Rotinas: small file and interface routines shared by the window and the database layer. They keep
// no state of their own, except the progress bar the window registers for AvancarProgresso.
//
// Failures that reach the caller raise Rotinas::ErroArquivo, with the numbers the ERP's runtime
// used for the same situations (53 file not found, 70 permission denied, 75 path/file access
// error, 76 path not found). util does not know the database engine; the layer turns an
// ErroArquivo into its own error form when it captures it.

#include <QString>

#include <stdexcept>

namespace Rotinas {

class ErroArquivo : public std::runtime_error {
public:
    ErroArquivo(long numero, const QString& descricao);
    long Numero() const noexcept { return numero_; }
    const QString& Descricao() const noexcept { return descricao_; }

    static constexpr long ArquivoNaoEncontrado = 53;
    static constexpr long PermissaoNegada = 70;
    static constexpr long ErroAcessoCaminho = 75;
    static constexpr long CaminhoNaoEncontrado = 76;

private:
    long numero_;
    QString descricao_;
};

// True when the file can be opened for reading. Lets pending window events run first. A folder, a
// missing file, a path with wildcard characters and a file that cannot be read count as absent.
bool ExisteArquivo(const QString& caminho);

// True when the path names a folder; false when it does not or cannot be examined.
bool ExisteDiretorio(const QString& caminho);

// Creates the folder (one level) unless it exists. A missing parent or a file of that name raises
// ErroArquivo.
void CriarDiretorio(const QString& caminho);

// Deletes the file, trying again for up to 10 seconds (by the platform's clock) while it still
// exists. Never fails; after the time limit the file may still be there.
void ApagarArquivo(const QString& caminho);

// Copies the file over the target (the target replaced); the ordinary copy of the platform.
// A failure raises ErroArquivo.
void CopiarArquivoSobre(const QString& origem, const QString& destino);

// Copies a file over its target, optionally deleting the source afterwards; a missing source does
// nothing. A failed copy raises ErroArquivo; so does a target that is the source itself (however
// its path is written), which is left as it is (75).
void CopiarArquivo(const QString& origem, const QString& destino, bool apagarOrigem = false);

// Renames a file over its target; a missing source does nothing. A failed rename raises ErroArquivo;
// so does a new name that names the file itself, which is left as it is (75).
void RenomearArquivo(const QString& antigo, const QString& novo);

// The digits 0 to 9 of the text, in their order.
QString SomenteNumeros(const QString& texto);

// The main window's progress bar, as AvancarProgresso sees it. The window registers its bar.
class BarraProgresso {
public:
    virtual ~BarraProgresso() = default;
    virtual int Valor() const = 0;
    virtual int Maximo() const = 0;
    virtual void DefinirValor(int valor) = 0;
};

// Registers the bar AvancarProgresso advances (nullptr: none). The bar must outlive the registration.
void DefinirBarraProgresso(BarraProgresso* barra);

// Lets pending events run, then raises the registered bar by one (never past its maximum). Does
// nothing without a bar; never fails.
void AvancarProgresso();

// A control that can take the focus, as DefinirFoco sees it.
class ControleFocavel {
public:
    virtual ~ControleFocavel() = default;
    virtual bool Visivel() const = 0;
    virtual bool Habilitado() const = 0;
    virtual void ReceberFoco() = 0;
};

// Gives the control the focus when it is visible and enabled; its failures reach the caller.
void DefinirFoco(ControleFocavel& controle);

}  // namespace Rotinas
