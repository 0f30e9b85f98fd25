#pragma once
// The window's tests: a fixture that opens the window Converte on the offscreen platform over a
// test database, and finds its controls by name.

#include "ambiente_converte.h"

#include "app/janela/janela_converte.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QSettings>

#include <memory>
#include <vector>

namespace TesteConverte {

class Janela : public AmbienteConverte {
protected:
    void SetUp() override {
        AmbienteConverte::SetUp();
        // The window's remembered marks and place go to this test's folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, pasta.path());
    }

    void TearDown() override {
        if (janela) {
            // Closing would end the program; the window just goes.
            janela->hide();
            janela.reset();
        }
        AmbienteConverte::TearDown();
    }

    void Abrir() { janela = std::make_unique<Converte>(); }

    // Shows the window and lets the activation that follows the first showing run.
    void MostrarEAtivar() {
        janela->show();
        for (int vez = 0; vez < 5; ++vez) QCoreApplication::processEvents();
    }

    template <class T>
    T* Controle(const char* nome) {
        T* controle = janela->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(controle, nullptr) << nome;
        return controle;
    }

    QRect Lugar(int esquerda, int topo, int largura, int altura) const {
        return {janela->PixelsX(esquerda), janela->PixelsY(topo), janela->PixelsX(largura),
                janela->PixelsY(altura)};
    }
    QPoint Ponto(int esquerda, int topo) const { return {janela->PixelsX(esquerda), janela->PixelsY(topo)}; }

    std::vector<bool> MarcasNaTela() {
        auto* lista = Controle<QListWidget>("lstTabelas");
        std::vector<bool> marcas;
        for (int i = 0; i < lista->count(); ++i)
            marcas.push_back(lista->item(i)->checkState() == Qt::Checked);
        return marcas;
    }

    void CriarComProdutos() {
        DadosBanco dados;
        dados.produtos = {
            {QStringLiteral("A1"), QStringLiteral("04032000"), 6,
             QStringLiteral("IOGURTE NATURAL")},                                                // item 7
            {QStringLiteral("D1"), QStringLiteral("04079000"), 6, QVariant()},                  // item 12
            {QStringLiteral("Z1"), QStringLiteral("03034600"), 1, QStringLiteral("BACALHAU")},  // PIS 1
        };
        Criar(dados);
    }

    std::unique_ptr<Converte> janela;
};

}  // namespace TesteConverte
