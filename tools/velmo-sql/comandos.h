#pragma once
// The commands of velmo-sql. A command is one function in its own cmd_<name>.cpp and one row of
// the table in comandos.cpp; main.cpp parses the common arguments and reports errors.

#include "engine/objetos.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace VelmoSql {

// Exit statuses.
inline constexpr int kSucesso = 0;
inline constexpr int kErroMotor = 1;  // the engine raised an error ("erro N: description")
inline constexpr int kErroUso = 2;    // bad command line

struct Argumentos {
    QString arquivo;      // FILE
    QString senha;        // bare password: --password, else the configured one
    QStringList valores;  // the arguments after FILE
    // ";pwd=" + senha, as OpenDatabase takes it.
    QString Conexao() const { return QStringLiteral(";pwd=") + senha; }
};

// Raised by a command for a usage error (wrong number of arguments...).
struct ErroUso {
    QString mensagem;
};

struct Comando {
    const char* nome;
    const char* uso;  // the arguments after the command name, for the usage text
    int (*executar)(const Argumentos&);
    // True when the command reads options of its own: "--name" arguments the shell does not know
    // are passed on among the values instead of being refused.
    bool opcoesProprias = false;
};

const std::vector<Comando>& Comandos();

// Output helpers shared by the commands (UTF-8 on standard output).
void EscreverLinha(const QString& linha);
// A value as the shell prints it: null \N, dates YYYY-MM-DD[ HH:MM:SS], booleans True/False,
// numbers in their shortest exact form with a point, text with \t \n \r \\ escaped.
QString FormatarValor(const QVariant& valor);
QString EscaparTexto(const QString& texto);

int ComandoCreate(const Argumentos& argumentos);
int ComandoExec(const Argumentos& argumentos);
int ComandoQuery(const Argumentos& argumentos);
int ComandoDemo(const Argumentos& argumentos);

}  // namespace VelmoSql
