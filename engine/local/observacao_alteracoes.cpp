// SQLite must be built with the pre-update hook (Debian's libsqlite3 is); its declarations are
// only visible with this macro.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1

#include "engine/local/observacao_alteracoes.h"

#include "engine/local/dialeto/valores.h"
#include "engine/local/erros_sqlite.h"
#include "engine/valores_dialeto.h"

#include <sqlite3.h>

#include <cstring>

namespace Motor::Local {

ObservacaoAlteracoes::ObservacaoAlteracoes(sqlite3* conexao, const QString& tabela, std::vector<Coluna> colunas,
                                           std::shared_ptr<ObservadorAlteracoes> observador)
    : conexao_(conexao),
      tabela_(tabela.toUtf8()),
      colunas_(std::move(colunas)),
      observador_(std::move(observador)) {
    sqlite3_preupdate_hook(conexao_, &ObservacaoAlteracoes::AoAlterar, this);
    sqlite3_commit_hook(conexao_, &ObservacaoAlteracoes::AoConfirmar, this);
    sqlite3_rollback_hook(conexao_, &ObservacaoAlteracoes::AoDesfazer, this);
}

ObservacaoAlteracoes::~ObservacaoAlteracoes() {
    sqlite3_preupdate_hook(conexao_, nullptr, nullptr);
    sqlite3_commit_hook(conexao_, nullptr, nullptr);
    sqlite3_rollback_hook(conexao_, nullptr, nullptr);
}

QVariant ObservacaoAlteracoes::Valor(int campo, bool novo) const {
    if (campo < 0 || static_cast<size_t>(campo) >= colunas_.size()) Falhar(Erro::ItemNaoEncontrado);
    const Coluna& coluna = colunas_[static_cast<size_t>(campo)];
    sqlite3_value* valor = nullptr;
    if ((novo ? sqlite3_preupdate_new(conexao_, coluna.indice, &valor)
              : sqlite3_preupdate_old(conexao_, coluna.indice, &valor)) != SQLITE_OK ||
        !valor)
        Falhar(Erro::OperacaoInvalida);
    // The common stored forms straight to their values; the rest as a recordset reads them.
    const int tipoBruto = sqlite3_value_type(valor);
    const bool numero = tipoBruto == SQLITE_FLOAT || tipoBruto == SQLITE_INTEGER;
    switch (coluna.tipo) {
        case dbText:
        case dbMemo:
            if (tipoBruto == SQLITE_TEXT)
                return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(valor)),
                                                  sqlite3_value_bytes(valor)));
            break;
        case dbSingle:
        case dbDouble:
            if (numero) return QVariant(sqlite3_value_double(valor));
            break;
        case dbDate:
            if (numero) return QVariant(Dialeto::DataDeDias(sqlite3_value_double(valor)));
            break;
        default:
            break;
    }
    return ValorLido(coluna.tipo, ValorBruto(valor));
}

void ObservacaoAlteracoes::AoAlterar(void* contexto, sqlite3* /*conexao*/, int operacao, const char* banco,
                                     const char* tabela, long long /*chaveAntes*/, long long /*chaveDepois*/) {
    auto* observacao = static_cast<ObservacaoAlteracoes*>(contexto);
    if (operacao != SQLITE_UPDATE || observacao->falha_ || std::strcmp(banco, "main") != 0 ||
        sqlite3_stricmp(tabela, observacao->tabela_.constData()) != 0)
        return;
    // Nothing may leave through SQLite's frames: a failure is kept and refuses the commit.
    try {
        observacao->observador_->Alterando(*observacao);
    } catch (...) {
        observacao->falha_ = std::current_exception();
    }
}

int ObservacaoAlteracoes::AoConfirmar(void* contexto) {
    auto* observacao = static_cast<ObservacaoAlteracoes*>(contexto);
    if (!observacao->falha_) {
        try {
            observacao->observador_->Confirmando();
            return 0;
        } catch (...) {
            observacao->falha_ = std::current_exception();
        }
    }
    observacao->recusada_ = true;
    return 1;
}

void ObservacaoAlteracoes::AoDesfazer(void* contexto) {
    auto* observacao = static_cast<ObservacaoAlteracoes*>(contexto);
    // A rollback for any other reason than a refused commit undoes the rows the observer failed
    // on too: the statement's own error is the one to report.
    if (!observacao->recusada_) observacao->falha_ = nullptr;
    try {
        observacao->observador_->Desfeitas();
    } catch (...) {
        // What was undone is undone; an observer that cannot hear it keeps what it was told, which
        // names more rows than changed, never fewer.
    }
}

}  // namespace Motor::Local
