// A second process for the schema tests:
//   esquema_auxiliar FILE TABLE   opens FILE through the engine and TABLE as a table-type recordset,
//                                 prints "pronto", and keeps both open until stdin closes.

#include "engine/objetos.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    const QStringList argumentos = aplicacao.arguments();
    if (argumentos.size() != 3) return 2;
    try {
        Motor::DatabasePtr banco = Motor::Engine().OpenDatabase(argumentos[1]);
        Motor::RecordsetPtr tabela = banco->OpenRecordset(argumentos[2], Motor::dbOpenTable);
        std::printf("pronto\n");
        std::fflush(stdout);
        std::string linha;
        while (std::getline(std::cin, linha)) {
        }
        tabela->Close();
        banco->Close();
        return 0;
    } catch (const Motor::ErroEngine& erro) {
        std::fprintf(stderr, "%s\n", erro.what());
        return 1;
    }
}
