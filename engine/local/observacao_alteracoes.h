#pragma once
// Watching the rows UPDATE statements change in one table of a connection, for a caller that must
// know them before they are committed (the product update's journal). SQLite's pre-update hook hands
// each changed row's old and new values over as the statement changes it; its commit hook asks the
// observer before the transaction commits, and an observer that fails turns the commit into a
// rollback, the statement then raising the observer's own exception; its rollback hook tells the
// observer that what it was told is undone. A change is never committed before the observer has
// taken it, since SQLite makes it part of the file only at the commit the observer was asked about.

#include "engine/objetos.h"

#include <QByteArray>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;

namespace Motor::Local {

class ObservacaoAlteracoes final : private LinhaAlterada {
public:
    // A watched column: its position in the SQLite table and its engine type (dbText, dbDate, ...).
    struct Coluna {
        int indice = 0;
        int tipo = 0;
    };

    // Installs the hooks on `conexao` for the table named `tabela` in SQLite's schema.
    ObservacaoAlteracoes(sqlite3* conexao, const QString& tabela, std::vector<Coluna> colunas,
                         std::shared_ptr<ObservadorAlteracoes> observador);
    // Removes the hooks.
    ~ObservacaoAlteracoes();
    ObservacaoAlteracoes(const ObservacaoAlteracoes&) = delete;
    ObservacaoAlteracoes& operator=(const ObservacaoAlteracoes&) = delete;

    // The observer's failure that refused the last commit, handed over once (null when none).
    std::exception_ptr TomarFalha() {
        if (!recusada_) return nullptr;
        recusada_ = false;
        return std::exchange(falha_, nullptr);
    }

private:
    static void AoAlterar(void* contexto, sqlite3* conexao, int operacao, const char* banco,
                          const char* tabela, long long chaveAntes, long long chaveDepois);
    static int AoConfirmar(void* contexto);
    static void AoDesfazer(void* contexto);
    // LinhaAlterada, on the row the pre-update hook is telling of.
    QVariant Antes(int campo) const override { return Valor(campo, false); }
    QVariant Depois(int campo) const override { return Valor(campo, true); }
    QVariant Valor(int campo, bool novo) const;

    sqlite3* conexao_;
    QByteArray tabela_;
    std::vector<Coluna> colunas_;
    std::shared_ptr<ObservadorAlteracoes> observador_;
    // The observer's failure while told of a row: the commit is then refused with it.
    std::exception_ptr falha_;
    bool recusada_ = false;  // a commit was refused for falha_, not yet reported
};

}  // namespace Motor::Local
