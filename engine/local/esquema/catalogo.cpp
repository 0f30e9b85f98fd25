/*
 * Keeps the engine's schema metadata (field definitions, indexes, saved queries, links and
 * key/value properties) in five velmo_catalogo_* tables inside the same SQLite file, and builds
 * SQLite column definitions from field definitions. Catalogo reads and writes those tables through
 * its connection, and each write runs in the Ddl situation, so lock failures map to the DDL
 * numbers. Campos falls back to SQLite's own column info for tables that have no catalog rows.
 * Criar creates the tables the other methods query, and Presente requires all five plus the format
 * property.
 */
#include "engine/local/esquema/catalogo.h"

#include "engine/constantes.h"
#include "engine/local/conexao_sqlite.h"
#include "engine/local/dialeto/datas.h"

namespace Motor::Local {

namespace {

// The underscore is escaped because it is a LIKE wildcard; without ESCAPE, a user table named
// "sqliteX" would also be hidden. SQLite's internal tables and the catalog tables are excluded.
const QString kFiltroTabelas = QStringLiteral(
    "type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE 'velmo\\_catalogo\\_%' "
    "ESCAPE '\\'");

}  // namespace

// Turns a default-value expression into the text of a SQLite DEFAULT clause, returning empty when
// none can be made. A leading '=' is dropped first, so "=5" and "5" give the same result.
QString LiteralSqliteDoPadrao(const QString& padrao, int tipo) {
    QString texto = padrao.trimmed();
    if (texto.startsWith(QLatin1Char('='))) texto = texto.mid(1).trimmed();
    if (texto.isEmpty()) return {};
    const bool campoTexto = tipo == dbText || tipo == dbMemo;
    auto comoTexto = [](QString valor) {
        return QLatin1Char('\'') + valor.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    };
    bool numero = false;
    texto.toDouble(&numero);
    // Numbers stay bare for numeric fields but are quoted for text fields, so "5" on a Text field
    // gives '5'.
    if (numero) return campoTexto ? comoTexto(texto) : texto;
    // Either quote kind is accepted, its doubled inner quotes are undone, and the value is
    // re-quoted SQL-style: "a""b" gives 'a"b', and 'O''Brien' gives 'O''Brien'.
    if (texto.size() >= 2 && (texto.front() == QLatin1Char('\'') || texto.front() == QLatin1Char('"')) &&
        texto.back() == texto.front()) {
        const QChar aspa = texto.front();
        QString valor = texto.mid(1, texto.size() - 2);
        valor.replace(QString(2, aspa), QString(aspa));
        return comoTexto(valor);
    }
    // True/Yes becomes -1 and False/No becomes 0 only for non-text fields; on text fields these
    // words are quoted as plain text further down.
    if (!campoTexto) {
        if (texto.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            texto.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("-1");
        if (texto.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
            texto.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("0");
    }
    // A #...# date becomes its day number with 17 significant digits, so the double round-trips
    // exactly. A date that cannot be parsed falls through to the later cases.
    if (texto.size() > 2 && texto.front() == QLatin1Char('#') && texto.back() == QLatin1Char('#')) {
        if (const auto data = LiteralData(texto.mid(1, texto.size() - 2)))
            return QString::number(DiasDeData(*data), 'g', 17);
    }
    // The clock functions: day numbers (day 0 = 30 Dec 1899, Julian day 2415018.5) of local time.
    const QString funcao = texto.toUpper().remove(QLatin1Char(' '));
    if (funcao == QLatin1String("NOW()")) return QStringLiteral("(julianday('now','localtime') - 2415018.5)");
    if (funcao == QLatin1String("DATE()"))
        return QStringLiteral("(julianday('now','localtime','start of day') - 2415018.5)");
    if (funcao == QLatin1String("TIME()"))
        return QStringLiteral("(julianday('now','localtime') - julianday('now','localtime','start of day'))");
    // Anything else is quoted literal text on text fields; on other fields it gives no default.
    if (campoTexto) return comoTexto(texto);
    return {};
}

// True when the field carries the auto-increment attribute bit.
bool DefinicaoCampo::Contador() const {
    return (atributos & dbAutoIncrField) != 0;
}

// Storage sizes in bytes for fixed types, 255 for Text; Memo, LongBinary and unknown types give 0.
long TamanhoPadraoDoTipo(int tipo) {
    switch (tipo) {
        case dbBoolean:
        case dbByte:
            return 1;
        case dbInteger:
            return 2;
        case dbLong:
        case dbSingle:
            return 4;
        case dbCurrency:
        case dbDouble:
        case dbDate:
            return 8;
        case dbText:
            return 255;
        default:
            return 0;
    }
}

// Text columns use NOCASE collation, so comparisons and indexes ignore case. The integer kinds
// become INTEGER, and a counter key becomes an AUTOINCREMENT rowid alias. Every other type, such
// as Single, Double, Currency and Date, becomes REAL.
QString DefinicaoSqliteDaColuna(const DefinicaoCampo& campo, bool chavePrimariaContador) {
    QString definicao = IdentificadorSql(campo.nome) + QLatin1Char(' ');
    switch (campo.tipo) {
        case dbText:
        case dbMemo:
            definicao += QStringLiteral("TEXT COLLATE NOCASE");
            break;
        case dbBoolean:
        case dbByte:
        case dbInteger:
        case dbLong:
            definicao += chavePrimariaContador ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                                               : QStringLiteral("INTEGER");
            break;
        case dbLongBinary:
            definicao += QStringLiteral("BLOB");
            break;
        default:
            definicao += QStringLiteral("REAL");
            break;
    }
    // The counter skips NOT NULL because an INTEGER PRIMARY KEY column is filled in automatically.
    if (campo.obrigatorio && !chavePrimariaContador) definicao += QStringLiteral(" NOT NULL");
    QString padrao = LiteralSqliteDoPadrao(campo.padrao, campo.tipo);
    // A Yes/No field is never null: a record that does not set it holds No.
    if (padrao.isEmpty() && campo.tipo == dbBoolean) padrao = QStringLiteral("0");
    // For example, a Boolean field with default "Yes" gets "INTEGER DEFAULT -1", and with no
    // default gets "INTEGER DEFAULT 0".
    if (!padrao.isEmpty()) definicao += QStringLiteral(" DEFAULT ") + padrao;
    return definicao;
}

void Catalogo::Criar() {
    // IF NOT EXISTS makes Criar repeatable on a file that already has the catalog. The properties
    // table's valor column has no declared type, so it keeps whatever storage class is written.
    conexao_.ExecutarScript(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS velmo_catalogo_campos(tabela TEXT COLLATE NOCASE, posicao INTEGER, "
        "nome TEXT COLLATE NOCASE, tipo INTEGER, tamanho INTEGER, atributos INTEGER, padrao TEXT, "
        "permite_vazio INTEGER, obrigatorio INTEGER, PRIMARY KEY(tabela, nome));"
        "CREATE TABLE IF NOT EXISTS velmo_catalogo_indices(tabela TEXT COLLATE NOCASE, nome TEXT COLLATE "
        "NOCASE, "
        "nome_sqlite TEXT, primario INTEGER, unico INTEGER, ignora_nulos INTEGER, obrigatorio INTEGER, "
        "campos TEXT, PRIMARY KEY(tabela, nome));"
        "CREATE TABLE IF NOT EXISTS velmo_catalogo_consultas(nome TEXT PRIMARY KEY COLLATE NOCASE, sql TEXT, "
        "conexao TEXT, tempo_limite INTEGER, retorna_registros INTEGER);"
        "CREATE TABLE IF NOT EXISTS velmo_catalogo_vinculos(nome TEXT PRIMARY KEY COLLATE NOCASE, conexao "
        "TEXT, "
        "origem TEXT, atributos INTEGER);"
        "CREATE TABLE IF NOT EXISTS velmo_catalogo_propriedades(chave TEXT PRIMARY KEY, valor);"));
    // Written after the tables exist, because Presente counts the catalog present only when this
    // property is set.
    DefinirPropriedade(QStringLiteral("formato"), kVersaoFormato);
}

bool Catalogo::Presente() {
    // Exactly five tables are required, so a partial catalog counts as absent.
    return conexao_
                   .ValorUnico(QStringLiteral(
                       "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                       "('velmo_catalogo_campos', 'velmo_catalogo_indices', 'velmo_catalogo_consultas', "
                       "'velmo_catalogo_vinculos', 'velmo_catalogo_propriedades')"))
                   .toInt() == 5 &&
           Propriedade(QStringLiteral("formato")).isValid();
}

QStringList Catalogo::Tabelas() {
    QStringList nomes;
    // UNION merges local tables with link names and drops duplicates; the result is sorted without
    // regard to case.
    Instrucao instrucao =
        conexao_.Preparar(QStringLiteral("SELECT name FROM sqlite_master WHERE ") + kFiltroTabelas +
                          QStringLiteral(" UNION SELECT nome FROM velmo_catalogo_vinculos "
                                         "ORDER BY 1 COLLATE NOCASE"));
    while (instrucao.Passo()) nomes << instrucao.Valor(0).toString();
    return nomes;
}

bool Catalogo::ExisteTabelaLocal(const QString& nome) {
    return !NomeTabelaLocal(nome).isEmpty();
}

// Returns the name with the case stored in sqlite_master, or an empty string when no local table
// matches.
QString Catalogo::NomeTabelaLocal(const QString& nome) {
    return conexao_
        .ValorUnico(QStringLiteral("SELECT name FROM sqlite_master WHERE ") + kFiltroTabelas +
                        QStringLiteral(" AND name = ?1 COLLATE NOCASE"),
                    {nome})
        .toString();
}

std::vector<DefinicaoCampo> Catalogo::Campos(const QString& tabela) {
    std::vector<DefinicaoCampo> campos;
    {
        // The block ends this statement's lifetime before the fallback prepares other statements.
        Instrucao instrucao = conexao_.Preparar(QStringLiteral(
            "SELECT nome, tipo, tamanho, atributos, padrao, permite_vazio, obrigatorio, posicao "
            "FROM velmo_catalogo_campos WHERE tabela = ?1 ORDER BY posicao"));
        instrucao.Vincular(1, tabela);
        while (instrucao.Passo()) {
            DefinicaoCampo campo;
            campo.nome = instrucao.Valor(0).toString();
            campo.tipo = instrucao.Valor(1).toInt();
            campo.tamanho = instrucao.Valor(2).toInt();
            campo.atributos = instrucao.Valor(3).toInt();
            campo.padrao = instrucao.Valor(4).toString();
            campo.permiteVazio = instrucao.Valor(5).toInt() != 0;
            campo.obrigatorio = instrucao.Valor(6).toInt() != 0;
            campo.posicao = instrucao.Valor(7).toInt();
            campos.push_back(campo);
        }
    }
    // Any catalog row means the catalog wins; the SQLite column info is consulted only when there
    // are none.
    if (!campos.empty()) return campos;
    // A table made by another tool (the plain sqlite3 shell): its columns by their SQLite types.
    const QString nomeReal = NomeTabelaLocal(tabela);
    if (nomeReal.isEmpty()) return campos;
    Instrucao instrucao =
        conexao_.Preparar(QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)"));
    instrucao.Vincular(1, nomeReal);
    int posicao = 0;
    while (instrucao.Passo()) {
        DefinicaoCampo campo;
        campo.nome = instrucao.Valor(0).toString();
        const QString tipo = instrucao.Valor(1).toString().toUpper();
        // Declared types are matched by substring: "BIGINT" gives Long, "VARCHAR(20)" gives Memo,
        // "BLOB" gives LongBinary, an empty type gives Memo, and "NUMERIC" or "REAL" give Double.
        if (tipo.contains(QLatin1String("INT")))
            campo.tipo = dbLong;
        else if (tipo.contains(QLatin1String("CHAR")) || tipo.contains(QLatin1String("TEXT")) ||
                 tipo.contains(QLatin1String("CLOB")))
            campo.tipo = dbMemo;
        else if (tipo.contains(QLatin1String("BLOB")) || tipo.isEmpty())
            campo.tipo = tipo.isEmpty() ? dbMemo : dbLongBinary;
        else
            campo.tipo = dbDouble;
        // Memo gets size 0 (unlimited) and the others get their type's standard size.
        campo.tamanho = campo.tipo == dbMemo ? 0 : TamanhoPadraoDoTipo(campo.tipo);
        campo.obrigatorio = instrucao.Valor(2).toInt() != 0;
        campo.posicao = posicao++;
        campo.atributos =
            campo.tipo == dbMemo ? dbVariableField | dbUpdatableField : dbFixedField | dbUpdatableField;
        campos.push_back(campo);
    }
    return campos;
}

void Catalogo::GravarCampos(const QString& tabela, const std::vector<DefinicaoCampo>& campos) {
    // The whole set is rewritten: old rows are deleted, then each field is inserted with positions
    // renumbered from 0 in vector order, ignoring campo.posicao. An empty default is stored as
    // NULL.
    conexao_.Executar(QStringLiteral("DELETE FROM velmo_catalogo_campos WHERE tabela = ?1"), {tabela},
                      Situacao::Ddl);
    int posicao = 0;
    for (const DefinicaoCampo& campo : campos) {
        conexao_.Executar(
            QStringLiteral(
                "INSERT INTO velmo_catalogo_campos(tabela, posicao, nome, tipo, tamanho, "
                "atributos, padrao, permite_vazio, obrigatorio) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)"),
            {tabela, posicao++, campo.nome, campo.tipo, static_cast<qlonglong>(campo.tamanho),
             static_cast<qlonglong>(campo.atributos), campo.padrao.isEmpty() ? QVariant() : campo.padrao,
             campo.permiteVazio ? 1 : 0, campo.obrigatorio ? 1 : 0},
            Situacao::Ddl);
    }
}

// Rows come back in rowid order; an index rewritten by GravarIndice gets a new row and so moves to
// the end. An empty field list splits to no fields.
std::vector<DefinicaoIndice> Catalogo::Indices(const QString& tabela) {
    std::vector<DefinicaoIndice> indices;
    Instrucao instrucao =
        conexao_.Preparar(QStringLiteral("SELECT nome, nome_sqlite, primario, unico, ignora_nulos, "
                                         "obrigatorio, campos FROM velmo_catalogo_indices "
                                         "WHERE tabela = ?1 ORDER BY rowid"));
    instrucao.Vincular(1, tabela);
    while (instrucao.Passo()) {
        DefinicaoIndice indice;
        indice.nome = instrucao.Valor(0).toString();
        indice.nomeSqlite = instrucao.Valor(1).toString();
        indice.primario = instrucao.Valor(2).toInt() != 0;
        indice.unico = instrucao.Valor(3).toInt() != 0;
        indice.ignoraNulos = instrucao.Valor(4).toInt() != 0;
        indice.obrigatorio = instrucao.Valor(5).toInt() != 0;
        indice.campos = instrucao.Valor(6).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        indices.push_back(indice);
    }
    return indices;
}

// INSERT OR REPLACE is keyed on (tabela, nome), both NOCASE, so saving a name that differs only in
// case replaces the old row.
void Catalogo::GravarIndice(const QString& tabela, const DefinicaoIndice& indice) {
    conexao_.Executar(
        QStringLiteral("INSERT OR REPLACE INTO velmo_catalogo_indices(tabela, nome, nome_sqlite, primario, "
                       "unico, ignora_nulos, obrigatorio, campos) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)"),
        {tabela, indice.nome, indice.nomeSqlite, indice.primario ? 1 : 0, indice.unico ? 1 : 0,
         indice.ignoraNulos ? 1 : 0, indice.obrigatorio ? 1 : 0, indice.campos.join(QLatin1Char(';'))},
        Situacao::Ddl);
}

void Catalogo::RemoverIndice(const QString& tabela, const QString& nome) {
    conexao_.Executar(QStringLiteral("DELETE FROM velmo_catalogo_indices WHERE tabela = ?1 AND nome = ?2"),
                      {tabela, nome}, Situacao::Ddl);
}

// Only field and index rows are removed; links and queries are left as they are.
void Catalogo::RemoverTabela(const QString& tabela) {
    conexao_.Executar(QStringLiteral("DELETE FROM velmo_catalogo_campos WHERE tabela = ?1"), {tabela},
                      Situacao::Ddl);
    conexao_.Executar(QStringLiteral("DELETE FROM velmo_catalogo_indices WHERE tabela = ?1"), {tabela},
                      Situacao::Ddl);
}

void Catalogo::RenomearTabela(const QString& antigo, const QString& novo) {
    conexao_.Executar(QStringLiteral("UPDATE velmo_catalogo_campos SET tabela = ?2 WHERE tabela = ?1"),
                      {antigo, novo}, Situacao::Ddl);
    conexao_.Executar(QStringLiteral("UPDATE velmo_catalogo_indices SET tabela = ?2 WHERE tabela = ?1"),
                      {antigo, novo}, Situacao::Ddl);
}

// Also moves any field and index rows kept under the link's name.
void Catalogo::RenomearVinculo(const QString& antigo, const QString& novo) {
    conexao_.Executar(QStringLiteral("UPDATE velmo_catalogo_vinculos SET nome = ?2 WHERE nome = ?1"),
                      {antigo, novo}, Situacao::Ddl);
    RenomearTabela(antigo, novo);
}

void Catalogo::RenomearIndice(const QString& tabela, const QString& antigo, const QString& novo) {
    conexao_.Executar(
        QStringLiteral("UPDATE velmo_catalogo_indices SET nome = ?3 WHERE tabela = ?1 AND nome = ?2"),
        {tabela, antigo, novo}, Situacao::Ddl);
}

void Catalogo::RenomearConsulta(const QString& antigo, const QString& novo) {
    conexao_.Executar(QStringLiteral("UPDATE velmo_catalogo_consultas SET nome = ?2 WHERE nome = ?1"),
                      {antigo, novo}, Situacao::Ddl);
}

// Every character other than a letter, digit or '_' becomes '_'. Then base, base_2, base_3 and so
// on are tried until no sqlite_master object has that name, ignoring case; for example "idx Nome"
// becomes "idx_Nome", or "idx_Nome_2" if that is taken.
QString NomeSqliteLivre(ConexaoSqlite& conexao, const QString& prefixo) {
    QString base = prefixo;
    for (QChar& c : base)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_')) c = QLatin1Char('_');
    QString nome = base;
    for (int n = 2;
         conexao
             .ValorUnico(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?1 COLLATE NOCASE"),
                         {nome})
             .toInt() > 0;
         ++n)
        nome = base + QLatin1Char('_') + QString::number(n);
    return nome;
}

QString Catalogo::NovoNomeIndiceSqlite(const QString& tabela, const QString& indice) {
    return NomeSqliteLivre(conexao_, QStringLiteral("velmo_indice_") + tabela + QLatin1Char('_') + indice);
}

std::optional<DefinicaoConsulta> Catalogo::Consulta(const QString& nome) {
    Instrucao instrucao =
        conexao_.Preparar(QStringLiteral("SELECT nome, sql, conexao, tempo_limite, retorna_registros FROM "
                                         "velmo_catalogo_consultas WHERE nome = ?1"));
    instrucao.Vincular(1, nome);
    if (!instrucao.Passo()) return std::nullopt;
    DefinicaoConsulta consulta;
    consulta.nome = instrucao.Valor(0).toString();
    consulta.sql = instrucao.Valor(1).toString();
    consulta.conexao = instrucao.Valor(2).toString();
    // A null timeout reads as 60 and a null records flag reads as true.
    consulta.tempoLimite = instrucao.Valor(3).isNull() ? 60 : instrucao.Valor(3).toInt();
    consulta.retornaRegistros = instrucao.Valor(4).isNull() || instrucao.Valor(4).toInt() != 0;
    return consulta;
}

std::vector<DefinicaoConsulta> Catalogo::Consultas() {
    QStringList nomes;
    {
        // All names are collected and this statement is closed before Consulta prepares its own
        // statement for each name.
        Instrucao instrucao = conexao_.Preparar(
            QStringLiteral("SELECT nome FROM velmo_catalogo_consultas ORDER BY nome COLLATE NOCASE"));
        while (instrucao.Passo()) nomes << instrucao.Valor(0).toString();
    }
    std::vector<DefinicaoConsulta> consultas;
    for (const QString& nome : nomes)
        if (auto consulta = Consulta(nome)) consultas.push_back(*consulta);
    return consultas;
}

void Catalogo::GravarConsulta(const DefinicaoConsulta& consulta) {
    conexao_.Executar(
        QStringLiteral("INSERT OR REPLACE INTO velmo_catalogo_consultas(nome, sql, conexao, tempo_limite, "
                       "retorna_registros) VALUES (?1,?2,?3,?4,?5)"),
        {consulta.nome, consulta.sql, consulta.conexao, consulta.tempoLimite,
         consulta.retornaRegistros ? 1 : 0},
        Situacao::Ddl);
}

void Catalogo::RemoverConsulta(const QString& nome) {
    conexao_.Executar(QStringLiteral("DELETE FROM velmo_catalogo_consultas WHERE nome = ?1"), {nome},
                      Situacao::Ddl);
}

std::optional<DefinicaoVinculo> Catalogo::Vinculo(const QString& nome) {
    Instrucao instrucao = conexao_.Preparar(QStringLiteral(
        "SELECT nome, conexao, origem, atributos FROM velmo_catalogo_vinculos WHERE nome = ?1"));
    instrucao.Vincular(1, nome);
    if (!instrucao.Passo()) return std::nullopt;
    // Values are taken in the column order nome, conexao, origem, atributos, matching the struct's
    // order.
    return DefinicaoVinculo{instrucao.Valor(0).toString(), instrucao.Valor(1).toString(),
                            instrucao.Valor(2).toString(),
                            static_cast<long>(instrucao.Valor(3).toLongLong())};
}

std::vector<DefinicaoVinculo> Catalogo::Vinculos() {
    std::vector<DefinicaoVinculo> vinculos;
    Instrucao instrucao = conexao_.Preparar(QStringLiteral(
        "SELECT nome, conexao, origem, atributos FROM velmo_catalogo_vinculos ORDER BY nome COLLATE NOCASE"));
    while (instrucao.Passo())
        vinculos.push_back({instrucao.Valor(0).toString(), instrucao.Valor(1).toString(),
                            instrucao.Valor(2).toString(),
                            static_cast<long>(instrucao.Valor(3).toLongLong())});
    return vinculos;
}

void Catalogo::GravarVinculo(const DefinicaoVinculo& vinculo) {
    conexao_.Executar(
        QStringLiteral("INSERT OR REPLACE INTO velmo_catalogo_vinculos(nome, conexao, origem, atributos) "
                       "VALUES (?1,?2,?3,?4)"),
        {vinculo.nome, vinculo.conexao, vinculo.origem, static_cast<qlonglong>(vinculo.atributos)},
        Situacao::Ddl);
}

void Catalogo::RemoverVinculo(const QString& nome) {
    conexao_.Executar(QStringLiteral("DELETE FROM velmo_catalogo_vinculos WHERE nome = ?1"), {nome},
                      Situacao::Ddl);
}

// Presente treats an invalid result as the key being absent.
QVariant Catalogo::Propriedade(const QString& chave) {
    return conexao_.ValorUnico(
        QStringLiteral("SELECT valor FROM velmo_catalogo_propriedades WHERE chave = ?1"), {chave});
}

void Catalogo::DefinirPropriedade(const QString& chave, const QVariant& valor) {
    // A null or invalid value deletes the key instead of storing NULL.
    if (!valor.isValid() || valor.isNull()) {
        conexao_.Executar(QStringLiteral("DELETE FROM velmo_catalogo_propriedades WHERE chave = ?1"), {chave},
                          Situacao::Ddl);
        return;
    }
    conexao_.Executar(
        QStringLiteral("INSERT OR REPLACE INTO velmo_catalogo_propriedades(chave, valor) VALUES (?1, ?2)"),
        {chave, valor}, Situacao::Ddl);
}

}  // namespace Motor::Local
