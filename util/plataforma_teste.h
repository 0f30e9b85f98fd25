#pragma once
// The platform for tests: message boxes are answered from a script and recorded with their exact
// text, title, buttons, icon and default button; "end the program" is recorded and unwinds with
// Plataforma::ProgramaEncerrado instead of ending the process; the clock and the random numbers
// can be pinned.

#include "util/plataforma_console.h"

#include <QMap>

#include <deque>
#include <optional>
#include <vector>

namespace Plataforma {

struct ProgramaIniciado {
    QString programa;
    QStringList argumentos;
};

class PlataformaTeste : public PlataformaConsole {
public:
    // Scripted state; tests set these directly.
    std::deque<int> respostas;              // next answers; empty: the default button answers
    std::deque<QString> arquivosEscolhidos;  // next answers of the file dialog; empty: cancel
    std::deque<QString> arquivosSalvos;      // next answers of the save dialog; empty: cancel
    std::vector<CaixaMensagem> caixas;       // every box shown, in order
    std::vector<DialogoArquivo> dialogos;
    std::optional<int> encerradoCom;         // set when the program was ended
    std::vector<ProgramaIniciado> iniciados;
    bool iniciarFunciona = true;
    QMap<QString, QString> variaveis;        // overrides of the environment
    // File systems by folder: a folder listed here, or inside one, has that file system; any other
    // folder the real one.
    QMap<QString, SistemaArquivos> sistemasArquivos;
    std::optional<QString> pastaAtual;
    QString titulo = QStringLiteral("Converte");
    QString nomeExecutavel = QStringLiteral("Converte");
    std::optional<QString> pastaPrograma;
    int versaoMaior = 11, versaoMenor = 2, versaoRevisao = 2;
    std::optional<QDateTime> agora;
    mutable std::optional<double> segundos;  // fixed seconds since midnight
    double passoSegundos = 0;           // added to `segundos` at each reading (a clock that moves)
    std::deque<double> aleatorios;      // next random numbers; empty: real ones
    int eventosProcessados = 0;
    long long milissegundosDormidos = 0;

    int MostrarMensagem(const CaixaMensagem& caixa) override;
    QString EscolherArquivo(const DialogoArquivo& dialogo) override;
    QString EscolherArquivoSalvar(const DialogoArquivo& dialogo) override;
    [[noreturn]] void Encerrar(int codigo) override;
    void ProcessarEventos() override;
    QString PastaAtual() const override;
    bool MudarPasta(const QString& pasta) override;
    QString VariavelAmbiente(const QString& nome) const override;
    SistemaArquivos SistemaArquivosDe(const QString& pasta) const override;
    QString TituloPrograma() const override { return titulo; }
    QString NomeExecutavel() const override { return nomeExecutavel; }
    QString PastaPrograma() const override;
    int VersaoMaior() const override { return versaoMaior; }
    int VersaoMenor() const override { return versaoMenor; }
    int VersaoRevisao() const override { return versaoRevisao; }
    bool IniciarPrograma(const QString& programa, const QStringList& argumentos) override;
    QDateTime Agora() const override;
    double SegundosDesdeMeiaNoite() const override;
    double Aleatorio() override;
    void Dormir(int milissegundos) override;

    // The texts of the boxes shown so far.
    QStringList Textos() const;
};

// Installs a PlataformaTeste for the life of the object and restores the previous platform after.
class PlataformaTesteInstalada {
public:
    PlataformaTesteInstalada();
    ~PlataformaTesteInstalada();
    PlataformaTesteInstalada(const PlataformaTesteInstalada&) = delete;
    PlataformaTesteInstalada& operator=(const PlataformaTesteInstalada&) = delete;
    PlataformaTeste* operator->() { return teste_; }
    PlataformaTeste& operator*() { return *teste_; }

private:
    PlataformaTeste* teste_;
    std::unique_ptr<Interface> anterior_;
};

}  // namespace Plataforma
