#pragma once
// The platform on Qt Core without a window: message boxes go to the standard streams and are
// answered with their default button. The window's implementation derives from it.

#include "util/plataforma.h"

namespace Plataforma {

class PlataformaConsole : public Interface {
public:
    int MostrarMensagem(const CaixaMensagem& caixa) override;
    QString EscolherArquivo(const DialogoArquivo& dialogo) override;
    QString EscolherArquivoSalvar(const DialogoArquivo& dialogo) override;
    [[noreturn]] void Encerrar(int codigo) override;
    void ProcessarEventos() override;

    QString PastaAtual() const override;
    bool MudarPasta(const QString& pasta) override;
    QString VariavelAmbiente(const QString& nome) const override;
    SistemaArquivos SistemaArquivosDe(const QString& pasta) const override;

    QString TituloPrograma() const override;
    QString NomeExecutavel() const override;
    QString PastaPrograma() const override;
    int VersaoMaior() const override;
    int VersaoMenor() const override;
    int VersaoRevisao() const override;

    bool IniciarPrograma(const QString& programa, const QStringList& argumentos) override;

    QDateTime Agora() const override;
    double SegundosDesdeMeiaNoite() const override;
    double Aleatorio() override;
    void Dormir(int milissegundos) override;
};

// Path of the running executable, read without needing a QCoreApplication.
QString CaminhoExecutavel();

}  // namespace Plataforma
