// Entry point of the schema tests. Started as "--segurar FILE", the executable instead plays the
// other program of the busy-database tests: it takes an exclusive lock on the database file,
// says "pronto" on its output, and holds the lock until its input closes.

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

int SegurarBanco(const char* caminho) {
    sqlite3* banco = nullptr;
    if (sqlite3_open_v2(caminho, &banco, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "nao abriu: %s\n", sqlite3_errmsg(banco));
        sqlite3_close(banco);
        return 2;
    }
    sqlite3_busy_timeout(banco, 10000);
    char* erro = nullptr;
    if (sqlite3_exec(banco, "BEGIN EXCLUSIVE", nullptr, nullptr, &erro) != SQLITE_OK) {
        std::fprintf(stderr, "nao bloqueou: %s\n", erro ? erro : "");
        sqlite3_free(erro);
        sqlite3_close(banco);
        return 3;
    }
    std::cout << "pronto" << std::endl;
    std::string linha;
    while (std::getline(std::cin, linha)) {
    }
    sqlite3_exec(banco, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(banco);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--segurar") == 0) return SegurarBanco(argv[2]);
    QCoreApplication aplicacao(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
