#pragma once
// The list of rules as the routines see it: item texts, a check mark on each item, the current item
// and the list's click notification. The window binds it to its check-box list; the headless mode
// uses it bare. Like the list it stands for, it raises the click notification whenever a check
// mark is set or cleared and whenever the current item is set (also to the same value), but not
// when items are added or removed.

#include <QString>

#include <functional>
#include <vector>

class ListaTabelas {
public:
    // What changed, for the window that mirrors the list.
    enum class Mudanca { Itens, Texto, Marca, ItemAtual, Habilitada };

    int Quantidade() const { return static_cast<int>(itens_.size()); }
    const QString& Texto(int indice) const;
    void DefinirTexto(int indice, const QString& texto);
    bool Marcado(int indice) const;
    // Sets or clears the check mark and raises the click notification.
    void Marcar(int indice, bool marcado);
    void Adicionar(const QString& texto);
    void Limpar();

    // -1 when there is no current item.
    int ItemAtual() const { return itemAtual_; }
    // Makes the item current (the window scrolls to it) and raises the click notification.
    void DefinirItemAtual(int indice);

    bool Habilitada() const { return habilitada_; }
    void DefinirHabilitada(bool habilitada);

    // The list's click notification (the routines re-evaluate the update button on it).
    std::function<void()> aoClicar;
    // Called after every change, with the item concerned (-1 for the whole list).
    std::function<void(Mudanca, int)> aoMudar;

private:
    struct Item {
        QString texto;
        bool marcado = false;
    };
    void Verificar(int indice) const;
    void Avisar(Mudanca mudanca, int indice);
    void Clicar();

    std::vector<Item> itens_;
    int itemAtual_ = -1;
    bool habilitada_ = true;
};
