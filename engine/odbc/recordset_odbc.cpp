/*
 * Builds recordsets over ODBC query results. A shared Estado holds the loaded rows, the cursor,
 * the pending edit and, for a dynaset bound to a server table, the mapping used to write changes
 * back as parameterized UPDATE, INSERT and DELETE statements. RecordsetOdbc drives navigation and
 * editing on that state, and CamposOdbc and CampoOdbc expose its columns as fields that read
 * through the same shared pointer, so they follow every reload. The three factories at the end
 * create the state, run the query through Conexao, load the result with Carregar and wrap it.
 * Editing runs Edit or AddNew, then setValue on fields, then Update or CancelUpdate; a move or a
 * Requery drops a pending edit.
 */
#include "engine/odbc/recordset_odbc.h"

#include "engine/constantes.h"
#include "engine/descricoes.h"

#include <QHash>

namespace Motor::Odbc {

// Numbers with an ODBC-specific message are answered from the table; any other number falls back
// to the engine's general DescricaoErro.
QString DescricaoErroOdbc(long numero) {
    // A function-local static, so the table is built once, on the first call.
    static const QHash<long, QString> descricoes = {
        {kErroObjetoInvalido, QStringLiteral("Objeto inválido ou não mais definido.")},
        {kErroNaoSuportado, QStringLiteral("A operação não é suportada para este tipo de objeto.")},
        {kErroRegistroExcluido, QStringLiteral("Registro excluído.")},
        {kErroCampoNaoAtualizavel, QStringLiteral("O campo não pode ser atualizado.")},
        {kErroSemDbSeeChanges,
         QStringLiteral(
             "Você deve usar a opção dbSeeChanges com OpenRecordset ao acessar uma tabela do SQL Server "
             "que tenha uma coluna IDENTITY.")},
    };
    auto it = descricoes.find(numero);
    return it != descricoes.end() ? it.value() : DescricaoErro(numero);
}

namespace {

// Every failure in this file goes through here, so each error number carries the text
// DescricaoErroOdbc gives it.
[[noreturn]] void Falhar(long numero) {
    throw ErroEngine(numero, DescricaoErroOdbc(numero));
}

// One loaded row. A deleted row stays in the vector with excluida set, so the positions of the
// other rows never shift; adicionada marks a row appended by an insert.
struct Linha {
    std::vector<QVariant> valores;
    bool excluida = false;
    bool adicionada = false;
};

// Which kind of pending edit buffer and alterado currently hold.
enum class Modo { Nenhum, Editando, Adicionando };

// Everything a recordset is, shared by the recordset and its fields (a field kept after the
// recordset was released still answers).
struct Estado {
    QString nome;
    // Overwritten by NovoEstado with the kind the factory opens.
    int tipo = dbOpenSnapshot;
    // Set by Close; from then on Valido fails on every access.
    bool fechado = false;
    std::weak_ptr<Conexao> conexao;  // expired: the database was closed
    // True only when a connection was given; a state made by RecordsetDeResultado has none, so
    // closing a database never invalidates it.
    bool dependeConexao = false;

    std::vector<Coluna> colunas;
    std::vector<Linha> linhas;
    qsizetype pos = 0;          // -1: before the first row; linhas.size(): after the last
    // Only RecordCount reads this; rows are counted once the cursor has reached them.
    qsizetype visitadoAte = 0;  // rows [0, visitadoAte) have been reached
    // Bumped only when a load brings a different number of columns; CamposOdbc compares it to know
    // when to rebuild its field objects.
    int geracao = 0;            // changes when Requery brings other columns

    Modo modo = Modo::Nenhum;
    // During an edit, the row's values as they will be written; alterado flags, per column, which
    // ones setValue has touched.
    std::vector<QVariant> buffer;
    std::vector<bool> alterado;

    // Write-back of a dynaset.
    std::shared_ptr<const TabelaServidor> tabela;
    std::vector<int> colunaTabela;  // per result column: its position in the table, or -1
    std::vector<int> chave;         // per key column of the table: its position in the result
    // True only when a table is bound and every key column of that table appears in the result.
    bool atualizavel = false;

    // Source, for Requery.
    QString sql;
    // Used as the time limit of every statement this state sends, including write-back and
    // re-reads.
    int tempoLimite = 0;
    bool retornaRegistros = true;

    // Fails with invalid object after Close or, for a connection-bound state, once the Conexao has
    // been destroyed.
    void Valido() const {
        if (fechado || (dependeConexao && conexao.expired())) Falhar(kErroObjetoInvalido);
    }
    // The locked pointer keeps the connection alive for the statement the caller is about to run.
    std::shared_ptr<Conexao> ConexaoViva() const {
        auto c = conexao.lock();
        if (!c) Falhar(kErroObjetoInvalido);
        return c;
    }
    qsizetype Quantidade() const { return static_cast<qsizetype>(linhas.size()); }
    // With no rows, pos 0 already counts as EOF.
    bool Eof() const { return pos >= Quantidade(); }
    // An empty recordset is therefore both EOF and BOF.
    bool Bof() const { return pos < 0 || linhas.empty(); }

    // Moving to row 4 makes visitadoAte at least 5; reaching EOF marks every row as reached; BOF
    // changes nothing.
    void Visitar() {
        if (pos >= Quantidade())
            visitadoAte = Quantidade();
        else if (pos >= 0)
            visitadoAte = std::max(visitadoAte, pos + 1);
    }
    void CancelarEdicao() {
        modo = Modo::Nenhum;
        buffer.clear();
        alterado.clear();
    }
    // Fails with no current record at either end, and with registro excluído when the cursor rests
    // on a deleted row.
    const Linha& Atual() const {
        if (Eof() || Bof()) Falhar(Erro::SemRegistroAtual);
        const Linha& l = linhas[static_cast<size_t>(pos)];
        if (l.excluida) Falhar(kErroRegistroExcluido);
        return l;
    }
    // Skips deleted rows. With rows 0 to 3 and row 2 deleted, Proxima(1) gives 3 and Proxima(3)
    // gives 4, the EOF position.
    qsizetype Proxima(qsizetype de) const {
        for (qsizetype i = de + 1; i < Quantidade(); ++i)
            if (!linhas[static_cast<size_t>(i)].excluida) return i;
        return Quantidade();
    }
    // Clamping de lets Anterior(Quantidade()) start at the last row; -1, the BOF position, when no
    // live row lies before.
    qsizetype Anterior(qsizetype de) const {
        for (qsizetype i = std::min(de, Quantidade()) - 1; i >= 0; --i)
            if (!linhas[static_cast<size_t>(i)].excluida) return i;
        return -1;
    }

    // Replaces all rows, puts the cursor on row 0 and marks it reached, drops any pending edit and
    // maps the new columns onto the table again.
    void Carregar(ResultadoLote resultado) {
        // A reload with the same number of columns keeps the existing field objects; they read by
        // index, so they simply see the new columns.
        if (resultado.colunas.size() != colunas.size()) ++geracao;
        colunas = std::move(resultado.colunas);
        linhas.clear();
        linhas.reserve(resultado.linhas.size());
        for (auto& valores : resultado.linhas) linhas.push_back({std::move(valores), false, false});
        pos = 0;
        visitadoAte = 0;
        CancelarEdicao();
        Visitar();
        LigarTabela();
    }

    // Which result columns are table columns, and where the row key sits in the result.
    void LigarTabela() {
        // Every result column starts as not belonging to the table; with no table they all stay
        // that way and the state stays read-only.
        colunaTabela.assign(colunas.size(), -1);
        chave.clear();
        atualizavel = false;
        if (!tabela) return;
        for (size_t i = 0; i < colunas.size(); ++i) colunaTabela[i] = tabela->PosicaoColuna(colunas[i].nome);
        // A table without a key keeps its column mapping but the recordset stays read-only.
        if (tabela->chave.isEmpty()) return;
        for (const QString& campo : tabela->chave) {
            int encontrada = -1;
            // If a name repeats in the result, the last matching table column wins.
            for (size_t i = 0; i < colunas.size(); ++i)
                if (colunaTabela[i] >= 0 && colunas[i].nome.compare(campo, Qt::CaseInsensitive) == 0)
                    encontrada = static_cast<int>(i);
            // One key column missing from the result leaves the whole recordset read-only, and
            // chave is emptied so no partial key is ever used.
            if (encontrada < 0) {
                chave.clear();
                return;
            }
            chave.push_back(encontrada);
        }
        atualizavel = true;
        // What the table says about a column (identity, default, nullability) beats the result's.
        for (size_t i = 0; i < colunas.size(); ++i) {
            if (colunaTabela[i] < 0) continue;
            const Coluna& daTabela = tabela->colunas[static_cast<size_t>(colunaTabela[i])];
            colunas[i].autoIncremento = daTabela.autoIncremento;
            colunas[i].padrao = daTabela.padrao;
            colunas[i].anulavel = daTabela.anulavel;
            colunas[i].nomeTipo = daTabela.nomeTipo;
            // Called after nomeTipo is replaced, so the column's type mapping runs on the table's
            // type name.
            MapearTipo(colunas[i]);
        }
    }

    // Precondition: colunaTabela[i] is not -1; callers only pass key columns or columns already
    // checked.
    const Coluna& ColunaTabela(size_t i) const {
        return tabela->colunas[static_cast<size_t>(colunaTabela[i])];
    }

    // "k1 = ? AND k2 IS NULL ..." for the key values, parameters added in order.
    QString CondicaoChave(Conexao& c, const std::vector<QVariant>& valores, Parametros& p) const {
        QStringList partes;
        for (int indice : chave) {
            const size_t i = static_cast<size_t>(indice);
            const QString nome = CitarIdentificador(c, ColunaTabela(i).nome);
            if (valores[i].isNull()) {
                partes << nome + QStringLiteral(" IS NULL");
            } else {
                partes << nome + QStringLiteral(" = ?");
                p.Adicionar(valores[i], ColunaTabela(i));
            }
        }
        return partes.join(QStringLiteral(" AND "));
    }

    // The table columns of the row with these key values, read again from the server; the other
    // columns keep the values given.
    std::vector<QVariant> Reler(Conexao& c, std::vector<QVariant> valores) const {
        // Only the table columns are selected; posicoes remembers which result column each
        // selected value goes back to.
        QStringList nomes;
        std::vector<size_t> posicoes;
        for (size_t i = 0; i < colunas.size(); ++i) {
            if (colunaTabela[i] < 0) continue;
            nomes << CitarIdentificador(c, ColunaTabela(i).nome);
            posicoes.push_back(i);
        }
        // No table columns in the result: there is nothing to read back.
        if (nomes.isEmpty()) return valores;
        Parametros p;
        const QString condicao = CondicaoChave(c, valores, p);
        const QString sql =
            QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                .arg(nomes.join(QStringLiteral(", ")), CitarTabela(c, tabela->nome), condicao);
        const ResultadoLote r = c.Executar(sql, tempoLimite, &p, true);
        // No row (the key no longer matches) or more than one (the key is not unique on the
        // server): the given values are kept unchanged.
        if (r.linhas.size() != 1) return valores;
        for (size_t k = 0; k < posicoes.size() && k < r.linhas[0].size(); ++k) {
            // Keep the value in the engine type of the recordset's column.
            const size_t i = posicoes[k];
            // A value that cannot be converted to the column's engine type is kept as the server
            // returned it.
            try {
                valores[i] = ConverterParaTipo(r.linhas[0][k], colunas[i].tipoMotor);
            } catch (const ErroEngine&) {
                valores[i] = r.linhas[0][k];
            }
        }
        return valores;
    }

    // Sends an UPDATE of only the columns setValue touched. The WHERE uses the row's original
    // values, so an edited key column still finds the row.
    void GravarEdicao() {
        auto c = ConexaoViva();
        const Linha& original = linhas[static_cast<size_t>(pos)];
        Parametros p;
        QStringList atribuicoes;
        for (size_t i = 0; i < colunas.size(); ++i) {
            if (!alterado[i]) continue;
            atribuicoes << CitarIdentificador(*c, ColunaTabela(i).nome) + QStringLiteral(" = ?");
            p.Adicionar(buffer[i], ColunaTabela(i));
        }
        // Nothing was changed: the edit ends without a statement.
        if (atribuicoes.isEmpty()) {
            CancelarEdicao();
            return;
        }
        // The key parameters are added after the SET parameters, matching the order of the ? marks
        // in the statement.
        const QString condicao = CondicaoChave(*c, original.valores, p);
        const QString sql =
            QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                .arg(CitarTabela(*c, tabela->nome), atribuicoes.join(QStringLiteral(", ")), condicao);
        const ResultadoLote r = c->Executar(sql, tempoLimite, &p, false);
        // No row affected (gone, or its key changed on the server) raises registro excluído; the
        // edit stays pending because CancelarEdicao is not reached.
        if (r.registrosAfetados == 0) Falhar(kErroRegistroExcluido);
        // Read back with the buffer's key values, which hold the new key when a key column was
        // edited.
        auto novos = Reler(*c, buffer);
        linhas[static_cast<size_t>(pos)].valores = std::move(novos);
        CancelarEdicao();
    }

    // Inserts only the columns setValue touched; with none, the row is created with DEFAULT
    // VALUES.
    void GravarInclusao() {
        auto c = ConexaoViva();
        Parametros p;
        QStringList nomes, marcas;
        for (size_t i = 0; i < colunas.size(); ++i) {
            if (!alterado[i]) continue;
            nomes << CitarIdentificador(*c, ColunaTabela(i).nome);
            marcas << QStringLiteral("?");
            p.Adicionar(buffer[i], ColunaTabela(i));
        }
        const QString alvo = CitarTabela(*c, tabela->nome);
        QString sql = nomes.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(alvo)
                                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(alvo, nomes.join(QStringLiteral(", ")),
                                                 marcas.join(QStringLiteral(", ")));
        // The key of the new row when the server makes part of it (identity): PostgreSQL gives it
        // back with RETURNING, SQL Server with SCOPE_IDENTITY() in the same batch.
        std::vector<int> chaveGerada;
        // Key columns the caller left unset are the ones the server must supply.
        for (int indice : chave)
            if (!alterado[static_cast<size_t>(indice)]) chaveGerada.push_back(indice);
        // PostgreSQL is recognised only by the text of the server name.
        const bool postgres = c->NomeServidor().contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive);
        const bool sqlServer = c->SqlServer();
        // RETURNING can bring any number of missing key columns.
        if (!chaveGerada.empty() && postgres) {
            QStringList retorno;
            for (int indice : chaveGerada)
                retorno << CitarIdentificador(*c, ColunaTabela(static_cast<size_t>(indice)).nome);
            sql += QStringLiteral(" RETURNING ") + retorno.join(QStringLiteral(", "));
        } else if (chaveGerada.size() == 1 && sqlServer &&
                   ColunaTabela(static_cast<size_t>(chaveGerada.front())).autoIncremento) {
            // Used only when exactly one key column is missing and it is an identity. NOCOUNT
            // keeps the insert's row count out of the batch, so the rows read are those of the
            // SELECT.
            sql = QStringLiteral("SET NOCOUNT ON; ") + sql + QStringLiteral("; SELECT SCOPE_IDENTITY()");
        }
        const ResultadoLote r = c->Executar(sql, tempoLimite, &p, true);
        std::vector<QVariant> valores = buffer;
        // With no generated key the key is already in the buffer; otherwise it counts as known
        // only when the server returned exactly one row.
        bool chaveConhecida = chaveGerada.empty();
        if (!chaveGerada.empty() && r.temColunas && r.linhas.size() == 1) {
            for (size_t k = 0; k < chaveGerada.size() && k < r.linhas[0].size(); ++k) {
                const size_t i = static_cast<size_t>(chaveGerada[k]);
                valores[i] = ConverterParaTipo(r.linhas[0][k], colunas[i].tipoMotor);
            }
            chaveConhecida = true;
        }
        // With the key unknown, the new row keeps the buffer's values as set and is not read back.
        if (chaveConhecida) valores = Reler(*c, std::move(valores));
        // Inserting at EOF moves pos to the new end, so the cursor stays at EOF; anywhere else the
        // cursor keeps its row.
        const bool estavaNoFim = Eof();
        const bool tudoVisitado = visitadoAte >= Quantidade();
        linhas.push_back({std::move(valores), false, true});
        if (estavaNoFim) pos = Quantidade();
        // If every row had been reached, the new row counts as reached too; RecordCount counts
        // added rows in any case.
        if (tudoVisitado) visitadoAte = Quantidade();
        CancelarEdicao();
    }
};

// Holds only the shared state and a column index, so a field keeps working across Requery and
// fails once its index is out of range.
class CampoOdbc : public Field {
public:
    CampoOdbc(std::shared_ptr<Estado> estado, size_t indice) : estado_(std::move(estado)), indice_(indice) {}

    QString Name() const override { return Coluna().nome; }
    // Each setter fails: the columns of a result cannot be changed.
    void setName(const QString&) override { Falhar(Erro::OperacaoInvalida); }
    int Type() const override { return Coluna().tipoMotor; }
    void setType(int) override { Falhar(Erro::OperacaoInvalida); }
    long Size() const override { return Coluna().tamanhoMotor; }
    void setSize(long) override { Falhar(Erro::OperacaoInvalida); }
    // The updatable flag is cleared unless the recordset is updatable and this column maps to a
    // table column.
    long Attributes() const override {
        long a = Coluna().atributosMotor;
        if (!estado_->atualizavel || estado_->colunaTabela[indice_] < 0) a &= ~dbUpdatableField;
        return a;
    }
    void setAttributes(long) override { Falhar(Erro::OperacaoInvalida); }
    QString DefaultValue() const override { return Coluna().padrao; }
    void setDefaultValue(const QString&) override { Falhar(Erro::OperacaoInvalida); }
    // Depends only on the engine type: true for dbText and dbMemo.
    bool AllowZeroLength() const override {
        const int t = Coluna().tipoMotor;
        return t == dbText || t == dbMemo;
    }
    void setAllowZeroLength(bool) override { Falhar(Erro::OperacaoInvalida); }
    bool Required() const override { return !Coluna().anulavel; }
    void setRequired(bool) override { Falhar(Erro::OperacaoInvalida); }

    // During an edit or insert it returns the buffer, unsaved changes included; otherwise the
    // current row, failing at EOF, BOF or on a deleted row.
    QVariant Value() const override {
        const Estado& e = *estado_;
        e.Valido();
        Existe();
        if (e.modo != Modo::Nenhum) return e.buffer[indice_];
        return e.Atual().valores[indice_];
    }

    // The checks run in order: updatable recordset, pending edit, then a table column that is not
    // an identity; the value is converted before it is stored.
    void setValue(const QVariant& valor) override {
        Estado& e = *estado_;
        e.Valido();
        Existe();
        if (!e.atualizavel) Falhar(Erro::SomenteLeitura);
        if (e.modo == Modo::Nenhum) Falhar(Erro::UpdateSemEdit);
        const auto& c = e.colunas[indice_];
        if (e.colunaTabela[indice_] < 0 || c.autoIncremento) Falhar(kErroCampoNaoAtualizavel);
        // A dbText column of size 10 passes 10 as the length; every other type passes 0.
        e.buffer[indice_] = ConverterParaTipo(valor, c.tipoMotor, c.tipoMotor == dbText ? c.tamanhoMotor : 0);
        e.alterado[indice_] = true;
    }

private:
    const Odbc::Coluna& Coluna() const {
        estado_->Valido();
        Existe();
        return estado_->colunas[indice_];
    }
    void Existe() const {
        // A Requery that brought fewer columns leaves this field without its column.
        if (indice_ >= estado_->colunas.size()) Falhar(kErroObjetoInvalido);
    }

    std::shared_ptr<Estado> estado_;
    size_t indice_;
};

// Builds its field objects on first use and returns the same FieldPtr objects until the state's
// generation or column count changes.
class CamposOdbc : public Colecao<Field> {
public:
    explicit CamposOdbc(std::shared_ptr<Estado> estado) : estado_(std::move(estado)) {}

    int Count() const override {
        estado_->Valido();
        return static_cast<int>(estado_->colunas.size());
    }
    FieldPtr Item(int posicao) const override {
        Preparar();
        if (posicao < 0 || posicao >= static_cast<int>(campos_.size())) Falhar(Erro::ItemNaoEncontrado);
        return campos_[static_cast<size_t>(posicao)];
    }
    // Case-insensitive; the first column with the name wins.
    FieldPtr Item(const QString& nome) const override {
        Preparar();
        for (size_t i = 0; i < estado_->colunas.size(); ++i)
            if (estado_->colunas[i].nome.compare(nome, Qt::CaseInsensitive) == 0) return campos_[i];
        Falhar(Erro::ItemNaoEncontrado);
    }
    void Append(FieldPtr) override { Falhar(Erro::OperacaoInvalida); }
    void Delete(const QString&) override { Falhar(Erro::OperacaoInvalida); }
    // Nothing to do: the list follows the shared state on every call.
    void Refresh() override {}

private:
    void Preparar() const {
        estado_->Valido();
        // geracao_ starts at -1, so the first call always builds.
        if (geracao_ == estado_->geracao && campos_.size() == estado_->colunas.size()) return;
        campos_.clear();
        for (size_t i = 0; i < estado_->colunas.size(); ++i)
            campos_.push_back(std::make_shared<CampoOdbc>(estado_, i));
        geracao_ = estado_->geracao;
    }

    std::shared_ptr<Estado> estado_;
    mutable std::vector<FieldPtr> campos_;
    mutable int geracao_ = -1;
};

class RecordsetOdbc : public Recordset {
public:
    explicit RecordsetOdbc(std::shared_ptr<Estado> estado) : estado_(std::move(estado)), campos_(estado_) {}

    QString Name() const override {
        estado_->Valido();
        return estado_->nome;
    }
    int Type() const override {
        estado_->Valido();
        return estado_->tipo;
    }
    bool Updatable() const override {
        estado_->Valido();
        return estado_->atualizavel;
    }
    bool Eof() const override {
        estado_->Valido();
        return estado_->Eof();
    }
    bool Bof() const override {
        estado_->Valido();
        return estado_->Bof();
    }

    // Skips deleted rows; fails with no current record when there are no rows or all are deleted.
    void MoveFirst() override {
        Estado& e = Pronto();
        const qsizetype p = e.Proxima(-1);
        if (p >= e.Quantidade()) Falhar(Erro::SemRegistroAtual);
        e.pos = p;
        e.Visitar();
    }
    // Marks every row as reached, so RecordCount gives the full count after MoveLast.
    void MoveLast() override {
        Estado& e = Pronto();
        const qsizetype p = e.Anterior(e.Quantidade());
        if (p < 0) Falhar(Erro::SemRegistroAtual);
        e.pos = p;
        e.visitadoAte = e.Quantidade();
    }
    // From the last live row this lands on EOF; from EOF it fails.
    void MoveNext() override {
        Estado& e = Pronto();
        if (e.Eof()) Falhar(Erro::SemRegistroAtual);
        e.pos = e.Proxima(e.pos);
        e.Visitar();
    }
    void MovePrevious() override {
        Estado& e = Pronto();
        if (e.Bof()) Falhar(Erro::SemRegistroAtual);
        e.pos = e.Anterior(e.pos);
        e.Visitar();
    }

    // Counts live rows the cursor has reached plus added rows. With 10 rows and the cursor moved
    // to row 3, the result is 4; after MoveLast, 10.
    long RecordCount() const override {
        const Estado& e = *estado_;
        e.Valido();
        long total = 0;
        for (qsizetype i = 0; i < e.Quantidade(); ++i) {
            const Linha& l = e.linhas[static_cast<size_t>(i)];
            if (!l.excluida && (i < e.visitadoAte || l.adicionada)) ++total;
        }
        return total;
    }

    Colecao<Field>& Fields() override {
        estado_->Valido();
        return campos_;
    }

    // Index and Seek are not supported on these recordsets; each of the four members fails.
    QString Index() const override { Falhar(kErroNaoSuportado); }
    void setIndex(const QString&) override { Falhar(kErroNaoSuportado); }
    void Seek(const QString&, const std::vector<QVariant>&) override { Falhar(kErroNaoSuportado); }
    bool NoMatch() const override { Falhar(kErroNaoSuportado); }

    // The current row is checked first, so on failure a previous pending edit is left as it was;
    // then a copy of the row becomes the buffer.
    void Edit() override {
        Estado& e = Editavel();
        const Linha& l = e.Atual();
        e.CancelarEdicao();
        e.modo = Modo::Editando;
        e.buffer = l.valores;
        e.alterado.assign(e.colunas.size(), false);
    }
    // The buffer starts all null; columns never set are left out of the INSERT so the server fills
    // them.
    void AddNew() override {
        Estado& e = Editavel();
        e.CancelarEdicao();
        e.modo = Modo::Adicionando;
        e.buffer.assign(e.colunas.size(), QVariant());
        e.alterado.assign(e.colunas.size(), false);
    }
    // The edit ends only when the write succeeds; a failure leaves the buffer pending.
    void Update() override {
        Estado& e = Editavel();
        if (e.modo == Modo::Nenhum) Falhar(Erro::UpdateSemEdit);
        if (e.modo == Modo::Editando)
            e.GravarEdicao();
        else
            e.GravarInclusao();
    }
    void CancelUpdate() override {
        Estado& e = Editavel();
        if (e.modo == Modo::Nenhum) Falhar(Erro::UpdateSemEdit);
        e.CancelarEdicao();
    }
    // Deletes by key. The row stays in the vector marked excluida, and the cursor stays on it, so
    // reading fields fails with registro excluído until a move.
    void Delete() override {
        Estado& e = Editavel();
        if (e.modo != Modo::Nenhum) e.CancelarEdicao();
        const Linha& l = e.Atual();
        auto c = e.ConexaoViva();
        Parametros p;
        const QString condicao = e.CondicaoChave(*c, l.valores, p);
        const QString sql =
            QStringLiteral("DELETE FROM %1 WHERE %2").arg(CitarTabela(*c, e.tabela->nome), condicao);
        const ResultadoLote r = c->Executar(sql, e.tempoLimite, &p, false);
        if (r.registrosAfetados == 0) Falhar(kErroRegistroExcluido);
        e.linhas[static_cast<size_t>(e.pos)].excluida = true;
    }

    // Reruns the stored SQL through ExecutarLote and reloads; the cursor returns to row 0.
    void Requery() override {
        Estado& e = Pronto();
        auto c = e.ConexaoViva();
        e.Carregar(c->ExecutarLote(e.sql, e.tempoLimite, e.retornaRegistros));
    }

    // Has no validity check; fields kept elsewhere fail afterwards through Valido.
    void Close() override {
        estado_->fechado = true;
        estado_->linhas.clear();
        estado_->CancelarEdicao();
    }

private:
    // Valid, and any pending edit dropped: a move leaves an unsaved edit, as the engine does.
    Estado& Pronto() {
        estado_->Valido();
        estado_->CancelarEdicao();
        return *estado_;
    }
    // Unlike Pronto, keeps a pending edit, so Update and CancelUpdate can act on it.
    Estado& Editavel() {
        estado_->Valido();
        if (!estado_->atualizavel) Falhar(Erro::SomenteLeitura);
        return *estado_;
    }

    std::shared_ptr<Estado> estado_;
    CamposOdbc campos_;
};

// The name is cut to 256 characters; a null connection leaves dependeConexao false.
std::shared_ptr<Estado> NovoEstado(const QString& nome, int tipo, const std::shared_ptr<Conexao>& conexao) {
    auto e = std::make_shared<Estado>();
    e->nome = nome.left(256);
    e->tipo = tipo;
    e->conexao = conexao;
    e->dependeConexao = static_cast<bool>(conexao);
    return e;
}

}  // namespace

// Opens a snapshot: no table is bound, so it is never updatable.
RecordsetPtr AbrirInstantaneo(const std::shared_ptr<Conexao>& conexao, const QString& nome,
                              const QString& sql, int tempoLimite, bool retornaRegistros) {
    auto e = NovoEstado(nome, dbOpenSnapshot, conexao);
    e->sql = sql;
    e->tempoLimite = tempoLimite;
    e->retornaRegistros = retornaRegistros;
    // A batch leaves the shared session as it found it (Conexao::ExecutarLote).
    ResultadoLote r = conexao->ExecutarLote(sql, tempoLimite, retornaRegistros);
    // When no records are expected, the result is replaced by an empty one, giving a recordset
    // that is both EOF and BOF.
    if (!retornaRegistros) r = ResultadoLote{};
    e->Carregar(std::move(r));
    return std::make_shared<RecordsetOdbc>(e);
}

// Opens a dynaset: with a table given, LigarTabela decides from the result's columns whether it
// can write back.
RecordsetPtr AbrirDynaset(const std::shared_ptr<Conexao>& conexao, const QString& nome, const QString& sql,
                          std::shared_ptr<const TabelaServidor> tabela, int opcoes, int tempoLimite) {
    // Checked before the query runs: a table with an identity column needs dbSeeChanges.
    if (tabela && tabela->temIdentidade && !(opcoes & dbSeeChanges)) Falhar(kErroSemDbSeeChanges);
    auto e = NovoEstado(nome, dbOpenDynaset, conexao);
    e->sql = sql;
    e->tempoLimite = tempoLimite;
    e->tabela = std::move(tabela);
    e->Carregar(conexao->Executar(sql, tempoLimite, nullptr, true));
    return std::make_shared<RecordsetOdbc>(e);
}

// Wraps a result already read, with no connection; Valido passes, but Requery fails with invalid
// object because ConexaoViva has nothing to lock.
RecordsetPtr RecordsetDeResultado(const QString& nome, ResultadoLote resultado) {
    auto e = NovoEstado(nome, dbOpenSnapshot, nullptr);
    e->Carregar(std::move(resultado));
    return std::make_shared<RecordsetOdbc>(e);
}

}  // namespace Motor::Odbc
