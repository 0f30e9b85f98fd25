#include "app/execucao_regra.h"

#include "app/ferramentas/diario_execucao.h"
#include "dblayer/camada_basedados.h"
#include "util/plataforma.h"

#include <QHash>

#include <algorithm>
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
    QString campos;
    for (const char* campo : kCamposAtualizados) campos += QStringLiteral(", ") + QString::fromLatin1(campo);
    return QStringLiteral("SELECT CODIGO, NCM, DESCRICAO") + campos +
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

// Readings of a run's rules made without the write lock before the last one is made under it
// (other stations that keep committing would otherwise never let a reading stand).
constexpr int kLeiturasSemTrava = 2;

QString ConsultaLocal(const QString& condicao) {
    QString campos;
    for (const char* campo : kCamposAtualizados) campos += QStringLiteral(", ") + QString::fromLatin1(campo);
    return QStringLiteral("SELECT _rowid_ AS REGISTRO, CODIGO, NCM, DESCRICAO") + campos +
           QStringLiteral(" FROM TABELA_PRO WHERE ") + condicao;
}

// "_rowid_ IN (n1, ...)" for kPorInstrucao rows from `inicio`, the last one repeated to fill it.
QString CondicaoRegistros(const std::vector<qint64>& registros, size_t inicio) {
    QString condicao = QStringLiteral("_rowid_ IN (");
    for (size_t i = 0; i < kPorInstrucao; ++i) {
        if (i > 0) condicao += QLatin1Char(',');
        condicao += QString::number(registros[std::min(inicio + i, registros.size() - 1)]);
    }
    return condicao + QLatin1Char(')');
}

}  // namespace

bool AtualizacaoLocal(Camada_BaseDados& base) {
    return base.BancoAccess() && base.BancoDados;
}

namespace {

// What the reading of a run's rules found: per rule, the products to change and those without a
// code; the rows to change, each once.
struct LeituraLocal {
    std::vector<ResultadoRegra> regras;
    std::vector<qint64> registros;
    bool parada = false;
};

// Reads every rule's products with their row numbers and values, and appends their journal lines
// (not yet forced to disk). A product of several rules is read once for each, its later lines
// starting from what the earlier rule writes; a row that already holds what the run writes (another
// run of the same day got there first) is neither journaled, written nor counted.
LeituraLocal LerRegrasLocal(Camada_BaseDados& base, const std::vector<RegraExecucao>& regras,
                            const ValoresProduto& depois, const QDateTime& agora, DiarioExecucao* diario,
                            const std::function<bool(size_t)>& parar) {
    LeituraLocal leitura;
    // Per row read so far: whether it already holds what the run writes.
    QHash<qint64, bool> vistos;
    vistos.reserve(4096);
    std::vector<LinhaDiario> linhas;
    leitura.regras.reserve(regras.size());
    for (size_t indice = 0; indice < regras.size(); ++indice) {
        if (parar(indice)) {
            leitura.parada = true;
            break;
        }
        const RegraExecucao& regra = regras[indice];
        ResultadoRegra contagem;
        auto registrosRegra = Consultar(base, ConsultaLocal(regra.condicao));
        std::vector<Motor::FieldPtr> campos;
        for (int coluna = 0; coluna < 4 + static_cast<int>(depois.size()); ++coluna)
            campos.push_back(registrosRegra->Campo(coluna));
        linhas.clear();
        for (; !registrosRegra->Eof(); registrosRegra->MoveNext()) {
            const QVariant codigo = campos[1]->Value();
            if (codigo.isNull()) {
                ++contagem.semCodigo;
                continue;
            }
            const qint64 registro = campos[0]->Value().toLongLong();
            const qsizetype antesDoRegistro = vistos.size();
            bool& jaConvertido = vistos[registro];
            const bool primeiraVez = vistos.size() != antesDoRegistro;
            ValoresProduto antes;
            if (primeiraVez) {
                for (size_t campo = 0; campo < antes.size(); ++campo) antes[campo] = campos[4 + campo]->Value();
                jaConvertido = MesmosValores(antes, depois);
            }
            if (jaConvertido) continue;
            ++contagem.quantidade;
            if (primeiraVez) leitura.registros.push_back(registro);
            if (!diario) continue;
            linhas.push_back({agora, kOperacaoAtualizar, regra.texto, codigo.toString(),
                              campos[2]->Value().toString(), campos[3]->Value().toString(), registro,
                              primeiraVez ? std::move(antes) : depois, depois});
        }
        registrosRegra->Close();
        if (diario) diario->Acrescentar(linhas);
        leitura.regras.push_back(contagem);
    }
    std::sort(leitura.registros.begin(), leitura.registros.end());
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
    const auto parar = [&](size_t regra, qint64 gravados, qint64 total) {
        return progresso && progresso(regra, gravados, total);
    };
    const auto pararNaLeitura = [&](size_t regra) { return parar(regra, 0, 0); };
    const qint64 inicioDiario = diario ? diario->Tamanho() : 0;

    // The reading takes no write lock: other stations go on writing meanwhile, each rule's query
    // holding the file only while it reads. The data version read first tells whether any of them
    // committed since: a reading they overtook is done again, still without the lock, a few times;
    // the last check is made under the lock.
    qint64 versao = 0;
    LeituraLocal leitura;
    for (int vez = 1;; ++vez) {
        versao = banco.VersaoDados();
        leitura = LerRegrasLocal(base, regras, depois, agora, diario, pararNaLeitura);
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
            leitura = LerRegrasLocal(base, regras, depois, agora, diario, pararNaLeitura);
            if (!leitura.parada && diario) diario->Confirmar();
        }
        resultado.parada = leitura.parada;
        const std::vector<qint64>& registros = leitura.registros;
        const qint64 total = static_cast<qint64>(registros.size());
        for (size_t inicio = 0; inicio < registros.size() && !resultado.parada; inicio += kPorInstrucao) {
            if (parar(regras.size(), static_cast<qint64>(inicio), total)) {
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
            parar(regras.size(), total, total);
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
