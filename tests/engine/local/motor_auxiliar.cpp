// A second process for the engine's tests. Commands:
//   abrir FILE compartilhado|exclusivo   opens through the engine, prints "pronto", waits for stdin to close
//   segurar FILE                         holds a write transaction with plain SQLite until stdin closes
//   inserir FILE PROC N                  inserts N rows of its own, each committed, then waits (60 s at
//                                        most) until it sees the other process's N rows; prints "visto X"
//   inserir-sem-fim FILE                 inserts rows one by one forever, printing each count (to be killed)
//   ler-repetindo FILE K                 K times opens, reads COUNT, MIN(N) and MAX(N) of T, closes; prints
//                                        "coerentes X incoerentes Y erros Z" (incoherent: MIN <> MAX, or a
//                                        count other than the first)
//   consultar FILE                       opens, prints "linhas N" (rows of T), tries an UPDATE, prints
//                                        "erro X" (0 when it worked)
// Given first, "--como-ninguem" drops to the user nobody, whom permission bits stop (tests run as
// root). Given first, "--estacao-rede" makes the process a station on another machine: the file's folder is
// on a network share for it (and is its profile folder too, where a local file would use WAL).

#include "engine/objetos.h"
#include "util/plataforma_teste.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

void Pronto(const char* texto = "pronto") {
    std::printf("%s\n", texto);
    std::fflush(stdout);
}

void EsperarEntrada() {
    std::string linha;
    while (std::getline(std::cin, linha)) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    QStringList argumentos = aplicacao.arguments();
    if (argumentos.value(1) == QLatin1String("--como-ninguem")) {
        argumentos.removeAt(1);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 5;
    }
    std::optional<Plataforma::PlataformaTesteInstalada> estacao;
    if (argumentos.value(1) == QLatin1String("--estacao-rede")) {
        argumentos.removeAt(1);
        const QString pasta = QFileInfo(argumentos.value(2)).absolutePath();
        estacao.emplace();
        (*estacao)->sistemasArquivos.insert(pasta, Plataforma::SistemaArquivos{true, false});
        (*estacao)->variaveis.insert(QStringLiteral("USERPROFILE"), pasta);
    }
    if (argumentos.size() < 3) return 2;
    const QString comando = argumentos[1];
    const QString arquivo = argumentos[2];
    try {
        if (comando == QLatin1String("abrir")) {
            auto banco =
                Motor::Engine().OpenDatabase(arquivo, argumentos.value(3) == QLatin1String("exclusivo"));
            Pronto();
            EsperarEntrada();
            banco->Close();
            return 0;
        }
        if (comando == QLatin1String("segurar")) {
            sqlite3* conexao = nullptr;
            if (sqlite3_open(arquivo.toUtf8().constData(), &conexao) != SQLITE_OK) return 3;
            if (sqlite3_exec(conexao, "BEGIN IMMEDIATE; UPDATE T SET N = N WHERE 0;", nullptr, nullptr,
                             nullptr) != SQLITE_OK)
                return 4;
            Pronto();
            EsperarEntrada();
            sqlite3_exec(conexao, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(conexao);
            return 0;
        }
        if (comando == QLatin1String("inserir")) {
            const int processo = argumentos.value(3).toInt();
            const int total = argumentos.value(4).toInt();
            auto banco = Motor::Engine().OpenDatabase(arquivo);
            const QString contagem =
                QStringLiteral("SELECT COUNT(*) AS N FROM T WHERE PROC <> %1").arg(processo);
            long visto = 0;
            for (int i = 0; i < total; ++i) {
                banco->Execute(QStringLiteral("INSERT INTO T (ID, PROC, N) VALUES ('%1-%2', %1, %2)")
                                   .arg(processo)
                                   .arg(i),
                               Motor::dbFailOnError);
                visto = std::max<long>(
                    visto, banco->OpenRecordset(contagem, Motor::dbOpenSnapshot)->Valor("N").toInt());
            }
            QElapsedTimer relogio;
            relogio.start();
            while (visto < total && relogio.elapsed() < 60000) {
                QThread::msleep(20);
                visto = banco->OpenRecordset(contagem, Motor::dbOpenSnapshot)->Valor("N").toInt();
            }
            std::printf("visto %ld\n", visto);
            banco->Close();
            return 0;
        }
        if (comando == QLatin1String("consultar")) {
            auto banco = Motor::Engine().OpenDatabase(arquivo);
            std::printf(
                "linhas %d\n",
                banco->OpenRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM T"), Motor::dbOpenSnapshot)
                    ->Valor("N")
                    .toInt());
            long numero = 0;
            try {
                banco->Execute(QStringLiteral("UPDATE T SET N = N + 1"), Motor::dbFailOnError);
            } catch (const Motor::ErroEngine& erro) {
                numero = erro.Number();
            }
            std::printf("erro %ld\n", numero);
            banco->Close();
            return 0;
        }
        if (comando == QLatin1String("ler-repetindo")) {
            const int vezes = argumentos.value(3).toInt();
            int coerentes = 0;
            int incoerentes = 0;
            int erros = 0;
            int primeiraContagem = -1;
            for (int i = 0; i < vezes; ++i) {
                try {
                    auto banco = Motor::Engine().OpenDatabase(arquivo);
                    auto registros = banco->OpenRecordset(
                        QStringLiteral("SELECT COUNT(*) AS C, MIN(N) AS A, MAX(N) AS B FROM T"),
                        Motor::dbOpenSnapshot);
                    const int contagem = registros->Valor("C").toInt();
                    if (primeiraContagem < 0) primeiraContagem = contagem;
                    const bool coerente =
                        contagem == primeiraContagem && registros->Valor("A") == registros->Valor("B");
                    ++(coerente ? coerentes : incoerentes);
                    registros->Close();
                    banco->Close();
                } catch (const Motor::ErroEngine&) {
                    ++erros;
                }
            }
            std::printf("coerentes %d incoerentes %d erros %d\n", coerentes, incoerentes, erros);
            return 0;
        }
        if (comando == QLatin1String("inserir-sem-fim")) {
            auto banco = Motor::Engine().OpenDatabase(arquivo);
            for (int i = 0;; ++i) {
                banco->Execute(QStringLiteral("INSERT INTO T (ID, PROC, N) VALUES ('k-%1', 9, %1)").arg(i),
                               Motor::dbFailOnError);
                std::printf("%d\n", i + 1);
                std::fflush(stdout);
            }
        }
    } catch (const Motor::ErroEngine& erro) {
        std::printf("erro %ld\n", erro.Number());
        return 1;
    }
    return 2;
}
