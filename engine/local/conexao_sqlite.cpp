#include "engine/local/conexao_sqlite.h"

#include "engine/constantes.h"
#include "engine/local/arquivo/politica_arquivo.h"
#include "engine/local/dialeto/datas.h"
#include "engine/local/dialeto/valores.h"
#include "engine/local/funcoes/funcoes.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtDebug>

#include <thread>

namespace Motor::Local {

void FecharConexao::operator()(sqlite3* conexao) const noexcept {
    const int resultado = sqlite3_close_v2(conexao);
    if (resultado != SQLITE_OK) qWarning("velmo: sqlite3_close_v2 falhou: %s", sqlite3_errstr(resultado));
}

void FinalizarInstrucao::operator()(sqlite3_stmt* instrucao) const noexcept {
    sqlite3_finalize(instrucao);
}

// ---------------------------------------------------------------------------------------------

Instrucao::Instrucao(ConexaoSqlite& conexao, sqlite3_stmt* instrucao, Situacao situacao, TipoInstrucao tipo,
                     PonteiroInstrucao propria, bool* emUso)
    : conexao_(&conexao),
      instrucao_(instrucao),
      situacao_(situacao),
      tipo_(tipo),
      propria_(std::move(propria)),
      emUso_(emUso) {}

Instrucao::Instrucao(Instrucao&& outra) noexcept
    : conexao_(outra.conexao_),
      instrucao_(outra.instrucao_),
      situacao_(outra.situacao_),
      tipo_(outra.tipo_),
      propria_(std::move(outra.propria_)),
      emUso_(outra.emUso_),
      nova_(outra.nova_),
      guardada_(outra.guardada_) {
    outra.instrucao_ = nullptr;
    outra.emUso_ = nullptr;
}

Instrucao::~Instrucao() {
    if (!instrucao_) return;
    sqlite3_reset(instrucao_);
    sqlite3_clear_bindings(instrucao_);
    if (emUso_) *emUso_ = false;
}

void Instrucao::Vincular(int posicao, const QVariant& valor) {
    int resultado = SQLITE_OK;
    // The usual forms (a statement binds them row after row) straight from the variant's storage,
    // as the general conversions below would bind them.
    const QVariant::Private& dados = valor.data_ptr();
    if (!dados.is_null) {
        const QtPrivate::QMetaTypeInterface* tipo = dados.typeInterface();
        bool vinculado = true;
        if (tipo == QMetaType::fromType<double>().iface()) {
            resultado = sqlite3_bind_double(instrucao_, posicao, dados.get<double>());
        } else if (tipo == QMetaType::fromType<QString>().iface()) {
            const QByteArray texto = dados.get<QString>().toUtf8();
            resultado = sqlite3_bind_text64(instrucao_, posicao, texto.constData(), texto.size(),
                                            SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (tipo == QMetaType::fromType<QDateTime>().iface()) {
            resultado = sqlite3_bind_double(instrucao_, posicao, DiasDeData(dados.get<QDateTime>()));
        } else if (tipo == QMetaType::fromType<qlonglong>().iface()) {
            resultado = sqlite3_bind_int64(instrucao_, posicao, dados.get<qlonglong>());
        } else {
            vinculado = false;
        }
        if (vinculado) {
            if (resultado != SQLITE_OK) FalharSqlite(conexao_->Bruta(), resultado, situacao_, tipo_);
            return;
        }
    }
    if (valor.metaType() == QMetaType::fromType<TextoBruto>()) {
        const QByteArray bytes = valor.value<TextoBruto>().bytes;
        resultado = sqlite3_bind_text64(instrucao_, posicao, bytes.constData(), bytes.size(),
                                        SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (!valor.isValid() || valor.isNull()) {
        resultado = sqlite3_bind_null(instrucao_, posicao);
    } else {
        switch (valor.typeId()) {
            case QMetaType::Bool:
                resultado = sqlite3_bind_int(instrucao_, posicao, valor.toBool() ? -1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
                resultado = sqlite3_bind_int64(instrucao_, posicao, valor.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                resultado = sqlite3_bind_double(instrucao_, posicao, valor.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = valor.toByteArray();
                resultado = sqlite3_bind_blob64(instrucao_, posicao, bytes.constData(), bytes.size(),
                                                SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDateTime:
                resultado = sqlite3_bind_double(instrucao_, posicao, DiasDeData(valor.toDateTime()));
                break;
            case QMetaType::QDate:
                resultado = sqlite3_bind_double(instrucao_, posicao, DiasDeData(valor.toDate().startOfDay()));
                break;
            default: {
                const QByteArray texto = valor.toString().toUtf8();
                resultado = sqlite3_bind_text64(instrucao_, posicao, texto.constData(), texto.size(),
                                                SQLITE_TRANSIENT, SQLITE_UTF8);
            }
        }
    }
    if (resultado != SQLITE_OK) FalharSqlite(conexao_->Bruta(), resultado, situacao_, tipo_);
}

bool Instrucao::Passo() {
    conexao_->passoGuardado_ = guardada_;
    conexao_->esquemaAlterado_ = false;
    const int resultado = sqlite3_step(instrucao_);
    conexao_->passoGuardado_ = false;
    if (resultado == SQLITE_ROW) return true;
    if (resultado == SQLITE_DONE) return false;
    if (conexao_->esquemaAlterado_) {
        sqlite3_reset(instrucao_);
        throw EsquemaAlterado{};
    }
    // The message and extended code belong to this failure; read them before the reset.
    const int estendido = sqlite3_extended_errcode(conexao_->Bruta());
    const QString mensagem = QString::fromUtf8(sqlite3_errmsg(conexao_->Bruta()));
    sqlite3_reset(instrucao_);
    conexao_->LancarFalhaDaObservacao(estendido);
    const long numero = NumeroDoErroSqlite(estendido, mensagem, situacao_, tipo_);
    QString descricao;
    if (mensagem.startsWith(QLatin1String("velmo:"))) descricao = mensagem.section(QLatin1Char(':'), 2);
    Falhar(numero, descricao);
}

long Instrucao::ExecutarAteFim() {
    while (Passo()) {
    }
    return static_cast<long>(sqlite3_changes64(conexao_->Bruta()));
}

int Instrucao::Colunas() const {
    return sqlite3_column_count(instrucao_);
}

QVariant Instrucao::Valor(int coluna) const {
    switch (sqlite3_column_type(instrucao_, coluna)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(instrucao_, coluna)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(instrucao_, coluna));
        case SQLITE_TEXT: {
            const auto* texto = reinterpret_cast<const char*>(sqlite3_column_text(instrucao_, coluna));
            return QVariant(QString::fromUtf8(texto, sqlite3_column_bytes(instrucao_, coluna)));
        }
        case SQLITE_BLOB: {
            const auto* dados = static_cast<const char*>(sqlite3_column_blob(instrucao_, coluna));
            return QVariant(QByteArray(dados, sqlite3_column_bytes(instrucao_, coluna)));
        }
        default:
            return QVariant();
    }
}

void Instrucao::Reiniciar() {
    sqlite3_reset(instrucao_);
}

// ---------------------------------------------------------------------------------------------

namespace {

// What the file is before SQLite touches it: SQLite would happily treat an empty file as an empty
// database, and its "not a database" only shows on the first read.
void VerificarArquivo(const QString& caminho) {
    ExigirArquivoComum(caminho);
    const std::optional<QByteArray> inicio = LerInicio(caminho, 100);
    if (!inicio) Falhar(Erro::SemPermissao);
    const QByteArray& cabecalho = *inicio;
    if (cabecalho.size() < 100 || !cabecalho.startsWith(QByteArray("SQLite format 3\0", 16)))
        Falhar(Erro::FormatoNaoReconhecido);
}

// A URI for sqlite3_open_v2 with SQLITE_OPEN_URI: the path with '?', '#' and '%' escaped.
QByteArray UriDoArquivo(const QString& caminho, const char* parametros) {
    return QByteArrayLiteral("file:") +
           QUrl::toPercentEncoding(QFileInfo(caminho).absoluteFilePath(), QByteArrayLiteral("/")) +
           QByteArrayLiteral("?") + parametros;
}

}  // namespace

ConexaoSqlite::ConexaoSqlite(const QString& caminho, const Opcoes& opcoes)
    : caminho_(caminho), opcoes_(opcoes) {
    if (!opcoes.criar) {
        VerificarArquivo(caminho);
        AfastarWalAlheio(caminho, !opcoes.pastaSomenteLeitura);
    }
    const QFileInfo info(caminho);
    gravavel_ = !opcoes.pastaSomenteLeitura && (opcoes.criar || info.isWritable());
    if (!gravavel_) opcoes_.somenteLeitura = true;

    const int base = SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_EXRESCODE;
    if (gravavel_) {
        Abrir(base | SQLITE_OPEN_READWRITE | (opcoes.criar ? SQLITE_OPEN_CREATE : 0), false);
        // A file left in WAL mode, for an opener that must not use WAL: with exclusive locking
        // SQLite keeps the log's index in its own memory and never touches the -shm file; the
        // first read fails (3045) while another process has the file open in WAL mode, whose index
        // this process cannot see.
        sairDoWal_ = !opcoes.wal && !opcoes.criar && CabecalhoEmWal(caminho);
        if (sairDoWal_) ExecutarScript(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), Situacao::Abertura);
    } else {
        // Read-only: SQLite's read-only open takes its shared locks like any reader. Immutable (no
        // locks, no journal, no log) only where no one can write: a WAL-mode file on a read-only
        // mount, whose index files cannot be made there, with nothing beside it to replay.
        const bool imutavel = opcoes.montagemImutavel && CabecalhoEmWal(caminho) &&
                              TamanhoAnexo(caminho, "-wal") == 0 && TamanhoAnexo(caminho, "-journal") == 0;
        Abrir(base | SQLITE_OPEN_READONLY | (imutavel ? SQLITE_OPEN_URI : 0), imutavel);
    }
    PrimeiraLeitura();
    if (opcoes_.somenteLeitura) ExecutarScript(QStringLiteral("PRAGMA query_only=1"), Situacao::Abertura);

    RegistrarFuncoesDialeto(conexao_.get());
    RegistrarFuncoesMotor(conexao_.get());
}

void ConexaoSqlite::PrimeiraLeitura() {
    sqlite3* bruta = conexao_.get();
    const int resultado =
        sqlite3_exec(bruta, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (resultado == SQLITE_OK) return;
    const int primario = sqlite3_extended_errcode(bruta) & 0xff;
    // A reader that would need to write: a journal left hot by a killed statement (only a writer
    // rolls it back), a log whose index files it cannot make.
    if (!gravavel_ && (primario == SQLITE_READONLY || primario == SQLITE_CANTOPEN))
        Falhar(Erro::SemPermissao);
    if (sairDoWal_ && primario == SQLITE_BUSY) Falhar(Erro::ArquivoEmUso);
    FalharSqlite(bruta, resultado, Situacao::Abertura);
}

void ConexaoSqlite::ConcluirAbertura(bool podeIniciarWal) {
    if (sairDoWal_) {
        // Still holding the exclusive lock: the log merged and removed, the header in rollback mode,
        // and a -shm left by a dead process goes too.
        if (ValorUnico(QStringLiteral("PRAGMA journal_mode=DELETE")).toString().toLower() !=
            QLatin1String("delete"))
            Falhar(Erro::ArquivoEmUso);
        QFile::remove(caminho_ + QStringLiteral("-shm"));
        // Back to normal locking: the exclusive lock goes with the next read.
        ExecutarScript(QStringLiteral("PRAGMA locking_mode=NORMAL"), Situacao::Abertura);
        ValorUnico(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        sairDoWal_ = false;
    }
    DefinirDiario(podeIniciarWal);
    sqlite3_db_config(conexao_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
}

void ConexaoSqlite::Abrir(int flags, bool imutavel) {
    sqlite3* bruta = nullptr;
    const QByteArray nome =
        imutavel ? UriDoArquivo(caminho_, "mode=ro&immutable=1") : QFile::encodeName(caminho_);
    const int resultado = sqlite3_open_v2(nome.constData(), &bruta, flags, nullptr);
    conexao_.reset(bruta);
    if (resultado != SQLITE_OK) {
        if (!bruta) Falhar(Erro::DiscoOuRede);
        FalharSqlite(bruta, resultado, Situacao::Abertura);
    }
    // Double-quoted text is an identifier, never a string: an unknown column must fail, not
    // silently become a text.
    sqlite3_db_config(bruta, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(bruta, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_extended_result_codes(bruta, 1);
    // Until the open is accepted (ConcluirAbertura) closing merges no log into the file.
    sqlite3_db_config(bruta, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_handler(bruta, &ConexaoSqlite::EsperarBloqueio, this);
    sqlite3_set_authorizer(bruta, &ConexaoSqlite::Autorizar, this);
    // No statement may build a value bigger than this (SPACE, REPLACE, & of huge texts): 3163.
    sqlite3_limit(bruta, SQLITE_LIMIT_LENGTH, kTamanhoMaximoValor);
}

// The bounded wait on another process's lock. SQLite's own wait sleeps ever longer (up to 100 ms a
// try); under the rollback journal a reader then keeps missing the short moments between another
// process's commits and fails after the whole wait. Short, uneven pauses let it in.
int ConexaoSqlite::EsperarBloqueio(void* dados, int tentativas) {
    auto* conexao = static_cast<ConexaoSqlite*>(dados);
    const auto agora = std::chrono::steady_clock::now();
    if (tentativas == 0) conexao->inicioEspera_ = agora;
    if (agora - conexao->inicioEspera_ >= std::chrono::milliseconds(conexao->opcoes_.esperaMaximaMs))
        return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(300 + (tentativas * 7919L) % 1700));
    return 1;
}

void ConexaoSqlite::DefinirDiario(bool podeIniciarWal) {
    const auto modo = [this] {
        return ValorUnico(QStringLiteral("PRAGMA journal_mode")).toString().toLower();
    };
    const bool gravavel = gravavel_;
    if (opcoes_.wal) {
        // A read-only open joins WAL mode when others are in it, but never starts it; nor does an
        // opener that may not be alone with the file.
        if (gravavel && !opcoes_.somenteLeitura && podeIniciarWal && modo() != QLatin1String("wal")) {
            try {
                ValorUnico(QStringLiteral("PRAGMA journal_mode=WAL"));
            } catch (const ErroEngine&) {
                // Another connection holds the file in rollback mode: it stays so for now.
            }
        }
    } else if (gravavel && modo() == QLatin1String("wal")) {
        // Another process went into WAL mode after the check before the open.
        Falhar(Erro::ArquivoEmUso);
    }
    emWal_ = modo() == QLatin1String("wal");
    // WAL with NORMAL and rollback with FULL: a commit survives the process being killed and the
    // power being cut.
    if (gravavel)
        ExecutarScript(
            emWal_ ? QStringLiteral("PRAGMA synchronous=NORMAL") : QStringLiteral("PRAGMA synchronous=FULL"),
            Situacao::Abertura);
    // A cache of up to 128 MiB keeps a large product table (800,000 products take about 80 MiB)
    // across the statements of a run: a run's rules read their rows through the NCM index, one
    // row here and one there, and with a smaller cache most of them were read from the file again
    // (SQLite's default holds 2 MB). Pages are taken only as they are read, so a small file costs
    // no more than before. The write-ahead log is merged back every
    // 4,000 pages (16 MiB) rather than every 1,000: a run of single-row commits then pays for far
    // fewer checkpoints; the log is merged and removed at close all the same.
    ExecutarScript(QStringLiteral("PRAGMA cache_size=-131072; PRAGMA wal_autocheckpoint=4000"),
                   Situacao::Abertura);
}

ConexaoSqlite::~ConexaoSqlite() {
    observacao_.reset();
    cache_.clear();
    ordemUso_.clear();
    if (conexao_ && emWal_) {
        // Back to the rollback journal at rest, so no later opener on another machine finds the file
        // in WAL mode. Only the last connection can switch; the others merge the log back, so the
        // closed database is one file even when another connection still holds it open.
        sqlite3_busy_timeout(conexao_.get(), 0);
        sqlite3_exec(conexao_.get(), "PRAGMA query_only=0; PRAGMA journal_mode=DELETE", nullptr, nullptr,
                     nullptr);
        sqlite3_wal_checkpoint_v2(conexao_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}

Instrucao ConexaoSqlite::Preparar(const QString& sql, Situacao situacao, TipoInstrucao tipo) {
    auto it = cache_.find(sql);
    if (it != cache_.end() && !it->second.emUso) {
        it->second.emUso = true;
        ordemUso_.splice(ordemUso_.end(), ordemUso_, it->second.posicaoUso);
        return Instrucao(*this, it->second.instrucao.get(), situacao, tipo, {}, &it->second.emUso);
    }
    const QByteArray texto = sql.toUtf8();
    sqlite3_stmt* bruta = nullptr;
    const char* resto = nullptr;
    const int resultado =
        sqlite3_prepare_v3(conexao_.get(), texto.constData(), static_cast<int>(texto.size()),
                           SQLITE_PREPARE_PERSISTENT, &bruta, &resto);
    PonteiroInstrucao instrucao(bruta);
    if (resultado != SQLITE_OK) FalharSqlite(conexao_.get(), resultado, situacao, tipo);
    const auto nova = [](Instrucao instrucao) {
        instrucao.MarcarNova();
        return instrucao;
    };
    if (!bruta) Falhar(tipo == TipoInstrucao::Outra ? Erro::InstrucaoInvalida : Erro::SintaxeExpressao);
    if (resto && QByteArray(resto).trimmed().size() > 0) {
        // Characters after the end of the statement.
        Falhar(tipo == TipoInstrucao::Outra ? Erro::InstrucaoInvalida : Erro::SintaxeExpressao);
    }
    if (it != cache_.end()) {
        // The cached one is being stepped by someone else (nested use): this one is private.
        return nova(Instrucao(*this, bruta, situacao, tipo, std::move(instrucao)));
    }
    if (cache_.size() >= kLimiteCache) {
        for (auto posicao = ordemUso_.begin(); posicao != ordemUso_.end(); ++posicao) {
            auto velha = cache_.find(*posicao);
            if (velha != cache_.end() && !velha->second.emUso) {
                cache_.erase(velha);
                ordemUso_.erase(posicao);
                break;
            }
        }
    }
    ordemUso_.push_back(sql);
    Entrada& entrada = cache_[sql];
    entrada.instrucao = std::move(instrucao);
    entrada.emUso = true;
    entrada.posicaoUso = std::prev(ordemUso_.end());
    return nova(Instrucao(*this, bruta, situacao, tipo, {}, &entrada.emUso));
}

int ConexaoSqlite::Autorizar(void* conexao, int, const char*, const char*, const char*, const char*) {
    auto* self = static_cast<ConexaoSqlite*>(conexao);
    if (!self->passoGuardado_) return SQLITE_OK;
    self->esquemaAlterado_ = true;
    return SQLITE_DENY;
}

void ConexaoSqlite::ExecutarScript(const QString& sql, Situacao situacao, TipoInstrucao tipo) {
    char* mensagem = nullptr;
    const int resultado = sqlite3_exec(conexao_.get(), sql.toUtf8().constData(), nullptr, nullptr, &mensagem);
    if (mensagem) sqlite3_free(mensagem);
    if (resultado != SQLITE_OK) {
        LancarFalhaDaObservacao(sqlite3_extended_errcode(conexao_.get()));
        FalharSqlite(conexao_.get(), resultado, situacao, tipo);
    }
}

long ConexaoSqlite::Executar(const QString& sql, const std::vector<QVariant>& valores, Situacao situacao,
                             TipoInstrucao tipo) {
    Instrucao instrucao = Preparar(sql, situacao, tipo);
    for (size_t i = 0; i < valores.size(); ++i) instrucao.Vincular(static_cast<int>(i) + 1, valores[i]);
    return instrucao.ExecutarAteFim();
}

QVariant ConexaoSqlite::ValorUnico(const QString& sql, const std::vector<QVariant>& valores) {
    Instrucao instrucao = Preparar(sql, Situacao::Abertura);
    for (size_t i = 0; i < valores.size(); ++i) instrucao.Vincular(static_cast<int>(i) + 1, valores[i]);
    if (!instrucao.Passo()) return {};
    return instrucao.Valor(0);
}

void ConexaoSqlite::Observar(const QString& tabela, std::vector<ObservacaoAlteracoes::Coluna> colunas,
                             std::shared_ptr<ObservadorAlteracoes> observador) {
    // The old watch's hooks go before the new one's are set.
    observacao_.reset();
    observacao_ =
        std::make_unique<ObservacaoAlteracoes>(conexao_.get(), tabela, std::move(colunas), std::move(observador));
}

void ConexaoSqlite::LancarFalhaDaObservacao(int codigoEstendido) {
    if (codigoEstendido != SQLITE_CONSTRAINT_COMMITHOOK || !observacao_) return;
    if (const std::exception_ptr falha = observacao_->TomarFalha()) std::rethrow_exception(falha);
}

long long ConexaoSqlite::UltimoRowid() const {
    return sqlite3_last_insert_rowid(conexao_.get());
}

int ConexaoSqlite::VersaoEsquema() {
    return ValorUnico(QStringLiteral("PRAGMA schema_version")).toInt();
}

qint64 ConexaoSqlite::VersaoDados() {
    return ValorUnico(QStringLiteral("PRAGMA data_version")).toLongLong();
}

void ConexaoSqlite::DefinirEsperaMaxima(int milissegundos) {
    opcoes_.esperaMaximaMs = milissegundos;
}

void ConexaoSqlite::EsvaziarCache() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second.emUso) {
            ++it;
            continue;
        }
        ordemUso_.erase(it->second.posicaoUso);
        it = cache_.erase(it);
    }
}

ConexaoSqlite::Transacao::Transacao(ConexaoSqlite& conexao, Situacao situacao)
    : conexao_(conexao), interna_(sqlite3_get_autocommit(conexao.Bruta()) == 0) {
    // Inside a transaction of the program's (BeginTrans), a savepoint of it.
    conexao_.ExecutarScript(
        interna_ ? QStringLiteral("SAVEPOINT velmo_interna") : QStringLiteral("BEGIN IMMEDIATE"), situacao);
}

ConexaoSqlite::Transacao::~Transacao() {
    if (!ativa_) return;
    char* mensagem = nullptr;
    const char* desfazer = interna_ ? "ROLLBACK TO velmo_interna; RELEASE velmo_interna" : "ROLLBACK";
    if (sqlite3_exec(conexao_.Bruta(), desfazer, nullptr, nullptr, &mensagem) != SQLITE_OK)
        qWarning("velmo: ROLLBACK falhou: %s", mensagem ? mensagem : "");
    if (mensagem) sqlite3_free(mensagem);
}

void ConexaoSqlite::Transacao::Confirmar() {
    conexao_.ExecutarScript(interna_ ? QStringLiteral("RELEASE velmo_interna") : QStringLiteral("COMMIT"),
                            Situacao::Gravacao);
    ativa_ = false;
}

}  // namespace Motor::Local
