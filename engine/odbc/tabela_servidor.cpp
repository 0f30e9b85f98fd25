/*
 * Describes a server table or view through the ODBC catalog functions. A possibly quoted
 * catalog.schema.table name is split, then the object is found: exact case first, then any case,
 * then across every schema. Its columns, identity columns, primary key and unique indexes are read
 * into a TabelaServidor, and the row key is chosen from them. Catalog searches use patterns with
 * the wildcards escaped, and every catalog row is read by its column position in the ODBC result
 * set. The file also lists the server's tables and quotes identifiers in brackets on SQL Server
 * and in double quotes elsewhere.
 */
#include "engine/odbc/tabela_servidor.h"

#include "engine/constantes.h"
#include "engine/descricoes.h"
#include "engine/erro.h"

#include <algorithm>
#include <map>

namespace Motor::Odbc {

namespace {

// A missing column gives empty text, so a short row from a driver reads as blanks.
QString Texto(const std::vector<QVariant>& linha, size_t coluna) {
    return coluna < linha.size() ? linha[coluna].toString() : QString();
}

long Numero(const std::vector<QVariant>& linha, size_t coluna) {
    return coluna < linha.size() ? static_cast<long>(linha[coluna].toDouble()) : 0;
}

// A catalog search pattern that matches exactly this name: the wildcards "_" and "%" (and the
// escape itself) escaped, when the driver has an escape character.
QString PadraoExato(const QString& nome, const QString& escape) {
    // With no escape character the name is the pattern as it stands, and callers filter out the
    // look-alikes it may match.
    if (escape.isEmpty()) return nome;
    QString padrao;
    for (QChar c : nome) {
        // With escape \, minha_tab becomes minha\_tab, so the _ matches only itself.
        if (c == QLatin1Char('_') || c == QLatin1Char('%') || QString(c) == escape) padrao += escape;
        padrao += c;
    }
    return padrao;
}

// Null pointer for an empty catalog argument ("any"), the text otherwise. The QString must outlive
// the call.
SQLWCHAR* ArgumentoOuNulo(const QString& texto) {
    // The pointer comes from the caller's QString; each caller passes a local that lives through
    // the catalog call.
    return texto.isEmpty() ? nullptr : TextoOdbc(texto);
}

SQLSMALLINT TamanhoArgumento(const QString& texto) {
    // Length in QString units; 0 goes with the null pointer.
    return texto.isEmpty() ? 0 : static_cast<SQLSMALLINT>(texto.size());
}

std::vector<NomeServidor> ProcurarTabelas(Conexao& conexao, const QString& esquema, const QString& tabela,
                                          const QString& tipos) {
    const QString escape = conexao.EscapePadrao();
    // An empty schema gives a null argument (any schema); an empty table gives % (every table).
    const QString padraoEsquema = esquema.isEmpty() ? QString() : PadraoExato(esquema, escape);
    const QString padraoTabela = tabela.isEmpty() ? QStringLiteral("%") : PadraoExato(tabela, escape);
    const QString listaTipos = tipos;
    // The lambda captures the patterns by reference, so the text the pointers point into stays
    // alive until Catalogo returns.
    const ResultadoLote lote = conexao.Catalogo([&](SQLHSTMT comando) {
        return SQLTablesW(comando, nullptr, 0, ArgumentoOuNulo(padraoEsquema),
                          TamanhoArgumento(padraoEsquema), TextoOdbc(padraoTabela),
                          static_cast<SQLSMALLINT>(padraoTabela.size()), TextoOdbc(listaTipos),
                          static_cast<SQLSMALLINT>(listaTipos.size()));
    });
    std::vector<NomeServidor> nomes;
    for (const auto& linha : lote.linhas) {
        // SQLTables columns in ODBC order: catalog, schema, name, type. The type is trimmed of
        // blanks.
        NomeServidor nome{Texto(linha, 0), Texto(linha, 1), Texto(linha, 2), Texto(linha, 3).trimmed()};
        nomes.push_back(std::move(nome));
    }
    return nomes;
}

// Among candidates of the same table name, the one a statement without schema would reach.
const NomeServidor* Preferido(const std::vector<const NomeServidor*>& candidatos) {
    if (candidatos.empty()) return nullptr;
    // dbo first, then public, else the first found. With sales.Cliente and dbo.Cliente,
    // dbo.Cliente is chosen.
    for (const char* esquema : {"dbo", "public"})
        for (const NomeServidor* c : candidatos)
            if (c->esquema.compare(QLatin1String(esquema), Qt::CaseInsensitive) == 0) return c;
    return candidatos.front();
}

std::optional<NomeServidor> Resolver(Conexao& conexao, const NomeServidor& pedido) {
    const QString tipos = QStringLiteral("TABLE,VIEW");
    auto escolher = [&](const std::vector<NomeServidor>& achados,
                        Qt::CaseSensitivity caso) -> const NomeServidor* {
        std::vector<const NomeServidor*> candidatos;
        for (const auto& n : achados) {
            if (n.tabela.compare(pedido.tabela, caso) != 0) continue;
            // A requested schema must match too; without one, every schema's match competes
            // through Preferido.
            if (!pedido.esquema.isEmpty() && n.esquema.compare(pedido.esquema, caso) != 0) continue;
            candidatos.push_back(&n);
        }
        return Preferido(candidatos);
    };
    auto achados = ProcurarTabelas(conexao, pedido.esquema, pedido.tabela, tipos);
    // Exact case first, so on a case-sensitive server Cliente and CLIENTE give the one asked for;
    // then any case among the same results.
    if (const NomeServidor* n = escolher(achados, Qt::CaseSensitive)) return *n;
    if (const NomeServidor* n = escolher(achados, Qt::CaseInsensitive)) return *n;
    // Servers that keep names in another case (PostgreSQL folds to lower case) need a wider look.
    achados = ProcurarTabelas(conexao, QString(), QString(), tipos);
    if (const NomeServidor* n = escolher(achados, Qt::CaseInsensitive)) return *n;
    return std::nullopt;
}

bool ColunaIdentidade(const Coluna& c) {
    // Identity when the type name holds identity or serial, or when the default starts with
    // nextval(.
    return c.nomeTipo.contains(QLatin1String("identity"), Qt::CaseInsensitive) ||
           c.nomeTipo.contains(QLatin1String("serial"), Qt::CaseInsensitive) ||
           c.padrao.startsWith(QLatin1String("nextval("), Qt::CaseInsensitive);
}

}  // namespace

QString NomeServidor::Texto() const {
    // schema.table, or only the table when there is no schema; nothing is quoted.
    return esquema.isEmpty() ? tabela : esquema + QLatin1Char('.') + tabela;
}

NomeServidor SepararNomeServidor(const QString& fonte) {
    QStringList partes;
    QString atual;
    QChar fecha;
    // fecha holds the closing sign while inside a quoted part, and is null outside one.
    for (qsizetype i = 0; i < fonte.size(); ++i) {
        const QChar c = fonte[i];
        if (!fecha.isNull()) {
            if (c == fecha) {
                if (i + 1 < fonte.size() && fonte[i + 1] == fecha) {  // doubled: the character itself
                    atual += c;
                    ++i;
                } else {
                    fecha = QChar();
                }
            } else {
                atual += c;
            }
        } else if (c == QLatin1Char('[')) {
            fecha = QLatin1Char(']');
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // Double quotes and backticks close with the same sign, and [ closes with ].
            fecha = c;
        } else if (c == QLatin1Char('.')) {
            // A dot splits only outside quotes: [my.db].dbo."Ta""b" gives catalogo my.db, esquema
            // dbo and tabela Ta"b.
            partes << atual.trimmed();
            atual.clear();
        } else {
            atual += c;
        }
    }
    // An unclosed quote takes the rest of the text into the last part.
    partes << atual.trimmed();
    NomeServidor nome;
    // Parts are taken from the right: one part is the table, a second is the schema, a third the
    // catalog; any parts before those are dropped.
    nome.tabela = partes.takeLast();
    if (!partes.isEmpty()) nome.esquema = partes.takeLast();
    if (!partes.isEmpty()) nome.catalogo = partes.takeLast();
    return nome;
}

int TabelaServidor::PosicaoColuna(const QString& nomeColuna) const {
    for (size_t i = 0; i < colunas.size(); ++i)
        if (colunas[i].nome.compare(nomeColuna, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

TabelaServidor LerTabelaServidor(Conexao& conexao, const QString& fonte) {
    const NomeServidor pedido = SepararNomeServidor(fonte);
    // An empty table part, as in dbo., fails like an unknown table.
    if (pedido.tabela.isEmpty())
        throw ErroEngine(Erro::ObjetoNaoEncontradoServidor, DescricaoErro(Erro::ObjetoNaoEncontradoServidor));
    const auto resolvido = Resolver(conexao, pedido);
    if (!resolvido)
        throw ErroEngine(Erro::ObjetoNaoEncontradoServidor, DescricaoErro(Erro::ObjetoNaoEncontradoServidor));

    TabelaServidor tabela;
    tabela.nome = *resolvido;
    const QString catalogo = resolvido->catalogo;
    const QString esquema = resolvido->esquema;
    const QString nome = resolvido->tabela;
    const QString escape = conexao.EscapePadrao();
    const QString padraoEsquema = esquema.isEmpty() ? QString() : PadraoExato(esquema, escape);
    // The table pattern is always escaped; the catalog goes as a plain argument.
    const QString padraoTabela = PadraoExato(nome, escape);
    const QString todas = QStringLiteral("%");

    // The column pattern % asks for every column.
    const ResultadoLote colunas = conexao.Catalogo([&](SQLHSTMT comando) {
        return SQLColumnsW(comando, ArgumentoOuNulo(catalogo), TamanhoArgumento(catalogo),
                           ArgumentoOuNulo(padraoEsquema), TamanhoArgumento(padraoEsquema),
                           TextoOdbc(padraoTabela), static_cast<SQLSMALLINT>(padraoTabela.size()),
                           TextoOdbc(todas), 1);
    });
    std::vector<std::pair<long, Coluna>> ordenadas;
    for (const auto& linha : colunas.linhas) {
        // A driver without pattern escapes may return look-alikes: keep the exact table only.
        if (Texto(linha, 2) != nome || (!esquema.isEmpty() && Texto(linha, 1) != esquema)) continue;
        Coluna c;
        // SQLColumns result read by ODBC position: 3 name, 4 SQL type, 5 type name, 6 size, 8
        // decimal digits, 10 nullable, 12 default, 16 ordinal position.
        c.nome = Texto(linha, 3);
        c.tipoSql = static_cast<SQLSMALLINT>(Numero(linha, 4));
        c.nomeTipo = Texto(linha, 5);
        // A negative size becomes 0.
        c.tamanhoColuna = static_cast<SQLULEN>(std::max<long>(0, Numero(linha, 6)));
        c.digitos = static_cast<SQLSMALLINT>(Numero(linha, 8));
        // Nullable unless the driver says SQL_NO_NULLS, so an unknown nullability counts as
        // nullable.
        c.anulavel = Numero(linha, 10) != SQL_NO_NULLS;
        c.padrao = Texto(linha, 12);
        c.autoIncremento = ColunaIdentidade(c);
        // Without ORDINAL_POSITION, or with null there, the arrival order is used: the third
        // column kept gets 3.
        const long posicao = linha.size() > 16 && !linha[16].isNull()
                                 ? Numero(linha, 16)
                                 : static_cast<long>(ordenadas.size() + 1);
        ordenadas.emplace_back(posicao, std::move(c));
    }
    // stable_sort keeps arrival order among equal positions.
    std::stable_sort(ordenadas.begin(), ordenadas.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [posicao, c] : ordenadas) tabela.colunas.push_back(std::move(c));
    // A name that matched but gave no columns counts as not found.
    if (tabela.colunas.empty())
        throw ErroEngine(Erro::ObjetoNaoEncontradoServidor, DescricaoErro(Erro::ObjetoNaoEncontradoServidor));

    // Identity columns that neither the type name nor the default shows: ask the driver about an
    // empty read of the table.
    try {
        // WHERE 1 = 0 returns no rows but still describes the result's columns, with the driver's
        // auto-increment flag for each.
        const ResultadoLote vazio = conexao.Executar(
            QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(CitarTabela(conexao, tabela.nome)), 0, nullptr,
            true);
        for (const auto& c : vazio.colunas) {
            const int p = tabela.PosicaoColuna(c.nome);
            // Only sets the flag; a flag already set from the type or default is never cleared.
            if (p >= 0 && c.autoIncremento) tabela.colunas[static_cast<size_t>(p)].autoIncremento = true;
        }
    } catch (const ErroEngine& e) {
        // A lost connection still fails the whole read; any other error only leaves identity
        // unknown.
        if (e.Number() == Erro::OdbcConexaoFalhou) throw;
        // A view the login may not read still links; its identity columns stay unknown.
    }
    for (auto& c : tabela.colunas) {
        MapearTipo(c);
        // temIdentidade becomes true when any column is auto-increment.
        tabela.temIdentidade = tabela.temIdentidade || c.autoIncremento;
    }

    // SQLPrimaryKeys takes plain names, not patterns, so the unescaped schema and name go here.
    const ResultadoLote primaria = conexao.Catalogo([&](SQLHSTMT comando) {
        return SQLPrimaryKeysW(comando, ArgumentoOuNulo(catalogo), TamanhoArgumento(catalogo),
                               ArgumentoOuNulo(esquema), TamanhoArgumento(esquema), TextoOdbc(nome),
                               static_cast<SQLSMALLINT>(nome.size()));
    });
    if (!primaria.linhas.empty()) {
        std::vector<std::pair<long, QString>> campos;
        QString nomeChave;
        for (const auto& linha : primaria.linhas) {
            // KEY_SEQ (column 4) orders the key's columns; PK_NAME (column 5) is taken from the
            // first row that has it.
            campos.emplace_back(Numero(linha, 4), Texto(linha, 3));
            if (nomeChave.isEmpty()) nomeChave = Texto(linha, 5);
        }
        // Sorted by key sequence, so a key declared as (b, a) lists b then a, whatever order the
        // driver returns the rows in.
        std::sort(campos.begin(), campos.end());
        IndiceServidor indice;
        // When the driver gives no PK_NAME, the index is called PrimaryKey.
        indice.nome = nomeChave.isEmpty() ? QStringLiteral("PrimaryKey") : nomeChave;
        indice.primario = true;
        indice.unico = true;
        for (const auto& [seq, campo] : campos) indice.campos << campo;
        // The primary index is pushed before any other, which the checks below rely on.
        tabela.indices.push_back(std::move(indice));
    }

    // SQL_INDEX_UNIQUE asks for unique indexes only; SQL_QUICK lets the driver skip exact
    // statistics.
    const ResultadoLote estatisticas = conexao.Catalogo([&](SQLHSTMT comando) {
        return SQLStatisticsW(comando, ArgumentoOuNulo(catalogo), TamanhoArgumento(catalogo),
                              ArgumentoOuNulo(esquema), TamanhoArgumento(esquema), TextoOdbc(nome),
                              static_cast<SQLSMALLINT>(nome.size()), SQL_INDEX_UNIQUE, SQL_QUICK);
    });
    std::map<QString, std::vector<std::pair<long, QString>>> unicos;
    for (const auto& linha : estatisticas.linhas) {
        // The table-statistics row names no index.
        if (Numero(linha, 6) == SQL_TABLE_STAT) continue;
        if (Numero(linha, 3) != 0) continue;  // NON_UNIQUE
        const QString indice = Texto(linha, 5);
        if (indice.isEmpty()) continue;
        // Grouped by INDEX_NAME (5) with ORDINAL_POSITION (7) and COLUMN_NAME (8); the std::map
        // then walks the names in ascending order.
        unicos[indice].emplace_back(Numero(linha, 7), Texto(linha, 8));
    }
    for (auto& [indice, campos] : unicos) {
        // The primary key's index, found by its name, is not added twice.
        if (!tabela.indices.empty() && tabela.indices.front().primario &&
            tabela.indices.front().nome.compare(indice, Qt::CaseInsensitive) == 0)
            continue;
        std::sort(campos.begin(), campos.end());
        IndiceServidor novo;
        novo.nome = indice;
        novo.unico = true;
        for (const auto& [seq, campo] : campos) novo.campos << campo;
        // The primary key's own index may come under another name on some drivers.
        if (!tabela.indices.empty() && tabela.indices.front().primario &&
            tabela.indices.front().campos == novo.campos)
            continue;
        tabela.indices.push_back(std::move(novo));
    }

    // The row key: the primary key, else the unique index with the fewest columns, preferring one
    // whose columns never hold null (ties by name).
    if (!tabela.indices.empty() && tabela.indices.front().primario) {
        tabela.chave = tabela.indices.front().campos;
    } else {
        // A null-free index beats one with a nullable or unknown column; among equals, fewer
        // columns win. With equal counts the earlier name stays, because the map gave the indexes
        // in name order and the comparison is strict. Example: (a, b), both not null, beats (c)
        // when c is nullable.
        const IndiceServidor* melhor = nullptr;
        bool melhorSemNulos = false;
        for (const auto& indice : tabela.indices) {
            bool semNulos = true;
            for (const auto& campo : indice.campos) {
                const int p = tabela.PosicaoColuna(campo);
                // A key column missing from colunas counts as nullable.
                if (p < 0 || tabela.colunas[static_cast<size_t>(p)].anulavel) semNulos = false;
            }
            const bool melhorQue =
                !melhor || (semNulos && !melhorSemNulos) ||
                (semNulos == melhorSemNulos && indice.campos.size() < melhor->campos.size());
            if (melhorQue) {
                melhor = &indice;
                melhorSemNulos = semNulos;
            }
        }
        // With no unique index at all, chave stays empty.
        if (melhor) tabela.chave = melhor->campos;
    }
    return tabela;
}

std::vector<NomeServidor> ListarTabelasServidor(Conexao& conexao) {
    auto nomes = ProcurarTabelas(conexao, QString(), QString(), QStringLiteral("TABLE"));
    // Drivers that ignore the type filter list system tables and views too.
    std::erase_if(nomes, [](const NomeServidor& n) {
        // A row with an empty type is kept.
        return !n.tipo.isEmpty() && n.tipo.compare(QLatin1String("TABLE"), Qt::CaseInsensitive) != 0;
    });
    return nomes;
}

QString CitarIdentificador(Conexao& conexao, const QString& nome) {
    // SQL Server: brackets with ] doubled, so a]b gives [a]]b]. Other servers: double quotes with
    // " doubled.
    if (conexao.SqlServer()) {
        QString t = nome;
        t.replace(QLatin1Char(']'), QLatin1String("]]"));
        return QLatin1Char('[') + t + QLatin1Char(']');
    }
    QString t = nome;
    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString CitarTabela(Conexao& conexao, const NomeServidor& nome) {
    QStringList partes;
    // The catalog is written only on SQL Server; elsewhere the name has at most a schema and the
    // table.
    if (!nome.catalogo.isEmpty() && conexao.SqlServer()) partes << CitarIdentificador(conexao, nome.catalogo);
    if (!nome.esquema.isEmpty()) partes << CitarIdentificador(conexao, nome.esquema);
    partes << CitarIdentificador(conexao, nome.tabela);
    return partes.join(QLatin1Char('.'));
}

}  // namespace Motor::Odbc
