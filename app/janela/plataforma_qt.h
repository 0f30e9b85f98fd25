#pragma once
// The platform of the window program: message boxes and the file dialog are Qt widgets; ending the
// program releases the database layer first, so no lock file is left behind. Everything else is the
// console implementation's.

#include "util/plataforma_console.h"

class PlataformaQt : public Plataforma::PlataformaConsole {
public:
    int MostrarMensagem(const Plataforma::CaixaMensagem& caixa) override;
    QString EscolherArquivo(const Plataforma::DialogoArquivo& dialogo) override;
    QString EscolherArquivoSalvar(const Plataforma::DialogoArquivo& dialogo) override;
    [[noreturn]] void Encerrar(int codigo) override;
};

// Installs Qt's own Brazilian Portuguese translation (qtbase_pt_BR, from Qt's translations folder),
// so the standard dialogs (file dialog, message box buttons) speak the user's language. False when
// the translation is not installed; the dialogs then stay in English.
bool InstalarTraducaoQt();
