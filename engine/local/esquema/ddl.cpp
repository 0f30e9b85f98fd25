/*
 * Turns the dialect's DDL into SQLite statements plus matching catalog rows. Executar looks at the
 * first tokens and hands the statement to a parser method. Each parser re-reads the tokens from
 * the start with its own LeitorDdl and then calls a building block. CriarTabela, CriarIndice and
 * ExcluirTabela open a Ddl transaction, so the SQLite change and its catalog rows are confirmed
 * together. CriarIndiceSemTransacao does the same work inside a transaction the caller already
 * holds. ALTER TABLE and DROP INDEX statements go to AlteracaoTabela.
 */
#include "engine/local/esquema/ddl.h"

#include "engine/constantes.h"
#include "engine/local/conexao_sqlite.h"
#include "engine/local/erros_sqlite.h"
#include "engine/local/esquema/ddl_alteracao.h"
#include "engine/local/esquema/leitor_ddl.h"

namespace Motor::Local {

std::optional<DefinicaoCampo> CampoDoTipoDialeto(const QString& nomeTipo, long tamanho) {
    const QString tipo = nomeTipo.toUpper();
    DefinicaoCampo campo;
    // Fixed-size types start with dbFixedField | dbUpdatableField. The Text, Memo and binary
    // branches replace this with dbVariableField | dbUpdatableField.
    campo.atributos = dbFixedField | dbUpdatableField;
    // The lambda sets the type and its default size, then returns a copy of the field as it stands
    // at that moment.
    auto fixo = [&](int codigo) {
        campo.tipo = codigo;
        campo.tamanho = TamanhoPadraoDoTipo(codigo);
        return campo;
    };
    if (tipo == QLatin1String("TEXT") || tipo == QLatin1String("CHAR") || tipo == QLatin1String("VARCHAR") ||
        tipo == QLatin1String("STRING") || tipo == QLatin1String("ALPHANUMERIC") ||
        tipo == QLatin1String("CHARACTER") || tipo == QLatin1String("NCHAR") ||
        tipo == QLatin1String("NVARCHAR")) {
        campo.tipo = dbText;
        // A size is clamped to the 1..255 range, and a missing or non-positive size means 255:
        // TEXT(50) gives 50, TEXT(300) gives 255, and a bare TEXT (size 0) gives 255.
        campo.tamanho = tamanho > 0 ? std::min(tamanho, 255L) : 255;
        campo.atributos = dbVariableField | dbUpdatableField;
        return campo;
    }
    if (tipo == QLatin1String("MEMO") || tipo == QLatin1String("LONGTEXT") ||
        tipo == QLatin1String("LONGCHAR") || tipo == QLatin1String("NOTE") ||
        tipo == QLatin1String("NTEXT")) {
        campo.tipo = dbMemo;
        campo.tamanho = 0;
        campo.atributos = dbVariableField | dbUpdatableField;
        return campo;
    }
    if (tipo == QLatin1String("BIT") || tipo == QLatin1String("YESNO") || tipo == QLatin1String("LOGICAL") ||
        tipo == QLatin1String("LOGICAL1") || tipo == QLatin1String("BOOLEAN"))
        return fixo(dbBoolean);
    if (tipo == QLatin1String("BYTE") || tipo == QLatin1String("TINYINT") ||
        tipo == QLatin1String("INTEGER1"))
        return fixo(dbByte);
    // The dialect's INTEGER is the 32-bit Long; SHORT / SMALLINT is the 16-bit Integer.
    if (tipo == QLatin1String("SHORT") || tipo == QLatin1String("SMALLINT") ||
        tipo == QLatin1String("INTEGER2"))
        return fixo(dbInteger);
    if (tipo == QLatin1String("LONG") || tipo == QLatin1String("INTEGER") || tipo == QLatin1String("INT") ||
        tipo == QLatin1String("INTEGER4"))
        return fixo(dbLong);
    if (tipo == QLatin1String("COUNTER") || tipo == QLatin1String("AUTOINCREMENT") ||
        tipo == QLatin1String("IDENTITY")) {
        // The copy fixo returns is discarded here. Its effect on campo is used so the
        // auto-increment flag can be added on top of a plain Long.
        fixo(dbLong);
        campo.atributos |= dbAutoIncrField;
        return campo;
    }
    if (tipo == QLatin1String("CURRENCY") || tipo == QLatin1String("MONEY")) return fixo(dbCurrency);
    if (tipo == QLatin1String("SINGLE") || tipo == QLatin1String("REAL") || tipo == QLatin1String("FLOAT4") ||
        tipo == QLatin1String("IEEESINGLE"))
        return fixo(dbSingle);
    if (tipo == QLatin1String("DOUBLE") || tipo == QLatin1String("FLOAT") ||
        tipo == QLatin1String("FLOAT8") || tipo == QLatin1String("NUMBER") ||
        tipo == QLatin1String("NUMERIC") || tipo == QLatin1String("DECIMAL") ||
        tipo == QLatin1String("IEEEDOUBLE"))
        return fixo(dbDouble);
    if (tipo == QLatin1String("DATETIME") || tipo == QLatin1String("DATE") || tipo == QLatin1String("TIME") ||
        tipo == QLatin1String("TIMESTAMP"))
        return fixo(dbDate);
    if (tipo == QLatin1String("LONGBINARY") || tipo == QLatin1String("OLEOBJECT") ||
        tipo == QLatin1String("GENERAL") || tipo == QLatin1String("IMAGE") ||
        tipo == QLatin1String("BINARY") || tipo == QLatin1String("VARBINARY")) {
        campo.tipo = dbLongBinary;
        campo.tamanho = 0;
        campo.atributos = dbVariableField | dbUpdatableField;
        return campo;
    }
    // An unknown name gives nullopt, and the caller decides which error to raise.
    return std::nullopt;
}

// Only the leading keywords are inspected here. Each branch reparses the whole token list from the
// first token.
void Ddl::Executar(const std::vector<Token>& tokens) {
    LeitorDdl leitor(tokens, Erro::SintaxeCreateTable);
    if (leitor.Aceitar("CREATE")) {
        // The UNIQUE keyword is consumed here and its presence is passed on, because
        // CriarIndiceSql only skips over it.
        if (leitor.Aceitar("TABLE")) return CriarTabelaSql(tokens);
        const bool unico = leitor.Aceitar("UNIQUE");
        if (leitor.Aceitar("INDEX")) return CriarIndiceSql(tokens, unico);
        // CREATE followed by anything other than TABLE or [UNIQUE] INDEX is a syntax error.
        leitor.Sintaxe();
    }
    // ALTER TABLE and DROP INDEX change an existing table (ddl_alteracao.h).
    if (leitor.Atual().EhPalavra("ALTER") ||
        (leitor.Atual().EhPalavra("DROP") && leitor.Seguinte().EhPalavra("INDEX")))
        return AlteracaoTabela(conexao_, catalogo_).ExecutarSql(tokens);
    // Reached only when DROP is not followed by INDEX, so it is read as DROP TABLE; any other
    // first word fails with the ALTER TABLE syntax error.
    if (leitor.Aceitar("DROP")) return ExcluirTabelaSql(tokens);
    Falhar(Erro::SintaxeAlterTable);
}

void Ddl::CriarTabelaSql(const std::vector<Token>& tokens) {
    LeitorDdl leitor(tokens, Erro::SintaxeCreateTable);
    leitor.Exigir("CREATE");
    leitor.Exigir("TABLE");
    const QString tabela = leitor.Nome();
    std::vector<DefinicaoCampo> campos;
    std::vector<DefinicaoIndice> indices;
    leitor.ExigirSimbolo("(");
    // Column definitions and table constraints may be mixed in any order. An inline column
    // constraint adds its index to the same list through Coluna.
    do {
        if (leitor.EmRestricao())
            indices.push_back(leitor.Restricao());
        else
            campos.push_back(leitor.Coluna(indices));
    } while (leitor.AceitarSimbolo(","));
    leitor.ExigirSimbolo(")");
    leitor.Fim();
    CriarTabela(tabela, std::move(campos), std::move(indices));
}

// Validates the definition, then creates the SQLite table, its field rows and its indexes in one
// transaction.
void Ddl::CriarTabela(const QString& nome, std::vector<DefinicaoCampo> campos,
                      std::vector<DefinicaoIndice> indices) {
    // An empty or blank name, or a table without fields, is a syntax error.
    if (nome.trimmed().isEmpty() || campos.empty()) Falhar(Erro::SintaxeCreateTable);
    // Local tables and links share one set of names, so either one blocks the new name.
    if (catalogo_.ExisteTabelaLocal(nome) || catalogo_.Vinculo(nome)) Falhar(Erro::TabelaJaExiste);
    int contadores = 0;
    // Field names are compared case-insensitively with every earlier field, so "Id" and "ID" are a
    // duplicate. Each field's position is set to its index in the list.
    for (size_t i = 0; i < campos.size(); ++i) {
        for (size_t j = 0; j < i; ++j)
            if (campos[i].nome.compare(campos[j].nome, Qt::CaseInsensitive) == 0)
                Falhar(Erro::CampoDefinidoMaisDeUmaVez);
        if (campos[i].Contador()) ++contadores;
        campos[i].posicao = static_cast<int>(i);
    }
    // At most one counter is allowed, since it becomes the table's only INTEGER PRIMARY KEY
    // AUTOINCREMENT.
    if (contadores > 1) Falhar(Erro::SintaxeCreateTable);
    // The fields of a primary key are required.
    for (const DefinicaoIndice& indice : indices) {
        if (!indice.primario) continue;
        for (const QString& nomeCampo : indice.campos) {
            // Only a leading '-' descending mark is stripped before the field name is matched.
            const QString limpo = nomeCampo.startsWith(QLatin1Char('-')) ? nomeCampo.mid(1) : nomeCampo;
            for (DefinicaoCampo& campo : campos)
                if (campo.nome.compare(limpo, Qt::CaseInsensitive) == 0) campo.obrigatorio = true;
        }
    }
    QString sql = QStringLiteral("CREATE TABLE ") + IdentificadorSql(nome) + QStringLiteral(" (");
    for (size_t i = 0; i < campos.size(); ++i) {
        if (i > 0) sql += QStringLiteral(", ");
        // Each field marks itself as the counter primary key when it is one. Because at most one
        // counter passed the check above, at most one column gets that role.
        sql += DefinicaoSqliteDaColuna(campos[i], campos[i].Contador());
    }
    sql += QLatin1Char(')');
    // The field rows and the indexes are written after the CREATE TABLE under this transaction.
    // Confirmar is reached only when every step has returned.
    ConexaoSqlite::Transacao transacao(conexao_, Situacao::Ddl);
    conexao_.ExecutarScript(sql, Situacao::Ddl, TipoInstrucao::CreateTable);
    catalogo_.GravarCampos(nome, campos);
    // Indexes are created through the no-transaction path, so they share this transaction and each
    // gets its own SQLite index name.
    for (DefinicaoIndice& indice : indices) CriarIndiceSemTransacao(nome, indice);
    transacao.Confirmar();
}

// Parses CREATE [UNIQUE] INDEX name ON table (fields) [WITH PRIMARY | DISALLOW NULL | IGNORE NULL
// ...].
void Ddl::CriarIndiceSql(const std::vector<Token>& tokens, bool unico) {
    LeitorDdl leitor(tokens, Erro::SintaxeCreateTable);
    leitor.Exigir("CREATE");
    // UNIQUE has already been detected by Executar; it is only skipped here so the parse position
    // lines up.
    leitor.Aceitar("UNIQUE");
    leitor.Exigir("INDEX");
    DefinicaoIndice indice;
    indice.nome = leitor.Nome();
    indice.unico = unico;
    leitor.Exigir("ON");
    const QString tabela = leitor.Nome();
    indice.campos = leitor.ListaCampos(true);
    // Several WITH options may follow one another. The loop continues while the current token is a
    // name, and any unknown word is a syntax error.
    if (leitor.Aceitar("WITH")) {
        do {
            if (leitor.Aceitar("PRIMARY")) {
                // A primary key is always unique.
                indice.primario = indice.unico = true;
            } else if (leitor.Aceitar("DISALLOW")) {
                leitor.Exigir("NULL");
                indice.obrigatorio = true;
            } else if (leitor.Aceitar("IGNORE")) {
                leitor.Exigir("NULL");
                indice.ignoraNulos = true;
            } else {
                leitor.Sintaxe();
            }
        } while (leitor.Atual().tipo == Token::Tipo::Nome);
    }
    leitor.Fim();
    CriarIndice(tabela, indice);
}

void Ddl::CriarIndice(const QString& tabela, DefinicaoIndice indice) {
    ConexaoSqlite::Transacao transacao(conexao_, Situacao::Ddl);
    CriarIndiceSemTransacao(tabela, indice);
    transacao.Confirmar();
}

// Resolves the table, checks the index against the catalog, builds the SQLite CREATE INDEX and
// records the catalog row. The caller must hold the transaction.
void Ddl::CriarIndiceSemTransacao(const QString& tabela, DefinicaoIndice indice) {
    // The table's name in its stored case is used for every later catalog lookup and for the SQL.
    // A link has no local name and fails as a missing object.
    const QString nomeTabela = catalogo_.NomeTabelaLocal(tabela);
    if (nomeTabela.isEmpty()) Falhar(Erro::ObjetoInexistente);
    if (indice.nome.trimmed().isEmpty() || indice.campos.isEmpty()) Falhar(Erro::SintaxeCreateTable);
    const std::vector<DefinicaoIndice> existentes = catalogo_.Indices(nomeTabela);
    // An index name already used on this table, in any case, is refused, and so is a second
    // primary key.
    for (const DefinicaoIndice& existente : existentes) {
        if (existente.nome.compare(indice.nome, Qt::CaseInsensitive) == 0) Falhar(Erro::IndiceJaExiste);
        if (existente.primario && indice.primario) Falhar(Erro::ChavePrimariaJaExiste);
    }
    const std::vector<DefinicaoCampo> campos = catalogo_.Campos(nomeTabela);
    QString colunas;
    // Every listed field must exist. Each one becomes a column term, e.g. the list {"-Data",
    // "Nome"} gives Data DESC, Nome with each name quoted by IdentificadorSql.
    for (const QString& nomeCampo : indice.campos) {
        const bool descendente = nomeCampo.startsWith(QLatin1Char('-'));
        // Both '-' and '+' marks are removed before lookup; only '-' produces DESC.
        const QString limpo =
            descendente || nomeCampo.startsWith(QLatin1Char('+')) ? nomeCampo.mid(1) : nomeCampo;
        bool existe = false;
        for (const DefinicaoCampo& campo : campos)
            existe = existe || campo.nome.compare(limpo, Qt::CaseInsensitive) == 0;
        if (!existe) Falhar(Erro::ItemNaoEncontrado);
        if (!colunas.isEmpty()) colunas += QStringLiteral(", ");
        colunas += IdentificadorSql(limpo) + (descendente ? QStringLiteral(" DESC") : QString());
    }
    if (indice.primario) indice.unico = true;
    // A fresh SQLite index name is generated per table and index, so an index name reused on
    // another table does not clash in the file's shared namespace.
    indice.nomeSqlite = catalogo_.NovoNomeIndiceSqlite(nomeTabela, indice.nome);
    const QString sql = QStringLiteral("CREATE ") + (indice.unico ? QStringLiteral("UNIQUE ") : QString()) +
                        QStringLiteral("INDEX ") + IdentificadorSql(indice.nomeSqlite) +
                        QStringLiteral(" ON ") + IdentificadorSql(nomeTabela) + QStringLiteral(" (") +
                        colunas + QLatin1Char(')');
    // SQLite refuses a UNIQUE index when existing rows already repeat a key. The statement then
    // fails before the catalog row below is written.
    conexao_.ExecutarScript(sql, Situacao::Ddl, TipoInstrucao::CreateIndex);
    // The catalog keeps the field list as written, order marks included, together with the
    // generated SQLite name.
    catalogo_.GravarIndice(nomeTabela, indice);
}

void Ddl::ExcluirTabelaSql(const std::vector<Token>& tokens) {
    LeitorDdl leitor(tokens, Erro::SintaxeDropTable);
    leitor.Exigir("DROP");
    leitor.Exigir("TABLE");
    const QString tabela = leitor.Nome();
    leitor.Fim();
    ExcluirTabela(tabela);
}

// Drops a local table or removes a link; the name is matched in any case.
void Ddl::ExcluirTabela(const QString& nome) {
    const QString nomeTabela = catalogo_.NomeTabelaLocal(nome);
    ConexaoSqlite::Transacao transacao(conexao_, Situacao::Ddl);
    // With no local table of that name, a link is tried. Only its catalog rows are removed, and a
    // name that is neither a table nor a link raises TabelaNaoExiste.
    if (nomeTabela.isEmpty()) {
        // A link goes with its catalog rows; the server's table is not touched.
        const auto vinculo = catalogo_.Vinculo(nome);
        if (!vinculo) Falhar(Erro::TabelaNaoExiste);
        catalogo_.RemoverVinculo(vinculo->nome);
        catalogo_.RemoverTabela(vinculo->nome);
    } else {
        // DROP TABLE removes the table's SQLite indexes with it. The catalog rows for its fields
        // and indexes are then removed under the same transaction.
        conexao_.ExecutarScript(QStringLiteral("DROP TABLE ") + IdentificadorSql(nomeTabela), Situacao::Ddl,
                                TipoInstrucao::DropTable);
        catalogo_.RemoverTabela(nomeTabela);
    }
    transacao.Confirmar();
}

}  // namespace Motor::Local
