/*
 * Changes the structure of existing local tables: the ALTER TABLE statements and DROP INDEX, plus
 * the object-model operations for renaming, defaults and field flags. Each public operation opens
 * a Ddl transaction and resolves the real table name through TabelaLocal, which refuses links. It
 * then reads the field list from the catalog and decides whether SQLite can change the column in
 * place. When SQLite cannot, ReconstruirTabela receives the full column list (each field paired
 * with its current column name, and an empty name for a new one) and the current indexes. Every
 * field change ends in SubstituirCampo. Indexes from inline constraints are created afterwards
 * through Ddl::CriarIndiceSemTransacao under the same transaction.
 */
#include "engine/local/esquema/ddl_alteracao.h"

#include "engine/constantes.h"
#include "engine/local/conexao_sqlite.h"
#include "engine/local/erros_sqlite.h"
#include "engine/local/esquema/ddl.h"
#include "engine/local/esquema/esquema_local.h"
#include "engine/local/esquema/leitor_ddl.h"
#include "engine/local/esquema/reconstrucao_tabela.h"

namespace Motor::Local {

namespace {

bool MesmoNome(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// An index field without its order mark ("-A" is the descending A).
QString SemOrdem(const QString& campo) {
    return campo.startsWith(QLatin1Char('-')) || campo.startsWith(QLatin1Char('+')) ? campo.mid(1) : campo;
}

// Returns the 0-based position in the catalog order, or -1 when no field matches in any case.
int PosicaoDoCampo(const std::vector<DefinicaoCampo>& campos, const QString& nome) {
    for (size_t i = 0; i < campos.size(); ++i)
        if (MesmoNome(campos[i].nome, nome)) return static_cast<int>(i);
    return -1;
}

// Pairs each field with its own current column name, for ReconstruirTabela.
std::vector<ColunaReconstruida> ColunasAtuais(const std::vector<DefinicaoCampo>& campos) {
    std::vector<ColunaReconstruida> colunas;
    for (const DefinicaoCampo& campo : campos) colunas.push_back({campo, campo.nome});
    return colunas;
}

}  // namespace

// Gives the table's name in stored case. A link is refused with OperacaoInvalida, and an unknown
// name fails as a missing object.
QString AlteracaoTabela::TabelaLocal(const QString& tabela) {
    const QString nome = catalogo_.NomeTabelaLocal(tabela);
    if (!nome.isEmpty()) return nome;
    // A link's structure is the server table's; it changes there.
    if (catalogo_.Vinculo(tabela)) Falhar(Erro::OperacaoInvalida);
    Falhar(Erro::ObjetoInexistente);
}

void AlteracaoTabela::ExecutarSql(const std::vector<Token>& tokens) {
    // DROP INDEX index ON table reuses ExcluirIndice with its default error for a missing index.
    if (!tokens.empty() && tokens.front().EhPalavra("DROP")) {
        LeitorDdl leitor(tokens, Erro::SintaxeDropTable);
        leitor.Exigir("DROP");
        leitor.Exigir("INDEX");
        const QString indice = leitor.Nome();
        leitor.Exigir("ON");
        const QString tabela = leitor.Nome();
        leitor.Fim();
        ExcluirIndice(tabela, indice);
        return;
    }
    LeitorDdl leitor(tokens, Erro::SintaxeAlterTable);
    leitor.Exigir("ALTER");
    leitor.Exigir("TABLE");
    const QString tabela = leitor.Nome();
    if (leitor.Aceitar("ADD")) {
        // After ADD, a constraint clause (not the word COLUMN) adds an index to an existing table.
        // Anything else is read as a column definition.
        if (!leitor.Atual().EhPalavra("COLUMN") && leitor.EmRestricao()) {
            DefinicaoIndice indice = leitor.Restricao();
            leitor.Fim();
            ConexaoSqlite::Transacao transacao(conexao_, Situacao::Ddl);
            Ddl(conexao_, catalogo_).CriarIndiceSemTransacao(TabelaLocal(tabela), indice);
            transacao.Confirmar();
            return;
        }
        leitor.Aceitar("COLUMN");
        std::vector<DefinicaoIndice> indices;
        const DefinicaoCampo campo = leitor.Coluna(indices);
        leitor.Fim();
        AdicionarCampo(tabela, campo, indices);
        return;
    }
    if (leitor.Aceitar("DROP")) {
        if (leitor.Aceitar("CONSTRAINT")) {
            const QString restricao = leitor.Nome();
            leitor.Fim();
            // DROP CONSTRAINT removes an index by name as DROP INDEX does, but a missing name
            // raises ObjetoInexistente.
            ExcluirIndice(tabela, restricao, Erro::ObjetoInexistente);
            return;
        }
        leitor.Aceitar("COLUMN");
        const QString campo = leitor.Nome();
        leitor.Fim();
        ExcluirCampo(tabela, campo);
        return;
    }
    if (leitor.Aceitar("ALTER")) {
        leitor.Aceitar("COLUMN");
        std::vector<DefinicaoIndice> indices;
        ModificadoresColuna escritos;
        // escritos records which of the modifiers DEFAULT, NULL and NOT NULL the statement
        // actually wrote. Unwritten ones keep the field's current values below.
        const DefinicaoCampo novo = leitor.Coluna(indices, &escritos);
        leitor.Fim();
        ConexaoSqlite::Transacao transacao(conexao_, Situacao::Ddl);
        const QString real = TabelaLocal(tabela);
        const std::vector<DefinicaoCampo> campos = catalogo_.Campos(real);
        const int posicao = PosicaoDoCampo(campos, novo.nome);
        if (posicao < 0) Falhar(Erro::CampoNaoExiste);
        const DefinicaoCampo& antigo = campos[posicao];
        DefinicaoCampo final = novo;
        // The default changes only when DEFAULT was written. Required becomes true with NOT NULL
        // and false with NULL, and otherwise keeps its old value: a required field altered to
        // TEXT(20) stays required, while TEXT(20) NULL makes it optional.
        final.padrao = escritos.padrao ? novo.padrao : antigo.padrao;
        final.obrigatorio = escritos.naoNulo || (!escritos.nulo && antigo.obrigatorio);
        // ALTER COLUMN syntax has no zero-length rule, so the old one is always kept.
        final.permiteVazio = antigo.permiteVazio;
        // The catalog's spelling of the name is passed on, so a column written in another case
        // still matches.
        SubstituirCampo(real, antigo.nome, final);
        for (const DefinicaoIndice& indice : indices)
            Ddl(conexao_, catalogo_).CriarIndiceSemTransacao(real, indice);
        transacao.Confirmar();
        return;
    }
    leitor.Sintaxe();
}

// Adds a field at the end of the table, in place when possible and otherwise by rebuilding, then
// creates the field's inline indexes.
void AlteracaoTabela::AdicionarCampo(const QString& tabela, DefinicaoCampo campo,
                                     const std::vector<DefinicaoIndice>& indices) {
    if (campo.nome.trimmed().isEmpty()) Falhar(Erro::SintaxeAlterTable);
    ConexaoSqlite::Transacao transacao(conexao_, Situacao::Ddl);
    const QString real = TabelaLocal(tabela);
    std::vector<DefinicaoCampo> campos = catalogo_.Campos(real);
    if (PosicaoDoCampo(campos, campo.nome) >= 0) Falhar(Erro::CampoJaExiste);
    // The new field goes last, e.g. a table with 3 fields gives it position 3.
    campo.posicao = static_cast<int>(campos.size());
    // SQLite adds a plain column in place; the rows there were read it as null (a Yes/No field as
    // No, its SQLite default). A counter, a required column, or a default the old rows must not
    // show need the table rebuilt.
    const bool emLugar =
        !campo.Contador() && !campo.obrigatorio && LiteralSqliteDoPadrao(campo.padrao, campo.tipo).isEmpty();
    // In place: SQLite's ADD COLUMN adds the column and the catalog gets the extended field list.
    if (emLugar) {
        conexao_.ExecutarScript(QStringLiteral("ALTER TABLE ") + IdentificadorSql(real) +
                                    QStringLiteral(" ADD COLUMN ") + DefinicaoSqliteDaColuna(campo, false),
                                Situacao::Ddl, TipoInstrucao::AlterTable);
        campos.push_back(campo);
        catalogo_.GravarCampos(real, campos);
    } else {
        // A rebuild gets the existing columns under their names, the new field with an empty name,
        // and the current indexes.
        std::vector<ColunaReconstruida> colunas = ColunasAtuais(campos);
        colunas.push_back({campo, QString()});
        ReconstruirTabela(conexao_, catalogo_, real, colunas, catalogo_.Indices(real));
    }
    // Inline indexes are created after the column exists, so their field check in
    // CriarIndiceSemTransacao finds it.
    for (const DefinicaoIndice& indice : indices)
        Ddl(conexao_, catalogo_).CriarIndiceSemTransacao(real, indice);
    transacao.Confirmar();
}

// Removes a field that no index uses, keeping at least one field in the table.
void AlteracaoTabela::ExcluirCampo(const QString& tabela, const QString& campo) {
    ConexaoSqlite::Transacao transacao(conexao_, Situacao::Ddl);
    const QString real = TabelaLocal(tabela);
    std::vector<DefinicaoCampo> campos = catalogo_.Campos(real);
    const int posicao = PosicaoDoCampo(campos, campo);
    if (posicao < 0) Falhar(Erro::CampoNaoExiste);
    const DefinicaoCampo antigo = campos[posicao];
    // A field named by any index, with or without an order mark, cannot be dropped: the index has
    // to go first.
    for (const DefinicaoIndice& indice : catalogo_.Indices(real))
        for (const QString& nome : indice.campos)
            if (MesmoNome(SemOrdem(nome), antigo.nome)) Falhar(Erro::CampoParteDeIndice);
    // A table keeps at least one field.
    if (campos.size() == 1) Falhar(Erro::CampoParteDeIndice);
    campos.erase(campos.begin() + posicao);
    // A plain column is dropped with SQLite's DROP COLUMN, and the catalog then gets the shortened
    // list, which still carries the old positions of the remaining fields.
    if (!antigo.Contador()) {
        conexao_.ExecutarScript(QStringLiteral("ALTER TABLE ") + IdentificadorSql(real) +
                                    QStringLiteral(" DROP COLUMN ") + IdentificadorSql(antigo.nome),
                                Situacao::Ddl, TipoInstrucao::AlterTable);
        catalogo_.GravarCampos(real, campos);
    } else {
        // The counter is SQLite's rowid column, which cannot be dropped in place.
        ReconstruirTabela(conexao_, catalogo_, real, ColunasAtuais(campos), catalogo_.Indices(real));
    }
    transacao.Confirmar();
}

// Object-model change of a field's definition: an empty default keeps the old one, required can
// only be set here and not cleared, and the zero-length rule is kept.
void AlteracaoTabela::AlterarCampo(const QString& tabela, const QString& campo, const DefinicaoCampo& novo) {
    ConexaoSqlite::Transacao transacao(conexao_, Situacao::Ddl);
    const QString real = TabelaLocal(tabela);
    const std::vector<DefinicaoCampo> campos = catalogo_.Campos(real);
    const int posicao = PosicaoDoCampo(campos, campo);
    if (posicao < 0) Falhar(Erro::CampoNaoExiste);
    const DefinicaoCampo& antigo = campos[posicao];
    DefinicaoCampo final = novo;
    if (final.padrao.isEmpty()) final.padrao = antigo.padrao;
    final.obrigatorio = novo.obrigatorio || antigo.obrigatorio;
    final.permiteVazio = antigo.permiteVazio;
    SubstituirCampo(real, antigo.nome, final);
    transacao.Confirmar();
}

// Replaces one field's definition, keeping its name and position. It has no transaction of its
// own, so every caller holds one.
void AlteracaoTabela::SubstituirCampo(const QString& tabela, const QString& campo,
                                      const DefinicaoCampo& novo) {
    std::vector<DefinicaoCampo> campos = catalogo_.Campos(tabela);
    const int posicao = PosicaoDoCampo(campos, campo);
    if (posicao < 0) Falhar(Erro::ItemNaoEncontrado);
    const DefinicaoCampo antigo = campos[posicao];
    DefinicaoCampo final = novo;
    final.nome = antigo.nome;
    final.posicao = antigo.posicao;

    // Texts that the new size would cut: refused, nothing changes.
    const bool textoAntigo = antigo.tipo == dbText || antigo.tipo == dbMemo;
    // The stored values are checked only when the new type is Text, the old one is Text or Memo,
    // and Memo becomes Text or the size shrinks. For example, Text(50) to Text(20) with any value
    // longer than 20 characters in the table fails with TextoLongoDemais, and the table stays as
    // it was.
    if (final.tipo == dbText && textoAntigo && (antigo.tipo == dbMemo || final.tamanho < antigo.tamanho)) {
        const QVariant longo = conexao_.ValorUnico(
            QStringLiteral("SELECT 1 FROM ") + IdentificadorSql(tabela) + QStringLiteral(" WHERE length(") +
                IdentificadorSql(antigo.nome) + QStringLiteral(") > ?1 LIMIT 1"),
            {static_cast<qlonglong>(final.tamanho)});
        if (!longo.isNull()) Falhar(Erro::TextoLongoDemais);
    }

    // The same SQLite column with values that need no conversion: only the catalog changes (a size,
    // a zero-length rule, a text that becomes a memo, a default SQLite does not keep).
    const bool mesmaColuna = DefinicaoSqliteDaColuna(antigo, antigo.Contador()) ==
                             DefinicaoSqliteDaColuna(final, final.Contador());
    const bool mesmosValores =
        antigo.tipo == final.tipo || (textoAntigo && (final.tipo == dbText || final.tipo == dbMemo));
    if (mesmaColuna && mesmosValores) {
        campos[posicao] = final;
        catalogo_.GravarCampos(tabela, campos);
        // The schema change is signalled explicitly here because no SQLite statement ran.
        MarcarMudancaEsquema(conexao_);
        return;
    }
    // Otherwise the table is rebuilt with the new definition at the same position under its
    // current column name, and its indexes are passed along.
    std::vector<ColunaReconstruida> colunas = ColunasAtuais(campos);
    colunas[posicao].campo = final;
    ReconstruirTabela(conexao_, catalogo_, tabela, colunas, catalogo_.Indices(tabela));
}

// Removes an index by name in any case. The SQLite index is dropped only when the index has a
// SQLite name, and the catalog row goes in either case.
void AlteracaoTabela::ExcluirIndice(const QString& tabela, const QString& indice, long erroSeAusente) {
    ConexaoSqlite::Transacao transacao(conexao_, Situacao::Ddl);
    const QString real = TabelaLocal(tabela);
    for (const DefinicaoIndice& existente : catalogo_.Indices(real)) {
        if (!MesmoNome(existente.nome, indice)) continue;
        if (!existente.nomeSqlite.isEmpty())
            conexao_.ExecutarScript(
                QStringLiteral("DROP INDEX IF EXISTS ") + IdentificadorSql(existente.nomeSqlite),
                Situacao::Ddl, TipoInstrucao::DropIndex);
        catalogo_.RemoverIndice(real, existente.nome);
        transacao.Confirmar();
        return;
    }
    // No index on the table has that name.
    Falhar(erroSeAusente);
}

// Renames a local table or a link. The new name is trimmed, and a blank name is refused.
void AlteracaoTabela::RenomearTabela(const QString& tabela, const QString& novoNome) {
    const QString novo = novoNome.trimmed();
    if (novo.isEmpty()) Falhar(Erro::OperacaoInvalida);
    ConexaoSqlite::Transacao transacao(conexao_, Situacao::Ddl);
    const QString real = catalogo_.NomeTabelaLocal(tabela);
    const auto vinculo = real.isEmpty() ? catalogo_.Vinculo(tabela) : std::nullopt;
    if (real.isEmpty() && !vinculo) Falhar(Erro::ItemNaoEncontrado);
    const QString atual = real.isEmpty() ? vinculo->nome : real;
    // A change in case only is not a conflict with itself, so the existence checks are skipped.
    if (!MesmoNome(atual, novo)) {
        if (catalogo_.ExisteTabelaLocal(novo) || catalogo_.Vinculo(novo)) Falhar(Erro::TabelaJaExiste);
        // Tables and saved queries share one set of names.
        if (catalogo_.Consulta(novo)) Falhar(Erro::NomeJaExiste);
    }
    if (!real.isEmpty()) {
        // SQLite refuses a new name that differs in case only: through a name nothing uses.
        QString origem = real;
        // A case-only rename, e.g. clientes to Clientes, first moves the table to a name built
        // from velmo_renomeando_ and a hash of the old name, then to the new name.
        if (MesmoNome(real, novo)) {
            origem = QStringLiteral("velmo_renomeando_") + QString::number(qHash(real));
            conexao_.ExecutarScript(QStringLiteral("ALTER TABLE ") + IdentificadorSql(real) +
                                        QStringLiteral(" RENAME TO ") + IdentificadorSql(origem),
                                    Situacao::Ddl, TipoInstrucao::AlterTable);
        }
        conexao_.ExecutarScript(QStringLiteral("ALTER TABLE ") + IdentificadorSql(origem) +
                                    QStringLiteral(" RENAME TO ") + IdentificadorSql(novo),
                                Situacao::Ddl, TipoInstrucao::AlterTable);
        // The catalog rows for the fields and indexes follow the table to its new name.
        catalogo_.RenomearTabela(real, novo);
    } else {
        // A link is only a catalog row, so renaming it touches no SQLite table.
        catalogo_.RenomearVinculo(vinculo->nome, novo);
        MarcarMudancaEsquema(conexao_);
    }
    transacao.Confirmar();
}

// Renames a field in SQLite and the catalog, then rewrites the index rows that name it.
void AlteracaoTabela::RenomearCampo(const QString& tabela, const QString& campo, const QString& novoNome) {
    const QString novo = novoNome.trimmed();
    if (novo.isEmpty()) Falhar(Erro::OperacaoInvalida);
    ConexaoSqlite::Transacao transacao(conexao_, Situacao::Ddl);
    const QString real = TabelaLocal(tabela);
    std::vector<DefinicaoCampo> campos = catalogo_.Campos(real);
    const int posicao = PosicaoDoCampo(campos, campo);
    if (posicao < 0) Falhar(Erro::ItemNaoEncontrado);
    const int outro = PosicaoDoCampo(campos, novo);
    // Another field with the new name is refused. The field's own position passes, which allows a
    // case-only rename.
    if (outro >= 0 && outro != posicao) Falhar(Erro::CampoDefinidoMaisDeUmaVez);
    const QString antigo = campos[posicao].nome;
    // SQLite renames the column in its indexes too.
    conexao_.ExecutarScript(QStringLiteral("ALTER TABLE ") + IdentificadorSql(real) +
                                QStringLiteral(" RENAME COLUMN ") + IdentificadorSql(antigo) +
                                QStringLiteral(" TO ") + IdentificadorSql(novo),
                            Situacao::Ddl, TipoInstrucao::AlterTable);
    campos[posicao].nome = novo;
    catalogo_.GravarCampos(real, campos);
    // The indexes name their fields: rewritten in their order.
    std::vector<DefinicaoIndice> indices = catalogo_.Indices(real);
    // All index rows are removed and written back in their original order, which keeps the index
    // order in the catalog.
    for (const DefinicaoIndice& indice : indices) catalogo_.RemoverIndice(real, indice.nome);
    for (DefinicaoIndice& indice : indices) {
        for (QString& nome : indice.campos)
            if (MesmoNome(SemOrdem(nome), antigo))
                nome = nome.left(nome.size() - SemOrdem(nome).size()) + novo;
        catalogo_.GravarIndice(real, indice);
    }
    transacao.Confirmar();
}

// Renames an index in the catalog only. The SQLite index keeps its generated name, so no SQL runs.
void AlteracaoTabela::RenomearIndice(const QString& tabela, const QString& indice, const QString& novoNome) {
    const QString novo = novoNome.trimmed();
    if (novo.isEmpty()) Falhar(Erro::OperacaoInvalida);
    ConexaoSqlite::Transacao transacao(conexao_, Situacao::Ddl);
    const QString real = TabelaLocal(tabela);
    QString atual;
    for (const DefinicaoIndice& existente : catalogo_.Indices(real)) {
        // The loop finds the current spelling of the index and refuses another index already named
        // like the new name.
        if (MesmoNome(existente.nome, indice))
            atual = existente.nome;
        else if (MesmoNome(existente.nome, novo))
            Falhar(Erro::IndiceJaDefinido);
    }
    if (atual.isEmpty()) Falhar(Erro::ItemNaoEncontrado);
    catalogo_.RenomearIndice(real, atual, novo);
    MarcarMudancaEsquema(conexao_);
    transacao.Confirmar();
}

// Applies a change to a copy of the field's current definition and passes it to SubstituirCampo.
// Each Definir* operation below changes one property this way.
void AlteracaoTabela::AlterarCampo(const QString& tabela, const QString& campo,
                                   const std::function<void(DefinicaoCampo&)>& alterar) {
    ConexaoSqlite::Transacao transacao(conexao_, Situacao::Ddl);
    const QString real = TabelaLocal(tabela);
    const std::vector<DefinicaoCampo> campos = catalogo_.Campos(real);
    const int posicao = PosicaoDoCampo(campos, campo);
    if (posicao < 0) Falhar(Erro::ItemNaoEncontrado);
    DefinicaoCampo novo = campos[posicao];
    alterar(novo);
    SubstituirCampo(real, novo.nome, novo);
    transacao.Confirmar();
}

void AlteracaoTabela::DefinirPadrao(const QString& tabela, const QString& campo, const QString& padrao) {
    AlterarCampo(tabela, campo, [&](DefinicaoCampo& definicao) { definicao.padrao = padrao; });
}

void AlteracaoTabela::DefinirPermiteVazio(const QString& tabela, const QString& campo, bool permite) {
    AlterarCampo(tabela, campo, [&](DefinicaoCampo& definicao) { definicao.permiteVazio = permite; });
}

void AlteracaoTabela::DefinirObrigatorio(const QString& tabela, const QString& campo, bool obrigatorio) {
    AlterarCampo(tabela, campo, [&](DefinicaoCampo& definicao) { definicao.obrigatorio = obrigatorio; });
}

}  // namespace Motor::Local
