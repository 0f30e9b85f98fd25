// The dialect's expressions as the translator reads them: one method per precedence level,
// from OR down to the primaries, and the calls of functions.

#include "engine/local/dialeto/analisador.h"

namespace Motor::Local::Analise {

// Chooses how a literal appears in the SQL: as a ?N parameter, or as noTexto, its text form. A
// literal left in the text gets a Valor dependency, so a translation kept for statements of the
// same shape holds only where that literal has the same value.
QString Analisador::Literal(size_t indice, ConversaoLiteral conversao, const QString& noTexto) {
    // Past the first 2,000 literals of a statement the rest stay in its text: SQLite's handling of
    // parameters grows with the square of their number (20,000 took a second to prepare and bind,
    // the same literals in the text a few milliseconds), and it numbers ?N only up to 32766.
    if (!parametrizar_ || saida_.parametros.size() >= kParametrosMaximos) {
        Depender(indice, DependenciaLiteral::Tipo::Valor);
        return noTexto;
    }
    // A number that NumeroForaDeFaixa rejects stays in the text.
    if (conversao == ConversaoLiteral::Numero && NumeroForaDeFaixa(t_[indice].texto)) return noTexto;
    // Even with room left for parameters, literaisNoTexto_ keeps each later literal in the text,
    // each with its Valor dependency.
    if (literaisNoTexto_) {
        Depender(indice, DependenciaLiteral::Tipo::Valor);
        return noTexto;
    }
    return Parametro(indice, conversao);
}

// Parameters are numbered from 1 in the order they are made: the first pushed is ?1 and reads
// parametros[0]. One literal may yield several, as ComFaixa's range bounds do.
QString Analisador::Parametro(size_t indice, ConversaoLiteral conversao) {
    saida_.parametros.push_back({indice, conversao});
    return QLatin1Char('?') + QString::number(saida_.parametros.size());
}

void Analisador::Depender(size_t indice, DependenciaLiteral::Tipo tipo) {
    if (!parametrizar_) return;
    // Each literal once per kind: a set, so a chain of thousands of literals stays linear.
    if (!dependidas_.insert(indice * 8 + static_cast<size_t>(tipo)).second) return;
    // Stores the signature that this literal must have, in a statement of the same shape, for the
    // translation to hold.
    saida_.dependencias.push_back({indice, tipo, Assinatura(tipo, t_[indice])});
}

// The column of a FROM clause (or of UPDATE, DELETE) that a reference names, innermost first.
std::optional<DefinicaoCampo> Analisador::CampoDaFonte(const ReferenciaColuna& referencia,
                                                       size_t primeiraFonte) {
    // Walks the sources from the last added back to primeiraFonte, so later-added sources win. A
    // qualifier must match the alias, or the table name when there is no alias. An unqualified
    // name takes the first source found with such a column. Names that CamposDaTabela doesn't know
    // as tables are skipped.
    for (size_t i = fontes_.size(); i-- > primeiraFonte;) {
        const auto& [tabela, apelido] = fontes_[i];
        if (!referencia.qualificador.isEmpty() &&
            referencia.qualificador.compare(apelido.isEmpty() ? tabela : apelido, Qt::CaseInsensitive) != 0)
            continue;
        if (const auto campos = esquema_.CamposDaTabela(tabela))
            if (auto campo = CampoPorNome(*campos, referencia.nome)) return campo;
    }
    return std::nullopt;
}

// Wraps a test of a text column against a text literal in a range, (col >= ?a AND col < ?b AND
// test). The test stays as it was, so the range only narrows the rows checked and lets an index on
// the column serve it. It applies only when parametrizing and when the column, looked up in every
// source, is Text or Memo.
Expressao Analisador::ComFaixa(Expressao teste, const QString& sqlColuna, const ReferenciaColuna& coluna,
                               size_t literal, bool like) {
    if (!parametrizar_) return teste;
    const auto campo = CampoDaFonte(coluna, 0);
    if (!campo || (campo->tipo != dbText && campo->tipo != dbMemo)) return teste;
    const auto dependencia =
        like ? DependenciaLiteral::Tipo::PrefixoLike : DependenciaLiteral::Tipo::PrefixoIgual;
    // Recorded before the check below, so the signature that decided whether a range is added is
    // among the translation's conditions either way.
    Depender(literal, dependencia);
    // No fixed start: every text would be in range, and reading the whole index costs more than
    // reading the table.
    if (Assinatura(dependencia, t_[literal]) != QLatin1String("1")) return teste;
    // Two more parameters come from the same literal, converted to the range's start and end; the
    // literal's own ?N inside the test stays as it was.
    const QString inicio =
        Parametro(literal, like ? ConversaoLiteral::InicioFaixaLike : ConversaoLiteral::InicioFaixaIgual);
    const QString fim =
        Parametro(literal, like ? ConversaoLiteral::FimFaixaLike : ConversaoLiteral::FimFaixaIgual);
    return Logica(QLatin1Char('(') + sqlColuna + QStringLiteral(" >= ") + inicio + QStringLiteral(" AND ") +
                      sqlColuna + QStringLiteral(" < ") + fim + QStringLiteral(" AND ") + teste.sql +
                      QLatin1Char(')'),
                  teste.agregada);
}

// ---------------------------------------------------------------------------------------------
// Expressions, from the loosest operator to the tightest.

Expressao Analisador::Expr() {
    const Nivel nivel(*this);
    return Ou();
}

// A chain of ORs (or ANDs) stays flat, one pair of parentheses around all its terms, as SQLite
// reads it: parentheses around each pair would nest as deep as the chain is long.
Expressao Analisador::Ou() {
    Expressao a = E();
    // cadeia stays empty until the first OR, so a lone term comes back untouched.
    QString cadeia;
    bool agregada = a.agregada;
    const auto fechar = [&] {
        // Wraps the gathered OR terms once, with agregada set if any term had it, and starts a new
        // chain.
        if (!cadeia.isEmpty()) a = Logica(QLatin1Char('(') + cadeia + QLatin1Char(')'), agregada);
        cadeia.clear();
    };
    for (;;) {
        if (Aceitar("OR")) {
            Expressao b = E();
            if (cadeia.isEmpty()) cadeia = a.sql;
            cadeia += QStringLiteral(" OR ") + b.sql;
            agregada = agregada || b.agregada;
        } else if (Aceitar("XOR")) {
            // XOR closes the pending OR chain first, so a OR b XOR c reads as (a OR b) XOR c, left
            // to right.
            fechar();
            Expressao b = E();
            // Each side is first reduced to a truth value by <> 0: -1 XOR 5 gives (1) <> (1),
            // which is false.
            a = Logica(QStringLiteral("(((") + a.sql + QStringLiteral(") <> 0) <> ((") + b.sql +
                           QStringLiteral(") <> 0))"),
                       a.agregada || b.agregada);
            agregada = a.agregada;
        } else {
            fechar();
            return a;
        }
    }
}

Expressao Analisador::E() {
    Expressao a = Nao();
    // A single operand is returned as it was, without parentheses or a change of form.
    if (!Atual().EhPalavra("AND")) return a;
    QString cadeia = a.sql;
    bool agregada = a.agregada;
    while (Aceitar("AND")) {
        Expressao b = Nao();
        cadeia += QStringLiteral(" AND ") + b.sql;
        agregada = agregada || b.agregada;
    }
    return Logica(QLatin1Char('(') + cadeia + QLatin1Char(')'), agregada);
}

Expressao Analisador::Nao() {
    // NOT binds looser than comparisons, so NOT a = b negates the whole comparison; NOT NOT x
    // nests.
    if (Aceitar("NOT")) {
        const Nivel nivel(*this);
        Expressao a = Nao();
        // As a condition SQLite's NOT; as a value the dialect's, bitwise (Not -1 is 0, Not 0 is -1).
        Expressao r = Logica(QStringLiteral("(NOT ") + a.sql + QLatin1Char(')'), a.agregada);
        // Any other value flips every bit too: Not 5 gives -6.
        r.valorProprio = QStringLiteral("(~ ") + ValorDe(a) + QLatin1Char(')');
        return r;
    }
    return Comparacao();
}

// Reads one comparison at most. After a single operator, LIKE, BETWEEN, IN or IS the result is
// returned, and an operand followed by none of these comes back unchanged.
Expressao Analisador::Comparacao() {
    Expressao a = Concatenacao();
    const QString valorA = ValorDe(a);
    // The left side's text comparison ignores case: a column has NOCASE, anything else gets it.
    const QString esquerda =
        a.coluna ? valorA : QLatin1Char('(') + valorA + QStringLiteral(") COLLATE NOCASE");
    const auto compara = [&](const QString& outro, const char* op) {
        return QStringLiteral("velmo_compara(") + valorA + QStringLiteral(", ") + outro +
               QStringLiteral(") ") + QLatin1String(op) + QStringLiteral(" 0");
    };
    // <= and >= arrive as single tokens and EhSimbolo matches exactly, so trying < before <= can't
    // split them.
    static const char* operadores[] = {"=", "<>", "<", ">", "<=", ">="};
    for (const char* op : operadores) {
        if (Atual().EhSimbolo(op)) {
            Avancar();
            Expressao b = Concatenacao();
            VerificarComparacao(a, b);
            const QString valorB = ValorDe(b);
            // When one side is text and the other a number by their form, the test becomes
            // velmo_compara(a, b) op 0; for example a < b becomes velmo_compara(a, b) < 0.
            if (TextoContraNumero(a, b))
                return Logica(QLatin1Char('(') + compara(valorB, op) + QLatin1Char(')'),
                              a.agregada || b.agregada);
            // COLLATE NOCASE is added, on the right only, when neither side is a column. With a
            // column on either side, its own collation decides, and col = literal stays a plain
            // comparison of the column.
            const QString direita = (a.coluna || b.coluna)
                                        ? valorB
                                        : QLatin1Char('(') + valorB + QStringLiteral(") COLLATE NOCASE");
            Expressao teste = Logica(QLatin1Char('(') + valorA + QLatin1Char(' ') + QLatin1String(op) +
                                         QLatin1Char(' ') + direita + QLatin1Char(')'),
                                     a.agregada || b.agregada);
            // Only the operator = itself, not <= or >=, gains a range, and only when the left side
            // is Left(column, n) and the right side carries a text literal's index. For example,
            // Left(Name, 3) = 'Smi' also tests Name against the start and end of that prefix.
            if (*op == '=' && op[1] == 0 && !a.sqlPrefixoDe.isEmpty() && b.literal != SIZE_MAX)
                return ComFaixa(std::move(teste), a.sqlPrefixoDe, a.prefixoDe, b.literal, false);
            return teste;
        }
    }
    bool negar = false;
    // NOT is taken here only when LIKE, BETWEEN or IN follows it.
    if (Atual().EhPalavra("NOT") &&
        (Proximo().EhPalavra("LIKE") || Proximo().EhPalavra("BETWEEN") || Proximo().EhPalavra("IN"))) {
        Avancar();
        negar = true;
    }
    const QString nao = negar ? QStringLiteral("NOT ") : QString();
    if (Aceitar("LIKE")) {
        Expressao b = Concatenacao();
        const QString like =
            QStringLiteral("velmo_like(") + TextoDe(a) + QStringLiteral(", ") + TextoDe(b) + QLatin1Char(')');
        // velmo_like gives -1/0 itself; NOT LIKE is SQLite's NOT of it.
        if (negar) return Logica(QStringLiteral("(NOT ") + like + QLatin1Char(')'), a.agregada || b.agregada);
        Expressao teste =
            Calculada(QLatin1Char('(') + like + QLatin1Char(')'), a.agregada || b.agregada, Natureza::Numero);
        // A positive LIKE of a column against a text literal gets a range from the pattern; NOT
        // LIKE has returned above without one.
        if (a.coluna && b.literal != SIZE_MAX)
            return ComFaixa(std::move(teste), a.sql, {a.qualificador, a.nomeColuna}, b.literal, true);
        return teste;
    }
    if (Aceitar("BETWEEN")) {
        Expressao b = Concatenacao();
        Exigir("AND");
        Expressao c = Concatenacao();
        VerificarComparacao(a, b);
        VerificarComparacao(a, c);
        const bool agregada = a.agregada || b.agregada || c.agregada;
        // If either bound mixes text and number, both ends become inclusive velmo_compara tests: x
        // BETWEEN 1 AND '9' becomes velmo_compara(x, 1) >= 0 AND velmo_compara(x, '9') <= 0, under
        // NOT when negated.
        if (TextoContraNumero(a, b) || TextoContraNumero(a, c))
            return Logica(QLatin1Char('(') + nao + QLatin1Char('(') + compara(ValorDe(b), ">=") +
                              QStringLiteral(" AND ") + compara(ValorDe(c), "<=") + QStringLiteral("))"),
                          agregada);
        // Otherwise this is SQLite's own BETWEEN on the left side with NOCASE, with NOT placed
        // before BETWEEN when negated.
        return Logica(QLatin1Char('(') + esquerda + QLatin1Char(' ') + nao + QStringLiteral("BETWEEN ") +
                          ValorDe(b) + QStringLiteral(" AND ") + ValorDe(c) + QLatin1Char(')'),
                      agregada);
    }
    if (Aceitar("IN")) {
        ExigirSimbolo("(");
        bool agregada = a.agregada;
        // A subquery list is passed as written; its column isn't checked against the left side.
        if (Atual().EhPalavra("SELECT")) {
            const QString sub = SubSelect();
            ExigirSimbolo(")");
            return Logica(QLatin1Char('(') + esquerda + QLatin1Char(' ') + nao + QStringLiteral("IN (") +
                              sub + QStringLiteral("))"),
                          agregada);
        }
        std::vector<Expressao> itens;
        bool misto = false;
        do {
            // Each item is a full expression, so only commas separate items.
            itens.push_back(Expr());
            VerificarComparacao(a, itens.back());
            agregada = agregada || itens.back().agregada;
            // One mixed item turns the whole list into ORed velmo_compara tests: x IN (1, 'a')
            // becomes (velmo_compara(x, 1) = 0 OR velmo_compara(x, 'a') = 0).
            misto = misto || TextoContraNumero(a, itens.back());
        } while (AceitarSimbolo(","));
        ExigirSimbolo(")");
        QString lista;
        for (const Expressao& item : itens) {
            if (misto)
                lista += (lista.isEmpty() ? QString() : QStringLiteral(" OR ")) + compara(ValorDe(item), "=");
            else
                lista += (lista.isEmpty() ? QString() : QStringLiteral(", ")) + ValorDe(item);
        }
        if (misto)
            return Logica(QLatin1Char('(') + nao + QLatin1Char('(') + lista + QStringLiteral("))"), agregada);
        // Otherwise this is a plain IN list, with NOCASE on the left side when it isn't a column.
        return Logica(QLatin1Char('(') + esquerda + QLatin1Char(' ') + nao + QStringLiteral("IN (") + lista +
                          QStringLiteral("))"),
                      agregada);
    }
    if (negar) Sintaxe();
    // After IS or IS NOT, NULL is required.
    if (Aceitar("IS")) {
        const bool naoNulo = Aceitar("NOT");
        Exigir("NULL");
        return Logica(QLatin1Char('(') + valorA +
                          (naoNulo ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)")),
                      a.agregada);
    }
    return a;
}

// A chain of one operator, a op b op c ..., as one call of velmo_cadeia (operacao: its SQL
// literal), left to right: one nested call per operator would nest as deep as the chain is long,
// and SQLite's parser gives up past some thirty levels. Calls take at most 127 arguments, so a
// long chain is packed into lists of lists (velmo_lista), a few levels at most. Linear in the
// length of the chain.
QString Analisador::Cadeia(const QString& operacao, QStringList termos) {
    // Leaves room under the 127-argument cap for the operation and level arguments. Worked: 300
    // terms are packed into velmo_lista calls of 120, 120 and 60 at level 0, giving
    // velmo_cadeia(op, 1, list1, list2, list3); 50 terms give velmo_cadeia(op, 0, t1, ..., t50).
    constexpr qsizetype kPorChamada = 120;
    int nivel = 0;
    while (termos.size() > kPorChamada) {
        QStringList listas;
        for (qsizetype i = 0; i < termos.size(); i += kPorChamada)
            listas << QStringLiteral("velmo_lista(") + QString::number(nivel) + QStringLiteral(", ") +
                          termos.mid(i, kPorChamada).join(QStringLiteral(", ")) + QLatin1Char(')');
        termos = std::move(listas);
        nivel = 1;
    }
    return QStringLiteral("velmo_cadeia(") + operacao + QStringLiteral(", ") + QString::number(nivel) +
           QStringLiteral(", ") + termos.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// & binds looser than + and -, so a & b + c concatenates a with the sum of b and c.
Expressao Analisador::Concatenacao() {
    Expressao a = Soma();
    if (!Atual().EhSimbolo("&")) return a;
    std::vector<Expressao> termos;
    termos.push_back(std::move(a));
    while (AceitarSimbolo("&")) termos.push_back(Soma());
    // Two terms give one velmo_concat call, and three or more give one chain: a & b & c becomes
    // velmo_cadeia('&', 0, a, b, c), with each side read as text by TextoDe.
    if (termos.size() == 2)
        return Calculada(QStringLiteral("velmo_concat(") + TextoDe(termos[0]) + QStringLiteral(", ") +
                             TextoDe(termos[1]) + QLatin1Char(')'),
                         termos[0].agregada || termos[1].agregada, Natureza::Texto);
    QStringList textos;
    bool agregada = false;
    for (const Expressao& termo : termos) {
        textos << TextoDe(termo);
        agregada = agregada || termo.agregada;
    }
    return Calculada(Cadeia(QStringLiteral("'&'"), std::move(textos)), agregada, Natureza::Texto);
}

// Reading a number literal's class records an Inteiro dependency, because whether the literal is
// written as an integer decided the class; reuse then needs the same form there.
ClasseNumerica Analisador::Classe(const Expressao& e) {
    if (e.classe.literal != SIZE_MAX) Depender(e.classe.literal, DependenciaLiteral::Tipo::Inteiro);
    return e.classe;
}

// Both forms are built. pendentes_.SeMoeda picks the Currency function's call or the ordinary SQL,
// by the class combined from both operands. The result carries that class, so an enclosing
// operation can combine it in turn.
Expressao Analisador::Aritmetica(const Expressao& a, const Expressao& b, const QString& funcaoMoeda,
                                 const QString& sqlComum, Natureza natureza) {
    const ClasseNumerica classe = pendentes_.Aritmetica(Classe(a), Classe(b));
    const QString sqlMoeda =
        funcaoMoeda + QLatin1Char('(') + ValorDe(a) + QStringLiteral(", ") + ValorDe(b) + QLatin1Char(')');
    Expressao r =
        Calculada(pendentes_.SeMoeda(classe, sqlMoeda, sqlComum), a.agregada || b.agregada, natureza);
    r.classe = classe;
    return r;
}

// + and - share a level and go left to right; a run of + is gathered into one chain, and each - is
// a pair. Worked: a + b - c + d gives the sum of a and b, then that minus c, then that plus d as a
// second two-term sum.
Expressao Analisador::Soma() {
    Expressao a = Modulo();
    for (;;) {
        if (AceitarSimbolo("+")) {
            std::vector<Expressao> termos;
            termos.push_back(std::move(a));
            do {
                termos.push_back(Modulo());
            } while (AceitarSimbolo("+"));
            a = CadeiaSoma(termos);
        } else if (AceitarSimbolo("-")) {
            Expressao b = Modulo();
            // The result is a Numero only when both operands are numeric; a date minus a number,
            // or a text side, leaves the kind unknown.
            const Natureza natureza = Numerica(a) && Numerica(b) ? Natureza::Numero : Natureza::Desconhecida;
            a = Aritmetica(
                a, b, QStringLiteral("velmo_moeda_diferenca"),
                QLatin1Char('(') + ValorDe(a) + QStringLiteral(" - ") + ValorDe(b) + QLatin1Char(')'),
                natureza);
        } else {
            return a;
        }
    }
}

// a + b + c ...: + joins texts too, and a date plus a number is a date: only numbers on every side
// say what it gives. Each step is exact Currency arithmetic or not by the operands so far, as
// nested pairs would be: the letters of velmo_cadeia's operation say it per step.
Expressao Analisador::CadeiaSoma(const std::vector<Expressao>& termos) {
    // Two terms stay one call: velmo_soma, or velmo_moeda_soma when the combined class is
    // Currency.
    if (termos.size() == 2) {
        const Expressao& a = termos[0];
        const Expressao& b = termos[1];
        const Natureza natureza = Numerica(a) && Numerica(b) ? Natureza::Numero : Natureza::Desconhecida;
        return Aritmetica(
            a, b, QStringLiteral("velmo_moeda_soma"),
            QStringLiteral("velmo_soma(") + ValorDe(a) + QStringLiteral(", ") + ValorDe(b) + QLatin1Char(')'),
            natureza);
    }
    ClasseNumerica classe = Classe(termos[0]);
    bool numerica = Numerica(termos[0]);
    bool agregada = termos[0].agregada;
    QString operacao = QStringLiteral("'+");
    QStringList valores{ValorDe(termos[0])};
    for (size_t i = 1; i < termos.size(); ++i) {
        classe = pendentes_.Aritmetica(classe, Classe(termos[i]));
        // One letter per +: m when the step so far is Currency, d otherwise. For example, three
        // terms give an operation such as '+dd'.
        operacao += pendentes_.SeMoeda(classe, QStringLiteral("m"), QStringLiteral("d"));
        numerica = numerica && Numerica(termos[i]);
        agregada = agregada || termos[i].agregada;
        valores << ValorDe(termos[i]);
    }
    operacao += QLatin1Char('\'');
    Expressao r = Calculada(Cadeia(operacao, std::move(valores)), agregada,
                            numerica ? Natureza::Numero : Natureza::Desconhecida);
    r.classe = classe;
    return r;
}

Expressao Analisador::Modulo() {
    Expressao a = DivisaoInteira();
    while (Aceitar("MOD")) {
        Expressao b = DivisaoInteira();
        a = Calculada(
            QStringLiteral("velmo_mod(") + ValorDe(a) + QStringLiteral(", ") + ValorDe(b) + QLatin1Char(')'),
            a.agregada || b.agregada, Natureza::Numero);
        // The result's class is an integer one, whatever the operands' classes.
        a.classe.forma = ClasseNumerica::Forma::Inteira;
    }
    return a;
}

Expressao Analisador::DivisaoInteira() {
    Expressao a = Produto();
    while (AceitarSimbolo("\\")) {
        Expressao b = Produto();
        a = Calculada(QStringLiteral("velmo_divint(") + ValorDe(a) + QStringLiteral(", ") + ValorDe(b) +
                          QLatin1Char(')'),
                      a.agregada || b.agregada, Natureza::Numero);
        a.classe.forma = ClasseNumerica::Forma::Inteira;
    }
    return a;
}

Expressao Analisador::Produto() {
    Expressao a = Unario();
    for (;;) {
        if (AceitarSimbolo("*")) {
            Expressao b = Unario();
            a = Aritmetica(
                a, b, QStringLiteral("velmo_moeda_produto"),
                QLatin1Char('(') + ValorDe(a) + QStringLiteral(" * ") + ValorDe(b) + QLatin1Char(')'),
                Natureza::Numero);
        } else if (AceitarSimbolo("/")) {
            // The dialect's / always divides as floating point, and a zero divisor is error 11.
            Expressao b = Unario();
            // Division has no Currency form here, unlike *, + and -.
            a = Calculada(QStringLiteral("velmo_divide(") + ValorDe(a) + QStringLiteral(", ") + ValorDe(b) +
                              QLatin1Char(')'),
                          a.agregada || b.agregada, Natureza::Numero);
        } else {
            return a;
        }
    }
}

// Unary minus sits above * and / but below ^: -2 ^ 2 parses as -(2 ^ 2), giving -4.
Expressao Analisador::Unario() {
    if (AceitarSimbolo("-")) {
        const Nivel nivel(*this);
        Expressao a = Unario();
        Expressao r =
            Calculada(QStringLiteral("(- ") + ValorDe(a) + QLatin1Char(')'), a.agregada, Natureza::Numero);
        // A negated number literal still counts as a literal, so -5 is treated as 5 is.
        r.ehLiteral = a.ehLiteral && a.natureza == Natureza::Numero;
        r.classe = a.classe;  // negation is exact
        return r;
    }
    // Unary plus is dropped: +x gives x unchanged.
    if (AceitarSimbolo("+")) {
        const Nivel nivel(*this);
        return Unario();
    }
    return Potencia();
}

Expressao Analisador::Potencia() {
    Expressao a = Primario();
    if (!Atual().EhSimbolo("^")) return a;
    // An exponent may carry its own minus, as in 2 ^ -1, read through Unario; any other exponent
    // is a primary.
    std::vector<Expressao> termos;
    termos.push_back(std::move(a));
    while (AceitarSimbolo("^")) termos.push_back(Atual().EhSimbolo("-") ? Unario() : Primario());
    bool agregada = false;
    QStringList valores;
    for (const Expressao& termo : termos) {
        valores << ValorDe(termo);
        agregada = agregada || termo.agregada;
    }
    // Two terms are one velmo_potencia call. More terms are one chain: 2 ^ 3 ^ 2 becomes
    // velmo_cadeia('^', 0, 2, 3, 2), taken left to right.
    if (termos.size() == 2)
        return Calculada(QStringLiteral("velmo_potencia(") + valores[0] + QStringLiteral(", ") + valores[1] +
                             QLatin1Char(')'),
                         agregada, Natureza::Numero);
    return Calculada(Cadeia(QStringLiteral("'^'"), std::move(valores)), agregada, Natureza::Numero);
}

Expressao Analisador::Primario() {
    const Token token = Atual();
    switch (token.tipo) {
        case Token::Tipo::Numero: {
            // p_ is the token's index, kept before Avancar; it names the literal in parametros and
            // dependencias.
            const size_t indice = p_;
            Avancar();
            Expressao numero =
                Calculada(Literal(indice, ConversaoLiteral::Numero, token.texto), false, Natureza::Numero);
            // The class notes whether the number is written as an integer and which literal it is,
            // for Classe to record the dependency.
            numero.classe.forma =
                NumeroInteiro(token.texto) ? ClasseNumerica::Forma::Inteira : ClasseNumerica::Forma::Outra;
            numero.classe.literal = indice;
            return EhLiteral(std::move(numero));
        }
        case Token::Tipo::Texto: {
            const size_t indice = p_;
            Avancar();
            // noTexto is the string's SQL form, used when the literal stays in the text; literal
            // marks the string for ComFaixa.
            Expressao texto = Calculada(Literal(indice, ConversaoLiteral::Texto, LiteralTexto(token.texto)),
                                        false, Natureza::Texto);
            texto.literal = indice;
            return EhLiteral(std::move(texto));
        }
        case Token::Tipo::Data: {
            const size_t indice = p_;
            Avancar();
            // Surrounding spaces are trimmed, and contents LiteralData can't read fail with
            // SintaxeExpressao. The date becomes a day number written with 17 significant digits,
            // enough to read back the same double.
            const auto data = LiteralData(token.texto.trimmed());
            if (!data) Falhar(Erro::SintaxeExpressao);
            return EhLiteral(Calculada(
                Literal(indice, ConversaoLiteral::Data, QString::number(DiasDeData(*data), 'g', 17)), false,
                Natureza::Data));
        }
        case Token::Tipo::Simbolo: {
            // Only ( may open a primary; any other symbol here is a syntax error.
            if (!token.EhSimbolo("(")) Sintaxe();
            Avancar();
            if (Atual().EhPalavra("SELECT")) {
                const QString sub = SubSelect();
                ExigirSimbolo(")");
                return Calculada(QLatin1Char('(') + sub + QLatin1Char(')'), false);
            }
            Expressao dentro = Expr();
            ExigirSimbolo(")");
            // Only sql gains the parentheses; the inner expression's other attributes, such as
            // coluna and natureza, are kept.
            dentro.sql = QLatin1Char('(') + dentro.sql + QLatin1Char(')');
            return dentro;
        }
        case Token::Tipo::Fim:
            // Fim here means the statement ended where an operand was needed.
            Sintaxe();
        case Token::Tipo::Nome:
            break;
    }
    // Bracketed names skip the keyword checks: [True] or [Null] is read as a column.
    if (!token.entreColchetes) {
        if (token.EhPalavra("TRUE") || token.EhPalavra("FALSE")) {
            Avancar();
            // True and False become -1 and 0 in the SQL text, not parameters.
            Expressao verdade =
                Calculada(token.EhPalavra("TRUE") ? QStringLiteral("-1") : QStringLiteral("0"), false,
                          Natureza::Numero);
            verdade.classe.forma = ClasseNumerica::Forma::Inteira;
            return EhLiteral(std::move(verdade));
        }
        if (token.EhPalavra("NULL")) {
            Avancar();
            Expressao nulo = Calculada(QStringLiteral("NULL"), false, Natureza::Nulo);
            nulo.classe.forma = ClasseNumerica::Forma::Nula;
            return nulo;
        }
        if (token.EhPalavra("EXISTS")) {
            Avancar();
            ExigirSimbolo("(");
            const QString sub = SubSelect();
            ExigirSimbolo(")");
            return Logica(QStringLiteral("(EXISTS (") + sub + QStringLiteral("))"), false);
        }
    }
    // A name directly followed by ( is a function call, unless it is bracketed.
    if (Proximo().EhSimbolo("(") && !token.entreColchetes) return Funcao(token);
    // The words Reservada accepts can't be bare column names; written in brackets they can.
    if (Reservada(token)) Sintaxe();
    Avancar();
    Expressao coluna;
    coluna.sql = Identificador(token.texto);
    coluna.coluna = true;
    coluna.nomeColuna = token.texto;
    // Both Table.Field and Table!Field qualify a column, one level deep; the first name read
    // becomes the qualifier.
    if ((Atual().EhSimbolo(".") || Atual().EhSimbolo("!")) && Proximo().tipo == Token::Tipo::Nome) {
        Avancar();
        coluna.qualificador = token.texto;
        coluna.nomeColuna = Atual().texto;
        coluna.sql += QLatin1Char('.') + Identificador(coluna.nomeColuna);
        Avancar();
    }
    coluna.classe = pendentes_.Coluna({coluna.qualificador, coluna.nomeColuna});
    return coluna;
}

// A function call: the dialect's name, quoted so a keyword of SQLite (LEFT, RIGHT, REPLACE) is
// still a call; aggregates keep SQLite's own. IIF becomes CASE, so only the chosen part runs (a
// division by zero in the other part must not fail the row).
Expressao Analisador::Funcao(const Token& token) {
    // Matched in upper case, so left and LEFT are the same function.
    const QString nome = token.texto.toUpper();
    // Steps over the name and the ( that Primario saw after it.
    Avancar();
    Avancar();
    // Membership in Agregadas() decides whether * and DISTINCT are accepted, how the call is
    // written, and the result's agregada flag.
    const bool agregada = Agregadas().contains(nome);
    QString prefixo;
    std::vector<Expressao> argumentos;
    // A lone * is taken only by an aggregate, as in COUNT(*); DISTINCT likewise opens only an
    // aggregate's arguments.
    if (agregada && AceitarSimbolo("*")) {
        prefixo = QStringLiteral("*");
    } else if (!Atual().EhSimbolo(")")) {
        if (agregada && Aceitar("DISTINCT")) prefixo = QStringLiteral("DISTINCT ");
        do {
            argumentos.push_back(Expr());
        } while (AceitarSimbolo(","));
    }
    ExigirSimbolo(")");
    bool contemAgregada = agregada;
    QString lista = prefixo;
    for (size_t i = 0; i < argumentos.size(); ++i) {
        contemAgregada = contemAgregada || argumentos[i].agregada;
        if (i > 0) lista += QStringLiteral(", ");
        // ArgumentoDeTexto decides, by function name and argument position, whether an argument is
        // passed in its text form or its value form.
        lista +=
            ArgumentoDeTexto(nome, i, argumentos.size()) ? TextoDe(argumentos[i]) : ValorDe(argumentos[i]);
    }
    const auto escolhas = [&](size_t primeira) {
        std::vector<const Expressao*> lista;
        for (size_t i = primeira; i < argumentos.size(); ++i) lista.push_back(&argumentos[i]);
        return lista;
    };
    // The Currency class of a choice among arguments (and of ABS, INT, FIX, ROUND of one).
    const auto classeDaEscolha = [&](size_t primeira, size_t ultima) {
        std::vector<ClasseNumerica> classes;
        for (size_t i = primeira; i <= ultima && i < argumentos.size(); ++i)
            classes.push_back(Classe(argumentos[i]));
        return pendentes_.Escolha(classes);
    };
    // An IIF with any other number of arguments goes on as an ordinary call of the registered
    // function.
    if (nome == QLatin1String("IIF") && argumentos.size() == 3) {
        // The condition as SQLite tests it: a truth value, or a -1/0 (any non-zero) value; Null
        // takes the false part, as in the dialect. A text ('True', '-1') is read as the dialect
        // reads a text as a truth value, by the registered iif.
        const Expressao& condicao = argumentos[0];
        const QString teste = condicao.natureza == Natureza::Texto
                                  ? QStringLiteral("\"iif\"(") + condicao.sql + QStringLiteral(", -1, 0)")
                                  : condicao.sql;
        Expressao r = Calculada(QStringLiteral("(CASE WHEN ") + teste + QStringLiteral(" THEN ") +
                                    ValorDe(argumentos[1]) + QStringLiteral(" ELSE ") +
                                    ValorDe(argumentos[2]) + QStringLiteral(" END)"),
                                contemAgregada);
        // The result's kind and class come from the two branches only, not from the condition.
        NaturezaDaEscolha(r, escolhas(1));
        r.classe = classeDaEscolha(1, 2);
        return r;
    }
    const bool soma = nome == QLatin1String("SUM"), media = nome == QLatin1String("AVG");
    // Aggregates keep SQLite's bare lowercase name; every other call uses Identificador of the
    // lowercased name.
    QString sql = agregada
                      ? nome.toLower() + QLatin1Char('(') + lista + QLatin1Char(')')
                      : Identificador(token.texto.toLower()) + QLatin1Char('(') + lista + QLatin1Char(')');
    ClasseNumerica classe;
    // Only with a single argument: the class from pendentes_.Agregada decides whether
    // velmo_soma_moeda or velmo_media_moeda replaces sum or avg.
    if ((soma || media) && argumentos.size() == 1) {
        // SUM and AVG of Currency values add up exactly
        classe = pendentes_.Agregada(Classe(argumentos[0]), media);
        const QString funcaoMoeda =
            soma ? QStringLiteral("velmo_soma_moeda(") : QStringLiteral("velmo_media_moeda(");
        sql = pendentes_.SeMoeda(classe, funcaoMoeda + lista + QLatin1Char(')'), sql);
    } else if (nome == QLatin1String("CCUR")) {
        classe.forma = ClasseNumerica::Forma::Moeda;
    } else if (FuncaoInteira(nome)) {
        classe.forma = ClasseNumerica::Forma::Inteira;
    } else if (nome == QLatin1String("NZ") || nome == QLatin1String("MIN") || nome == QLatin1String("MAX") ||
               nome == QLatin1String("ABS") || nome == QLatin1String("INT") || nome == QLatin1String("FIX")) {
        // Uses the first two arguments, Nz's value and its replacement, or the single argument of
        // the other functions.
        classe = classeDaEscolha(0, 1);
    } else if (nome == QLatin1String("ROUND")) {
        classe = classeDaEscolha(0, 0);
    } else if (nome == QLatin1String("CHOOSE")) {
        // CHOOSE's index is skipped; every choice after it counts, since the loop stops at the
        // last argument.
        classe = classeDaEscolha(1, argumentos.size());
    }
    Expressao r = Calculada(sql, contemAgregada);
    r.classe = classe;
    // Left(column, n) remembers its column, so that Comparacao can add a range when it is compared
    // with = to a text literal.
    if (nome == QLatin1String("LEFT") && argumentos.size() == 2 && argumentos[0].coluna) {
        r.sqlPrefixoDe = argumentos[0].sql;
        r.prefixoDe = {argumentos[0].qualificador, argumentos[0].nomeColuna};
    }
    // With two arguments, NZ's kind follows both its value and its replacement.
    if (nome == QLatin1String("NZ") && argumentos.size() == 2) {
        NaturezaDaEscolha(r, escolhas(0));
    } else if (nome == QLatin1String("NZ") && argumentos.size() == 1) {
        // Null gives the empty text.
        if (argumentos[0].natureza == Natureza::Texto) r.natureza = Natureza::Texto;
    } else if (nome == QLatin1String("CHOOSE") && argumentos.size() > 1) {
        // CHOOSE's kind comes from its choices, not its index; MIN and MAX of one argument take
        // that argument's kind.
        NaturezaDaEscolha(r, escolhas(1));
    } else if ((nome == QLatin1String("MIN") || nome == QLatin1String("MAX")) && argumentos.size() == 1) {
        NaturezaDaEscolha(r, escolhas(0));
    } else {
        // Every other function takes the kind NaturezaDaFuncao gives its name.
        r.natureza = NaturezaDaFuncao(nome);
    }
    return r;
}

}  // namespace Motor::Local::Analise
