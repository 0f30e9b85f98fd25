#include "app/execucao_regra.h"

#include "app/condicao_regra.h"
#include "app/ferramentas/diario_execucao.h"
#include "dblayer/camada_basedados.h"
#include "engine/local/padrao_like.h"
#include "util/plataforma.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace {

// A query of a run: read-only, failures reach the caller, 270 seconds.
Motor::RecordsetPtr Consultar(Camada_BaseDados& base, const QString& sql) {
    qint16 tempo = 270;
    return base.CONSULTA_Carregar(sql, false, true, tempo);
}

qint32 Inteiro(const QVariant& valor) {
    return valor.isNull() ? 0 : static_cast<qint32>(valor.toLongLong());
}

}  // namespace

const QStringList& NomesCamposAtualizados() {
    static const QStringList nomes = [] {
        QStringList lista;
        for (const char* campo : kCamposAtualizados) lista << QString::fromLatin1(campo);
        return lista;
    }();
    return nomes;
}

QString ColunasAtualizadas() {
    return QStringLiteral(", ") + NomesCamposAtualizados().join(QStringLiteral(", "));
}

ResultadoRegra ContarRegra(Camada_BaseDados& base, const QString& condicao) {
    auto registros = Consultar(base, QStringLiteral("SELECT COUNT(*) AS QUANTOS, COUNT(CODIGO) AS COM_CODIGO "
                                                    "FROM TABELA_PRO WHERE ") +
                                         condicao);
    ResultadoRegra resultado;
    if (!registros->Eof()) {
        resultado.quantidade = Inteiro(registros->Valor(QStringLiteral("QUANTOS")));
        resultado.semCodigo = resultado.quantidade - Inteiro(registros->Valor(QStringLiteral("COM_CODIGO")));
    }
    registros->Close();
    return resultado;
}

RegraExecucao RegraDeExecucao(Camada_BaseDados& base, const QString& codigo, const QString& palavrasChave,
                              const QString& texto) {
    return {CondicaoRegra(base, codigo, palavrasChave), texto, codigo,
            PadroesPalavrasChave(base, palavrasChave)};
}

ResultadoRegra ContarRegraLocal(Camada_BaseDados& base, const QString& condicao,
                                std::unordered_set<qint64>& vistos) {
    auto registros = Consultar(
        base, QStringLiteral("SELECT _rowid_ AS REGISTRO, CODIGO FROM TABELA_PRO WHERE ") + condicao);
    const Motor::FieldPtr registro = registros->Campo(0);
    const Motor::FieldPtr codigo = registros->Campo(1);
    ResultadoRegra resultado;
    for (; !registros->Eof(); registros->MoveNext()) {
        ++resultado.quantidade;
        if (codigo->Value().isNull()) ++resultado.semCodigo;
        vistos.insert(registro->Value().toLongLong());
    }
    registros->Close();
    return resultado;
}

void EnfileirarValores(Camada_BaseDados& base, const ValoresAtualizacao& valores) {
    base.EDITAR_CampoValor(QStringLiteral("Base_PIS"), 100, 2);
    base.EDITAR_CampoValor(QStringLiteral("Aliquota_PIS"), valores.aliquotaPIS, 2);
    base.EDITAR_CampoValor(QStringLiteral("Base_Cofins"), 100, 2);
    base.EDITAR_CampoValor(QStringLiteral("Aliquota_Cofins"), valores.aliquotaCofins, 2);
    base.EDITAR_CampoValor(QStringLiteral("DATA_ATUALIZADO"), valores.hoje, 3);
    base.EDITAR_CampoValor(QStringLiteral("DATA_KVT"), valores.hoje, 3);
    base.EDITAR_CampoValor(QStringLiteral("DATA_WEB"), valores.hoje, 3);
}

namespace {

// The columns the journal's reading takes, by position.
enum Coluna { kCodigo, kNcm, kDescricao, kPrimeiroValor };

QString ConsultaRegistro(const QString& condicao) {
    return QStringLiteral("SELECT CODIGO, NCM, DESCRICAO") + ColunasAtualizadas() +
           QStringLiteral(" FROM TABELA_PRO WHERE ") + condicao;
}

// A product as the rules see it: a rule selects by NCM and description (among products of PIS
// situation 6, which a run does not change), so every row with the same code, NCM and description
// is selected by the same rules of the run. A null is told apart from an empty text.
QString ChaveProduto(const QVariant& codigo, const QVariant& ncm, const QVariant& descricao) {
    const auto parte = [](const QVariant& valor) {
        return valor.isNull() ? QStringLiteral("\x1E") : QStringLiteral("=") + valor.toString();
    };
    return parte(codigo) + QLatin1Char('\x1F') + parte(ncm) + QLatin1Char('\x1F') + parte(descricao);
}

}  // namespace

std::vector<RegraRegistrada> RegistrarRegras(Camada_BaseDados& base, const std::vector<RegraExecucao>& regras,
                                             const ValoresAtualizacao& valores, DiarioExecucao& diario,
                                             const std::function<bool()>& parar) {
    const QDateTime agora = Plataforma::Atual().Agora();
    const QDateTime dia(valores.hoje, QTime(0, 0));
    // Every rule of a run writes the same values.
    const ValoresProduto depois = {100, valores.aliquotaPIS, 100, valores.aliquotaCofins, dia, dia, dia};
    std::unordered_set<QString> jaSelecionados;
    std::vector<RegraRegistrada> registradas;
    registradas.reserve(regras.size());
    std::vector<LinhaDiario> linhas;
    for (const RegraExecucao& regra : regras) {
        if (parar && parar()) break;
        RegraRegistrada registrada;
        auto registros = Consultar(base, ConsultaRegistro(regra.condicao));
        // The fields by position, taken once: each gives the current record's value.
        std::vector<Motor::FieldPtr> campos;
        for (int coluna = 0; coluna < kPrimeiroValor + static_cast<int>(depois.size()); ++coluna)
            campos.push_back(registros->Campo(coluna));
        linhas.clear();
        for (; !registros->Eof(); registros->MoveNext()) {
            const QVariant codigo = campos[kCodigo]->Value();
            if (codigo.isNull()) {
                ++registrada.semCodigo;
                continue;
            }
            const QVariant ncm = campos[kNcm]->Value();
            const QVariant descricao = campos[kDescricao]->Value();
            LinhaDiario linha{agora,          kOperacaoAtualizar,   regra.texto, codigo.toString(),
                              ncm.toString(), descricao.toString(), 0,           {},
                              depois};
            // A product an earlier rule selects holds, when this rule's UPDATE comes, what that
            // rule wrote.
            if (!jaSelecionados.insert(ChaveProduto(codigo, ncm, descricao)).second)
                linha.antes = depois;
            else
                for (size_t campo = 0; campo < linha.antes.size(); ++campo)
                    linha.antes[campo] = campos[kPrimeiroValor + campo]->Value();
            linhas.push_back(std::move(linha));
        }
        registros->Close();
        registrada.produtos = static_cast<qint32>(linhas.size());
        diario.Acrescentar(linhas);
        registrada.fimNoDiario = diario.Tamanho();
        registradas.push_back(registrada);
    }
    // Every line on disk before the first UPDATE of the run.
    diario.Confirmar();
    return registradas;
}

ResultadoRegra AtualizarRegra(Camada_BaseDados& base, const QString& condicao,
                              const ValoresAtualizacao& valores, const RegraRegistrada* registrada) {
    ResultadoRegra resultado;
    if (registrada) {
        resultado.semCodigo = registrada->semCodigo;
        if (registrada->produtos == 0) return resultado;
    } else {
        resultado.semCodigo = ContarRegra(base, condicao + QStringLiteral(" AND CODIGO IS NULL")).quantidade;
    }
    EnfileirarValores(base, valores);
    // One statement for the rule's rows; it may change many rows, so it gets a query's time-out
    // rather than a single row's.
    base.EDITAR_Executar_UPDATE(QStringLiteral("TABELA_PRO"),
                                condicao + QStringLiteral(" AND CODIGO IS NOT NULL"), true, false, 270);
    resultado.quantidade = base.RegistrosAfetados;
    return resultado;
}

// ---- The update of a local file ---------------------------------------------------------------------

namespace {

// Rows changed by one statement; the full groups share one translation in the engine.
constexpr size_t kPorInstrucao = 500;

// Products read by one query of the reading.
constexpr int kPorLeitura = 32768;

// Readings of a run's rules made without the write lock before the last one is made under it
// (other stations that keep committing would otherwise never let a reading stand).
constexpr int kLeiturasSemTrava = 2;

// "_rowid_ IN (n1, ...)" for kPorInstrucao rows from `inicio`, the last one repeated to fill it.
QString CondicaoRegistros(const std::vector<qint64>& registros, size_t inicio) {
    QString condicao = QStringLiteral("_rowid_ IN (");
    for (size_t i = 0; i < kPorInstrucao; ++i) {
        if (i > 0) condicao += QLatin1Char(',');
        condicao += QString::number(registros[std::min(inicio + i, registros.size() - 1)]);
    }
    return condicao + QLatin1Char(')');
}

// A text with its ASCII letters in lower case, the only ones the dialect's = folds.
QString DobrarAscii(const QString& texto) {
    QString dobrado = texto;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        if (c >= u'A' && c <= u'Z') dobrado[i] = QChar(c + (u'a' - u'A'));
    }
    return dobrado;
}

// The checked rules as the reading tests each product against them.
class SelecaoLocal {
public:
    SelecaoLocal(Camada_BaseDados& base, const std::vector<RegraExecucao>& regras) {
        padroes_.resize(regras.size());
        for (size_t indice = 0; indice < regras.size(); ++indice) {
            const RegraExecucao& regra = regras[indice];
            const int tamanho = static_cast<int>(regra.codigo.size());
            auto posicao = std::find(tamanhos_.begin(), tamanhos_.end(), tamanho);
            if (posicao == tamanhos_.end()) {
                tamanhos_.push_back(tamanho);
                porCodigo_.emplace_back();
                posicao = tamanhos_.end() - 1;
            }
            porCodigo_[static_cast<size_t>(posicao - tamanhos_.begin())][DobrarAscii(regra.codigo)].push_back(
                static_cast<quint32>(indice));
            for (const QString& padrao : regra.padroes) padroes_[indice].emplace_back(padrao);
        }
        filtro_ = FiltroDeCodigos(base);
    }

    // The lengths of the rules' codes: the reading takes LEFT(NCM, n) for each, in this order.
    const std::vector<int>& Tamanhos() const { return tamanhos_; }

    // A test that lets through at least every product whose NCM begins with a rule's code
    // ("LEFT(NCM, n) IN ('code', ...) OR ..."), for the database to leave out the others; empty
    // when some code holds a letter, which the dialect's = matches in either case and IN, comparing
    // bytes, would not.
    const QString& Filtro() const { return filtro_; }

    // The rules (ascending) that select a product of PIS situation 6 whose NCM begins with
    // `prefixos` (LEFT(NCM, n) for each length) and whose description is `descricao`.
    void Regras(const std::vector<QVariant>& prefixos, const QVariant& descricao,
                std::vector<quint32>& casadas) const {
        casadas.clear();
        for (size_t tamanho = 0; tamanho < tamanhos_.size(); ++tamanho) {
            if (prefixos[tamanho].isNull()) continue;
            const auto achado = porCodigo_[tamanho].constFind(DobrarAscii(prefixos[tamanho].toString()));
            if (achado != porCodigo_[tamanho].cend())
                casadas.insert(casadas.end(), achado->begin(), achado->end());
        }
        if (casadas.empty()) return;
        if (tamanhos_.size() > 1) std::sort(casadas.begin(), casadas.end());
        QString texto;
        bool textoLido = false;
        const auto passa = [&](quint32 regra) {
            const auto& padroes = padroes_[regra];
            if (padroes.empty()) return true;
            // LIKE on a Null is Null: no keyword rule selects it.
            if (descricao.isNull()) return false;
            if (!textoLido) {
                texto = descricao.toString();
                textoLido = true;
            }
            return std::any_of(padroes.begin(), padroes.end(), [&](const Motor::Local::PadraoLike& padrao) {
                return padrao.Corresponde(texto);
            });
        };
        casadas.erase(
            std::remove_if(casadas.begin(), casadas.end(), [&](quint32 regra) { return !passa(regra); }),
            casadas.end());
    }

private:
    QString FiltroDeCodigos(Camada_BaseDados& base) const {
        QStringList testes;
        for (size_t tamanho = 0; tamanho < tamanhos_.size(); ++tamanho) {
            QStringList codigos;
            for (auto codigo = porCodigo_[tamanho].cbegin(); codigo != porCodigo_[tamanho].cend(); ++codigo) {
                if (std::any_of(codigo.key().cbegin(), codigo.key().cend(),
                                [](QChar c) { return c.unicode() < 0x80 && c.isLetter(); }))
                    return {};
                codigos << LiteralTexto(base, codigo.key());
            }
            testes << QStringLiteral("LEFT(NCM, %1) IN (%2)")
                          .arg(tamanhos_[tamanho])
                          .arg(codigos.join(QStringLiteral(", ")));
        }
        return testes.join(QStringLiteral(" OR "));
    }

    std::vector<int> tamanhos_;
    std::vector<QHash<QString, std::vector<quint32>>> porCodigo_;
    std::vector<std::vector<Motor::Local::PadraoLike>> padroes_;
    QString filtro_;
};

// One group of the reading: the products of PIS situation 6 after row `depoisDe` (from the first
// when absent), in row order, with their values and the NCM's first characters for each length.
QString ConsultaLeitura(const std::vector<int>& tamanhos, const QString& filtro,
                        std::optional<qint64> depoisDe) {
    QString sql =
        QStringLiteral("SELECT TOP %1 _rowid_ AS REGISTRO, CODIGO, NCM, DESCRICAO").arg(kPorLeitura);
    sql += ColunasAtualizadas();
    for (size_t i = 0; i < tamanhos.size(); ++i)
        sql += QStringLiteral(", LEFT(NCM, %1) AS PREFIXO_%2").arg(tamanhos[i]).arg(i);
    sql += QStringLiteral(" FROM TABELA_PRO WHERE SITUACAO_TRIBUTARIA_PIS = 6");
    if (!filtro.isEmpty()) sql += QStringLiteral(" AND (") + filtro + QLatin1Char(')');
    if (depoisDe) sql += QStringLiteral(" AND _rowid_ > ") + QString::number(*depoisDe);
    return sql + QStringLiteral(" ORDER BY _rowid_");
}

}  // namespace

bool AtualizacaoLocal(Camada_BaseDados& base) {
    return base.BancoAccess() && base.BancoDados;
}

namespace {

// What the reading of a run's rules found: per rule, the products to change and those without a
// code; the rows to change, each once, ascending.
struct LeituraLocal {
    std::vector<ResultadoRegra> regras;
    std::vector<qint64> registros;
    bool parada = false;
};

// The first and last row numbers of the table (0 and 0 when empty), for the reading's progress.
std::pair<qint64, qint64> LimitesDaTabela(Camada_BaseDados& base) {
    auto registros = Consultar(
        base, QStringLiteral("SELECT MIN(_rowid_) AS PRIMEIRO, MAX(_rowid_) AS ULTIMO FROM TABELA_PRO"));
    std::pair<qint64, qint64> limites{0, 0};
    if (!registros->Eof())
        limites = {registros->Campo(0)->Value().toLongLong(), registros->Campo(1)->Value().toLongLong()};
    registros->Close();
    return limites;
}

// Reads the products once and tests each against every rule (SelecaoLocal), appending the journal
// lines (not yet forced to disk) in row order, a product's lines in the rules' order. A row that
// already holds what the run writes (another run of the same day got there first) is neither
// journaled, written nor counted.
LeituraLocal LerRegrasLocal(Camada_BaseDados& base, const std::vector<RegraExecucao>& regras,
                            const SelecaoLocal& selecao, const ValoresProduto& depois, const QDateTime& agora,
                            DiarioExecucao* diario, const std::function<bool(qint64, qint64)>& parar) {
    LeituraLocal leitura;
    leitura.regras.resize(regras.size());
    const auto [primeiro, ultimo] = LimitesDaTabela(base);
    const qint64 total = ultimo - primeiro + 1;
    const size_t colunas = kPrimeiroValor + depois.size() + 1;  // the row number first
    std::vector<QVariant> prefixos(selecao.Tamanhos().size());
    std::vector<quint32> casadas;
    std::optional<qint64> lido;
    for (;;) {
        if (parar(lido ? std::min(*lido - primeiro + 1, total) : 0, total)) {
            leitura.parada = true;
            return leitura;
        }
        auto registros = Consultar(base, ConsultaLeitura(selecao.Tamanhos(), selecao.Filtro(), lido));
        std::vector<Motor::FieldPtr> campos;
        for (size_t coluna = 0; coluna < colunas + prefixos.size(); ++coluna)
            campos.push_back(registros->Campo(static_cast<int>(coluna)));
        int lidos = 0;
        for (; !registros->Eof(); registros->MoveNext()) {
            ++lidos;
            const qint64 registro = campos[0]->Value().toLongLong();
            lido = registro;
            for (size_t i = 0; i < prefixos.size(); ++i) prefixos[i] = campos[colunas + i]->Value();
            selecao.Regras(prefixos, campos[1 + kDescricao]->Value(), casadas);
            if (casadas.empty()) continue;
            const QVariant codigo = campos[1 + kCodigo]->Value();
            if (codigo.isNull()) {
                for (const quint32 regra : casadas) ++leitura.regras[regra].semCodigo;
                continue;
            }
            ValoresProduto antes;
            for (size_t campo = 0; campo < antes.size(); ++campo)
                antes[campo] = campos[1 + kPrimeiroValor + campo]->Value();
            if (MesmosValores(antes, depois)) continue;
            leitura.registros.push_back(registro);
            for (const quint32 regra : casadas) ++leitura.regras[regra].quantidade;
            if (!diario) continue;
            const QString textoCodigo = codigo.toString();
            const QString ncm = campos[1 + kNcm]->Value().toString();
            const QString descricao = campos[1 + kDescricao]->Value().toString();
            for (size_t i = 0; i < casadas.size(); ++i)
                diario->Acrescentar(VistaLinhaDiario{agora, kOperacaoAtualizar, regras[casadas[i]].texto,
                                                     textoCodigo, ncm, descricao, registro,
                                                     i == 0 ? antes : depois, depois});
        }
        registros->Close();
        if (lidos < kPorLeitura) break;
    }
    if (parar(total, total)) leitura.parada = true;
    return leitura;
}

}  // namespace

ResultadoAtualizacao AtualizarLocal(Camada_BaseDados& base, const std::vector<RegraExecucao>& regras,
                                    const ValoresAtualizacao& valores, DiarioExecucao* diario,
                                    const ProgressoAtualizacao& progresso) {
    Motor::Database& banco = *base.BancoDados;
    const QDateTime agora = Plataforma::Atual().Agora();
    const QDateTime dia(valores.hoje, QTime(0, 0));
    const ValoresProduto depois = {100, valores.aliquotaPIS, 100, valores.aliquotaCofins, dia, dia, dia};
    ResultadoAtualizacao resultado;
    const auto parar = [&](FaseAtualizacao fase, qint64 feitos, qint64 total) {
        return progresso && progresso(fase, feitos, total);
    };
    const std::function<bool(qint64, qint64)> pararNaLeitura = [&](qint64 feitos, qint64 total) {
        return parar(FaseAtualizacao::Lendo, feitos, total);
    };
    const SelecaoLocal selecao(base, regras);
    const qint64 inicioDiario = diario ? diario->Tamanho() : 0;

    // The reading takes no write lock: other stations go on writing meanwhile, each of its queries
    // holding the file only while it reads. The data version read first tells whether any of them
    // committed since: a reading they overtook is done again, still without the lock, a few times;
    // the last check is made under the lock.
    qint64 versao = 0;
    LeituraLocal leitura;
    for (int vez = 1;; ++vez) {
        versao = banco.VersaoDados();
        leitura = LerRegrasLocal(base, regras, selecao, depois, agora, diario, pararNaLeitura);
        if (leitura.parada) {
            resultado.parada = true;
            return resultado;
        }
        if (vez == kLeiturasSemTrava || banco.VersaoDados() == versao) break;
        if (diario) diario->Cortar(inicioDiario);
    }
    // Every line on disk before the lock is taken, let alone before the first change. A run that
    // stops from here to the commit changed nothing; the caller takes the lines out again, and a
    // journal left by a killed process names rows that still hold their earlier values, which the
    // undo leaves alone.
    if (diario) diario->Confirmar();

    banco.BeginTrans();
    base.EmTransacao = true;
    try {
        if (banco.VersaoDados() != versao) {
            // Another station committed during the reading: what was read may no longer hold. Read
            // again under the lock, the journal rewritten with the values the rows hold now.
            if (diario) diario->Cortar(inicioDiario);
            leitura = LerRegrasLocal(base, regras, selecao, depois, agora, diario, pararNaLeitura);
            if (!leitura.parada && diario) diario->Confirmar();
        }
        resultado.parada = leitura.parada;
        const std::vector<qint64>& registros = leitura.registros;
        const qint64 total = static_cast<qint64>(registros.size());
        for (size_t inicio = 0; inicio < registros.size() && !resultado.parada; inicio += kPorInstrucao) {
            if (parar(FaseAtualizacao::Gravando, static_cast<qint64>(inicio), total)) {
                resultado.parada = true;
                break;
            }
            EnfileirarValores(base, valores);
            base.EDITAR_Executar_UPDATE(QStringLiteral("TABELA_PRO"), CondicaoRegistros(registros, inicio), true,
                                        false, 270);
        }
        if (resultado.parada) {
            base.EDITAR_Limpar();
            banco.Rollback();
        } else {
            parar(FaseAtualizacao::Gravando, total, total);
            banco.CommitTrans();
            resultado.regras = std::move(leitura.regras);
            resultado.produtos = total;
        }
    } catch (...) {
        base.EmTransacao = false;
        base.EDITAR_Limpar();
        try {
            banco.Rollback();
        } catch (...) {
            // A connection that cannot roll back has lost the transaction with it.
        }
        throw;
    }
    base.EmTransacao = false;
    return resultado;
}
