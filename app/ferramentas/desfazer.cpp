#include "app/ferramentas/desfazer.h"

#include "app/condicao_regra.h"
#include "app/execucao_regra.h"
#include "dblayer/camada_basedados.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <unordered_map>

namespace {

constexpr int kNumeros = 4;
constexpr int kValores = 7;
// The closing message lists at most this many codes of products left alone.
constexpr qsizetype kCodigosListados = 100;
// Rows read, and rows given back their values, between two reports of progress.
constexpr size_t kPorLeitura = 16384;
constexpr size_t kPorChamada = 4096;

QString LiteralNumero(const QVariant& valor) {
    return QLocale::c().toString(valor.toDouble(), 'g', QLocale::FloatingPointShortest);
}

bool TemHora(const QVariant& valor) {
    return valor.toDateTime().time() != QTime(0, 0);
}

// ---- The journal's products -----------------------------------------------------------------------

// One row of the journal: its first line's values before (the row before the run) and its last
// line's values after (what the run left in it).
struct ProdutoDiario {
    const LinhaDiario* primeira = nullptr;
    const LinhaDiario* ultima = nullptr;
    const ValoresProduto& antes() const { return primeira->antes; }
    const ValoresProduto& depois() const { return ultima->depois; }
};

// The journal's lines by row, in the order of their first line. A line with a row number is its
// row's; one without (a server's, an older journal's) is its code's.
std::vector<ProdutoDiario> ProdutosDoDiario(const std::vector<LinhaDiario>& linhas) {
    std::vector<ProdutoDiario> produtos;
    std::unordered_map<qint64, size_t> porRegistro;
    porRegistro.reserve(linhas.size());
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
            produtos.push_back({&linha, &linha});
        } else {
            produtos[*indice].ultima = &linha;
        }
    }
    return produtos;
}

// ---- The table's products -----------------------------------------------------------------------

// A row as it is now. A journal cannot tell a null text from an empty one: a null NCM or
// description is kept as an empty text; a null code means the row has none.
struct ProdutoAtual {
    qint64 registro = 0;
    bool comCodigo = false;
    QString codigo;
    QString ncm;
    QString descricao;
    ValoresProduto valores;
};

ProdutoAtual Produto(qint64 registro, const QVariant& codigo, const QVariant& ncm,
                     const QVariant& descricao) {
    ProdutoAtual produto;
    produto.registro = registro;
    produto.comCodigo = !codigo.isNull();
    if (produto.comCodigo) produto.codigo = codigo.toString();
    if (!ncm.isNull()) produto.ncm = ncm.toString();
    if (!descricao.isNull()) produto.descricao = descricao.toString();
    return produto;
}

QString CamposLidos(bool comRegistro) {
    QString campos = comRegistro ? QStringLiteral("SELECT _rowid_ AS REGISTRO, CODIGO, NCM, DESCRICAO")
                                 : QStringLiteral("SELECT 0 AS REGISTRO, CODIGO, NCM, DESCRICAO");
    return campos + ColunasAtualizadas() + QStringLiteral(" FROM TABELA_PRO");
}

void Ler(Camada_BaseDados& base, const QString& sql, std::vector<ProdutoAtual>& produtos) {
    qint16 tempo = 270;
    auto registros = base.CONSULTA_Carregar(sql, false, true, tempo);
    std::vector<Motor::FieldPtr> campos;
    for (int coluna = 0; coluna < 4 + kValores; ++coluna) campos.push_back(registros->Campo(coluna));
    for (; !registros->Eof(); registros->MoveNext()) {
        ProdutoAtual produto = Produto(campos[0]->Value().toLongLong(), campos[1]->Value(),
                                       campos[2]->Value(), campos[3]->Value());
        for (int campo = 0; campo < kValores; ++campo)
            produto.valores[static_cast<size_t>(campo)] = campos[static_cast<size_t>(4 + campo)]->Value();
        produtos.push_back(std::move(produto));
    }
    registros->Close();
}

// The rows of a local table by their numbers, through the engine's reading by row number.
void LerPorRegistro(Motor::Database& banco, const std::vector<qint64>& registros,
                    std::vector<ProdutoAtual>& produtos) {
    const QStringList nomes =
        QStringList{QStringLiteral("CODIGO"), QStringLiteral("NCM"), QStringLiteral("DESCRICAO")} +
        NomesCamposAtualizados();
    std::vector<QVariant> valores = banco.LerRegistros(QStringLiteral("TABELA_PRO"), nomes, registros);
    const size_t porLinha = static_cast<size_t>(nomes.size()) + 1;
    for (size_t inicio = 0; inicio + porLinha <= valores.size(); inicio += porLinha) {
        ProdutoAtual produto = Produto(valores[inicio].toLongLong(), valores[inicio + 1], valores[inicio + 2],
                                       valores[inicio + 3]);
        for (size_t campo = 0; campo < static_cast<size_t>(kValores); ++campo)
            produto.valores[campo] = std::move(valores[inicio + 4 + campo]);
        produtos.push_back(std::move(produto));
    }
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
             const ProgressoDesfazer& progresso, const TextoOriginalDiario* texto)
        : base_(base),
          local_(base.BancoAccess()),
          linhas_(linhas),
          texto_(texto && texto->linhas.size() == linhas.size() ? texto : nullptr),
          produtos_(ProdutosDoDiario(linhas)),
          progresso_(progresso) {}

    ResultadoDesfazer Executar(DiarioExecucao& diario, const QString& origem, const QDateTime& agora) {
        if (!local_) return ExecutarNoServidor(diario, origem, agora);
        Motor::Database& banco = *base_.BancoDados;
        // The write lock from here on: nobody changes a product between its reading and its undo.
        banco.BeginTrans();
        base_.EmTransacao = true;
        try {
            bool concluido = false;
            if (TodosComRegistro()) {
                concluido = DesfazerPorRegistro(diario, origem, agora);
            } else {
                LerAtuais();
                Decidir();
                RegistrarProprias(diario, origem, agora);
                concluido = GravarLocal();
            }
            if (!concluido) {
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

    bool TodosComRegistro() const {
        return std::all_of(produtos_.begin(), produtos_.end(),
                           [](const ProdutoDiario& produto) { return produto.primeira->registro > 0; });
    }

    // A local file's undo when every line names its row by number (the journals of this tool). Each
    // row is checked and given its earlier values back in one step: the engine's change by row
    // number made only where the row still holds its code, NCM and description as the journal names
    // them and the values the run wrote. That check compares the stored values exactly, so a row it
    // passes is one the comparison of Decidir takes too; a row it does not pass (changed since,
    // another product at that number, already back, or only stored in another form, such as a Null
    // NCM the journal writes as an empty text) is read and decided as Decidir does. The undo's own
    // journal, its lines being exactly the rows changed, is on disk before the commit: until then
    // the changes are the transaction's alone, undone by a stop, an error or a crash. False when
    // stopped on request.
    bool DesfazerPorRegistro(DiarioExecucao& diario, const QString& origem, const QDateTime& agora) {
        // The products whose values the run changed, in row order; the others (their rule wrote what
        // they held) have nothing to undo but must still be named when the journal's row is not theirs.
        // (Sorted by the row numbers held beside them: no look-up through the lines while sorting.)
        std::vector<std::pair<qint64, size_t>> ordem;
        std::vector<char> restaurado(produtos_.size(), 0);
        std::vector<char> verificar(produtos_.size(), 0);
        ordem.reserve(produtos_.size());
        for (size_t indice = 0; indice < produtos_.size(); ++indice) {
            const ProdutoDiario& produto = produtos_[indice];
            if (MesmosValores(produto.antes(), produto.depois()))
                verificar[indice] = 1;
            else
                ordem.emplace_back(produto.primeira->registro, indice);
        }
        std::sort(ordem.begin(), ordem.end());
        const qint64 total = static_cast<qint64>(ordem.size());
        if (Avisar(0, total)) return false;

        const QStringList& campos = NomesCamposAtualizados();
        const QStringList condicao =
            QStringList{QStringLiteral("CODIGO"), QStringLiteral("NCM"), QStringLiteral("DESCRICAO")} +
            campos;
        std::vector<qint64> registros;
        std::vector<QVariant> valores;
        std::vector<QVariant> condicoes;
        for (size_t inicio = 0; inicio < ordem.size(); inicio += kPorChamada) {
            const size_t fim = std::min(ordem.size(), inicio + kPorChamada);
            registros.clear();
            valores.clear();
            condicoes.clear();
            for (size_t i = inicio; i < fim; ++i) {
                const ProdutoDiario& produto = produtos_[ordem[i].second];
                const LinhaDiario& primeira = *produto.primeira;
                registros.push_back(primeira.registro);
                valores.insert(valores.end(), produto.antes().begin(), produto.antes().end());
                condicoes.emplace_back(primeira.codigo);
                condicoes.emplace_back(primeira.ncm);
                condicoes.emplace_back(primeira.descricao);
                condicoes.insert(condicoes.end(), produto.depois().begin(), produto.depois().end());
            }
            const std::vector<bool> alteradas = base_.BancoDados->AtualizarRegistrosSeIguais(
                QStringLiteral("TABELA_PRO"), campos, registros, valores, condicao, condicoes);
            for (size_t i = inicio; i < fim; ++i) {
                const size_t indice = ordem[i].second;
                if (alteradas[i - inicio])
                    restaurado[indice] = 1;
                else
                    verificar[indice] = 1;
            }
            if (Avisar(static_cast<qint64>(fim), total)) return false;
        }

        // The rows the check did not pass, read and decided one by one.
        std::vector<qint64> lidos;
        for (size_t indice = 0; indice < produtos_.size(); ++indice)
            if (verificar[indice]) lidos.push_back(produtos_[indice].primeira->registro);
        if (!lidos.empty()) {
            std::sort(lidos.begin(), lidos.end());
            for (size_t inicio = 0; inicio < lidos.size(); inicio += kPorLeitura) {
                const std::vector<qint64> grupo(lidos.begin() + static_cast<std::ptrdiff_t>(inicio),
                                                lidos.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                    lidos.size(), inicio + kPorLeitura)));
                LerPorRegistro(*base_.BancoDados, grupo, atuais_);
            }
            porNumero_ = true;
            std::vector<qint64> registros;
            std::vector<QVariant> valores;
            for (size_t indice = 0; indice < produtos_.size(); ++indice) {
                if (!verificar[indice]) continue;
                const ProdutoDiario& produto = produtos_[indice];
                const ProdutoAtual* atual = ADesfazer(produto);
                if (!atual) continue;
                registros.push_back(atual->registro);
                valores.insert(valores.end(), produto.antes().begin(), produto.antes().end());
                restaurado[indice] = 1;
            }
            if (!registros.empty())
                base_.BancoDados->AtualizarRegistros(QStringLiteral("TABELA_PRO"), campos, registros,
                                                     valores);
        }

        // The undo's own journal: the products it changed, in the journal's order, with the values
        // they held and the values they have now; from the journal's text when there is one.
        if (texto_) {
            std::vector<std::pair<size_t, size_t>> pares;
            for (size_t indice = 0; indice < produtos_.size(); ++indice)
                if (restaurado[indice])
                    pares.emplace_back(static_cast<size_t>(produtos_[indice].primeira - linhas_.data()),
                                       static_cast<size_t>(produtos_[indice].ultima - linhas_.data()));
            diario.RegistrarInversas(*texto_, pares, agora, kOperacaoDesfazer, origem);
            restaurados_ = static_cast<qint64>(pares.size());
            return true;
        }
        std::vector<VistaLinhaDiario> proprias;
        for (size_t indice = 0; indice < produtos_.size(); ++indice) {
            if (!restaurado[indice]) continue;
            const ProdutoDiario& produto = produtos_[indice];
            const LinhaDiario& primeira = *produto.primeira;
            proprias.push_back({agora, kOperacaoDesfazer, origem, primeira.codigo, primeira.ncm,
                                primeira.descricao, primeira.registro, produto.depois(), produto.antes()});
        }
        diario.Registrar(proprias);
        restaurados_ = static_cast<qint64>(proprias.size());
        return true;
    }

    // The rows the journal names, as they are now: on a local file by their row numbers (every row,
    // when some line has none); on a server every coded row.
    void LerAtuais() {
        bool todosComRegistro = local_;
        std::vector<qint64> registros;
        atuais_.reserve(produtos_.size());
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
            // By groups, the window told between them; inside the transaction they read one state.
            std::vector<qint64> grupo;
            for (size_t inicio = 0; inicio < registros.size(); inicio += kPorLeitura) {
                grupo.assign(registros.begin() + static_cast<std::ptrdiff_t>(inicio),
                             registros.begin() + static_cast<std::ptrdiff_t>(
                                                     std::min(registros.size(), inicio + kPorLeitura)));
                LerPorRegistro(*base_.BancoDados, grupo, atuais_);
                Avisar(0, static_cast<qint64>(produtos_.size()));
            }
        }
        // Read by their numbers, the rows come in the order of those numbers: looked up by halves.
        // Otherwise they are indexed.
        porNumero_ = todosComRegistro;
        if (porNumero_) return;
        for (const ProdutoAtual& atual : atuais_) {
            if (atual.registro > 0) porRegistro_.emplace(atual.registro, &atual);
            if (atual.comCodigo)
                porCodigo_[local_ ? atual.codigo : CodigoComparado(atual.codigo)].push_back(&atual);
        }
    }

    const ProdutoAtual* PorRegistro(qint64 registro) const {
        if (porNumero_) {
            const auto achado = std::lower_bound(
                atuais_.begin(), atuais_.end(), registro,
                [](const ProdutoAtual& atual, qint64 procurado) { return atual.registro < procurado; });
            return achado != atuais_.end() && achado->registro == registro ? &*achado : nullptr;
        }
        const auto achado = porRegistro_.find(registro);
        return achado == porRegistro_.end() ? nullptr : achado->second;
    }

    // The row a journal product names, or null when it cannot be named without doubt.
    const ProdutoAtual* Identificar(const LinhaDiario& linha) const {
        if (linha.registro > 0) {
            const ProdutoAtual* atual = PorRegistro(linha.registro);
            if (!atual) return nullptr;
            // The same row holds the same product: its code (capitals included), NCM and description.
            if (!atual->comCodigo || atual->codigo != linha.codigo || atual->ncm != linha.ncm ||
                atual->descricao != linha.descricao)
                return nullptr;
            return atual;
        }
        // Without a row number only the code names it: exactly one row with that code, and on a
        // server none that its comparison would take for it.
        const auto achado = porCodigo_.find(local_ ? linha.codigo : CodigoComparado(linha.codigo));
        if (achado == porCodigo_.end() || achado->size() != 1) return nullptr;
        const ProdutoAtual* atual = achado->front();
        return atual->codigo == linha.codigo ? atual : nullptr;
    }

    // Whether a product of the journal goes back, as its row is now: its row, or null when the row
    // cannot be identified or was changed since (each listed once by code), or when the run wrote
    // what it held.
    const ProdutoAtual* ADesfazer(const ProdutoDiario& produto) {
        const QString& codigo = produto.primeira->codigo;
        const ProdutoAtual* atual = Identificar(*produto.primeira);
        if (!atual) {
            if (!naoIdentificados_.contains(codigo)) {
                naoIdentificados_.insert(codigo);
                resultado_.naoIdentificados << codigo;
            }
            return nullptr;
        }
        if (MesmosValores(produto.antes(), produto.depois())) return nullptr;  // the run wrote what it held
        if (MesmosValores(atual->valores, produto.depois())) return atual;
        if (!MesmosValores(atual->valores, produto.antes())) {
            // Neither what the run wrote nor what it held before (that one has nothing to undo: its
            // rule never ran, or an undo came first): changed since, left alone.
            if (!alterados_.contains(codigo)) {
                alterados_.insert(codigo);
                resultado_.alterados << codigo;
            }
        }
        return nullptr;
    }

    void Decidir() {
        for (const ProdutoDiario& produto : produtos_)
            if (const ProdutoAtual* atual = ADesfazer(produto)) desfazer_.push_back({&produto, atual});
    }

    // The undo's own journal, on disk before any change: the products it changes, the values now
    // and the values to come back.
    void RegistrarProprias(DiarioExecucao& diario, const QString& origem, const QDateTime& agora) {
        std::vector<VistaLinhaDiario> proprias;
        proprias.reserve(desfazer_.size());
        for (const Decisao& decisao : desfazer_) {
            const LinhaDiario& primeira = *decisao.produto->primeira;
            proprias.push_back({agora, kOperacaoDesfazer, origem, primeira.codigo, primeira.ncm,
                                primeira.descricao, decisao.atual->registro, decisao.produto->depois(),
                                decisao.produto->antes()});
        }
        diario.Registrar(proprias);
    }

    // Each row gets its own earlier values back through the engine's call for that (one prepared
    // statement stepped per row, inside the transaction), in row order, by groups between which the
    // progress is told. False when stopped on request.
    bool GravarLocal() {
        const qint64 total = static_cast<qint64>(desfazer_.size());
        std::vector<const Decisao*> ordem;
        ordem.reserve(desfazer_.size());
        for (const Decisao& decisao : desfazer_) ordem.push_back(&decisao);
        std::sort(ordem.begin(), ordem.end(),
                  [](const Decisao* a, const Decisao* b) { return a->atual->registro < b->atual->registro; });
        const QStringList& campos = NomesCamposAtualizados();
        std::vector<qint64> registros;
        std::vector<QVariant> valores;
        for (size_t inicio = 0; inicio < ordem.size(); inicio += kPorChamada) {
            const size_t fim = std::min(ordem.size(), inicio + kPorChamada);
            registros.clear();
            valores.clear();
            for (size_t i = inicio; i < fim; ++i) {
                registros.push_back(ordem[i]->atual->registro);
                valores.insert(valores.end(), ordem[i]->produto->antes().begin(),
                               ordem[i]->produto->antes().end());
            }
            base_.BancoDados->AtualizarRegistros(QStringLiteral("TABELA_PRO"), campos, registros, valores);
            if (Avisar(static_cast<qint64>(fim), total)) return false;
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
            EnfileirarValores(base_, decisao.produto->antes());
            base_.EDITAR_Executar_UPDATE(
                QStringLiteral("TABELA_PRO"),
                CondicaoValores(base_, decisao.produto->primeira->codigo, decisao.produto->depois()), true,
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
    const std::vector<LinhaDiario>& linhas_;
    const TextoOriginalDiario* texto_;  // the journal's text, when it is that of linhas_
    const std::vector<ProdutoDiario> produtos_;
    const ProgressoDesfazer& progresso_;
    std::vector<ProdutoAtual> atuais_;
    bool porNumero_ = false;  // atuais_ read by row number, in its order
    std::unordered_map<qint64, const ProdutoAtual*> porRegistro_;
    QHash<QString, std::vector<const ProdutoAtual*>> porCodigo_;
    std::vector<Decisao> desfazer_;
    qint64 restaurados_ = 0;
    ResultadoDesfazer resultado_;
    // The codes listed so far as changed since and as not identified (each listed once).
    QSet<QString> alterados_;
    QSet<QString> naoIdentificados_;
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
                                 const ProgressoDesfazer& progresso, const TextoOriginalDiario* texto) {
    Desfazer desfazer(base, linhas, progresso, texto);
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
