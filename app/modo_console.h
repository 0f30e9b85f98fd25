#pragma once
// The headless mode of the program, for servers and scripts: the same start-up checks and runs as
// the window, in the current folder, with message boxes as text.
//
//   converte --consultar [--itens 3,7,128] [--regras FILE] [--exportar FILE]
//   converte --atualizar [--itens 3,7,128] [--regras FILE] [--sim]
//   converte --desfazer JOURNAL [--sim]
//   converte --exportar-regras FILE
//   converte --verificar-ncm [--tabela-ncm FILE] [--exportar FILE]
//   converte --corrigir-ncm [--tabela-ncm FILE] [--sim]
//
// Exit status: 0 a finished run; 1 a start-up gate or a failure that ended the program, or a run
// stopped by an error; 2 a usage error; 3 an update declined at the confirmation.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct OpcoesConsole {
    bool gravar = false;                    // --atualizar
    bool sim = false;                       // --sim
    bool ajuda = false;                     // --help
    std::optional<std::vector<int>> itens;  // --itens, 1-based
    QString exportar;                       // --exportar FILE (with --consultar)
    QString desfazer;                       // --desfazer JOURNAL
    QString regras;                         // --regras FILE
    QString exportarRegras;                 // --exportar-regras FILE
    QString tabelaNCM;                      // --tabela-ncm FILE
    bool verificarNCM = false;              // --verificar-ncm
    bool corrigirNCM = false;               // --corrigir-ncm
};

inline constexpr int kSaidaConcluida = 0;
inline constexpr int kSaidaFalha = 1;
inline constexpr int kSaidaUso = 2;
inline constexpr int kSaidaRecusada = 3;

// True when the arguments ask for the headless mode (any argument starting with "--").
bool PedeModoConsole(const QStringList& argumentos);

// Reads the arguments (without the program name); nullopt and a message in `erro` when they are
// not valid.
std::optional<OpcoesConsole> LerOpcoesConsole(const QStringList& argumentos, QString& erro);

// The usage text.
QString TextoUsoConsole();

// Runs the headless mode and returns the exit status. Installs its own platform for the run.
int ExecutarModoConsole(const QStringList& argumentos);
