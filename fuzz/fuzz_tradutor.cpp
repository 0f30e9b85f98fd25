// Arbitrary text through the tokenizer and the dialect translator, over a fixed schema: every input
// must end in a translation or an engine error, never a crash, a hang or runaway memory.

#include "engine/erro.h"
#include "engine/local/dialeto/tradutor.h"

#include <cstddef>
#include <cstdint>

namespace {

using Motor::Local::DefinicaoCampo;

DefinicaoCampo Campo(const char* nome, int tipo, long tamanho, int posicao) {
    DefinicaoCampo campo;
    campo.nome = QString::fromLatin1(nome);
    campo.tipo = tipo;
    campo.tamanho = tamanho;
    campo.posicao = posicao;
    return campo;
}

// The tables of the dialect tests, and one saved query.
class EsquemaFixo : public Motor::Local::InformacaoEsquema {
public:
    std::optional<std::vector<DefinicaoCampo>> CamposDaTabela(const QString& nome) override {
        const QString tabela = nome.toUpper();
        if (tabela == QLatin1String("PRODUTO"))
            return std::vector<DefinicaoCampo>{Campo("CODIGO", 10, 10, 0), Campo("DESCRICAO", 10, 50, 1),
                                               Campo("NCM", 10, 10, 2),    Campo("GRUPO", 3, 2, 3),
                                               Campo("PRECO", 5, 8, 4),    Campo("QTD", 4, 4, 5),
                                               Campo("ATIVO", 1, 1, 6),    Campo("DATA", 8, 8, 7)};
        if (tabela == QLatin1String("GRUPO"))
            return std::vector<DefinicaoCampo>{Campo("CODIGO", 3, 2, 0), Campo("NOME", 10, 30, 1)};
        if (tabela == QLatin1String("MARCA"))
            return std::vector<DefinicaoCampo>{Campo("GRUPO", 3, 2, 0), Campo("MARCA", 10, 20, 1)};
        return std::nullopt;
    }
    std::optional<QString> SqlDaConsulta(const QString& nome) override {
        if (nome.toUpper() == QLatin1String("CARO"))
            return QStringLiteral("SELECT * FROM PRODUTO WHERE PRECO > 10");
        // A query that names itself: the translator must stop.
        if (nome.toUpper() == QLatin1String("CICLO")) return QStringLiteral("SELECT * FROM CICLO");
        return std::nullopt;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    static EsquemaFixo esquema;
    Motor::Local::Tradutor tradutor(esquema);
    const QString sql =
        QString::fromUtf8(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    for (const bool falharEmErro : {true, false}) {
        try {
            tradutor.Traduzir(sql, Motor::Local::OpcoesTraducao{falharEmErro});
        } catch (const Motor::ErroEngine&) {
        }
    }
    return 0;
}
