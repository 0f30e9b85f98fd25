#include "app/demo_banco.h"
#include "tools/velmo-sql/comandos.h"

namespace VelmoSql {

namespace {

// A whole number option's value, or a usage error naming the option.
qint64 Numero(const QStringList& valores, qsizetype& posicao, const QString& opcao, qint64 minimo,
              qint64 maximo) {
    if (posicao + 1 >= valores.size()) throw ErroUso{opcao + QStringLiteral(" precisa de um valor")};
    bool valido = false;
    const qint64 numero = valores[++posicao].toLongLong(&valido);
    if (!valido || numero < minimo || numero > maximo)
        throw ErroUso{QStringLiteral("%1 deve ser um número de %2 a %3").arg(opcao).arg(minimo).arg(maximo)};
    return numero;
}

}  // namespace

// velmo-sql demo FILE [--produtos N] [--seed S]: an ERP database to try the tool on, with the
// configured password (--password is not taken: the tool opens the file with the configured one).
int ComandoDemo(const Argumentos& argumentos) {
    if (argumentos.arquivo.startsWith(QLatin1String("--")))
        throw ErroUso{QStringLiteral("o arquivo vem antes das opções")};
    OpcoesDemo opcoes;
    const QStringList& valores = argumentos.valores;
    for (qsizetype i = 0; i < valores.size(); ++i) {
        if (valores[i] == QLatin1String("--produtos"))
            opcoes.produtos = static_cast<int>(Numero(valores, i, valores[i], 0, 10'000'000));
        else if (valores[i] == QLatin1String("--seed"))
            opcoes.semente = static_cast<quint32>(Numero(valores, i, valores[i], 0, 4'294'967'295LL));
        else
            throw ErroUso{QStringLiteral("demo não aceita ") + valores[i]};
    }
    const ResumoDemo resumo = CriarBancoDemo(argumentos.arquivo, opcoes);
    EscreverLinha(QStringLiteral("%1: %2 produtos, %3 atendidos por alguma regra")
                      .arg(argumentos.arquivo)
                      .arg(resumo.produtos)
                      .arg(resumo.qualificados));
    return kSucesso;
}

}  // namespace VelmoSql
