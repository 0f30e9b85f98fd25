/*
 * A recordset over SQLite held in memory as one `Linha` per row. A `dbOpenTable` recordset keeps
 * only rowids in index order and reads a row's values when it becomes current. Other kinds run
 * their SQL once, keep every value, and take column types from the catalog or from the first
 * non-null value. Navigation moves `posicao_` over `linhas_` and skips rows marked `excluida`.
 * `Edit` and `AddNew` collect values in `valoresEdicao_`/`alterados_`, which `Update` writes by
 * rowid, and `Seek` queries the index and maps the rowid it finds back to a position.
 * `MedidaMemoria` totals the loaded rows against the engine's memory option and fails with
 * `Erro::Memoria`.
 */
#include "engine/local/recordset_local.h"

#include "engine/constantes.h"
#include "engine/local/banco_local.h"
#include "engine/local/campo_local.h"
#include "engine/local/conexao_sqlite.h"
#include "engine/local/dialeto/valores.h"
#include "engine/local/esquema/esquema_local.h"
#include "engine/local/motor_local.h"

namespace Motor::Local {

namespace {

// What the rows read so far take in memory, against the engine's limit: a statement whose result
// does not fit ends with error 7 while it is read, instead of growing until the machine swaps.
class MedidaMemoria {
public:
    // The limit is read once per load. A non-positive option falls back to the default, and an
    // option of 64, for example, gives 64 x 1024 x 1024 = 67,108,864 bytes.
    MedidaMemoria() {
        long megabytes = EngineLocal().Option(dbMemoriaMaximaRecordset);
        if (megabytes <= 0) megabytes = kMemoriaMaximaRecordsetPadraoMB;
        limite_ = static_cast<unsigned long long>(megabytes) * 1024ULL * 1024ULL;
    }
    // One row of this many bytes of its own, holding these values; false once past the limit.
    bool Somar(size_t bytesDaLinha, const std::vector<QVariant>& valores) {
        // Counts the row's own bytes plus every reserved `QVariant` slot (capacity, not size). A
        // table recordset's rows carry no values, so each of them adds only `sizeof(Linha)`.
        usados_ += bytesDaLinha + valores.capacity() * sizeof(QVariant);
        for (const QVariant& valor : valores) {
            switch (valor.typeId()) {
                // The sizes read in place: a copy of every text read would cost more than its count.
                case QMetaType::QString:
                    // Two bytes per UTF-16 unit plus 32 bytes of overhead. For example, "abc" adds
                    // 6 + 32 = 38.
                    usados_ +=
                        sizeof(char16_t) *
                            static_cast<size_t>(static_cast<const QString*>(valor.constData())->size()) +
                        32;
                    break;
                case QMetaType::QByteArray:
                    usados_ +=
                        static_cast<size_t>(static_cast<const QByteArray*>(valor.constData())->size()) + 32;
                    break;
                default:
                    break;
            }
        }
        // The total accumulates over every row of one load, and the caller fails as soon as it
        // passes the limit.
        return usados_ <= limite_;
    }

private:
    unsigned long long limite_ = 0;
    unsigned long long usados_ = 0;
};

}  // namespace

// The table hold is taken before anything is read, and a tabela that is empty takes none. If
// `Carregar` throws, the new recordset and its hold are released together.
std::shared_ptr<RecordsetLocal> RecordsetLocal::Abrir(std::shared_ptr<BancoLocal> banco, const QString& nome,
                                                      int tipo, const QString& sql, const QString& tabela,
                                                      bool somenteLeitura, const QStringList& colunasData,
                                                      std::vector<QVariant> valores) {
    // Another database cannot change the table while this reads it.
    auto uso = tabela.isEmpty() ? nullptr : std::make_unique<UsoTabela>(banco, tabela);
    // The fields that `Carregar` reads (the bound values and the date column names) are set before
    // it runs.
    auto recordset =
        std::make_shared<RecordsetLocal>(std::move(banco), nome, tipo, sql, tabela, somenteLeitura);
    recordset->usoTabela_ = std::move(uso);
    recordset->colunasData_ = colunasData;
    recordset->valores_ = std::move(valores);
    recordset->Carregar();
    return recordset;
}

// `Banco()` locks `banco_`, so a recordset does not keep its database alive.
RecordsetLocal::RecordsetLocal(std::shared_ptr<BancoLocal> banco, QString nome, int tipo, QString sql,
                               QString tabela, bool somenteLeitura)
    : banco_(banco),
      nome_(std::move(nome)),
      tipo_(tipo),
      sql_(std::move(sql)),
      tabela_(std::move(tabela)),
      somenteLeitura_(somenteLeitura) {}

RecordsetLocal::~RecordsetLocal() = default;

BancoLocal& RecordsetLocal::Banco() const {
    auto banco = banco_.lock();
    // Fails if the database has been released or closed.
    if (!banco || !banco->IsOpen()) Falhar(Erro::ObjetoInvalido);
    return *banco;
}

void RecordsetLocal::ExigirAberto() const {
    if (!aberto_) Falhar(Erro::ObjetoInvalido);
    Banco();
}

// A recordset built from SQL with no table name is never updatable.
bool RecordsetLocal::Updatable() const {
    return !somenteLeitura_ && !tabela_.isEmpty();
}

void RecordsetLocal::ExigirAtualizavel() const {
    ExigirAberto();
    if (!Updatable()) Falhar(Erro::SomenteLeitura);
}

// Resets navigation and editing. `colunas_` is only built when empty, so a `Requery` keeps the
// names and types of the first load.
void RecordsetLocal::Carregar() {
    linhas_.clear();
    posicoes_.clear();
    edicao_ = Edicao::Nenhuma;
    maiorVisitada_ = -1;
    chegouAoFim_ = false;
    if (tipo_ == dbOpenTable) {
        CarregarTabela();
    } else {
        BancoLocal& banco = Banco();
        Instrucao instrucao = banco.Conexao().Preparar(sql_, Situacao::Leitura, TipoInstrucao::Select);
        // Parameters are numbered from 1, in the order of `valores_`.
        for (size_t i = 0; i < valores_.size(); ++i) instrucao.Vincular(static_cast<int>(i) + 1, valores_[i]);
        sqlite3_stmt* bruta = instrucao.Bruta();
        // When tabela_ is set, the statement's first column must be the rowid, and every column
        // index in `colunas_` is shifted by `primeira`.
        const int primeira = tabela_.isEmpty() ? 0 : 1;  // column 0 is the rowid of an updatable one
        const int total = instrucao.Colunas();
        if (colunas_.empty()) {
            for (int i = primeira; i < total; ++i) {
                ColunaRecordset coluna;
                coluna.nome = QString::fromUtf8(sqlite3_column_name(bruta, i));
                // -1 marks a column with no catalog field; it is typed after the rows are read.
                coluna.tipo = -1;
                const char* tabelaOrigem = sqlite3_column_table_name(bruta, i);
                const char* campoOrigem = sqlite3_column_origin_name(bruta, i);
                if (tabelaOrigem && campoOrigem) {
                    const QString nomeTabela = QString::fromUtf8(tabelaOrigem);
                    // Type and size come from the origin table's field with the same name,
                    // ignoring case. Only a field of the recordset's own table gets `campoTabela`,
                    // which is what makes that column editable.
                    if (const auto campos = banco.CamposDaTabela(nomeTabela)) {
                        for (const DefinicaoCampo& campo : *campos) {
                            if (campo.nome.compare(QString::fromUtf8(campoOrigem), Qt::CaseInsensitive) != 0)
                                continue;
                            coluna.tipo = campo.tipo;
                            coluna.tamanho = campo.tamanho;
                            if (!tabela_.isEmpty() && nomeTabela.compare(tabela_, Qt::CaseInsensitive) == 0)
                                coluna.campoTabela = campo;
                        }
                    }
                }
                coluna.tabelaOrigem = tabelaOrigem ? QString::fromUtf8(tabelaOrigem) : QString();
                colunas_.push_back(coluna);
            }
            // Fields of a join that share a name are called TABLE.FIELD, as the dialect names them.
            for (size_t c = 0; c < colunas_.size(); ++c) {
                // Names are compared before any is renamed, which is why the renaming waits for
                // the next loop. For example, two columns ID from A and B become A.ID and B.ID,
                // while a repeated column with no origin table keeps its name.
                bool repetido = false;
                for (size_t d = 0; d < colunas_.size(); ++d)
                    repetido = repetido || (d != c && colunas_[d].nome.compare(colunas_[c].nome,
                                                                               Qt::CaseInsensitive) == 0);
                if (repetido && !colunas_[c].tabelaOrigem.isEmpty())
                    colunas_[c].nomeQualificado =
                        colunas_[c].tabelaOrigem + QLatin1Char('.') + colunas_[c].nome;
            }
            for (ColunaRecordset& coluna : colunas_)
                if (!coluna.nomeQualificado.isEmpty()) coluna.nome = coluna.nomeQualificado;
        }
        MedidaMemoria memoria;
        while (instrucao.Passo()) {
            Linha linha;
            linha.carregada = true;
            // The rowid is kept apart from the values, so `valores[c]` lines up with
            // `colunas_[c]`.
            if (primeira == 1) linha.rowid = instrucao.Valor(0).toLongLong();
            linha.valores.reserve(total - primeira);
            for (int i = primeira; i < total; ++i) linha.valores.push_back(instrucao.Valor(i));
            // Each row is measured as soon as it is read, so an oversized result stops before it
            // is fully loaded.
            if (!memoria.Somar(sizeof(Linha), linha.valores)) FalharSemMemoria();
            linhas_.push_back(std::move(linha));
        }
        // Columns computed by the statement: dates as the translation says, the others take their
        // type from their first value.
        for (size_t c = 0; c < colunas_.size(); ++c) {
            if (colunas_[c].tipo != -1) continue;
            // Matched against the final name, which may already be qualified.
            if (colunasData_.contains(colunas_[c].nome, Qt::CaseInsensitive)) {
                colunas_[c].tipo = dbDate;
                colunas_[c].tamanho = TamanhoPadraoDoTipo(dbDate);
                continue;
            }
            // A column with no rows or only Nulls stays `dbText`. Otherwise it takes the raw type
            // of its first non-null value.
            colunas_[c].tipo = dbText;
            for (const Linha& linha : linhas_) {
                if (linha.valores[c].isNull()) continue;
                colunas_[c].tipo = TipoDoValorBruto(linha.valores[c]);
                break;
            }
            colunas_[c].tamanho = TamanhoPadraoDoTipo(colunas_[c].tipo);
        }
    }
    posicao_ = linhas_.empty() ? 0 : 0;
    // With no rows, the position stays at 0 (Eof) and the end counts as reached, so `RecordCount`
    // is 0.
    PularExcluidas(1);
    // Row 0 counts as visited, so a non-table recordset reports 1 right after opening (or its full
    // count if it has a single row).
    Visitar();
}

// Only rowids are read here, in index order. Values come later through `CarregarLinha`, so memory
// grows by `sizeof(Linha)` per row.
void RecordsetLocal::CarregarTabela() {
    BancoLocal& banco = Banco();
    if (colunas_.empty()) {
        const auto campos = banco.CamposDaTabela(tabela_);
        // An unknown table fails with `ObjetoNaoEncontrado`.
        if (!campos) Falhar(Erro::ObjetoNaoEncontrado);
        for (const DefinicaoCampo& campo : *campos) {
            ColunaRecordset coluna;
            coluna.nome = campo.nome;
            coluna.tipo = campo.tipo;
            coluna.tamanho = campo.tamanho;
            coluna.campoTabela = campo;
            coluna.tabelaOrigem = tabela_;
            colunas_.push_back(coluna);
        }
    }
    // The order comes from `camposIndice_`, which `setIndex` sets before calling `Carregar`.
    Instrucao instrucao = banco.Conexao().Preparar(
        QStringLiteral("SELECT _rowid_ FROM ") + IdentificadorSql(tabela_) + SqlDaOrdemDoIndice(),
        Situacao::Leitura, TipoInstrucao::Select);
    MedidaMemoria memoria;
    while (instrucao.Passo()) {
        Linha linha;
        linha.rowid = instrucao.Valor(0).toLongLong();
        if (!memoria.Somar(sizeof(Linha), linha.valores)) FalharSemMemoria();
        linhas_.push_back(std::move(linha));
    }
}

// Swapping with an empty vector frees the capacity too, which `clear` would keep.
void RecordsetLocal::FalharSemMemoria() {
    // The rows read so far are let go at once; the recordset is left empty.
    std::vector<Linha>().swap(linhas_);
    posicao_ = 0;
    Falhar(Erro::Memoria);
}

// A field prefixed with '-' sorts descending, and one prefixed with '+' or with no prefix sorts
// ascending. The rowid always comes last to break ties. For example, {"-Data", "Nome"} gives "
// ORDER BY Data DESC, Nome, _rowid_", with names written by `IdentificadorSql`. `Seek` relies on
// the " ORDER BY " prefix and the ", " separators.
QString RecordsetLocal::SqlDaOrdemDoIndice() const {
    QString ordem;
    for (const QString& campo : camposIndice_) {
        if (!ordem.isEmpty()) ordem += QStringLiteral(", ");
        if (campo.startsWith(QLatin1Char('-')))
            ordem += IdentificadorSql(campo.mid(1)) + QStringLiteral(" DESC");
        else
            ordem += IdentificadorSql(campo.startsWith(QLatin1Char('+')) ? campo.mid(1) : campo);
    }
    if (!ordem.isEmpty()) ordem += QStringLiteral(", ");
    return QStringLiteral(" ORDER BY ") + ordem + QStringLiteral("_rowid_");
}

// For a table recordset the column names are the table's field names, so the values come back in
// `colunas_` order.
void RecordsetLocal::CarregarLinha(Linha& linha) {
    if (linha.carregada) return;
    QString lista;
    for (const ColunaRecordset& coluna : colunas_) {
        if (!lista.isEmpty()) lista += QStringLiteral(", ");
        lista += IdentificadorSql(coluna.nome);
    }
    Instrucao instrucao =
        Banco().Conexao().Preparar(QStringLiteral("SELECT ") + lista + QStringLiteral(" FROM ") +
                                       IdentificadorSql(tabela_) + QStringLiteral(" WHERE _rowid_ = ?1"),
                                   Situacao::Leitura, TipoInstrucao::Select);
    instrucao.Vincular(1, linha.rowid);
    // Set before stepping, so a vanished row is looked up only once and then stays marked as
    // deleted.
    linha.carregada = true;
    if (!instrucao.Passo()) {
        linha.excluida = true;  // deleted by someone else since the recordset opened
        return;
    }
    linha.valores.clear();
    for (int i = 0; i < instrucao.Colunas(); ++i) linha.valores.push_back(instrucao.Valor(i));
}

// Walks in `direcao` past deleted rows. Past the end it stops at `linhas_.size()` (Eof) and marks
// the end as reached, and before the start it stops at -1 (Bof). For example, with 3 rows and the
// last one deleted, moving forward from position 2 ends at 3.
void RecordsetLocal::PularExcluidas(int direcao) {
    const long total = static_cast<long>(linhas_.size());
    while (posicao_ >= 0 && posicao_ < total && linhas_[posicao_].excluida) posicao_ += direcao;
    if (posicao_ >= total) {
        posicao_ = total;
        chegouAoFim_ = true;
    }
    if (posicao_ < 0) posicao_ = -1;
}

// `maiorVisitada_` feeds `RecordCount`, and standing on the last row marks the end as reached.
void RecordsetLocal::Visitar() {
    if (posicao_ >= 0 && posicao_ < static_cast<long>(linhas_.size())) {
        maiorVisitada_ = std::max(maiorVisitada_, posicao_);
        if (posicao_ == static_cast<long>(linhas_.size()) - 1) chegouAoFim_ = true;
    }
}

bool RecordsetLocal::Eof() const {
    ExigirAberto();
    return linhas_.empty() || posicao_ >= static_cast<long>(linhas_.size());
}

bool RecordsetLocal::Bof() const {
    ExigirAberto();
    return linhas_.empty() || posicao_ < 0;
}

long RecordsetLocal::Contagem() const {
    long total = 0;
    for (const Linha& linha : linhas_)
        if (!linha.excluida) ++total;
    return total;
}

// Before the end is reached, a non-table recordset counts only the live rows up to the furthest
// one visited. For example, with 10 rows, two `MoveNext` calls from the first give 3.
long RecordsetLocal::RecordCount() const {
    ExigirAberto();
    if (tipo_ == dbOpenTable || chegouAoFim_) return Contagem();
    long visitadas = 0;
    for (long i = 0; i <= maiorVisitada_ && i < static_cast<long>(linhas_.size()); ++i)
        if (!linhas_[i].excluida) ++visitadas;
    return visitadas;
}

// Moving drops any pending `Edit` or `AddNew` without writing it. When every row is deleted, the
// count is 0 and the move fails.
void RecordsetLocal::MoveFirst() {
    ExigirAberto();
    edicao_ = Edicao::Nenhuma;
    if (Contagem() == 0) Falhar(Erro::SemRegistroAtual);
    posicao_ = 0;
    PularExcluidas(1);
    Visitar();
}

void RecordsetLocal::MoveLast() {
    ExigirAberto();
    edicao_ = Edicao::Nenhuma;
    if (Contagem() == 0) Falhar(Erro::SemRegistroAtual);
    posicao_ = static_cast<long>(linhas_.size()) - 1;
    PularExcluidas(-1);
    // Set here as well because skipping deleted trailing rows can stop before the last index,
    // where `Visitar` would not set it.
    chegouAoFim_ = true;
    Visitar();
}

void RecordsetLocal::MoveNext() {
    ExigirAberto();
    edicao_ = Edicao::Nenhuma;
    if (Eof()) Falhar(Erro::SemRegistroAtual);
    // From the last live row this reaches Eof. `MovePrevious` from the first row likewise reaches
    // -1 (Bof).
    ++posicao_;
    PularExcluidas(1);
    Visitar();
}

void RecordsetLocal::MovePrevious() {
    ExigirAberto();
    edicao_ = Edicao::Nenhuma;
    if (Bof()) Falhar(Erro::SemRegistroAtual);
    --posicao_;
    PularExcluidas(-1);
    Visitar();
}

// Built on first use with `shared_from_this`, so the recordset must be owned by a `shared_ptr`, as
// `Abrir` creates it.
Colecao<Field>& RecordsetLocal::Fields() {
    ExigirAberto();
    if (!campos_) campos_ = std::make_unique<CamposRecordset>(shared_from_this());
    return *campos_;
}

// Loads the row's values on first access. A row found missing then fails with `RegistroExcluido`.
RecordsetLocal::Linha& RecordsetLocal::LinhaAtual() {
    if (linhas_.empty() || posicao_ < 0 || posicao_ >= static_cast<long>(linhas_.size()))
        Falhar(Erro::SemRegistroAtual);
    Linha& linha = linhas_[posicao_];
    if (!linha.carregada) CarregarLinha(linha);
    if (linha.excluida) Falhar(Erro::RegistroExcluido);
    return linha;
}

void RecordsetLocal::ExigirRegistroAtual() {
    LinhaAtual();
}

// While editing, changed columns read from the edit buffer. Under `AddNew`, unchanged columns read
// as Null, and otherwise the current row's stored value is used.
QVariant RecordsetLocal::ValorDaColuna(int coluna) {
    ExigirAberto();
    const ColunaRecordset& definicao = colunas_.at(coluna);
    if (edicao_ != Edicao::Nenhuma && alterados_.at(coluna))
        return ValorLido(definicao.tipo, valoresEdicao_[coluna]);
    if (edicao_ == Edicao::Adicionando) return {};
    return ValorLido(definicao.tipo, LinhaAtual().valores.at(coluna));
}

void RecordsetLocal::DefinirValorDaColuna(int coluna, const QVariant& valor) {
    ExigirAberto();
    if (edicao_ == Edicao::Nenhuma) Falhar(Erro::UpdateSemEdit);
    const ColunaRecordset& definicao = colunas_.at(coluna);
    // Only columns backed by a field of the recordset's own table can be written.
    // `ValorParaGravar` converts the value to that field's stored form.
    if (!definicao.campoTabela) Falhar(Erro::CampoNaoAtualizavel);
    valoresEdicao_[coluna] = ValorParaGravar(*definicao.campoTabela, valor);
    alterados_[coluna] = true;
}

// The row is re-read before editing. A table recordset reloads it whole, while an SQL recordset
// re-reads only its table columns and computed columns keep the values they were loaded with.
void RecordsetLocal::Edit() {
    ExigirAtualizavel();
    Linha& linha = LinhaAtual();
    // Start from what the database holds now: another process may have changed the record.
    if (tipo_ == dbOpenTable) {
        linha.carregada = false;
        CarregarLinha(linha);
    } else {
        QString lista;
        std::vector<int> colunas;
        for (size_t c = 0; c < colunas_.size(); ++c) {
            if (!colunas_[c].campoTabela) continue;
            if (!lista.isEmpty()) lista += QStringLiteral(", ");
            lista += IdentificadorSql(colunas_[c].campoTabela->nome);
            colunas.push_back(static_cast<int>(c));
        }
        if (!colunas.empty()) {
            Instrucao instrucao = Banco().Conexao().Preparar(
                QStringLiteral("SELECT ") + lista + QStringLiteral(" FROM ") + IdentificadorSql(tabela_) +
                    QStringLiteral(" WHERE _rowid_ = ?1"),
                Situacao::Leitura, TipoInstrucao::Select);
            instrucao.Vincular(1, linha.rowid);
            if (!instrucao.Passo())
                linha.excluida = true;
            else
                for (size_t i = 0; i < colunas.size(); ++i)
                    linha.valores[colunas[i]] = instrucao.Valor(static_cast<int>(i));
        }
    }
    // A row that vanished meanwhile is marked deleted, and the edit never starts.
    if (linha.excluida) Falhar(Erro::RegistroExcluido);
    edicao_ = Edicao::Editando;
    valoresEdicao_.assign(colunas_.size(), QVariant());
    alterados_.assign(colunas_.size(), false);
}

// No current record is needed; the buffers start as all Null and unchanged.
void RecordsetLocal::AddNew() {
    ExigirAtualizavel();
    edicao_ = Edicao::Adicionando;
    valoresEdicao_.assign(colunas_.size(), QVariant());
    alterados_.assign(colunas_.size(), false);
}

void RecordsetLocal::Update() {
    ExigirAberto();
    if (edicao_ == Edicao::Nenhuma) Falhar(Erro::UpdateSemEdit);
    ConexaoSqlite& conexao = Banco().Conexao();
    std::vector<QVariant> valores;
    QString lista;
    // When editing, each changed column becomes "name = ?n"; when adding, the bare names are used.
    // For example, changing columns 0 and 2 gives "A = ?1, C = ?2", and the rowid follows as ?3.
    for (size_t c = 0; c < colunas_.size(); ++c) {
        if (!alterados_[c]) continue;
        valores.push_back(valoresEdicao_[c]);
        if (!lista.isEmpty()) lista += QStringLiteral(", ");
        lista += IdentificadorSql(colunas_[c].campoTabela->nome) +
                 (edicao_ == Edicao::Editando ? QStringLiteral(" = ?%1").arg(valores.size()) : QString());
    }
    if (edicao_ == Edicao::Editando) {
        Linha& linha = LinhaAtual();
        if (!valores.empty()) {
            valores.push_back(linha.rowid);
            const long alteradas = conexao.Executar(
                QStringLiteral("UPDATE ") + IdentificadorSql(tabela_) + QStringLiteral(" SET ") + lista +
                    QStringLiteral(" WHERE _rowid_ = ?%1").arg(valores.size()),
                valores, Situacao::EdicaoRegistro, TipoInstrucao::Update);
            // No row changed means another user deleted it. The edit ends before the failure, so
            // the buffers are not reused.
            if (alteradas == 0) {
                linha.excluida = true;
                edicao_ = Edicao::Nenhuma;
                Falhar(Erro::RegistroExcluido);
            }
            // The cached values are replaced only after the statement succeeded.
            for (size_t c = 0; c < colunas_.size(); ++c)
                if (alterados_[c]) linha.valores[c] = valoresEdicao_[c];
        }
    } else {
        QString marcadores;
        // For example, three values give "?1, ?2, ?3". With nothing set, DEFAULT VALUES is used
        // instead.
        for (size_t i = 1; i <= valores.size(); ++i)
            marcadores += (i > 1 ? QStringLiteral(", ?") : QStringLiteral("?")) + QString::number(i);
        const QString sql = valores.empty()
                                ? QStringLiteral("INSERT INTO ") + IdentificadorSql(tabela_) +
                                      QStringLiteral(" DEFAULT VALUES")
                                : QStringLiteral("INSERT INTO ") + IdentificadorSql(tabela_) +
                                      QStringLiteral(" (") + lista + QStringLiteral(") VALUES (") +
                                      marcadores + QLatin1Char(')');
        conexao.Executar(sql, valores, Situacao::EdicaoRegistro, TipoInstrucao::Insert);
        Linha linha;
        linha.rowid = conexao.UltimoRowid();
        if (tipo_ == dbOpenTable) {
            CarregarLinha(linha);
        } else {
            // The new record as stored (defaults and counters included), where the recordset shows it.
            linha.carregada = true;
            linha.valores.assign(colunas_.size(), QVariant());
            QString colunas;
            std::vector<int> indices;
            for (size_t c = 0; c < colunas_.size(); ++c) {
                if (!colunas_[c].campoTabela) continue;
                if (!colunas.isEmpty()) colunas += QStringLiteral(", ");
                colunas += IdentificadorSql(colunas_[c].campoTabela->nome);
                indices.push_back(static_cast<int>(c));
            }
            if (!indices.empty()) {
                Instrucao instrucao =
                    conexao.Preparar(QStringLiteral("SELECT ") + colunas + QStringLiteral(" FROM ") +
                                         IdentificadorSql(tabela_) + QStringLiteral(" WHERE _rowid_ = ?1"),
                                     Situacao::Leitura, TipoInstrucao::Select);
                instrucao.Vincular(1, linha.rowid);
                if (instrucao.Passo())
                    for (size_t i = 0; i < indices.size(); ++i)
                        linha.valores[indices[i]] = instrucao.Valor(static_cast<int>(i));
            }
        }
        // The new row is appended at the end whatever the sort order. A cursor that stood at Eof
        // stays at the new Eof.
        const bool estavaNoFim = posicao_ >= static_cast<long>(linhas_.size());
        linhas_.push_back(std::move(linha));
        // The rowid map is extended only if it was already built. Otherwise `Posicao` builds it
        // later, including this row.
        if (!posicoes_.isEmpty())
            posicoes_.insert(linhas_.back().rowid, static_cast<long>(linhas_.size()) - 1);
        if (estavaNoFim) posicao_ = static_cast<long>(linhas_.size());
    }
    edicao_ = Edicao::Nenhuma;
}

void RecordsetLocal::CancelUpdate() {
    ExigirAberto();
    // The buffers are not cleared, only ignored until the next `Edit` or `AddNew` resets them.
    if (edicao_ == Edicao::Nenhuma) Falhar(Erro::UpdateSemEdit);
    edicao_ = Edicao::Nenhuma;
}

void RecordsetLocal::Delete() {
    ExigirAtualizavel();
    Linha& linha = LinhaAtual();
    Banco().Conexao().Executar(
        QStringLiteral("DELETE FROM ") + IdentificadorSql(tabela_) + QStringLiteral(" WHERE _rowid_ = ?1"),
        {linha.rowid}, Situacao::EdicaoRegistro, TipoInstrucao::Delete);
    // The position does not move, so the current record reads as deleted until the next move.
    linha.excluida = true;
    edicao_ = Edicao::Nenhuma;
}

void RecordsetLocal::Requery() {
    ExigirAberto();
    Carregar();
}

// Afterward every call fails with `ObjetoInvalido`, and a second `Close` does too. Releasing
// `usoTabela_` lets other databases change the table again.
void RecordsetLocal::Close() {
    ExigirAberto();
    aberto_ = false;
    usoTabela_.reset();
    linhas_.clear();
    posicoes_.clear();
}

void RecordsetLocal::setIndex(const QString& nome) {
    ExigirAberto();
    if (tipo_ != dbOpenTable) Falhar(Erro::OperacaoInvalida);
    // The index name is matched ignoring case, and the catalog's spelling is kept. The reload puts
    // the rows in the new order and returns to the first one.
    for (const DefinicaoIndice& indice : Banco().CatalogoDoBanco().Indices(tabela_)) {
        if (indice.nome.compare(nome, Qt::CaseInsensitive) != 0) continue;
        indice_ = indice.nome;
        camposIndice_ = indice.campos;
        Carregar();
        return;
    }
    Falhar(Erro::IndiceInvalido);
}

// The map from rowid to position is built on first use. `Carregar` clears it, and an unknown rowid
// gives -1.
long RecordsetLocal::Posicao(long long rowid) {
    if (posicoes_.isEmpty())
        for (long i = 0; i < static_cast<long>(linhas_.size()); ++i) posicoes_.insert(linhas_[i].rowid, i);
    return posicoes_.value(rowid, -1);
}

void RecordsetLocal::Seek(const QString& comparacao, const std::vector<QVariant>& chaves) {
    ExigirAberto();
    if (tipo_ != dbOpenTable) Falhar(Erro::OperacaoInvalida);
    if (indice_.isEmpty()) Falhar(Erro::SemIndiceAtual);
    const QString op = comparacao.trimmed();
    if (op != QLatin1String("=") && op != QLatin1String("<") && op != QLatin1String("<=") &&
        op != QLatin1String(">") && op != QLatin1String(">="))
        Falhar(Erro::OperacaoInvalida);
    // At least one key is needed, with no more keys than the index has fields and no more than 13.
    if (chaves.empty() || chaves.size() > static_cast<size_t>(camposIndice_.size()) || chaves.size() > 13)
        Falhar(Erro::OperacaoInvalida);
    edicao_ = Edicao::Nenhuma;

    // Keys converted to the types of the index's fields, so '12' finds the Long 12.
    QStringList colunas;
    std::vector<QVariant> valores;
    for (size_t i = 0; i < chaves.size(); ++i) {
        QString nome = camposIndice_[static_cast<int>(i)];
        // The order prefix is dropped, since only the field name is compared.
        if (nome.startsWith(QLatin1Char('-')) || nome.startsWith(QLatin1Char('+'))) nome = nome.mid(1);
        colunas << IdentificadorSql(nome);
        QVariant valor = chaves[i];
        for (const ColunaRecordset& coluna : colunas_)
            if (coluna.campoTabela && coluna.nome.compare(nome, Qt::CaseInsensitive) == 0)
                valor = ValorParaGravar(*coluna.campoTabela, chaves[i], true);
        valores.push_back(valor);
    }
    QString condicao;
    QString ordem = SqlDaOrdemDoIndice();
    if (op == QLatin1String("=")) {
        // IS lets a Null key find a Null field. For example, two keys give "A IS ?1 AND B IS ?2".
        for (int i = 0; i < colunas.size(); ++i) {
            if (i > 0) condicao += QStringLiteral(" AND ");
            condicao += colunas[i] + QStringLiteral(" IS ?") + QString::number(i + 1);
        }
    } else {
        QString marcadores;
        for (int i = 0; i < colunas.size(); ++i)
            marcadores += (i > 0 ? QStringLiteral(", ?") : QStringLiteral("?")) + QString::number(i + 1);
        // A row-value comparison such as "(A, B) >= (?1, ?2)", which SQLite compares left to
        // right.
        condicao = QLatin1Char('(') + colunas.join(QStringLiteral(", ")) + QStringLiteral(") ") + op +
                   QStringLiteral(" (") + marcadores + QLatin1Char(')');
        if (op.startsWith(QLatin1Char('<'))) {
            // The last key at or below: walk the index backwards.
            ordem.replace(QStringLiteral(" DESC"), QStringLiteral(" \x01"));
            QString invertida = QStringLiteral(" ORDER BY ");
            const QStringList partes = ordem.mid(10).split(QStringLiteral(", "));
            for (int i = 0; i < partes.size(); ++i) {
                if (i > 0) invertida += QStringLiteral(", ");
                QString parte = partes[i];
                invertida += parte.endsWith(QStringLiteral(" \x01")) ? parte.left(parte.size() - 2)
                                                                     : parte + QStringLiteral(" DESC");
            }
            ordem = invertida;
        }
    }
    Instrucao instrucao = Banco().Conexao().Preparar(
        QStringLiteral("SELECT _rowid_ FROM ") + IdentificadorSql(tabela_) + QStringLiteral(" WHERE ") +
            condicao + ordem + QStringLiteral(" LIMIT 1"),
        Situacao::Leitura, TipoInstrucao::Select);
    for (size_t i = 0; i < valores.size(); ++i) instrucao.Vincular(static_cast<int>(i) + 1, valores[i]);
    // With no match, the cursor goes to Eof and `semCorrespondencia_` records it.
    if (!instrucao.Passo()) {
        semCorrespondencia_ = true;
        posicao_ = static_cast<long>(linhas_.size());
        return;
    }
    const long long rowid = instrucao.Valor(0).toLongLong();
    long posicao = Posicao(rowid);
    // The search reloads once. If the rowid is still not among the rows, it counts as no match.
    if (posicao < 0) {
        // A record added by someone else after the recordset was read.
        Carregar();
        posicao = Posicao(rowid);
    }
    semCorrespondencia_ = posicao < 0;
    posicao_ = posicao < 0 ? static_cast<long>(linhas_.size()) : posicao;
    if (!semCorrespondencia_) {
        // Marked unloaded, so the record's current values are re-read from the file on the next
        // access.
        linhas_[posicao_].carregada = false;
        Visitar();
    }
}

}  // namespace Motor::Local
