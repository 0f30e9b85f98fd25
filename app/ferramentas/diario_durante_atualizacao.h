#pragma once
// The journal of an update run on a product table the engine watches (a local file): each rule's
// UPDATE hands over the rows it changes, with their values before and after, and their lines are
// appended and forced to disk when the statement is about to commit. A product is thus never changed
// without its line on disk, and the journal names exactly the products the run changed, with the
// values they held at that moment, even if another station changed them since the count. A server's
// table, whose statements the engine does not see, is journaled by reading first (execucao_regra.h).

#include <QDateTime>
#include <QString>

#include <memory>

class Camada_BaseDados;
class DiarioExecucao;

class DiarioDuranteAtualizacao {
public:
    // Starts watching the products of `base` for `diario`; null when the engine cannot watch them.
    static std::unique_ptr<DiarioDuranteAtualizacao> Iniciar(Camada_BaseDados& base, DiarioExecucao& diario);
    // Stops watching.
    ~DiarioDuranteAtualizacao();
    DiarioDuranteAtualizacao(const DiarioDuranteAtualizacao&) = delete;
    DiarioDuranteAtualizacao& operator=(const DiarioDuranteAtualizacao&) = delete;

    // The rule whose UPDATE comes next (its list text) and the time its lines carry.
    void DefinirRegra(const QString& texto, const QDateTime& quando);

private:
    class Observador;
    DiarioDuranteAtualizacao(Camada_BaseDados& base, std::shared_ptr<Observador> observador);

    Camada_BaseDados& base_;
    std::shared_ptr<Observador> observador_;
};
