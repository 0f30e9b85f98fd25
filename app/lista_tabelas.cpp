/*
 * Keeps the rule items in a vector, with a current index and an enabled flag. Every call that
 * takes an index checks it first. Each change is reported through aoMudar with the item's index,
 * or -1 for the whole list. Marcar and DefinirItemAtual also call aoClicar, even when nothing
 * changed.
 */
#include "app/lista_tabelas.h"

#include "engine/erro.h"

// The valid range is 0 to Quantidade()-1. An empty list therefore refuses every index, including
// the -1 that ItemAtual reports.
void ListaTabelas::Verificar(int indice) const {
    // The list control's own error for a bad index: 381, invalid property array index.
    if (indice < 0 || indice >= Quantidade())
        throw Motor::ErroEngine(381, QStringLiteral("Índice de matriz de propriedade inválido"));
}

const QString& ListaTabelas::Texto(int indice) const {
    Verificar(indice);
    return itens_[static_cast<size_t>(indice)].texto;
}

void ListaTabelas::DefinirTexto(int indice, const QString& texto) {
    Verificar(indice);
    itens_[static_cast<size_t>(indice)].texto = texto;
    Avisar(Mudanca::Texto, indice);
}

bool ListaTabelas::Marcado(int indice) const {
    Verificar(indice);
    return itens_[static_cast<size_t>(indice)].marcado;
}

void ListaTabelas::Marcar(int indice, bool marcado) {
    Verificar(indice);
    auto& item = itens_[static_cast<size_t>(indice)];
    // Only a real change reaches the mirror, but the click below is raised either way.
    if (item.marcado != marcado) {
        item.marcado = marcado;
        Avisar(Mudanca::Marca, indice);
    }
    Clicar();
}

void ListaTabelas::Adicionar(const QString& texto) {
    itens_.push_back({texto, false});
    // The new item starts unchecked and is reported at its own index. For example, the third
    // Adicionar reports index 2.
    Avisar(Mudanca::Itens, Quantidade() - 1);
}

void ListaTabelas::Limpar() {
    itens_.clear();
    // No index survives the clear, so the current item goes back to -1. No click is raised.
    itemAtual_ = -1;
    Avisar(Mudanca::Itens, -1);
}

void ListaTabelas::DefinirItemAtual(int indice) {
    Verificar(indice);
    if (itemAtual_ != indice) {
        itemAtual_ = indice;
        Avisar(Mudanca::ItemAtual, indice);
    }
    Clicar();
}

void ListaTabelas::DefinirHabilitada(bool habilitada) {
    // Setting the same value again reports nothing.
    if (habilitada_ == habilitada) return;
    habilitada_ = habilitada;
    Avisar(Mudanca::Habilitada, -1);
}

// Both callbacks are optional: an empty std::function means nobody listens.
void ListaTabelas::Avisar(Mudanca mudanca, int indice) {
    if (aoMudar) aoMudar(mudanca, indice);
}

void ListaTabelas::Clicar() {
    if (aoClicar) aoClicar();
}
