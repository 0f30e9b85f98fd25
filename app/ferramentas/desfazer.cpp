#include "app/ferramentas/desfazer.h"

#include "app/condicao_regra.h"
#include "app/execucao_regra.h"
#include "dblayer/camada_basedados.h"
#include "engine/valores_dialeto.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <unordered_map>

namespace {

constexpr int kNumeros = 4;
constexpr int kValores = 7;
// The closing message lists at most this many codes of products left alone.
constexpr qsizetype kCodigosListados = 100;
// Rows read or changed by one statement. Every full group has the same number of values, so its
// statements share one translation in the engine.
constexpr qsizetype kPorInstrucao = 500;

QString LiteralNumero(const QVariant& valor) {
    return QLocale::c().toString(valor.toDouble(), 'g', QLocale::FloatingPointShortest);
}

bool TemHora(const QVariant& valor) {
    return valor.toDateTime().time() != QTime(0, 0);
}

// A journal's text against the table's: a journal cannot tell a null from an empty text.
bool MesmoTexto(const QString& doDiario, const QVariant& daTabela) {
    return doDiario == (daTabela.isNull() ? QString() : daTabela.toString());
}

// ---- The journal's products -----------------------------------------------------------------------

// One row of the journal: its first line's values before (the row before the run) and its last
// line's values after (what the run left in it).
struct ProdutoDiario {
    const LinhaDiario* primeira = nullptr;
    ValoresProduto antes;
    ValoresProduto depois;
};

// The journal's lines by row, in the order of their first line. A line with a row number is its
// row's; one without (a server's, an older journal's) is its code's.
std::vector<ProdutoDiario> ProdutosDoDiario(const std::vector<LinhaDiario>& linhas) {
    std::vector<ProdutoDiario> produtos;
    std::unordered_map<qint64, size_t> porRegistro;
    QHash<QString, size_t> porCodigo;
    for (const LinhaDiario& linha : linhas) {
        size_t* indice = nullptr;
        const size_t novo = produtos.size();
        if (linha.registro > 0) {
            indice = &porRegistro.try_emplace(linha.registro, novo).first->second;
        } else {
            auto achado = porCodigo.find(linha.codigo);
            if (achado == porCodigo.end()) achado = porCodigo.insert(linha.codigo, novo);
            indice = &*achado;
        }
        if (*indice == novo) {
            produtos.push_back({&linha, linha.antes, linha.depois});
        } else {
            produtos[*indice].depois = linha.depois;
        }
    }
    return produtos;
}

// ---- The table's products -----------------------------------------------------------------------

struct ProdutoAtual {
    qint64 registro = 0;
    QVariant codigo;
    QVariant ncm;
    QVariant descricao;
    ValoresProduto valores;
};

QString CamposLidos(bool comRegistro) {
    QString campos = comRegistro ? QStringLiteral("SELECT _rowid_ AS REGISTRO, CODIGO, NCM, DESCRICAO")
                                 : QStringLiteral("SELECT 0 AS REGISTRO, CODIGO, NCM, DESCRICAO");
    for (const char* campo : kCamposAtualizados) campos += QStringLiteral(", ") + QString::fromLatin1(campo);
    return campos + QStringLiteral(" FROM TABELA_PRO");
}

void Ler(Camada_BaseDados& base, const QString& sql, std::vector<ProdutoAtual>& produtos) {
    qint16 tempo = 270;
    auto registros = base.CONSULTA_Carregar(sql, false, true, tempo);
    std::vector<Motor::FieldPtr> campos;
    for (int coluna = 0; coluna < 4 + kValores; ++coluna) campos.push_back(registros->Campo(coluna));
    for (; !registros->Eof(); registros->MoveNext()) {
        ProdutoAtual produto;
        produto.registro = campos[0]->Value().toLongLong();
        produto.codigo = campos[1]->Value();
        produto.ncm = campos[2]->Value();
        produto.descricao = campos[3]->Value();
        for (int campo = 0; campo < kValores; ++campo)
            produto.valores[static_cast<size_t>(campo)] = campos[static_cast<size_t>(4 + campo)]->Value();
        produtos.push_back(std::move(produto));
    }
    registros->Close();
}

// "(n1, n2, ...)" of a group of row numbers, the last repeated up to kPorInstrucao.
QString ListaRegistros(const std::vector<qint64>& registros, size_t inicio) {
    QString lista = QStringLiteral("(");
    for (qsizetype i = 0; i < kPorInstrucao; ++i) {
        const size_t posicao = std::min(inicio + static_cast<size_t>(i), registros.size() - 1);
        if (i > 0) lista += QLatin1Char(',');
        lista += QString::number(registros[posicao]);
    }
    return lista + QLatin1Char(')');
}

// A value as a literal of the dialect. A date goes as its day number, which keeps its milliseconds.
QString Literal(const QVariant& valor, int campo) {
    if (valor.isNull()) return QStringLiteral("Null");
    if (campo < kNumeros) return LiteralNumero(valor);
    return QStringLiteral("CDate(") +
           QLocale::c().toString(Motor::Dialeto::DiasDeData(valor.toDateTime()), 'g',
                                 QLocale::FloatingPointShortest) +
           QLatin1Char(')');
}

// ---- Server: one statement per row ----------------------------------------------------------------

// "Codigo = '...' AND Base_PIS = 100 AND ... AND DATA_WEB = <date>": the product still holds the
// values the journal says it was given.
QString CondicaoValores(Camada_BaseDados& base, const QString& codigo, const ValoresProduto& valores) {
    QString condicao = CondicaoProduto(base, codigo);
    for (int campo = 0; campo < kValores; ++campo) {
        const QString nome = QString::fromLatin1(kCamposAtualizados[campo]);
        const QVariant& valor = valores[static_cast<size_t>(campo)];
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

void EnfileirarValores(Camada_BaseDados& base, const ValoresProduto& valores) {
    for (int campo = 0; campo < kValores; ++campo) {
        const QString nome = QString::fromLatin1(kCamposAtualizados[campo]);
        const QVariant& valor = valores[static_cast<size_t>(campo)];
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

// A code as a server compares it: capitals, accents and trailing blanks not counted (the usual
// collations of a SQL Server).
QString CodigoComparado(const QString& codigo) {
    QString texto = codigo.normalized(QString::NormalizationForm_D);
    texto.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    while (texto.endsWith(QLatin1Char(' '))) texto.chop(1);
    return texto.toCaseFolded();
}

// ---- The undo -------------------------------------------------------------------------------------

// What the undo does with a row of the journal.
struct Decisao {
    const ProdutoDiario* produto = nullptr;
    const ProdutoAtual* atual = nullptr;
};

class Desfazer {
public:
    Desfazer(Camada_BaseDados& base, const std::vector<LinhaDiario>& linhas,
             const ProgressoDesfazer& progresso)
        : base_(base),
          local_(base.BancoAccess()),
          produtos_(ProdutosDoDiario(linhas)),
          progresso_(progresso) {}

    ResultadoDesfazer Executar(DiarioExecucao& diario, const QString& origem, const QDateTime& agora) {
        if (!local_) return ExecutarNoServidor(diario, origem, agora);
        Motor::Database& banco = *base_.BancoDados;
        // The write lock from here on: nobody changes a product between its reading and its undo.
        banco.BeginTrans();
        base_.EmTransacao = true;
        try {
            LerAtuais();
            Decidir();
            RegistrarProprias(diario, origem, agora);
            if (!GravarLocal()) {
                banco.Rollback();
                base_.EmTransacao = false;
                ResultadoDesfazer parado;
                parado.interrompido = true;
                return parado;
            }
            banco.CommitTrans();
        } catch (...) {
            base_.EmTransacao = false;
            try {
                banco.Rollback();
            } catch (...) {
                // A database that cannot roll back has lost the transaction with its connection.
            }
            throw;
        }
        base_.EmTransacao = false;
        return Resultado();
    }

private:
    bool Avisar(qint64 feitos, qint64 total) { return progresso_ && progresso_(feitos, total); }

    // The rows the journal names, as they are now: on a local file by their row numbers (every row,
    // when some line has none); on a server every coded row.
    void LerAtuais() {
        bool todosComRegistro = local_;
        std::vector<qint64> registros;
        for (const ProdutoDiario& produto : produtos_) {
            if (produto.primeira->registro > 0)
                registros.push_back(produto.primeira->registro);
            else
                todosComRegistro = false;
        }
        if (!todosComRegistro) {
            Ler(base_, CamposLidos(local_), atuais_);
        } else {
            std::sort(registros.begin(), registros.end());
            const QString inicio = CamposLidos(true) + QStringLiteral(" WHERE _rowid_ IN ");
            for (size_t feitos = 0; feitos < registros.size(); feitos += kPorInstrucao) {
                Ler(base_, inicio + ListaRegistros(registros, feitos), atuais_);
                Avisar(0, static_cast<qint64>(produtos_.size()));
            }
        }
        for (const ProdutoAtual& atual : atuais_) {
            if (atual.registro > 0) porRegistro_.emplace(atual.registro, &atual);
            if (!atual.codigo.isNull()) {
                const QString codigo = atual.codigo.toString();
                porCodigo_[local_ ? codigo : CodigoComparado(codigo)].push_back(&atual);
            }
        }
    }

    // The row a journal product names, or null when it cannot be named without doubt.
    const ProdutoAtual* Identificar(const LinhaDiario& linha) const {
        if (linha.registro > 0) {
            const auto achado = porRegistro_.find(linha.registro);
            if (achado == porRegistro_.end()) return nullptr;
            const ProdutoAtual* atual = achado->second;
            // The same row holds the same product: its code (capitals included), NCM and description.
            if (atual->codigo.isNull() || atual->codigo.toString() != linha.codigo ||
                !MesmoTexto(linha.ncm, atual->ncm) || !MesmoTexto(linha.descricao, atual->descricao))
                return nullptr;
            return atual;
        }
        // Without a row number only the code names it: exactly one row with that code, and on a
        // server none that its comparison would take for it.
        const auto achado = porCodigo_.find(local_ ? linha.codigo : CodigoComparado(linha.codigo));
        if (achado == porCodigo_.end() || achado->size() != 1) return nullptr;
        const ProdutoAtual* atual = achado->front();
        return atual->codigo.toString() == linha.codigo ? atual : nullptr;
    }

    void Decidir() {
        QSet<QString> alterados;
        QSet<QString> naoIdentificados;
        for (const ProdutoDiario& produto : produtos_) {
            const QString& codigo = produto.primeira->codigo;
            const ProdutoAtual* atual = Identificar(*produto.primeira);
            if (!atual) {
                if (!naoIdentificados.contains(codigo)) {
                    naoIdentificados.insert(codigo);
                    resultado_.naoIdentificados << codigo;
                }
                continue;
            }
            if (MesmosValores(produto.antes, produto.depois)) continue;  // the run wrote what it held
            if (MesmosValores(atual->valores, produto.depois)) {
                desfazer_.push_back({&produto, atual});
            } else if (!MesmosValores(atual->valores, produto.antes)) {
                // Neither what the run wrote nor what it held before (that one has nothing to undo:
                // its rule never ran, or an undo came first): changed since, left alone.
                if (!alterados.contains(codigo)) {
                    alterados.insert(codigo);
                    resultado_.alterados << codigo;
                }
            }
        }
    }

    // The undo's own journal, on disk before any change: the products it changes, the values now
    // and the values to come back.
    void RegistrarProprias(DiarioExecucao& diario, const QString& origem, const QDateTime& agora) {
        std::vector<LinhaDiario> proprias;
        proprias.reserve(desfazer_.size());
        for (const Decisao& decisao : desfazer_) {
            LinhaDiario propria = *decisao.produto->primeira;
            propria.quando = agora;
            propria.operacao = kOperacaoDesfazer;
            propria.regra = origem;
            propria.registro = decisao.atual->registro;
            propria.antes = decisao.produto->depois;
            propria.depois = decisao.produto->antes;
            proprias.push_back(std::move(propria));
        }
        diario.Registrar(proprias);
    }

    // The rows go back by groups: each group of rows with the same earlier values takes one
    // statement per kPorInstrucao rows. When the groups are small (values of their own on most rows)
    // each field is set apart, by groups of rows with the same earlier value of that field. False
    // when stopped on request.
    bool GravarLocal() {
        const qint64 total = static_cast<qint64>(desfazer_.size());
        // Each field's distinct earlier values, made into literals once: a row is the numbers of its
        // seven literals.
        std::array<std::unordered_map<quint64, int>, kValores> numeros;
        std::array<std::vector<QString>, kValores> literais;
        std::map<std::array<int, kValores>, std::vector<qint64>> porValores;
        std::array<std::map<int, std::vector<qint64>>, kValores> porCampo;
        for (const Decisao& decisao : desfazer_) {
            std::array<int, kValores> linha{};
            for (int campo = 0; campo < kValores; ++campo) {
                const QVariant& valor = decisao.produto->antes[static_cast<size_t>(campo)];
                const size_t c = static_cast<size_t>(campo);
                // The value's bits (a null apart): a date by its day number.
                quint64 chave = ~quint64(0);
                if (!valor.isNull()) {
                    const double numero =
                        campo < kNumeros ? valor.toDouble() : Motor::Dialeto::DiasDeData(valor.toDateTime());
                    std::memcpy(&chave, &numero, sizeof chave);
                    if (chave == ~quint64(0)) chave = 0x7ff8000000000001ULL;  // a NaN that is not the null
                }
                auto [achado, novo] = numeros[c].try_emplace(chave, static_cast<int>(literais[c].size()));
                if (novo) literais[c].push_back(Literal(valor, campo));
                linha[c] = achado->second;
                porCampo[c][achado->second].push_back(decisao.atual->registro);
            }
            porValores[linha].push_back(decisao.atual->registro);
        }
        const auto atribuicao = [&](int campo, int literal) {
            return QString::fromLatin1(kCamposAtualizados[campo]) + QStringLiteral(" = ") +
                   literais[static_cast<size_t>(campo)][static_cast<size_t>(literal)];
        };
        qsizetype porGrupos = 0;
        for (const auto& [valores, registros] : porValores)
            porGrupos += (static_cast<qsizetype>(registros.size()) + kPorInstrucao - 1) / kPorInstrucao;
        qsizetype porCampos = 0;
        for (const auto& grupos : porCampo)
            for (const auto& [valor, registros] : grupos)
                porCampos += (static_cast<qsizetype>(registros.size()) + kPorInstrucao - 1) / kPorInstrucao;
        // A statement costs about as much as changing a few dozen rows; by fields every row is
        // changed once per field.
        const bool separarCampos = porGrupos > porCampos + 6 * total / 32;
        qint64 feitos = 0;
        const auto executar = [&](const QString& atribuicoes, std::vector<qint64>& registros, qint64 peso) {
            std::sort(registros.begin(), registros.end());
            for (size_t inicio = 0; inicio < registros.size(); inicio += kPorInstrucao) {
                QString sql = QStringLiteral("UPDATE TABELA_PRO SET ") + atribuicoes +
                              QStringLiteral(" WHERE _rowid_ IN ") + ListaRegistros(registros, inicio);
                base_.COMANDO_Executar(sql, true, false, true, 270);
                feitos +=
                    peso * static_cast<qint64>(std::min<size_t>(kPorInstrucao, registros.size() - inicio));
                if (Avisar(feitos / (separarCampos ? kValores : 1), total)) return false;
            }
            return true;
        };
        if (separarCampos) {
            for (int campo = 0; campo < kValores; ++campo)
                for (auto& [literal, registros] : porCampo[static_cast<size_t>(campo)])
                    if (!executar(atribuicao(campo, literal), registros, 1)) return false;
        } else {
            for (auto& [linha, registros] : porValores) {
                QString atribuicoes;
                for (int campo = 0; campo < kValores; ++campo)
                    atribuicoes += (campo == 0 ? QString() : QStringLiteral(", ")) +
                                   atribuicao(campo, linha[static_cast<size_t>(campo)]);
                if (!executar(atribuicoes, registros, 1)) return false;
            }
        }
        restaurados_ = total;
        return true;
    }

    ResultadoDesfazer ExecutarNoServidor(DiarioExecucao& diario, const QString& origem,
                                         const QDateTime& agora) {
        LerAtuais();
        Decidir();
        RegistrarProprias(diario, origem, agora);
        base_.EDITAR_Limpar();
        const qint64 total = static_cast<qint64>(desfazer_.size());
        qint64 feitos = 0;
        for (const Decisao& decisao : desfazer_) {
            if (Avisar(feitos, total)) {
                resultado_.interrompido = true;
                break;
            }
            EnfileirarValores(base_, decisao.produto->antes);
            base_.EDITAR_Executar_UPDATE(
                QStringLiteral("TABELA_PRO"),
                CondicaoValores(base_, decisao.produto->primeira->codigo, decisao.produto->depois), true,
                false, 270);
            ++feitos;
            if (base_.RegistrosAfetados > 0)
                ++restaurados_;
            else
                resultado_.alterados << decisao.produto->primeira->codigo;
        }
        return Resultado();
    }

    ResultadoDesfazer Resultado() {
        ResultadoDesfazer resultado = resultado_;
        resultado.restaurados = static_cast<qint32>(restaurados_);
        return resultado;
    }

    Camada_BaseDados& base_;
    const bool local_;
    const std::vector<ProdutoDiario> produtos_;
    const ProgressoDesfazer& progresso_;
    std::vector<ProdutoAtual> atuais_;
    std::unordered_map<qint64, const ProdutoAtual*> porRegistro_;
    QHash<QString, std::vector<const ProdutoAtual*>> porCodigo_;
    std::vector<Decisao> desfazer_;
    qint64 restaurados_ = 0;
    ResultadoDesfazer resultado_;
};

QString ListaCodigos(const QStringList& codigos) {
    QStringList mostrados;
    for (const QString& codigo : codigos.mid(0, kCodigosListados))
        mostrados << (codigo.isEmpty() ? QStringLiteral("(código vazio)") : codigo);
    QString texto = mostrados.join(QStringLiteral(", "));
    if (codigos.size() > kCodigosListados)
        texto += QStringLiteral(" e mais %1").arg(codigos.size() - kCodigosListados);
    return texto + QLatin1Char('.');
}

}  // namespace

ResultadoDesfazer DesfazerDiario(Camada_BaseDados& base, const std::vector<LinhaDiario>& linhas,
                                 DiarioExecucao& diario, const QString& origem, const QDateTime& agora,
                                 const ProgressoDesfazer& progresso) {
    Desfazer desfazer(base, linhas, progresso);
    return desfazer.Executar(diario, origem, agora);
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
    if (resultado.interrompido && resultado.restaurados < 1)
        return QStringLiteral(
            "Desfazer interrompido a pedido do usuário.\r\n\r\nNenhum produto foi alterado.");
    QString texto = resultado.interrompido
                        ? QStringLiteral("Desfazer interrompido a pedido do usuário.\r\n\r\n")
                        : QStringLiteral("Operação finalizada.\r\n\r\n");
    texto += resultado.restaurados < 1
                 ? QStringLiteral("Nenhum produto voltou aos valores anteriores.")
                 : QStringLiteral("%1 produto(s) voltou(voltaram) aos valores anteriores.")
                       .arg(resultado.restaurados);
    if (!resultado.alterados.isEmpty())
        texto += QStringLiteral(
                     "\r\n\r\n%1 produto(s) alterado(s) depois da atualização não foi(foram) mexido(s): ")
                     .arg(resultado.alterados.size()) +
                 ListaCodigos(resultado.alterados);
    if (!resultado.naoIdentificados.isEmpty())
        texto += QStringLiteral(
                     "\r\n\r\n%1 produto(s) do diário não pôde(puderam) ser identificado(s) com certeza no "
                     "cadastro e não foi(foram) mexido(s): ")
                     .arg(resultado.naoIdentificados.size()) +
                 ListaCodigos(resultado.naoIdentificados);
    return texto + TextoDiario(caminhoNovoDiario);
}
