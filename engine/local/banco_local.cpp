#include "engine/local/banco_local.h"

#include "engine/constantes.h"
#include "engine/local/arquivo/politica_arquivo.h"
#include "engine/local/arquivo/verificador_senha.h"
#include "engine/local/definicoes/colecoes_esquema.h"
#include "engine/local/dialeto/valores.h"
#include "engine/local/esquema/esquema_local.h"
#include "engine/local/recordset_local.h"
#include "engine/local/vinculos_odbc.h"
#include "engine/odbc/servidor_banco.h"
#include "engine/valores_dialeto.h"

#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <functional>

namespace Motor::Local {

namespace {

const QString kPropriedadeSenha = QStringLiteral("senha");

}  // namespace

BancoLocal::BancoLocal(const Parametros& parametros)
    : caminho_(parametros.caminho),
      exclusivo_(parametros.exclusivo),
      somenteLeitura_(parametros.somenteLeitura) {
    const QFileInfo info(caminho_);
    if (parametros.criar) {
        if (info.exists()) Falhar(Erro::BancoJaExiste);
    } else {
        // Before any lock file: a FIFO named like the database would hang the open.
        ExigirArquivoComum(caminho_);
    }
    const PoliticaArquivo politica = PoliticaDoArquivo(caminho_);
    if (politica.somenteLeitura) {
        // Nothing can be created in the folder: read-only, and no lock file to share.
        if (parametros.criar) Falhar(Erro::SemPermissao);
        somenteLeitura_ = true;
    } else {
        bloqueio_ = std::make_unique<ArquivoBloqueio>(
            caminho_, exclusivo_ ? ArquivoBloqueio::Modo::Exclusivo : ArquivoBloqueio::Modo::Compartilhado,
            somenteLeitura_, parametros.esperaMaximaMs);
    }
    ConexaoSqlite::Opcoes opcoes;
    opcoes.somenteLeitura = somenteLeitura_;
    opcoes.esperaMaximaMs = parametros.esperaMaximaMs;
    opcoes.criar = parametros.criar;
    opcoes.wal = politica.wal;
    opcoes.pastaSomenteLeitura = politica.somenteLeitura;
    opcoes.montagemImutavel = politica.imutavel;
    conexao_ = std::make_unique<ConexaoSqlite>(caminho_, opcoes);
    somenteLeitura_ = conexao_->SomenteLeitura();
    catalogo_ = std::make_unique<Catalogo>(*conexao_);
    tradutor_ = std::make_unique<Tradutor>(*this);
    formas_ = std::make_unique<CacheFormas>(*tradutor_);

    if (parametros.criar) {
        ConcluirAbertura();
        servidorOdbc_ = std::make_unique<Odbc::ServidorDoBanco>(parametros.senhaNova);
        ConexaoSqlite::Transacao transacao(*conexao_, Situacao::Abertura);
        catalogo_->Criar();
        if (!parametros.senhaNova.isEmpty())
            catalogo_->DefinirPropriedade(kPropriedadeSenha, CriarVerificador(parametros.senhaNova));
        transacao.Confirmar();
        return;
    }
    if (!catalogo_->Presente()) Falhar(Erro::FormatoNaoReconhecido);
    // A database without password accepts any connect text.
    const QString verificador = catalogo_->Propriedade(kPropriedadeSenha).toString();
    if (!verificador.isEmpty() && !ConferirSenha(verificador, SenhaDaConexao(parametros.conexao)))
        Falhar(Erro::SenhaInvalida);
    ConcluirAbertura();
    // The password opened with is the key of the sealed connect strings of links and queries.
    servidorOdbc_ = std::make_unique<Odbc::ServidorDoBanco>(SenhaDaConexao(parametros.conexao));
}

BancoLocal::~BancoLocal() {
    try {
        Close();
    } catch (const std::exception& erro) {
        qWarning("velmo: falha ao fechar o banco: %s", erro.what());
    }
}

void BancoLocal::Close() {
    // Closing the connection rolls back a transaction left open.
    nivelTransacao_ = 0;
    if (servidorOdbc_) servidorOdbc_->Fechar();
    servidorOdbc_.reset();
    formas_.reset();
    tradutor_.reset();
    catalogo_.reset();
    conexao_.reset();
    if (bloqueio_) bloqueio_->Liberar();
    bloqueio_.reset();
    camposCache_.clear();
    ausentesCache_.clear();
}

// The open is accepted: the connection settles the journal mode. Into WAL mode only while this is
// the one open database of the file anywhere (its presence lock made exclusive meanwhile).
void BancoLocal::ConcluirAbertura() {
    const bool sozinho = bloqueio_ && bloqueio_->TomarPresencaExclusiva();
    try {
        conexao_->ConcluirAbertura(sozinho);
    } catch (...) {
        if (sozinho) bloqueio_->DevolverPresenca();
        throw;
    }
    if (sozinho) bloqueio_->DevolverPresenca();
}

void BancoLocal::ExigirAberto() const {
    if (!conexao_) Falhar(Erro::ObjetoInvalido);
}

Odbc::ServidorDoBanco& BancoLocal::ServidorOdbc() {
    ExigirAberto();
    return *servidorOdbc_;
}

ConexaoSqlite& BancoLocal::Conexao() {
    ExigirAberto();
    return *conexao_;
}

Catalogo& BancoLocal::CatalogoDoBanco() {
    ExigirAberto();
    return *catalogo_;
}

void BancoLocal::InvalidarEsquema() {
    versaoEsquema_ = -1;
    if (formas_) formas_->Limpar();
    // Statements prepared against the old schema go too (those in use stay until they are done).
    if (conexao_) conexao_->EsvaziarCache();
    camposCache_.clear();
    ausentesCache_.clear();
    rotasCache_.clear();
}

bool BancoLocal::VerificarEsquema() {
    const int versao = conexao_->VersaoEsquema();
    if (versao == versaoEsquema_) return false;
    InvalidarEsquema();
    versaoEsquema_ = versao;
    return true;
}

std::optional<std::vector<DefinicaoCampo>> BancoLocal::CamposDaTabela(const QString& nome) {
    const QString chave = nome.toUpper();
    if (auto it = camposCache_.constFind(chave); it != camposCache_.constEnd()) return *it;
    if (ausentesCache_.contains(chave)) return std::nullopt;
    const QString nomeReal = catalogo_->NomeTabelaLocal(nome);
    if (!nomeReal.isEmpty() || catalogo_->Vinculo(nome)) {
        auto campos = catalogo_->Campos(nomeReal.isEmpty() ? nome : nomeReal);
        camposCache_.insert(chave, campos);
        return campos;
    }
    ausentesCache_.insert(chave, true);
    return std::nullopt;
}

bool BancoLocal::ObservarAlteracoes(const QString& tabela, const QStringList& campos,
                                    std::shared_ptr<ObservadorAlteracoes> observador) {
    ExigirAberto();
    if (!observador) Falhar(Erro::OperacaoInvalida);
    VerificarEsquema();
    const QString nome = catalogo_->NomeTabelaLocal(tabela);
    if (nome.isEmpty()) {
        // A link's statements run on its server, where no hook of this connection sees them.
        if (catalogo_->Vinculo(tabela)) return false;
        Falhar(Erro::ObjetoNaoEncontrado, tabela);
    }
    const auto definicoes = CamposDaTabela(nome);
    // The hook names a column by its position in SQLite's table.
    QHash<QString, int> posicoes;
    {
        Instrucao instrucao =
            conexao_->Preparar(QStringLiteral("SELECT cid, name FROM pragma_table_info(?1)"), Situacao::Leitura);
        instrucao.Vincular(1, nome);
        while (instrucao.Passo()) posicoes.insert(instrucao.Valor(1).toString().toUpper(), instrucao.Valor(0).toInt());
    }
    std::vector<ObservacaoAlteracoes::Coluna> colunas;
    for (const QString& campo : campos) {
        const auto posicao = posicoes.constFind(campo.toUpper());
        const auto definicao = std::find_if(definicoes->begin(), definicoes->end(), [&campo](const auto& definicao) {
            return definicao.nome.compare(campo, Qt::CaseInsensitive) == 0;
        });
        if (posicao == posicoes.constEnd() || definicao == definicoes->end()) Falhar(Erro::ItemNaoEncontrado, campo);
        colunas.push_back({*posicao, definicao->tipo});
    }
    conexao_->Observar(nome, std::move(colunas), std::move(observador));
    return true;
}

void BancoLocal::PararObservacao() {
    if (conexao_) conexao_->PararObservacao();
}

std::pair<QString, std::vector<DefinicaoCampo>> BancoLocal::CamposPorRegistro(const QString& tabela,
                                                                              const QStringList& campos) {
    ExigirAberto();
    if (campos.isEmpty()) Falhar(Erro::OperacaoInvalida);
    VerificarEsquema();
    const QString nome = catalogo_->NomeTabelaLocal(tabela);
    if (nome.isEmpty()) {
        // A link's rows have no numbers on this side.
        if (catalogo_->Vinculo(tabela)) Falhar(Erro::OperacaoInvalida);
        Falhar(Erro::ObjetoNaoEncontrado, tabela);
    }
    const auto definicoes = CamposDaTabela(nome);
    std::vector<DefinicaoCampo> alvos;
    for (const QString& campo : campos) {
        const auto definicao = std::find_if(definicoes->begin(), definicoes->end(), [&campo](const auto& d) {
            return d.nome.compare(campo, Qt::CaseInsensitive) == 0;
        });
        if (definicao == definicoes->end()) Falhar(Erro::ItemNaoEncontrado, campo);
        alvos.push_back(*definicao);
    }
    return {nome, std::move(alvos)};
}

namespace {

// A column of the current row as a recordset field of its type gives it: the common stored forms
// straight to their values, the rest through the general reading.
QVariant ValorDoTipo(const Instrucao& instrucao, int coluna, int tipo) {
    sqlite3_stmt* bruta = instrucao.Bruta();
    const int tipoBruto = sqlite3_column_type(bruta, coluna);
    const bool numero = tipoBruto == SQLITE_FLOAT || tipoBruto == SQLITE_INTEGER;
    switch (tipo) {
        case dbText:
        case dbMemo:
            if (tipoBruto == SQLITE_TEXT)
                return QVariant(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(bruta, coluna)),
                                      sqlite3_column_bytes(bruta, coluna)));
            break;
        case dbSingle:
        case dbDouble:
            if (numero) return QVariant(sqlite3_column_double(bruta, coluna));
            break;
        case dbDate:
            if (numero) return QVariant(Dialeto::DataDeDias(sqlite3_column_double(bruta, coluna)));
            break;
        default:
            break;
    }
    return ValorLido(tipo, instrucao.Valor(coluna));
}

}  // namespace

std::vector<QVariant> BancoLocal::LerRegistros(const QString& tabela, const QStringList& campos,
                                               const std::vector<qint64>& registros) {
    const auto [nome, alvos] = CamposPorRegistro(tabela, campos);
    // The numbers go as one bound JSON array, so the rows are read by one statement (one snapshot
    // of the table) whatever their count.
    QByteArray lista = "[";
    lista.reserve(static_cast<qsizetype>(registros.size()) * 8 + 2);
    for (size_t i = 0; i < registros.size(); ++i) {
        if (i > 0) lista += ',';
        lista += QByteArray::number(registros[i]);
    }
    lista += ']';
    QString sql = QStringLiteral("SELECT t._rowid_");
    for (const DefinicaoCampo& campo : alvos) sql += QStringLiteral(", t.") + IdentificadorSql(campo.nome);
    // Numbers in ascending order (the usual case) are looked up as a set, which SQLite walks in that
    // order without sorting the rows; others row after row in the list's order.
    if (std::adjacent_find(registros.begin(), registros.end(), std::greater_equal<>()) == registros.end())
        sql +=
            QStringLiteral(" FROM ") + IdentificadorSql(nome) +
            QStringLiteral(" AS t WHERE t._rowid_ IN (SELECT value FROM json_each(?1)) ORDER BY t._rowid_");
    else
        sql += QStringLiteral(" FROM json_each(?1) AS n CROSS JOIN ") + IdentificadorSql(nome) +
               QStringLiteral(" AS t ON t._rowid_ = n.value ORDER BY n.key");
    Instrucao instrucao = conexao_->Preparar(sql, Situacao::Leitura, TipoInstrucao::Select);
    instrucao.Vincular(1, QVariant::fromValue(TextoBruto{lista}));
    std::vector<QVariant> valores;
    valores.reserve(registros.size() * (alvos.size() + 1));
    while (instrucao.Passo()) {
        valores.push_back(instrucao.Valor(0));
        for (size_t campo = 0; campo < alvos.size(); ++campo)
            valores.push_back(ValorDoTipo(instrucao, static_cast<int>(campo) + 1, alvos[campo].tipo));
    }
    return valores;
}

long BancoLocal::AtualizarRegistros(const QString& tabela, const QStringList& campos,
                                    const std::vector<qint64>& registros,
                                    const std::vector<QVariant>& valores) {
    const auto [nome, alvos] = CamposPorRegistro(tabela, campos);
    const std::vector<bool> alteradas = AtualizarPorRegistro(nome, alvos, registros, valores, {}, {});
    return static_cast<long>(std::count(alteradas.begin(), alteradas.end(), true));
}

std::vector<bool> BancoLocal::AtualizarRegistrosSeIguais(const QString& tabela, const QStringList& campos,
                                                         const std::vector<qint64>& registros,
                                                         const std::vector<QVariant>& valores,
                                                         const QStringList& camposCondicao,
                                                         const std::vector<QVariant>& condicoes) {
    const auto [nome, alvos] = CamposPorRegistro(tabela, campos);
    const auto condicao = CamposPorRegistro(tabela, camposCondicao);
    return AtualizarPorRegistro(nome, alvos, registros, valores, condicao.second, condicoes);
}

std::vector<bool> BancoLocal::AtualizarPorRegistro(const QString& nome,
                                                   const std::vector<DefinicaoCampo>& alvos,
                                                   const std::vector<qint64>& registros,
                                                   const std::vector<QVariant>& valores,
                                                   const std::vector<DefinicaoCampo>& comparados,
                                                   const std::vector<QVariant>& condicoes) {
    if (valores.size() != registros.size() * alvos.size() ||
        condicoes.size() != registros.size() * comparados.size())
        Falhar(Erro::OperacaoInvalida);
    QString sql = QStringLiteral("UPDATE ") + IdentificadorSql(nome) + QStringLiteral(" SET ");
    for (size_t campo = 0; campo < alvos.size(); ++campo) {
        if (campo > 0) sql += QStringLiteral(", ");
        sql += IdentificadorSql(alvos[campo].nome) + QStringLiteral(" = ?") + QString::number(campo + 1);
    }
    const int posicaoRegistro = static_cast<int>(alvos.size()) + 1;
    sql += QStringLiteral(" WHERE _rowid_ = ?") + QString::number(posicaoRegistro);
    // IS: a Null equals only a Null. BINARY: texts compared byte for byte, not by the field's
    // collation (numbers are not affected by it).
    for (size_t campo = 0; campo < comparados.size(); ++campo)
        sql += QStringLiteral(" AND ") + IdentificadorSql(comparados[campo].nome) + QStringLiteral(" IS ?") +
               QString::number(posicaoRegistro + 1 + static_cast<int>(campo)) +
               QStringLiteral(" COLLATE BINARY");
    // All the rows or none: a transaction of its own, or a savepoint of the program's.
    ConexaoSqlite::Transacao transacao(*conexao_, Situacao::Gravacao);
    std::vector<bool> alteradas(registros.size(), false);
    long total = 0;
    {
        // One prepared statement, stepped once per row with that row's values bound.
        Instrucao instrucao = conexao_->Preparar(sql, Situacao::Gravacao, TipoInstrucao::Update);
        const size_t porLinha = alvos.size();
        const size_t porCondicao = comparados.size();
        for (size_t linha = 0; linha < registros.size(); ++linha) {
            for (size_t campo = 0; campo < porLinha; ++campo)
                instrucao.Vincular(static_cast<int>(campo) + 1,
                                   ValorParaGravar(alvos[campo], valores[linha * porLinha + campo], true));
            instrucao.Vincular(posicaoRegistro, QVariant(static_cast<qlonglong>(registros[linha])));
            // The expected values as SQLite holds them (a date as its day number), not converted to
            // the field's type: a value the row could not hold as given is not what it holds.
            for (size_t campo = 0; campo < porCondicao; ++campo)
                instrucao.Vincular(posicaoRegistro + 1 + static_cast<int>(campo),
                                   condicoes[linha * porCondicao + campo]);
            if (instrucao.ExecutarAteFim() > 0) {
                alteradas[linha] = true;
                ++total;
            }
            instrucao.Reiniciar();
        }
    }
    transacao.Confirmar();
    registrosAfetados_ = total;
    return alteradas;
}

std::optional<QString> BancoLocal::SqlDaConsulta(const QString& nome) {
    if (const auto consulta = catalogo_->Consulta(nome)) return consulta->sql;
    return std::nullopt;
}

namespace {

// Statements on linked tables run on their data source, through the ODBC path of the engine
// (engine/odbc). Until that path is connected here, they are refused with a clear error
// rather than run against the local file, where those tables do not exist.
[[noreturn]] void RecusarRota(const BancoLocal::Rota& rota) {
    if (rota.tipo == BancoLocal::Rota::Tipo::Misturado)
        Falhar(Erro::OperacaoInvalida,
               QStringLiteral("Operação inválida: a instrução mistura tabelas locais e tabelas vinculadas."));
    Falhar(Erro::OperacaoInvalida,
           QStringLiteral(
               "Operação inválida: as tabelas vinculadas por ODBC não são acessíveis por este motor."));
}

}  // namespace

BancoLocal::InstrucaoTraduzida BancoLocal::TraduzirCacheado(const std::vector<Token>& tokens,
                                                            const OpcoesTraducao& opcoes) {
    ExigirAberto();
    auto traducao = formas_->Buscar(tokens, opcoes);
    if (!traducao) {
        // Translating reads the schema: it must be the file's own, as another process may have
        // changed it (a statement found in the cache is checked as it runs: ExecutarTraduzida).
        VerificarEsquema();
        Traducao nova = tradutor_->Traduzir(tokens, opcoes);
        // Where the statement runs was decided from its own tables (vinculos_odbc.h); the saved
        // queries it reads may name links, which this engine cannot reach.
        const Rota rota = RotaDaInstrucao(nova.tabelas);
        if (rota.tipo != Rota::Tipo::Local) RecusarRota(rota);
        traducao = formas_->Guardar(tokens, opcoes, std::move(nova));
    }
    return {traducao, ValoresDosParametros(traducao->parametros, tokens)};
}

BancoLocal::Rota BancoLocal::RotaDaInstrucao(const QStringList& tabelas) {
    Rota rota;
    int locais = 0;
    QStringList conexoes;
    for (const QString& tabela : tabelas) {
        const QString chave = tabela.toUpper();
        auto it = rotasCache_.constFind(chave);
        if (it == rotasCache_.constEnd()) {
            QString conexao;  // empty: local (or unknown, which SQLite reports as 3078)
            if (!catalogo_->ExisteTabelaLocal(tabela))
                if (const auto vinculo = catalogo_->Vinculo(tabela)) conexao = vinculo->conexao;
            it = rotasCache_.insert(chave, conexao);
        }
        if (it->isEmpty())
            ++locais;
        else if (!conexoes.contains(*it, Qt::CaseInsensitive))
            conexoes << *it;
    }
    if (conexoes.isEmpty()) return rota;
    if (locais > 0 || conexoes.size() > 1) {
        rota.tipo = Rota::Tipo::Misturado;
        return rota;
    }
    rota.tipo = Rota::Tipo::Vinculo;
    rota.conexao = conexoes.front();
    return rota;
}

void BancoLocal::Execute(const QString& sql, int opcoes) {
    ExigirAberto();
    registrosAfetados_ = 0;
    const std::vector<Token> tokens = Tokenizar(sql);
    switch (Tradutor::TipoDe(tokens)) {
        case TipoInstrucao::CreateTable:
        case TipoInstrucao::CreateIndex:
        case TipoInstrucao::DropTable:
        case TipoInstrucao::DropIndex:
        case TipoInstrucao::AlterTable:
            // Read-only check, tables in use, one transaction, caches dropped: esquema_local.h.
            ExecutarDdl(*this, tokens);
            return;
        default:
            break;
    }
    OpcoesTraducao opcoesTraducao;
    opcoesTraducao.falharEmErro = (opcoes & dbFailOnError) != 0;
    // Statements on links run on their data source, in the server's own SQL.
    if (Vinculos::ExecutarSeVinculado(*this, sql, tokens, registrosAfetados_)) return;
    // A statement whose schema changed under it (another process) is translated again; the last
    // try lets SQLite compile the same SQL again itself.
    for (int tentativa = 1;; ++tentativa) {
        try {
            ExecutarTraduzida(tokens, opcoesTraducao, tentativa < 3);
            return;
        } catch (const EsquemaAlterado&) {
            InvalidarEsquema();
        }
    }
}

void BancoLocal::ExecutarTraduzida(const std::vector<Token>& tokens, const OpcoesTraducao& opcoes,
                                   bool guardar) {
    const InstrucaoTraduzida traduzida = TraduzirCacheado(tokens, opcoes);
    const Traducao& traducao = *traduzida.traducao;
    if (traducao.retornaRegistros) {
        // Compiled first, so an unknown name is reported as such.
        conexao_->Preparar(traducao.sql, Situacao::Leitura, TipoInstrucao::Select);
        Falhar(Erro::SelectEmExecute);
    }
    Instrucao instrucao = conexao_->Preparar(traducao.sql, Situacao::Gravacao, traducao.tipo);
    // No schema query per statement: one prepared now is checked against the version its
    // translation was made for; one from the cache finds a change as it steps (Guardar).
    if (instrucao.Nova() && VerificarEsquema()) throw EsquemaAlterado{};
    for (size_t i = 0; i < traduzida.valores.size(); ++i)
        instrucao.Vincular(static_cast<int>(i) + 1, traduzida.valores[i]);
    if (guardar) instrucao.Guardar();
    registrosAfetados_ = instrucao.ExecutarAteFim();
}

RecordsetPtr BancoLocal::OpenRecordset(const QString& fonte, int tipo, int opcoes) {
    ExigirAberto();
    if (tipo != 0 && tipo != dbOpenTable && tipo != dbOpenDynaset && tipo != dbOpenSnapshot)
        Falhar(Erro::OperacaoInvalida);
    constexpr int dbReadOnly = 4;
    bool somenteLeitura = somenteLeitura_ || (opcoes & dbReadOnly) != 0;
    const QString texto = fonte.trimmed();
    const std::vector<Token> tokens = Tokenizar(texto);
    auto self = shared_from_this();
    if (tokens.size() == 2 && tokens.front().tipo == Token::Tipo::Nome) {
        const QString nome = tokens.front().texto;
        VerificarEsquema();
        const QString nomeTabela = catalogo_->NomeTabelaLocal(nome);
        if (!nomeTabela.isEmpty()) {
            if (tipo == 0 || tipo == dbOpenTable)
                return RecordsetLocal::Abrir(self, fonte, dbOpenTable, {}, nomeTabela, somenteLeitura);
            const auto traduzida = TraduzirCacheado(
                Tokenizar(QStringLiteral("SELECT * FROM [") + nomeTabela + QLatin1Char(']')));
            const Traducao& traducao = *traduzida.traducao;
            const bool dynaset = tipo == dbOpenDynaset;
            return RecordsetLocal::Abrir(self, fonte, tipo, dynaset ? traducao.sqlComRowid : traducao.sql,
                                         dynaset ? nomeTabela : QString(), somenteLeitura || !dynaset);
        }
        if (catalogo_->Vinculo(nome)) {
            if (tipo == dbOpenTable) Falhar(Erro::OperacaoInvalida);
            return Vinculos::AbrirVinculo(*this, nome, tipo, opcoes);
        }
        if (const auto consulta = catalogo_->Consulta(nome)) {
            if (tipo == dbOpenTable) Falhar(Erro::OperacaoInvalida);
            if (!consulta->conexao.trimmed().isEmpty())
                return Vinculos::AbrirPassagem(*this, *consulta, fonte);
            const std::vector<Token> tokensConsulta = Tokenizar(consulta->sql);
            if (auto vinculado =
                    Vinculos::AbrirSeVinculado(*this, fonte, consulta->sql, tokensConsulta, tipo, opcoes))
                return *vinculado;
            const auto traduzida = TraduzirCacheado(tokensConsulta);
            const Traducao& traducao = *traduzida.traducao;
            if (!traducao.retornaRegistros) Falhar(Erro::OperacaoInvalida);
            const bool dynaset = tipo != dbOpenSnapshot && !traducao.sqlComRowid.isEmpty();
            return RecordsetLocal::Abrir(self, fonte, tipo == 0 ? dbOpenDynaset : tipo,
                                         dynaset ? traducao.sqlComRowid : traducao.sql,
                                         dynaset ? traducao.tabelaAtualizavel : QString(),
                                         somenteLeitura || !dynaset, traducao.colunasData, traduzida.valores);
        }
        Falhar(Erro::ObjetoNaoEncontrado);
    }
    if (tipo == dbOpenTable) Falhar(Erro::OperacaoInvalida);
    if (auto vinculado = Vinculos::AbrirSeVinculado(*this, fonte, texto, tokens, tipo, opcoes))
        return *vinculado;
    VerificarEsquema();
    const auto traduzida = TraduzirCacheado(tokens);
    const Traducao& traducao = *traduzida.traducao;
    if (!traducao.retornaRegistros) Falhar(Erro::OperacaoInvalida);
    const int tipoFinal = tipo == 0 ? dbOpenDynaset : tipo;
    const bool atualizavel = tipoFinal == dbOpenDynaset && !traducao.sqlComRowid.isEmpty();
    return RecordsetLocal::Abrir(self, fonte, tipoFinal, atualizavel ? traducao.sqlComRowid : traducao.sql,
                                 atualizavel ? traducao.tabelaAtualizavel : QString(),
                                 somenteLeitura || !atualizavel, traducao.colunasData, traduzida.valores);
}

// ---- Transactions: the outermost is an SQLite transaction, nested ones are savepoints ----------------

namespace {

QString PontoSalvo(int nivel) {
    return QStringLiteral("velmo_transacao_%1").arg(nivel);
}

}  // namespace

void BancoLocal::ExigirForaDeTransacao() const {
    if (nivelTransacao_ > 0) Falhar(Erro::NaoSuportadoEmTransacao);
}

bool BancoLocal::TransacaoDesfeitaPeloSqlite() {
    // SQLite rolls a whole transaction back by itself after some failures (a full disk, an I/O
    // error); the statements since then ran on their own.
    if (nivelTransacao_ == 0 || sqlite3_get_autocommit(conexao_->Bruta()) == 0) return false;
    nivelTransacao_ = 0;
    InvalidarEsquema();
    return true;
}

void BancoLocal::BeginTrans() {
    ExigirAberto();
    TransacaoDesfeitaPeloSqlite();
    if (nivelTransacao_ == 0)
        // IMMEDIATE takes the write lock now, within the bounded wait, so a conflict with another
        // writer is reported here and never midway; a read-only database only reads.
        conexao_->ExecutarScript(
            somenteLeitura_ ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"),
            Situacao::Bloqueio);
    else
        conexao_->ExecutarScript(QStringLiteral("SAVEPOINT ") + PontoSalvo(nivelTransacao_ + 1),
                                 Situacao::Gravacao);
    ++nivelTransacao_;
}

void BancoLocal::CommitTrans() {
    ExigirAberto();
    if (TransacaoDesfeitaPeloSqlite())
        Falhar(Erro::SemTransacao,
               QStringLiteral("A transação foi desfeita após uma falha do disco ou do arquivo; nada do que "
                              "foi feito nela até a falha foi gravado."));
    if (nivelTransacao_ == 0) Falhar(Erro::SemTransacao);
    // A COMMIT that fails (another process still reading, past the bounded wait) leaves the
    // transaction open: it can be committed again or rolled back.
    if (nivelTransacao_ == 1)
        conexao_->ExecutarScript(QStringLiteral("COMMIT"), Situacao::Gravacao);
    else
        conexao_->ExecutarScript(QStringLiteral("RELEASE ") + PontoSalvo(nivelTransacao_),
                                 Situacao::Gravacao);
    --nivelTransacao_;
}

void BancoLocal::Rollback() {
    ExigirAberto();
    if (TransacaoDesfeitaPeloSqlite()) return;  // already undone
    if (nivelTransacao_ == 0) Falhar(Erro::SemTransacao);
    if (nivelTransacao_ == 1)
        conexao_->ExecutarScript(QStringLiteral("ROLLBACK"), Situacao::Gravacao);
    else
        conexao_->ExecutarScript(QStringLiteral("ROLLBACK TO ") + PontoSalvo(nivelTransacao_) +
                                     QStringLiteral("; RELEASE ") + PontoSalvo(nivelTransacao_),
                                 Situacao::Gravacao);
    --nivelTransacao_;
    // A table created or changed inside it is gone again: the cached schema goes too.
    InvalidarEsquema();
}

qint64 BancoLocal::VersaoDados() {
    ExigirAberto();
    return conexao_->VersaoDados();
}

void BancoLocal::NewPassword(const QString& antiga, const QString& nova) {
    ExigirAberto();
    // The connect strings of links are sealed again under the new password as it changes.
    ExigirForaDeTransacao();
    if (somenteLeitura_) Falhar(Erro::SomenteLeitura);
    if (!exclusivo_) Falhar(Erro::SenhaEmModoCompartilhado);
    const QString verificador = catalogo_->Propriedade(kPropriedadeSenha).toString();
    const bool confere = verificador.isEmpty() ? antiga.isEmpty() : ConferirSenha(verificador, antiga);
    if (!confere) Falhar(Erro::SenhaInvalida);
    ConexaoSqlite::Transacao transacao(*conexao_, Situacao::Bloqueio);
    catalogo_->DefinirPropriedade(kPropriedadeSenha,
                                  nova.isEmpty() ? QVariant() : QVariant(CriarVerificador(nova)));
    // Sealed connect strings follow the password, or no later open could use them.
    Vinculos::Resselar(*this, servidorOdbc_->SenhaBanco(), nova);
    transacao.Confirmar();
}

// The schema object model: table and query definitions (colecoes_esquema.h).
Colecao<TableDef>& BancoLocal::TableDefs() {
    ExigirAberto();
    if (!colecoes_) colecoes_ = std::make_unique<ColecoesEsquema>(weak_from_this());
    return colecoes_->tabelas;
}
Colecao<QueryDef>& BancoLocal::QueryDefs() {
    ExigirAberto();
    if (!colecoes_) colecoes_ = std::make_unique<ColecoesEsquema>(weak_from_this());
    return colecoes_->consultas;
}
TableDefPtr BancoLocal::CreateTableDef(const QString& nome) {
    return NovaDefinicaoTabela(shared_from_this(), nome);
}
QueryDefPtr BancoLocal::CreateQueryDef(const QString& nome, const QString& sql) {
    return NovaDefinicaoConsulta(shared_from_this(), nome, sql);
}

}  // namespace Motor::Local
