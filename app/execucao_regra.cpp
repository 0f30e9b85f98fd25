#include "app/execucao_regra.h"

#include "app/ferramentas/diario_execucao.h"
#include "dblayer/camada_basedados.h"
#include "util/plataforma.h"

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
    // The write lock from the first reading on: the values journaled are the ones the rows hold when
    // they change.
    banco.BeginTrans();
    base.EmTransacao = true;
    try {
        std::unordered_set<qint64> vistos;
        // Rows that already hold what this run writes (another run of the same day got there
        // first): nothing to change, so they are neither journaled, written nor counted.
        std::unordered_set<qint64> jaConvertidos;
        std::vector<qint64> registros;
        std::vector<LinhaDiario> linhas;
        resultado.regras.reserve(regras.size());
        for (size_t indice = 0; indice < regras.size(); ++indice) {
            if (parar(indice, 0, 0)) {
                resultado.parada = true;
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
                const bool primeiraVez = vistos.insert(registro).second;
                ValoresProduto antes;
                if (primeiraVez) {
                    for (size_t campo = 0; campo < antes.size(); ++campo)
                        antes[campo] = campos[4 + campo]->Value();
                    if (MesmosValores(antes, depois)) jaConvertidos.insert(registro);
                }
                if (jaConvertidos.count(registro)) continue;
                ++contagem.quantidade;
                if (primeiraVez) registros.push_back(registro);
                if (!diario) continue;
                LinhaDiario linha{agora,
                                  kOperacaoAtualizar,
                                  regra.texto,
                                  codigo.toString(),
                                  campos[2]->Value().toString(),
                                  campos[3]->Value().toString(),
                                  registro,
                                  {},
                                  depois};
                // A product an earlier rule selects holds, when this rule's turn comes, what that
                // rule wrote.
                linha.antes = primeiraVez ? antes : depois;
                linhas.push_back(std::move(linha));
            }
            registrosRegra->Close();
            if (diario) diario->Acrescentar(linhas);
            resultado.regras.push_back(contagem);
        }
        if (!resultado.parada) {
            // Every line on disk before the first change.
            if (diario) diario->Confirmar();
            std::sort(registros.begin(), registros.end());
            const qint64 total = static_cast<qint64>(registros.size());
            for (size_t inicio = 0; inicio < registros.size(); inicio += kPorInstrucao) {
                if (parar(regras.size(), static_cast<qint64>(inicio), total)) {
                    resultado.parada = true;
                    break;
                }
                EnfileirarValores(base, valores);
                base.EDITAR_Executar_UPDATE(QStringLiteral("TABELA_PRO"),
                                            CondicaoRegistros(registros, inicio), true, false, 270);
            }
        }
        if (resultado.parada) {
            base.EDITAR_Limpar();
            banco.Rollback();
            resultado.regras.clear();
        } else {
            parar(regras.size(), static_cast<qint64>(registros.size()),
                  static_cast<qint64>(registros.size()));
            banco.CommitTrans();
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
