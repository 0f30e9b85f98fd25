#include "app/ferramentas/desfazer.h"

#include "app/condicao_regra.h"
#include "app/execucao_regra.h"
#include "dblayer/camada_basedados.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <unordered_map>

namespace {

constexpr int kNumeros = 4;
constexpr int kValores = 7;
// The closing message lists at most this many codes of products left alone.
constexpr qsizetype kCodigosListados = 100;

QString LiteralNumero(const QVariant& valor) {
    return QLocale::c().toString(valor.toDouble(), 'g', QLocale::FloatingPointShortest);
}

bool TemHora(const QVariant& valor) {
    return valor.toDateTime().time() != QTime(0, 0);
}

// "Codigo = '...' AND Base_PIS = 100 AND ... AND DATA_WEB = <date>": the product still holds the
// values the journal says it was given.
QString CondicaoValores(Camada_BaseDados& base, const LinhaDiario& linha) {
    QString condicao = CondicaoProduto(linha.codigo);
    for (int campo = 0; campo < kValores; ++campo) {
        const QString nome = QString::fromLatin1(kCamposAtualizados[campo]);
        const QVariant& valor = linha.depois[campo];
        condicao += QStringLiteral(" AND ") + nome;
        if (valor.isNull())
            condicao += QStringLiteral(" IS NULL");
        else if (campo < kNumeros)
            condicao += QStringLiteral(" = ") + LiteralNumero(valor);
        else
            condicao += QStringLiteral(" =") + base.Con_DataHora(valor, TemHora(valor), true, true);
    }
    return condicao;
}

void EnfileirarAnteriores(Camada_BaseDados& base, const LinhaDiario& linha) {
    for (int campo = 0; campo < kValores; ++campo) {
        const QString nome = QString::fromLatin1(kCamposAtualizados[campo]);
        const QVariant& valor = linha.antes[campo];
        if (valor.isNull())
            base.EDITAR_CampoValor(nome, QVariant(), 1);
        else if (campo < kNumeros)
            // The exact number: the decimal type would round it to four places.
            base.EDITAR_CampoValor(nome, LiteralNumero(valor), 1);
        else if (TemHora(valor))
            base.EDITAR_CampoValor(nome, valor.toDateTime(), 4);
        else
            base.EDITAR_CampoValor(nome, valor.toDate(), 3);
    }
}

bool MesmoValor(const QVariant& a, const QVariant& b, int campo) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (campo < kNumeros) return a.toDouble() == b.toDouble();
    return a.toDateTime() == b.toDateTime();
}

bool MesmosValores(const ValoresProduto& a, const ValoresProduto& b) {
    for (int campo = 0; campo < kValores; ++campo)
        if (!MesmoValor(a[campo], b[campo], campo)) return false;
    return true;
}

// The seven values each coded product holds now, by code (every row of a code).
std::unordered_map<QString, std::vector<ValoresProduto>> ValoresAtuais(Camada_BaseDados& base) {
    QString sql = QStringLiteral("SELECT CODIGO");
    for (const char* campo : kCamposAtualizados) sql += QStringLiteral(", ") + QString::fromLatin1(campo);
    sql += QStringLiteral(" FROM TABELA_PRO WHERE CODIGO IS NOT NULL");
    qint16 tempo = 270;
    auto registros = base.CONSULTA_Carregar(sql, false, true, tempo);
    std::vector<Motor::FieldPtr> campos;
    for (int coluna = 0; coluna <= kValores; ++coluna) campos.push_back(registros->Campo(coluna));
    std::unordered_map<QString, std::vector<ValoresProduto>> atuais;
    for (; !registros->Eof(); registros->MoveNext()) {
        ValoresProduto valores;
        for (int campo = 0; campo < kValores; ++campo) valores[campo] = campos[campo + 1]->Value();
        atuais[campos[0]->Value().toString()].push_back(std::move(valores));
    }
    registros->Close();
    return atuais;
}

}  // namespace

ResultadoDesfazer DesfazerDiario(Camada_BaseDados& base, const std::vector<LinhaDiario>& linhas,
                                 DiarioExecucao& diario, const QString& origem, const QDateTime& agora) {
    // Which lines there is something to undo for, followed product by product from its values now,
    // the last line first: a product that holds what the line wrote goes back to the line's "before"
    // values; one that already holds them (its rule never ran: a run killed before it) has nothing
    // to undo and stays out of the undo's journal, so that undoing the undo leaves it alone too; one
    // that holds anything else changed since and is listed. A code of several rows is not followed:
    // each of its lines is tried, the UPDATE's condition deciding.
    std::unordered_map<QString, std::vector<ValoresProduto>> atuais = ValoresAtuais(base);
    QStringList alterados;
    QSet<QString> listados;
    const auto listar = [&](const QString& codigo) {
        if (!listados.contains(codigo)) {
            listados.insert(codigo);
            alterados << codigo;
        }
    };
    std::vector<const LinhaDiario*> desfazer;
    desfazer.reserve(linhas.size());
    for (auto linha = linhas.rbegin(); linha != linhas.rend(); ++linha) {
        const auto atual = atuais.find(linha->codigo);
        if (atual == atuais.end() || atual->second.size() != 1) {
            desfazer.push_back(&*linha);
            continue;
        }
        ValoresProduto& valores = atual->second.front();
        if (MesmosValores(valores, linha->depois)) {
            desfazer.push_back(&*linha);
            valores = linha->antes;
        } else if (!MesmosValores(valores, linha->antes)) {
            listar(linha->codigo);
        }
    }

    // The undo's own journal: the products it changes, the values now and the values to come back.
    std::vector<LinhaDiario> proprias;
    proprias.reserve(desfazer.size());
    for (const LinhaDiario* linha : desfazer) {
        LinhaDiario propria = *linha;
        propria.quando = agora;
        propria.operacao = kOperacaoDesfazer;
        propria.regra = origem;
        std::swap(propria.antes, propria.depois);
        proprias.push_back(std::move(propria));
    }
    diario.Registrar(proprias);

    base.EDITAR_Limpar();
    QSet<QString> restaurados;
    for (const LinhaDiario& propria : proprias) {
        // propria.depois holds the values before the run; propria.antes what the run wrote.
        LinhaDiario linha = propria;
        std::swap(linha.antes, linha.depois);
        EnfileirarAnteriores(base, linha);
        base.EDITAR_Executar_UPDATE(QStringLiteral("TABELA_PRO"), CondicaoValores(base, linha), true, false,
                                    270);
        if (base.RegistrosAfetados > 0)
            restaurados.insert(linha.codigo);
        else
            listar(linha.codigo);
    }
    ResultadoDesfazer resultado;
    resultado.restaurados = static_cast<qint32>(restaurados.size());
    for (const QString& codigo : alterados)
        if (!restaurados.contains(codigo)) resultado.alterados << codigo;
    return resultado;
}

QString TextoConfirmacaoDesfazer(const QString& caminhoDiario, qsizetype produtos) {
    return QStringLiteral("O diário %1 registra %2 alteração(ões) de produtos.")
               .arg(QFileInfo(caminhoDiario).fileName())
               .arg(produtos) +
           QStringLiteral(
               "\r\n\r\nOs produtos que ainda têm os valores gravados por aquela execução voltarão "
               "aos valores anteriores; os que foram alterados depois dela não serão mexidos.") +
           QStringLiteral(
               "\r\n\r\nVocê deseja continuar?\r\n\r\nClique em SIM para iniciar\r\nClique em NÃO "
               "caso não concorde");
}

QString TextoFinalDesfazer(const ResultadoDesfazer& resultado, const QString& caminhoNovoDiario) {
    QString texto = QStringLiteral("Operação finalizada.\r\n\r\n");
    texto += resultado.restaurados < 1
                 ? QStringLiteral("Nenhum produto voltou aos valores anteriores.")
                 : QStringLiteral("%1 produto(s) voltou(voltaram) aos valores anteriores.")
                       .arg(resultado.restaurados);
    if (!resultado.alterados.isEmpty()) {
        texto += QStringLiteral(
                     "\r\n\r\n%1 produto(s) alterado(s) depois da atualização não foi(foram) mexido(s): ")
                     .arg(resultado.alterados.size());
        texto += resultado.alterados.mid(0, kCodigosListados).join(QStringLiteral(", "));
        if (resultado.alterados.size() > kCodigosListados)
            texto += QStringLiteral(" e mais %1").arg(resultado.alterados.size() - kCodigosListados);
        texto += QLatin1Char('.');
    }
    return texto + TextoDiario(caminhoNovoDiario);
}
