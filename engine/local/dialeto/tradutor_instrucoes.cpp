// The statements of the dialect as the translator reads them: SELECT (select list, FROM
// sources and joins, grouping and order), INSERT, UPDATE and DELETE.

#include "engine/local/dialeto/analisador.h"

namespace Motor::Local::Analise {

// Translates one statement of the dialect, token by token, into SQLite text. It also records the
// tables it touches, the kind of statement and, for a simple SELECT, a second form that carries
// each row's rowid. Instrucao dispatches to Select, Insert, Update or Delete, and Select wraps
// NucleoSelect, which reads FROM through ListaFrom, TabelaOuJuncao and FonteSimples. fontes_ holds
// the sources of the core being read and is cut back after it; todasFontes_ and derivadas_ keep
// every base table and derived table of the statement. Column types go into pendentes_ and are
// fixed only by Resolvido after the whole statement is read, since the select list comes before
// its FROM. Saved queries gather in raiz_->salvas_ and come back as a WITH prefix.
void Analisador::AnotarFonte(const QString& tabela, const QString& apelido) {
    todasFontes_.emplace_back(tabela, apelido);
}

// The field type of a column of the statement's tables: the table or alias it names, or the
// first table that has it; then the derived tables, whose plain columns have the type of the
// column they select (looked up among the derived table's own tables, and the derived tables
// inside it, which come before it).
std::optional<int> Analisador::TipoDaColuna(const ReferenciaColuna& referencia, size_t inicio, size_t fim,
                                            size_t limite) {
    // Base tables first. A qualifier must equal the alias, or the table name when there is no
    // alias; an unqualified name takes the first table whose schema has it. Sources without a
    // schema entry are skipped.
    for (size_t i = inicio; i < fim; ++i) {
        const auto& [tabela, apelido] = todasFontes_[i];
        if (!referencia.qualificador.isEmpty() &&
            referencia.qualificador.compare(apelido.isEmpty() ? tabela : apelido, Qt::CaseInsensitive) != 0)
            continue;
        if (const auto campos = esquema_.CamposDaTabela(tabela)) {
            if (const auto campo = CampoPorNome(*campos, referencia.nome)) return campo->tipo;
        }
    }
    // A derived table is pushed only after its inner Select ends, so derived tables nested in it
    // have lower indexes; limite keeps the search below the one being resolved. For SELECT x FROM
    // (SELECT a AS x FROM t) AS d, where t has no x: d spans [0,1), x maps to a, and the recursion
    // with limite 0 yields the type of t.a.
    for (size_t k = 0; k < limite; ++k) {
        const FonteDerivada& derivada = derivadas_[k];
        if (derivada.inicio < inicio || derivada.fim > fim) continue;
        if (!referencia.qualificador.isEmpty() &&
            referencia.qualificador.compare(derivada.apelido, Qt::CaseInsensitive) != 0)
            continue;
        for (const auto& [nome, origem] : derivada.colunas)
            if (nome.compare(referencia.nome, Qt::CaseInsensitive) == 0)
                return TipoDaColuna(origem, derivada.inicio, derivada.fim, k);
        // A derived table that selected * passes any other name through: the bare name is looked
        // up in its own range.
        if (derivada.todas)
            if (auto tipo = TipoDaColuna({QString(), referencia.nome}, derivada.inicio, derivada.fim, k))
                return tipo;
    }
    return std::nullopt;
}

// Resolver runs once the statement is fully read, so every reference is looked up among all
// sources and all derived tables; Aplicar then rewrites the text with the types found.
QString Analisador::Resolvido(const QString& sql) {
    pendentes_.Resolver([this](const ReferenciaColuna& referencia) {
        return TipoDaColuna(referencia, 0, todasFontes_.size(), derivadas_.size());
    });
    return pendentes_.Aplicar(sql);
}

// A plain column, or an expression of unknown nature built from columns that may hold dates, is
// handed to pendentes_, so its text form waits for the column types.
QString Analisador::TextoDe(const Expressao& e) {
    if (e.natureza == Natureza::Data)
        return QStringLiteral("velmo_texto_data(") + ValorDe(e) + QLatin1Char(')');
    if (e.coluna) return pendentes_.ComoTexto(e.sql, {{e.qualificador, e.nomeColuna}});
    if (e.natureza == Natureza::Desconhecida && !e.logica && !e.colunasData.empty())
        return pendentes_.ComoTexto(ValorDe(e), e.colunasData);
    return ValorDe(e);
}

// Each argument order is tried, so x = 1 and 1 = x record the same thing. Only a column against a
// non-null literal is recorded, and any literal that is neither text nor date counts as a number.
void Analisador::VerificarComparacao(const Expressao& a, const Expressao& b) {
    const auto anotar = [this](const Expressao& coluna, const Expressao& literal) {
        if (!coluna.coluna || !literal.ehLiteral || literal.natureza == Natureza::Nulo) return;
        const auto tipo = literal.natureza == Natureza::Texto  ? TiposPendentes::Literal::Texto
                          : literal.natureza == Natureza::Data ? TiposPendentes::Literal::Data
                                                               : TiposPendentes::Literal::Numero;
        pendentes_.CompararComLiteral({coluna.qualificador, coluna.nomeColuna}, tipo);
    };
    anotar(a, b);
    anotar(b, a);
}

// The check ignores case, so the first spelling of a table is the one kept.
void Analisador::AnotarTabela(const QString& nome) {
    for (const QString& existente : saida_.tabelas)
        if (existente.compare(nome, Qt::CaseInsensitive) == 0) return;
    saida_.tabelas << nome;
}

// A reserved word or any token that is not a name is a syntax error.
QString Analisador::NomeObjeto() {
    const Token& token = Atual();
    if (token.tipo != Token::Tipo::Nome || Reservada(token)) Sintaxe();
    Avancar();
    return token.texto;
}

// The entry point: one statement, an optional semicolon, then nothing else.
QString Analisador::Instrucao(const OpcoesTraducao& opcoes) {
    QString sql;
    // A first SELECT branch in parentheses also counts as a query.
    if (Atual().EhPalavra("SELECT") || (Atual().EhSimbolo("(") && Proximo().EhPalavra("SELECT"))) {
        bool atualizavel = false;
        QString comRowid;
        sql = Select(&atualizavel, &comRowid, nullptr, &saida_.colunasData);
        // The result is updatable only when Select reported it and gave a rowid form; otherwise
        // any table name recorded along the way is cleared.
        if (atualizavel && !comRowid.isEmpty())
            saida_.sqlComRowid = comRowid;
        else
            saida_.tabelaAtualizavel.clear();
        saida_.retornaRegistros = true;
        saida_.tipo = TipoInstrucao::Select;
    } else if (Aceitar("INSERT")) {
        saida_.tipo = TipoInstrucao::Insert;
        sql = Insert(opcoes);
    } else if (Aceitar("UPDATE")) {
        saida_.tipo = TipoInstrucao::Update;
        sql = Update(opcoes);
    } else if (Aceitar("DELETE")) {
        saida_.tipo = TipoInstrucao::Delete;
        sql = Delete(opcoes);
    } else {
        Falhar(Erro::InstrucaoInvalida);
    }
    AceitarSimbolo(";");
    // Any token after the statement and its semicolon is a syntax error.
    if (Atual().tipo != Token::Tipo::Fim) Sintaxe();
    // Resolvido has already fixed the types, so the rowid form only needs Aplicar to get the same
    // rewrites; both texts get the WITH prefix.
    sql = ComConsultasSalvas(Resolvido(sql));
    if (!saida_.sqlComRowid.isEmpty())
        saida_.sqlComRowid = ComConsultasSalvas(pendentes_.Aplicar(saida_.sqlComRowid));
    return sql;
}

// SELECT ... [UNION [ALL] SELECT ...] [ORDER BY ...], with TOP as LIMIT.
QString Analisador::Select(bool* atualizavel, QString* comRowid,
                           const std::vector<std::optional<DefinicaoCampo>>* alvos, QStringList* colunasData,
                           FonteDerivada* derivada) {
    // The depth rises on each nested Select and falls on return, so a thirty-third level is a
    // syntax error.
    if (++profundidade_ > 32) Sintaxe();
    bool parenteses = false;
    // Only the opening parenthesis is taken here; the closing one is required after the first
    // core.
    if (Atual().EhSimbolo("(") && Proximo().EhPalavra("SELECT")) {
        Avancar();
        parenteses = true;
    }
    bool simples = true;
    QString tabelaUnica;
    QString listaComRowid;
    QString limite;
    // Only the first core gets the targets, the date-column list and the derived-table record.
    QString sql = NucleoSelect(&simples, &tabelaUnica, &listaComRowid, alvos, &limite, colunasData, derivada);
    QString sqlComRowid = listaComRowid;
    if (parenteses) ExigirSimbolo(")");
    bool uniao = false;
    // Every branch after the first is read with empty outputs, and any branch makes the result not
    // updatable.
    while (Atual().EhPalavra("UNION")) {
        Avancar();
        uniao = true;
        sql += Aceitar("ALL") ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ");
        bool p2 = false;
        if (AceitarSimbolo("(")) p2 = true;
        if (!Atual().EhPalavra("SELECT")) Sintaxe();
        bool s2 = true;
        QString t2, l2, lim2;
        sql += NucleoSelect(&s2, &t2, &l2, nullptr, &lim2, nullptr);
        if (p2) ExigirSimbolo(")");
    }
    QString ordem;
    // ORDER BY follows the last branch and orders the whole union; true allows column positions
    // and ASC/DESC.
    if (Atual().EhPalavra("ORDER") && Proximo().EhPalavra("BY")) {
        Avancar();
        Avancar();
        ordem = QStringLiteral(" ORDER BY ") + ListaOrdem(true);
    }
    QString final;
    if (limite.isEmpty()) {
        final = sql + ordem;
    } else if (limite.startsWith(QLatin1Char('%'))) {
        // TOP n PERCENT: the count of the whole result, rounded up.
        const QString n = limite.mid(1);
        // The subquery repeats the statement without ORDER BY. With 10 rows and TOP 25 PERCENT:
        // 10*25 = 250, plus 99.999999 gives 349.999999, /100 gives 3.49999999, and the cast
        // truncates it to 3.
        final = sql + ordem + QStringLiteral(" LIMIT (SELECT CAST((count(*) * ") + n +
                QStringLiteral(" + 99.999999) / 100 AS INTEGER) FROM (") + sql + QStringLiteral("))");
    } else {
        final = sql + ordem + QStringLiteral(" LIMIT ") + limite;
    }
    // Updatable means one base table with no DISTINCT, join, comma, derived table, saved query,
    // grouping, aggregate or UNION.
    if (atualizavel) *atualizavel = simples && !uniao && !tabelaUnica.isEmpty();
    // The rowid form keeps the ORDER BY and a plain limit but drops a PERCENT limit.
    if (comRowid && simples && !uniao && !tabelaUnica.isEmpty()) {
        *comRowid =
            sqlComRowid + ordem +
            (limite.isEmpty() || limite.startsWith(QLatin1Char('%')) ? QString()
                                                                     : QStringLiteral(" LIMIT ") + limite);
        saida_.tabelaAtualizavel = tabelaUnica;
    }
    --profundidade_;
    return final;
}

// The sources of this core stay in fontes_ from primeiraFonte until the end, so the date check
// sees only them; nested cores cut back to their own start first.
QString Analisador::NucleoSelect(bool* simples, QString* tabelaUnica, QString* listaComRowid,
                                 const std::vector<std::optional<DefinicaoCampo>>* alvos, QString* limite,
                                 QStringList* colunasData, FonteDerivada* derivada) {
    Exigir("SELECT");
    const size_t primeiraFonte = fontes_.size();
    // Computed columns that may give dates, by the name the result gives them.
    std::vector<std::pair<QString, Expressao>> calculadas;
    QString inicio = QStringLiteral("SELECT ");
    // DISTINCT makes the result not updatable; DISTINCTROW and ALL are read and dropped.
    if (Aceitar("DISTINCT")) {
        inicio += QStringLiteral("DISTINCT ");
        *simples = false;
    } else if (!Aceitar("DISTINCTROW")) {
        Aceitar("ALL");
    }
    if (Aceitar("TOP")) {
        if (Atual().tipo != Token::Tipo::Numero) Sintaxe();
        *limite = Atual().texto;
        Depender(p_, DependenciaLiteral::Tipo::Valor);
        Avancar();
        // '%' marks a percent limit for Select. Without PERCENT a decimal point or exponent is
        // rejected: TOP 2.5 fails, while TOP 2.5 PERCENT is accepted.
        if (Aceitar("PERCENT"))
            limite->prepend(QLatin1Char('%'));
        else if (limite->contains(QLatin1Char('.')) ||
                 limite->contains(QLatin1Char('e'), Qt::CaseInsensitive))
            Sintaxe();
    }
    QString lista;
    int expressoesSemNome = 0;
    int posicao = 0;
    bool agregada = false;
    do {
        if (!lista.isEmpty()) lista += QStringLiteral(", ");
        // A star counts as one position, so targets after it pair with positions, not with the
        // columns it expands to; it also makes a derived table pass every name through.
        if (AceitarSimbolo("*")) {
            lista += QLatin1Char('*');
            ++posicao;
            if (derivada) derivada->todas = true;
            continue;
        }
        // name.* and name!* are taken as one unit of three tokens.
        if (Atual().tipo == Token::Tipo::Nome && !Reservada(Atual()) &&
            (Proximo().EhSimbolo(".") || Proximo().EhSimbolo("!")) && Proximo(2).EhSimbolo("*")) {
            if (derivada) derivada->todas = true;
            lista += Identificador(Atual().texto) + QStringLiteral(".*");
            Avancar();
            Avancar();
            Avancar();
            ++posicao;
            continue;
        }
        Expressao e = Expr();
        agregada = agregada || e.agregada;
        const QString valor = ValorDe(e);
        QString item = valor;
        // In INSERT ... SELECT the item at position n is converted by Gravado for the nth target
        // field, when that field is known.
        if (alvos && posicao < static_cast<int>(alvos->size()) && (*alvos)[posicao])
            item = Gravado(e, *(*alvos)[posicao]);
        QString nome;
        if (Aceitar("AS")) {
            nome = NomeObjeto();
        } else if (!e.coluna || item != valor) {
            // The dialect names an unnamed expression Expr1000, Expr1001, ...
            nome = QStringLiteral("Expr%1").arg(1000 + expressoesSemNome++);
        }
        if (!nome.isEmpty()) item += QStringLiteral(" AS ") + Identificador(nome);
        // Only plain columns are recorded for a derived table, under their alias or their own
        // name, so its computed columns get no type through TipoDaColuna.
        if (derivada && e.coluna)
            derivada->colunas.emplace_back(nome.isEmpty() ? e.nomeColuna : nome,
                                           ReferenciaColuna{e.qualificador, e.nomeColuna});
        // Such items are kept until FROM is read, since EhData needs the sources of this core.
        if (colunasData && !e.coluna && (e.natureza == Natureza::Data || !e.colunasData.empty()))
            calculadas.emplace_back(nome, e);
        lista += item;
        ++posicao;
    } while (AceitarSimbolo(","));

    QString resto;
    QString apelidoUnico;
    // A SELECT without FROM is not updatable.
    if (Aceitar("FROM")) {
        resto += QStringLiteral(" FROM ") + ListaFrom(simples, tabelaUnica, &apelidoUnico);
    } else {
        *simples = false;
    }
    if (Aceitar("WHERE")) resto += QStringLiteral(" WHERE ") + Expr().sql;
    if (Atual().EhPalavra("GROUP") && Proximo().EhPalavra("BY")) {
        Avancar();
        Avancar();
        resto += QStringLiteral(" GROUP BY ") + ListaOrdem(false);
        *simples = false;
    }
    if (Aceitar("HAVING")) {
        resto += QStringLiteral(" HAVING ") + Expr().sql;
        *simples = false;
    }
    if (agregada) *simples = false;
    // This must run before fontes_ is cut back, or the sources of this core would be gone.
    for (const auto& [nome, e] : calculadas)
        if (EhData(e, primeiraFonte)) *colunasData << nome;
    fontes_.resize(primeiraFonte);
    // The rowid form puts the table's _rowid_, under the alias when there is one, first as
    // "velmo_rowid", followed by the same list and clauses.
    if (*simples && !tabelaUnica->isEmpty()) {
        const QString referencia = Identificador(apelidoUnico.isEmpty() ? *tabelaUnica : apelidoUnico);
        *listaComRowid =
            inicio + referencia + QStringLiteral("._rowid_ AS \"velmo_rowid\", ") + lista + resto;
    }
    return inicio + lista + resto;
}

// A comma between sources makes the result not updatable.
QString Analisador::ListaFrom(bool* simples, QString* tabelaUnica, QString* apelidoUnico) {
    QString sql = TabelaOuJuncao(simples, tabelaUnica, apelidoUnico);
    while (AceitarSimbolo(",")) {
        *simples = false;
        sql += QStringLiteral(", ") + TabelaOuJuncao(simples, tabelaUnica, apelidoUnico);
    }
    return sql;
}

// A bare JOIN is an inner join, OUTER is optional after LEFT and RIGHT, every join needs ON, and
// any join makes the result not updatable.
QString Analisador::TabelaOuJuncao(bool* simples, QString* tabelaUnica, QString* apelidoUnico) {
    QString sql = FonteSimples(simples, tabelaUnica, apelidoUnico);
    for (;;) {
        QString juncao;
        if (Aceitar("INNER")) {
            juncao = QStringLiteral(" INNER JOIN ");
        } else if (Aceitar("LEFT")) {
            Aceitar("OUTER");
            juncao = QStringLiteral(" LEFT JOIN ");
        } else if (Aceitar("RIGHT")) {
            Aceitar("OUTER");
            juncao = QStringLiteral(" RIGHT JOIN ");
        } else if (Atual().EhPalavra("JOIN")) {
            juncao = QStringLiteral(" INNER JOIN ");
        } else {
            break;
        }
        Exigir("JOIN");
        *simples = false;
        sql += juncao + FonteSimples(simples, tabelaUnica, apelidoUnico);
        Exigir("ON");
        sql += QStringLiteral(" ON ") + Expr().sql;
    }
    return sql;
}

// A parenthesized SELECT is a derived table; a parenthesized join is read as it stands and records
// no derived table.
QString Analisador::FonteSimples(bool* simples, QString* tabelaUnica, QString* apelidoUnico) {
    if (AceitarSimbolo("(")) {
        const Nivel nivel(*this);
        QString sql;
        FonteDerivada derivada;
        if (Atual().EhPalavra("SELECT")) {
            *simples = false;
            // inicio and fim bracket the todasFontes_ entries added while the inner Select runs:
            // its own tables and those of derived tables nested in it.
            derivada.inicio = todasFontes_.size();
            sql = QLatin1Char('(') + Select(nullptr, nullptr, nullptr, nullptr, &derivada) + QLatin1Char(')');
            derivada.fim = todasFontes_.size();
            ExigirSimbolo(")");
        } else {
            sql = QLatin1Char('(') + TabelaOuJuncao(simples, tabelaUnica, apelidoUnico) + QLatin1Char(')');
            ExigirSimbolo(")");
            return sql;
        }
        // An alias follows AS, or comes directly as a non-reserved name.
        if (Aceitar("AS") || (Atual().tipo == Token::Tipo::Nome && !Reservada(Atual()))) {
            derivada.apelido = NomeObjeto();
            sql += QStringLiteral(" AS ") + Identificador(derivada.apelido);
        }
        // Pushed after the inner Select returns, so derived tables nested in it come first in
        // derivadas_.
        derivadas_.push_back(std::move(derivada));
        return sql;
    }
    const QString nome = NomeObjeto();
    QString apelido;
    if (Aceitar("AS") || (Atual().tipo == Token::Tipo::Nome && !Reservada(Atual()))) apelido = NomeObjeto();
    // Any second base table in the same core makes the result not updatable; tabelaUnica keeps the
    // last one seen.
    if (!tabelaUnica->isEmpty()) *simples = false;
    QString sql;
    // A name with no table schema that is a saved query becomes a reference into WITH; a name that
    // is neither is still written out as a table.
    if (!esquema_.CamposDaTabela(nome)) {
        if (const auto consulta = esquema_.SqlDaConsulta(nome)) {
            // A saved query used as a table: its statement, translated once per statement, as a
            // named subquery of the statement's WITH clause. Saved queries built on saved queries
            // stay flat there (a nesting of subqueries would reach SQLite's parser limits some
            // ten levels down).
            *simples = false;
            const ConsultaSalva& salva = TraduzirConsultaSalva(nome, *consulta);
            // The saved query's tables go into this statement's table list. Its columns are not
            // added as sources here, so they get no type from them.
            for (const QString& tabela : salva.tabelas) AnotarTabela(tabela);
            return Identificador(salva.nomeNoWith) + QStringLiteral(" AS ") +
                   Identificador(apelido.isEmpty() ? nome : apelido);
        }
    }
    // A base table is recorded in the table list, the current core's sources and the statement's
    // sources.
    AnotarTabela(nome);
    fontes_.emplace_back(nome, apelido);
    AnotarFonte(nome, apelido);
    *tabelaUnica = nome;
    *apelidoUnico = apelido;
    sql = Identificador(nome);
    if (!apelido.isEmpty()) sql += QStringLiteral(" AS ") + Identificador(apelido);
    return sql;
}

// A computed column gives dates: a date function, or choices that are dates or Date columns of
// the tables of its FROM clause.
bool Analisador::EhData(const Expressao& e, size_t primeiraFonte) {
    // Every column reference must resolve among this core's sources to a Date field. One
    // unresolved or non-date reference gives false, and so does a logical or otherwise typed
    // expression.
    if (e.natureza == Natureza::Data) return true;
    if (e.natureza != Natureza::Desconhecida || e.logica || e.colunasData.empty()) return false;
    for (const ReferenciaColuna& referencia : e.colunasData) {
        std::optional<DefinicaoCampo> campo;
        // The first source that matches the qualifier and has the column supplies the field.
        for (size_t i = primeiraFonte; i < fontes_.size() && !campo; ++i) {
            const auto& [tabela, apelido] = fontes_[i];
            if (!referencia.qualificador.isEmpty() &&
                referencia.qualificador.compare(apelido.isEmpty() ? tabela : apelido, Qt::CaseInsensitive) !=
                    0)
                continue;
            if (const auto campos = esquema_.CamposDaTabela(tabela))
                campo = CampoPorNome(*campos, referencia.nome);
        }
        if (!campo || campo->tipo != dbDate) return false;
    }
    return true;
}

// true reads ORDER BY items with positions and ASC/DESC; false reads GROUP BY items.
QString Analisador::ListaOrdem(bool ordem) {
    QString sql;
    do {
        if (!sql.isEmpty()) sql += QStringLiteral(", ");
        // Only in ORDER BY does a number at the start of an item stand for a column position, and
        // it is left without COLLATE; in GROUP BY a number gets COLLATE.
        const bool posicional = ordem && Atual().tipo == Token::Tipo::Numero;
        const bool literaisNoTexto = literaisNoTexto_;
        // The flag is set only while the item is read, then restored to the caller's value.
        literaisNoTexto_ = true;
        Expressao e = Expr();
        literaisNoTexto_ = literaisNoTexto;
        sql += ValorDe(e);
        // Text ignores case: columns carry NOCASE; an expression gets it here.
        if (!e.coluna && !posicional) sql += QStringLiteral(" COLLATE NOCASE");
        if (ordem) {
            if (Aceitar("DESC"))
                sql += QStringLiteral(" DESC");
            else
                Aceitar("ASC");
        }
    } while (AceitarSimbolo(","));
    return sql;
}

// Each saved query is translated once for the whole statement and found again by name, ignoring
// case. The returned reference points into raiz_->salvas_, which a later push_back may move.
const Analisador::ConsultaSalva& Analisador::TraduzirConsultaSalva(const QString& nome, const QString& sql) {
    for (const ConsultaSalva& salva : raiz_->salvas_)
        if (salva.nome.compare(nome, Qt::CaseInsensitive) == 0) return salva;
    // Saved queries within saved queries: a bound, so a query that names itself (directly or
    // through others) ends with "too complex" instead of exhausting the stack.
    if (nivelConsulta_ >= kConsultasSalvasAninhadas) Falhar(Erro::ConsultaComplexa);
    // A saved query must start with SELECT, or the operation is invalid.
    const std::vector<Token> tokens = Tokenizar(sql);
    if (!tokens.front().EhPalavra("SELECT")) Falhar(Erro::OperacaoInvalida);
    Traducao interna;
    // A separate analyzer with its own output, sharing the schema, root and depth, reads the saved
    // query; Resolvido then resolves its column types against its own sources.
    Analisador outro(tokens, esquema_, interna, Erro::SintaxeExpressao, profundidade_);
    outro.aninhamento_ = aninhamento_;
    outro.raiz_ = raiz_;
    outro.nivelConsulta_ = nivelConsulta_ + 1;
    QString traduzida = outro.Resolvido(outro.Select(nullptr, nullptr, nullptr));
    // Those it uses went in first (while it was translated): each name is defined before its use.
    ConsultaSalva salva;
    salva.nome = nome;
    // Saved queries used by this one were pushed while it was translated, so numbering follows
    // completion. If Q1 uses Q2, Q2 is velmo_consulta_1 and Q1 is velmo_consulta_2.
    salva.nomeNoWith = QStringLiteral("velmo_consulta_") + QString::number(raiz_->salvas_.size() + 1);
    salva.sql = std::move(traduzida);
    salva.tabelas = interna.tabelas;
    raiz_->salvas_.push_back(std::move(salva));
    return raiz_->salvas_.back();
}

// "WITH name AS (...), ... " before a statement that uses saved queries.
QString Analisador::ComConsultasSalvas(const QString& sql) const {
    // Empty text, or no saved queries on this object, returns the text unchanged.
    if (salvas_.empty() || sql.isEmpty()) return sql;
    QString com = QStringLiteral("WITH ");
    // Insertion order keeps every name defined before the entries that use it.
    for (size_t i = 0; i < salvas_.size(); ++i) {
        if (i > 0) com += QStringLiteral(", ");
        com += Identificador(salvas_[i].nomeNoWith) + QStringLiteral(" AS (") + salvas_[i].sql +
               QLatin1Char(')');
    }
    return com + QLatin1Char(' ') + sql;
}

// Reads a parenthesized subquery with no update, target or derived-table outputs.
QString Analisador::SubSelect() {
    // At "SELECT" inside parentheses.
    const QString sql = Select(nullptr, nullptr, nullptr);
    return sql;
}

QString Analisador::Insert(const OpcoesTraducao& opcoes) {
    // An unknown table is an error. The table is also a source, so column types can be resolved.
    Exigir("INTO");
    const QString tabela = NomeObjeto();
    AnotarTabela(tabela);
    const auto campos = esquema_.CamposDaTabela(tabela);
    if (!campos) Falhar(Erro::ObjetoNaoEncontrado);
    AnotarFonte(tabela, QString());
    std::vector<std::optional<DefinicaoCampo>> alvos;
    QString colunas;
    // A '(' followed by SELECT is the query itself, not a column list.
    if (Atual().EhSimbolo("(") && !Proximo().EhPalavra("SELECT")) {
        Avancar();
        do {
            QString nome = NomeObjeto();
            // For a qualified name only the column part is written.
            if (AceitarSimbolo(".") || AceitarSimbolo("!")) nome = NomeObjeto();
            if (!colunas.isEmpty()) colunas += QStringLiteral(", ");
            colunas += Identificador(nome);
            // A column missing from the schema gives no target, so its value is written
            // unconverted.
            alvos.push_back(CampoPorNome(*campos, nome));
        } while (AceitarSimbolo(","));
        ExigirSimbolo(")");
    } else {
        // With no column list the targets are every schema field, in schema order.
        for (const DefinicaoCampo& campo : *campos) alvos.push_back(campo);
    }
    // When failing on error is off, OR IGNORE makes SQLite skip rows that break a constraint
    // instead of failing.
    QString sql =
        opcoes.falharEmErro ? QStringLiteral("INSERT INTO ") : QStringLiteral("INSERT OR IGNORE INTO ");
    sql += Identificador(tabela);
    if (!colunas.isEmpty()) sql += QStringLiteral(" (") + colunas + QLatin1Char(')');
    // VALUES takes one row; each value is converted for the field in the same position, and values
    // beyond the targets pass through ValorDe.
    if (Aceitar("VALUES")) {
        ExigirSimbolo("(");
        QString valores;
        size_t posicao = 0;
        do {
            if (!valores.isEmpty()) valores += QStringLiteral(", ");
            const Expressao e = Expr();
            const QString valor =
                posicao < alvos.size() && alvos[posicao] ? Gravado(e, *alvos[posicao]) : ValorDe(e);
            valores += valor;
            ++posicao;
        } while (AceitarSimbolo(","));
        ExigirSimbolo(")");
        sql += QStringLiteral(" VALUES (") + valores + QLatin1Char(')');
    } else if (Atual().EhPalavra("SELECT") || (Atual().EhSimbolo("(") && Proximo().EhPalavra("SELECT"))) {
        sql += QLatin1Char(' ') + Select(nullptr, nullptr, &alvos);
    } else {
        Sintaxe();
    }
    return sql;
}

QString Analisador::Update(const OpcoesTraducao& opcoes) {
    // The table must exist, and it goes into scope with its alias so the SET values and WHERE can
    // use them.
    const QString tabela = NomeObjeto();
    AnotarTabela(tabela);
    const auto campos = esquema_.CamposDaTabela(tabela);
    if (!campos) Falhar(Erro::ObjetoNaoEncontrado);
    QString apelido;
    if (Aceitar("AS") || (Atual().tipo == Token::Tipo::Nome && !Reservada(Atual()))) apelido = NomeObjeto();
    fontes_.emplace_back(tabela, apelido);
    AnotarFonte(tabela, apelido);
    Exigir("SET");
    QString sql = opcoes.falharEmErro ? QStringLiteral("UPDATE ") : QStringLiteral("UPDATE OR IGNORE ");
    sql += Identificador(tabela);
    if (!apelido.isEmpty()) sql += QStringLiteral(" AS ") + Identificador(apelido);
    sql += QStringLiteral(" SET ");
    bool primeiro = true;
    do {
        // The qualifier, if any, is read and dropped.
        QString nome = NomeObjeto();
        // tabela.campo: SQLite names the column alone.
        if (AceitarSimbolo(".") || AceitarSimbolo("!")) nome = NomeObjeto();
        ExigirSimbolo("=");
        const Expressao e = Expr();
        const auto campo = CampoPorNome(*campos, nome);
        // A name missing from the schema is still assigned, with its value unconverted.
        const QString valor = campo ? Gravado(e, *campo) : ValorDe(e);
        if (!primeiro) sql += QStringLiteral(", ");
        primeiro = false;
        sql += Identificador(nome) + QStringLiteral(" = ") + valor;
    } while (AceitarSimbolo(","));
    if (Aceitar("WHERE")) sql += QStringLiteral(" WHERE ") + Expr().sql;
    return sql;
}

// The options are not read. The table named before FROM is checked only as a name, not against the
// FROM table.
QString Analisador::Delete(const OpcoesTraducao&) {
    // DELETE [*] FROM t, DELETE t.* FROM t
    if (!AceitarSimbolo("*") && !Atual().EhPalavra("FROM")) {
        NomeObjeto();
        if (!AceitarSimbolo(".") && !AceitarSimbolo("!")) Sintaxe();
        ExigirSimbolo("*");
    }
    Exigir("FROM");
    const QString tabela = NomeObjeto();
    AnotarTabela(tabela);
    // The table must exist; it then goes into scope with its alias for WHERE.
    if (!esquema_.CamposDaTabela(tabela)) Falhar(Erro::ObjetoNaoEncontrado);
    QString sql = QStringLiteral("DELETE FROM ") + Identificador(tabela);
    QString apelido;
    if (Aceitar("AS") || (Atual().tipo == Token::Tipo::Nome && !Reservada(Atual()))) {
        apelido = NomeObjeto();
        sql += QStringLiteral(" AS ") + Identificador(apelido);
    }
    fontes_.emplace_back(tabela, apelido);
    AnotarFonte(tabela, apelido);
    if (Aceitar("WHERE")) sql += QStringLiteral(" WHERE ") + Expr().sql;
    return sql;
}

}  // namespace Motor::Local::Analise
