#include "util/plataforma.h"
#include "util/versao.h"
#include "util/versao_programa.h"

#include <cstdio>

int main() {
    auto& plataforma = Plataforma::Atual();
    const QString texto = QStringLiteral(VELMO_NOME_PROGRAMA) +
                          TextoVersao(plataforma.VersaoMaior(), plataforma.VersaoMenor(), plataforma.VersaoRevisao());
    std::printf("%s\n", texto.toUtf8().constData());
    return 0;
}
