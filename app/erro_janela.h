#pragma once
// Errors as the window's handlers report them: a number and a description read from the exception
// being handled, and the window's uniform report.

#include <QString>

struct ErroCapturado {
    long numero = 0;
    QString descricao;
};

// Reads the exception being handled; call it only inside a catch block. The platform's "end the
// program" (Plataforma::ProgramaEncerrado) is not an error: it is thrown again.
ErroCapturado ErroEmAndamento();

// "Ocorreu o erro " + number + " - " + description + CRLF + the routine's qualified name, in a box
// with only an OK button and the program's title.
void MostrarErroJanela(const ErroCapturado& erro, const QString& rotina);
