// Converte: rewrites the PIS/Cofins fields of the Velmo ERP's products by NCM rules. Without
// arguments it opens its window; with --consultar or --atualizar it runs without one.

#include "app/janela/janela_converte.h"
#include "app/modo_console.h"
#include "app/janela/plataforma_qt.h"
#include "util/configuracao.h"
#include "util/plataforma.h"
#include "util/versao_programa.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char** argv) {
    QStringList argumentos;
    for (int i = 1; i < argc; ++i) argumentos << QString::fromLocal8Bit(argv[i]);

    if (PedeModoConsole(argumentos)) {
        QCoreApplication programa(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral(VELMO_NOME_PROGRAMA));
        return ExecutarModoConsole(argumentos);
    }

    QApplication programa(argc, argv);
    QApplication::setApplicationName(QStringLiteral(VELMO_NOME_PROGRAMA));
    InstalarTraducaoQt();
    Plataforma::Definir(std::make_unique<PlataformaQt>());
    try {
        Converte janela;
        janela.show();
        return QApplication::exec();
    } catch (const ConfiguracaoAusente& falta) {
        Plataforma::Mensagem(QString::fromUtf8(falta.what()), Plataforma::Botoes::OK,
                             Plataforma::Icone::Critico);
        return 1;
    }
}
