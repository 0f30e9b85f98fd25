#include "engine/local/dialeto/tipos_pendentes.h"

#include "engine/constantes.h"
#include "engine/local/erros_sqlite.h"

namespace Motor::Local {

namespace {

// Markers are private-use characters, which no statement of the dialect writes outside a literal.
constexpr QChar InicioMarcador(0xE000);
constexpr QChar FimMarcador(0xE001);

bool Textual(int tipo) {
    return tipo == dbText || tipo == dbMemo;
}

}  // namespace

QString TiposPendentes::ComoTexto(const QString& sql, std::vector<ReferenciaColuna> colunas) {
    Texto texto;
    texto.marcador = InicioMarcador + QString::number(textos_.size()) + FimMarcador;
    texto.sql = sql;
    texto.colunas = std::move(colunas);
    textos_.push_back(std::move(texto));
    return textos_.back().marcador;
}

void TiposPendentes::CompararComLiteral(ReferenciaColuna coluna, Literal literal) {
    comparacoes_.push_back({std::move(coluna), literal});
}

void TiposPendentes::Resolver(const std::function<std::optional<int>(const ReferenciaColuna&)>& tipoDe) {
    for (const Comparacao& comparacao : comparacoes_) {
        const auto tipo = tipoDe(comparacao.coluna);
        if (!tipo || *tipo == dbLongBinary) continue;
        const bool textoContraOutro = Textual(*tipo) && comparacao.literal != Literal::Texto;
        const bool outroContraTexto = !Textual(*tipo) && comparacao.literal == Literal::Texto;
        if (textoContraOutro || outroContraTexto) Falhar(Erro::TipoIncompativel);
    }
    for (Texto& texto : textos_) {
        texto.data = !texto.colunas.empty();
        for (const ReferenciaColuna& coluna : texto.colunas) {
            const auto tipo = tipoDe(coluna);
            if (!tipo || *tipo != dbDate) {
                texto.data = false;
                break;
            }
        }
    }
}

QString TiposPendentes::Aplicar(QString sql) const {
    if (!sql.contains(InicioMarcador)) return sql;
    // Later markers may sit inside the SQL of earlier ones (MID(LEFT(D, 5), 1, 2)): replace from
    // the last one back, so each replacement brings in markers still to be replaced.
    for (auto it = textos_.rbegin(); it != textos_.rend(); ++it) {
        const QString valor =
            it->data ? QStringLiteral("velmo_texto_data(") + it->sql + QLatin1Char(')') : it->sql;
        sql.replace(it->marcador, valor);
    }
    return sql;
}

}  // namespace Motor::Local
