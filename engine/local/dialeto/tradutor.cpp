#include "engine/local/dialeto/tradutor.h"

#include "engine/constantes.h"
#include "engine/local/dialeto/datas.h"
#include "engine/local/dialeto/faixa_prefixo.h"
#include "engine/local/dialeto/tipos_pendentes.h"

#include <QHash>
#include <QSet>

namespace Motor::Local {

namespace {

// Words that end an expression or a clause; never read as a column name unless in brackets.
const QSet<QString>& Reservadas() {
    static const QSet<QString> palavras = {
        QStringLiteral("SELECT"),   QStringLiteral("FROM"),        QStringLiteral("WHERE"),
        QStringLiteral("GROUP"),    QStringLiteral("BY"),          QStringLiteral("HAVING"),
        QStringLiteral("ORDER"),    QStringLiteral("AND"),         QStringLiteral("OR"),
        QStringLiteral("NOT"),      QStringLiteral("XOR"),         QStringLiteral("LIKE"),
        QStringLiteral("IS"),       QStringLiteral("IN"),          QStringLiteral("BETWEEN"),
        QStringLiteral("AS"),       QStringLiteral("ON"),          QStringLiteral("INNER"),
        QStringLiteral("LEFT"),     QStringLiteral("RIGHT"),       QStringLiteral("OUTER"),
        QStringLiteral("JOIN"),     QStringLiteral("UNION"),       QStringLiteral("INTO"),
        QStringLiteral("VALUES"),   QStringLiteral("SET"),         QStringLiteral("MOD"),
        QStringLiteral("DISTINCT"), QStringLiteral("DISTINCTROW"), QStringLiteral("TOP"),
        QStringLiteral("ASC"),      QStringLiteral("DESC"),        QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),      QStringLiteral("EXISTS"),
        QStringLiteral("ALL"),      QStringLiteral("CREATE"),      QStringLiteral("DROP"),
        QStringLiteral("ALTER"),    QStringLiteral("TABLE"),       QStringLiteral("INDEX"),
        QStringLiteral("FULL"),     QStringLiteral("CROSS"),
    };
    return palavras;
}

const QSet<QString>& Agregadas() {
    static const QSet<QString> nomes = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"),
                                        QStringLiteral("MIN"), QStringLiteral("MAX")};
    return nomes;
}

QString Identificador(const QString& nome) {
    return QLatin1Char('"') + QString(nome).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

QString LiteralTexto(const QString& valor) {
    return QLatin1Char('\'') + QString(valor).replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

// What an expression gives, as far as the translator can tell from its form.
enum class Natureza {
    Desconhecida,  // a column, +, a subquery: decided by the data
    Texto,
    Numero,  // numbers and truth values
    Data,    // a day number the dialect reads as a date
    Nulo,    // the literal Null
};

struct Expressao {
    QString sql;
    bool coluna = false;    // a plain column reference (keeps its own collation and index use)
    bool agregada = false;  // contains an aggregate call
    QString nomeColuna;     // for a column reference: the column's name
    QString qualificador;   // for a column reference: the table or alias written before it
    // sql is a truth value of SQLite (1, 0 or NULL): a comparison, AND, OR, NOT, IN, BETWEEN,
    // IS NULL, EXISTS. It stays so where it is a condition (WHERE, ON, HAVING, WHEN), so SQLite
    // keeps its index use; where its value is read, ValorDe turns it into the dialect's -1/0.
    bool logica = false;
    bool ehLiteral = false;  // a number, text or date literal, or True/False
    QString valorProprio;    // the value form when it is not -(sql) (NOT: bitwise, as the dialect)
    Natureza natureza = Natureza::Desconhecida;
    // A date also when every one of these columns is a Date column: IIF, NZ, CHOOSE, MIN and MAX
    // whose choices are dates or columns.
    std::vector<ReferenciaColuna> colunasData;
    // A text literal of the statement: its token.
    size_t literal = SIZE_MAX;
    // LEFT(column, n): the column (its SQL and its reference), for a prefix test's range.
    QString sqlPrefixoDe;
    ReferenciaColuna prefixoDe;
};

Expressao Calculada(QString sql, bool agregada, Natureza natureza = Natureza::Desconhecida) {
    Expressao e;
    e.sql = std::move(sql);
    e.agregada = agregada;
    e.natureza = natureza;
    return e;
}

Expressao EhLiteral(Expressao e) {
    e.ehLiteral = true;
    return e;
}

Expressao Logica(QString sql, bool agregada) {
    Expressao e = Calculada(std::move(sql), agregada, Natureza::Numero);
    e.logica = true;
    return e;
}

// The expression where its value is read (select list, SET, VALUES, arguments, operands):
// a truth value of SQLite becomes -1/0, as the dialect's truth values are.
QString ValorDe(const Expressao& e) {
    if (!e.valorProprio.isEmpty()) return e.valorProprio;
    if (e.logica) return QStringLiteral("(- ") + e.sql + QLatin1Char(')');
    return e.sql;
}

bool Numerica(const Expressao& e) {
    return e.logica || e.natureza == Natureza::Numero;
}

// A text against a number: SQLite puts every text above every number, the dialect compares them
// as numbers. Columns stay out (their affinity converts the other side, and their index serves).
bool TextoContraNumero(const Expressao& a, const Expressao& b) {
    return (a.natureza == Natureza::Texto && Numerica(b)) || (b.natureza == Natureza::Texto && Numerica(a));
}

// The nature of a choice among values (IIF, NZ, CHOOSE, MIN, MAX): what every choice other than
// Null is; a date when every choice is a date or a column that may be a Date column.
void NaturezaDaEscolha(Expressao& resultado, const std::vector<const Expressao*>& escolhas) {
    bool algum = false, texto = true, numero = true, data = true;
    std::vector<ReferenciaColuna> colunas;
    for (const Expressao* e : escolhas) {
        if (e->natureza == Natureza::Nulo) continue;
        algum = true;
        texto = texto && e->natureza == Natureza::Texto;
        numero = numero && Numerica(*e);
        if (e->natureza == Natureza::Data) continue;
        if (e->coluna)
            colunas.push_back({e->qualificador, e->nomeColuna});
        else if (e->natureza == Natureza::Desconhecida && !e->logica && !e->colunasData.empty())
            colunas.insert(colunas.end(), e->colunasData.begin(), e->colunasData.end());
        else
            data = false;
    }
    resultado.colunasData.clear();
    if (!algum)
        resultado.natureza = Natureza::Nulo;
    else if (texto)
        resultado.natureza = Natureza::Texto;
    else if (numero)
        resultado.natureza = Natureza::Numero;
    else if (data && colunas.empty())
        resultado.natureza = Natureza::Data;
    else {
        resultado.natureza = Natureza::Desconhecida;
        if (data) resultado.colunasData = colunas;
    }
}

// What the dialect's functions give; the others (NZ, IIF, CHOOSE, MIN, MAX) follow their choices.
Natureza NaturezaDaFuncao(const QString& nome) {
    static const QHash<QString, Natureza> funcoes = [] {
        QHash<QString, Natureza> tabela;
        for (const char* nome : {"LEFT", "RIGHT", "MID", "TRIM", "LTRIM", "RTRIM", "UCASE", "LCASE",
                                 "REPLACE", "SPACE", "CHR", "CSTR", "STR", "FORMAT"})
            tabela.insert(QLatin1String(nome), Natureza::Texto);
        for (const char* nome :
             {"LEN",       "INSTR",   "ASC",      "YEAR",     "MONTH", "DAY",  "HOUR",  "MINUTE",
              "SECOND",    "WEEKDAY", "DATEPART", "DATEDIFF", "INT",   "ABS",  "ROUND", "VAL",
              "ISNUMERIC", "FIX",     "SGN",      "CDBL",     "CLNG",  "CINT", "CCUR",  "CSNG",
              "CBOOL",     "CBYTE",   "ISDATE",   "ISNULL",   "COUNT", "SUM",  "AVG"})
            tabela.insert(QLatin1String(nome), Natureza::Numero);
        for (const char* nome : {"CVDATE", "CDATE", "DATEADD", "DATEVALUE", "NOW", "DATE", "TIME",
                                 "TIMEVALUE", "DATESERIAL", "TIMESERIAL"})
            tabela.insert(QLatin1String(nome), Natureza::Data);
        return tabela;
    }();
    return funcoes.value(nome, Natureza::Desconhecida);
}

bool CampoDeTexto(const DefinicaoCampo& campo);
QString Gravar(const QString& valor, const DefinicaoCampo& campo);

// The arguments the dialect's text functions read as text (a date there is its regional text).
bool ArgumentoDeTexto(const QString& funcao, size_t indice, size_t quantos) {
    static const QSet<QString> primeiro = {
        QStringLiteral("LEFT"),  QStringLiteral("RIGHT"), QStringLiteral("MID"),
        QStringLiteral("LEN"),   QStringLiteral("TRIM"),  QStringLiteral("LTRIM"),
        QStringLiteral("RTRIM"), QStringLiteral("UCASE"), QStringLiteral("LCASE"),
        QStringLiteral("ASC"),   QStringLiteral("CSTR"),  QStringLiteral("ISNUMERIC"),
        QStringLiteral("VAL")};
    if (primeiro.contains(funcao)) return indice == 0;
    if (funcao == QLatin1String("REPLACE")) return indice < 3;
    // INSTR([start,] text, sought)
    if (funcao == QLatin1String("INSTR")) return quantos == 2 ? indice < 2 : indice == 1 || indice == 2;
    return false;
}

// A parse of one statement. Emits SQLite SQL while it reads.
class Analisador {
public:
    Analisador(const std::vector<Token>& tokens, InformacaoEsquema& esquema, Traducao& saida,
               long erroSintaxe, int profundidade)
        : t_(tokens),
          esquema_(esquema),
          saida_(saida),
          erroSintaxe_(erroSintaxe),
          profundidade_(profundidade) {}

    QString Instrucao(const OpcoesTraducao& opcoes);
    // The statement's literals become parameters (Traducao::parametros).
    void Parametrizar() { parametrizar_ = true; }
    // colunasData: where to list the computed columns of the result that give dates (the
    // statement's own SELECT only).
    QString Select(bool* atualizavel, QString* comRowid,
                   const std::vector<std::optional<DefinicaoCampo>>* alvos,
                   QStringList* colunasData = nullptr);

private:
    const Token& Atual() const { return t_[p_]; }
    const Token& Proximo(int n = 1) const { return t_[std::min(p_ + n, t_.size() - 1)]; }
    void Avancar() {
        if (p_ + 1 < t_.size()) ++p_;
    }
    bool Aceitar(const char* palavra) {
        if (!Atual().EhPalavra(palavra)) return false;
        Avancar();
        return true;
    }
    bool AceitarSimbolo(const char* simbolo) {
        if (!Atual().EhSimbolo(simbolo)) return false;
        Avancar();
        return true;
    }
    void Exigir(const char* palavra) {
        if (!Aceitar(palavra)) Sintaxe();
    }
    void ExigirSimbolo(const char* simbolo) {
        if (!AceitarSimbolo(simbolo)) Sintaxe();
    }
    [[noreturn]] void Sintaxe() const { Falhar(erroSintaxe_); }
    bool Reservada(const Token& token) const {
        return token.tipo == Token::Tipo::Nome && !token.entreColchetes &&
               Reservadas().contains(token.texto.toUpper());
    }
    QString NomeObjeto();  // a name, bracketed or not, never a reserved word
    void AnotarTabela(const QString& nome);

    QString Insert(const OpcoesTraducao& opcoes);
    QString Update(const OpcoesTraducao& opcoes);
    QString Delete(const OpcoesTraducao& opcoes);

    QString NucleoSelect(bool* simples, QString* tabelaUnica, QString* listaComRowid,
                         const std::vector<std::optional<DefinicaoCampo>>* alvos, QString* limite,
                         QStringList* colunasData);
    bool EhData(const Expressao& e, size_t primeiraFonte);
    QString ListaFrom(bool* simples, QString* tabelaUnica, QString* apelidoUnico);
    QString TabelaOuJuncao(bool* simples, QString* tabelaUnica, QString* apelidoUnico);
    QString FonteSimples(bool* simples, QString* tabelaUnica, QString* apelidoUnico);
    QString ListaOrdem(bool ordem);
    QString SubSelect();

    Expressao Expr();
    Expressao Ou();
    Expressao E();
    Expressao Nao();
    Expressao Comparacao();
    Expressao Concatenacao();
    Expressao Soma();
    Expressao Modulo();
    Expressao DivisaoInteira();
    Expressao Produto();
    Expressao Unario();
    Expressao Potencia();
    Expressao Primario();
    Expressao Funcao(const Token& token);

    // Literals (parametros_literais.h): a parameter, or the literal's own text.
    QString Literal(size_t indice, ConversaoLiteral conversao, const QString& noTexto);
    QString Parametro(size_t indice, ConversaoLiteral conversao);
    void Depender(size_t indice, DependenciaLiteral::Tipo tipo);
    // A prefix test with the range of its column's index before it (faixa_prefixo.h), when the
    // column is a text column of the statement's tables.
    Expressao ComFaixa(Expressao teste, const QString& sqlColuna, const ReferenciaColuna& coluna,
                       size_t literal, bool like);
    std::optional<DefinicaoCampo> CampoDaFonte(const ReferenciaColuna& referencia, size_t primeiraFonte);

    bool parametrizar_ = false;     // the statement's own tokens: literals become parameters
    bool literaisNoTexto_ = false;  // ORDER BY and GROUP BY: a number there is a position

    // Nesting of expressions and of parentheses in FROM: each level costs the parser a chain of
    // stack frames, so it is bounded (3360) well before the stack is at risk, in any build. SQLite
    // itself takes fewer than 100 nested parentheses.
    static constexpr int kAninhamentoMaximo = 64;
    int aninhamento_ = 0;
    class Nivel {
    public:
        explicit Nivel(Analisador& analisador) : analisador_(analisador) {
            if (analisador_.aninhamento_ >= kAninhamentoMaximo) Falhar(Erro::ConsultaComplexa);
            ++analisador_.aninhamento_;
        }
        ~Nivel() { --analisador_.aninhamento_; }
        Nivel(const Nivel&) = delete;
        Nivel& operator=(const Nivel&) = delete;

    private:
        Analisador& analisador_;
    };

    // Where the dialect expects text: a Date value as its regional text (see tipos_pendentes.h).
    QString TextoDe(const Expressao& e);
    // The value written to a field: as text for a Text or Memo field, through velmo_gravar.
    QString Gravado(const Expressao& e, const DefinicaoCampo& campo) {
        return Gravar(CampoDeTexto(campo) ? TextoDe(e) : ValorDe(e), campo);
    }
    // The translated text with the type notes settled (3464 raised here).
    QString Resolvido(const QString& sql);
    // A column compared with a literal of another kind: 3464 once the column's type is known.
    void VerificarComparacao(const Expressao& a, const Expressao& b);
    void AnotarFonte(const QString& tabela, const QString& apelido);
    std::optional<int> TipoDaColuna(const ReferenciaColuna& referencia);

    const std::vector<Token>& t_;
    size_t p_ = 0;
    InformacaoEsquema& esquema_;
    Traducao& saida_;
    long erroSintaxe_;
    int profundidade_;
    // Tables of the FROM clauses being read, innermost last: name and alias.
    std::vector<std::pair<QString, QString>> fontes_;
    // Every table the statement reads or writes, name and alias, and the type notes that wait for
    // them.
    std::vector<std::pair<QString, QString>> todasFontes_;
    TiposPendentes pendentes_;
};

bool CampoDeTexto(const DefinicaoCampo& campo) {
    return campo.tipo == dbText || campo.tipo == dbMemo;
}

QString Gravar(const QString& valor, const DefinicaoCampo& campo) {
    return QStringLiteral("velmo_gravar(") + valor + QLatin1Char(',') + QString::number(campo.tipo) +
           QLatin1Char(',') + QString::number(campo.tamanho) + QLatin1Char(',') +
           (campo.permiteVazio ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char(')');
}

std::optional<DefinicaoCampo> CampoPorNome(const std::vector<DefinicaoCampo>& campos, const QString& nome) {
    for (const DefinicaoCampo& campo : campos)
        if (campo.nome.compare(nome, Qt::CaseInsensitive) == 0) return campo;
    return std::nullopt;
}

void Analisador::AnotarFonte(const QString& tabela, const QString& apelido) {
    todasFontes_.emplace_back(tabela, apelido);
}

// The field type of a column of the statement's tables: the table or alias it names, or the
// first table that has it.
std::optional<int> Analisador::TipoDaColuna(const ReferenciaColuna& referencia) {
    for (const auto& [tabela, apelido] : todasFontes_) {
        if (!referencia.qualificador.isEmpty() &&
            referencia.qualificador.compare(apelido.isEmpty() ? tabela : apelido, Qt::CaseInsensitive) != 0)
            continue;
        if (const auto campos = esquema_.CamposDaTabela(tabela)) {
            if (const auto campo = CampoPorNome(*campos, referencia.nome)) return campo->tipo;
        }
    }
    return std::nullopt;
}

QString Analisador::Resolvido(const QString& sql) {
    pendentes_.Resolver([this](const ReferenciaColuna& referencia) { return TipoDaColuna(referencia); });
    return pendentes_.Aplicar(sql);
}

QString Analisador::TextoDe(const Expressao& e) {
    if (e.natureza == Natureza::Data)
        return QStringLiteral("velmo_texto_data(") + ValorDe(e) + QLatin1Char(')');
    if (e.coluna) return pendentes_.ComoTexto(e.sql, {{e.qualificador, e.nomeColuna}});
    if (e.natureza == Natureza::Desconhecida && !e.logica && !e.colunasData.empty())
        return pendentes_.ComoTexto(ValorDe(e), e.colunasData);
    return ValorDe(e);
}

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

void Analisador::AnotarTabela(const QString& nome) {
    for (const QString& existente : saida_.tabelas)
        if (existente.compare(nome, Qt::CaseInsensitive) == 0) return;
    saida_.tabelas << nome;
}

QString Analisador::NomeObjeto() {
    const Token& token = Atual();
    if (token.tipo != Token::Tipo::Nome || Reservada(token)) Sintaxe();
    Avancar();
    return token.texto;
}

QString Analisador::Literal(size_t indice, ConversaoLiteral conversao, const QString& noTexto) {
    // SQLite numbers ?N up to 32766.
    if (!parametrizar_ || saida_.parametros.size() >= 32000) {
        Depender(indice, DependenciaLiteral::Tipo::Valor);
        return noTexto;
    }
    if (conversao == ConversaoLiteral::Numero && NumeroForaDeFaixa(t_[indice].texto)) return noTexto;
    if (literaisNoTexto_) {
        Depender(indice, DependenciaLiteral::Tipo::Valor);
        return noTexto;
    }
    return Parametro(indice, conversao);
}

QString Analisador::Parametro(size_t indice, ConversaoLiteral conversao) {
    saida_.parametros.push_back({indice, conversao});
    return QLatin1Char('?') + QString::number(saida_.parametros.size());
}

void Analisador::Depender(size_t indice, DependenciaLiteral::Tipo tipo) {
    if (!parametrizar_) return;
    const DependenciaLiteral dependencia{indice, tipo, Assinatura(tipo, t_[indice])};
    for (const DependenciaLiteral& existente : saida_.dependencias)
        if (existente == dependencia) return;
    saida_.dependencias.push_back(dependencia);
}

// The column of a FROM clause (or of UPDATE, DELETE) that a reference names, innermost first.
std::optional<DefinicaoCampo> Analisador::CampoDaFonte(const ReferenciaColuna& referencia,
                                                       size_t primeiraFonte) {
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

Expressao Analisador::ComFaixa(Expressao teste, const QString& sqlColuna, const ReferenciaColuna& coluna,
                               size_t literal, bool like) {
    if (!parametrizar_) return teste;
    const auto campo = CampoDaFonte(coluna, 0);
    if (!campo || (campo->tipo != dbText && campo->tipo != dbMemo)) return teste;
    const auto dependencia =
        like ? DependenciaLiteral::Tipo::PrefixoLike : DependenciaLiteral::Tipo::PrefixoIgual;
    Depender(literal, dependencia);
    // No fixed start: every text would be in range, and reading the whole index costs more than
    // reading the table.
    if (Assinatura(dependencia, t_[literal]) != QLatin1String("1")) return teste;
    const QString inicio =
        Parametro(literal, like ? ConversaoLiteral::InicioFaixaLike : ConversaoLiteral::InicioFaixaIgual);
    const QString fim =
        Parametro(literal, like ? ConversaoLiteral::FimFaixaLike : ConversaoLiteral::FimFaixaIgual);
    return Logica(QLatin1Char('(') + sqlColuna + QStringLiteral(" >= ") + inicio + QStringLiteral(" AND ") +
                      sqlColuna + QStringLiteral(" < ") + fim + QStringLiteral(" AND ") + teste.sql +
                      QLatin1Char(')'),
                  teste.agregada);
}

QString Analisador::Instrucao(const OpcoesTraducao& opcoes) {
    QString sql;
    if (Atual().EhPalavra("SELECT") || (Atual().EhSimbolo("(") && Proximo().EhPalavra("SELECT"))) {
        bool atualizavel = false;
        QString comRowid;
        sql = Select(&atualizavel, &comRowid, nullptr, &saida_.colunasData);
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
    if (Atual().tipo != Token::Tipo::Fim) Sintaxe();
    sql = Resolvido(sql);
    if (!saida_.sqlComRowid.isEmpty()) saida_.sqlComRowid = pendentes_.Aplicar(saida_.sqlComRowid);
    return sql;
}

// SELECT ... [UNION [ALL] SELECT ...] [ORDER BY ...], with TOP as LIMIT.
QString Analisador::Select(bool* atualizavel, QString* comRowid,
                           const std::vector<std::optional<DefinicaoCampo>>* alvos,
                           QStringList* colunasData) {
    if (++profundidade_ > 32) Sintaxe();
    bool parenteses = false;
    if (Atual().EhSimbolo("(") && Proximo().EhPalavra("SELECT")) {
        Avancar();
        parenteses = true;
    }
    bool simples = true;
    QString tabelaUnica;
    QString listaComRowid;
    QString limite;
    QString sql = NucleoSelect(&simples, &tabelaUnica, &listaComRowid, alvos, &limite, colunasData);
    QString sqlComRowid = listaComRowid;
    if (parenteses) ExigirSimbolo(")");
    bool uniao = false;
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
        final = sql + ordem + QStringLiteral(" LIMIT (SELECT CAST((count(*) * ") + n +
                QStringLiteral(" + 99.999999) / 100 AS INTEGER) FROM (") + sql + QStringLiteral("))");
    } else {
        final = sql + ordem + QStringLiteral(" LIMIT ") + limite;
    }
    if (atualizavel) *atualizavel = simples && !uniao && !tabelaUnica.isEmpty();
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

QString Analisador::NucleoSelect(bool* simples, QString* tabelaUnica, QString* listaComRowid,
                                 const std::vector<std::optional<DefinicaoCampo>>* alvos, QString* limite,
                                 QStringList* colunasData) {
    Exigir("SELECT");
    const size_t primeiraFonte = fontes_.size();
    // Computed columns that may give dates, by the name the result gives them.
    std::vector<std::pair<QString, Expressao>> calculadas;
    QString inicio = QStringLiteral("SELECT ");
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
        if (AceitarSimbolo("*")) {
            lista += QLatin1Char('*');
            ++posicao;
            continue;
        }
        if (Atual().tipo == Token::Tipo::Nome && !Reservada(Atual()) &&
            (Proximo().EhSimbolo(".") || Proximo().EhSimbolo("!")) && Proximo(2).EhSimbolo("*")) {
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
        if (colunasData && !e.coluna && (e.natureza == Natureza::Data || !e.colunasData.empty()))
            calculadas.emplace_back(nome, e);
        lista += item;
        ++posicao;
    } while (AceitarSimbolo(","));

    QString resto;
    QString apelidoUnico;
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
    for (const auto& [nome, e] : calculadas)
        if (EhData(e, primeiraFonte)) *colunasData << nome;
    fontes_.resize(primeiraFonte);
    if (*simples && !tabelaUnica->isEmpty()) {
        const QString referencia = Identificador(apelidoUnico.isEmpty() ? *tabelaUnica : apelidoUnico);
        *listaComRowid =
            inicio + referencia + QStringLiteral("._rowid_ AS \"velmo_rowid\", ") + lista + resto;
    }
    return inicio + lista + resto;
}

QString Analisador::ListaFrom(bool* simples, QString* tabelaUnica, QString* apelidoUnico) {
    QString sql = TabelaOuJuncao(simples, tabelaUnica, apelidoUnico);
    while (AceitarSimbolo(",")) {
        *simples = false;
        sql += QStringLiteral(", ") + TabelaOuJuncao(simples, tabelaUnica, apelidoUnico);
    }
    return sql;
}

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

QString Analisador::FonteSimples(bool* simples, QString* tabelaUnica, QString* apelidoUnico) {
    if (AceitarSimbolo("(")) {
        const Nivel nivel(*this);
        QString sql;
        if (Atual().EhPalavra("SELECT")) {
            *simples = false;
            sql = QLatin1Char('(') + Select(nullptr, nullptr, nullptr) + QLatin1Char(')');
            ExigirSimbolo(")");
        } else {
            sql = QLatin1Char('(') + TabelaOuJuncao(simples, tabelaUnica, apelidoUnico) + QLatin1Char(')');
            ExigirSimbolo(")");
            return sql;
        }
        if (Aceitar("AS") || (Atual().tipo == Token::Tipo::Nome && !Reservada(Atual())))
            sql += QStringLiteral(" AS ") + Identificador(NomeObjeto());
        return sql;
    }
    const QString nome = NomeObjeto();
    QString apelido;
    if (Aceitar("AS") || (Atual().tipo == Token::Tipo::Nome && !Reservada(Atual()))) apelido = NomeObjeto();
    if (!tabelaUnica->isEmpty()) *simples = false;
    QString sql;
    if (!esquema_.CamposDaTabela(nome)) {
        if (const auto consulta = esquema_.SqlDaConsulta(nome)) {
            // A saved query used as a table: its statement, translated, as a subquery.
            *simples = false;
            const std::vector<Token> tokens = Tokenizar(*consulta);
            Traducao interna;
            Analisador outro(tokens, esquema_, interna, Erro::SintaxeExpressao, profundidade_ + 1);
            outro.aninhamento_ = aninhamento_;
            if (profundidade_ > 16) Sintaxe();
            if (!tokens.front().EhPalavra("SELECT")) Falhar(Erro::OperacaoInvalida);
            const QString sub = outro.Resolvido(outro.Select(nullptr, nullptr, nullptr));
            for (const QString& tabela : interna.tabelas) AnotarTabela(tabela);
            return QLatin1Char('(') + sub + QStringLiteral(") AS ") +
                   Identificador(apelido.isEmpty() ? nome : apelido);
        }
    }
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
    if (e.natureza == Natureza::Data) return true;
    if (e.natureza != Natureza::Desconhecida || e.logica || e.colunasData.empty()) return false;
    for (const ReferenciaColuna& referencia : e.colunasData) {
        std::optional<DefinicaoCampo> campo;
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

QString Analisador::ListaOrdem(bool ordem) {
    QString sql;
    do {
        if (!sql.isEmpty()) sql += QStringLiteral(", ");
        const bool posicional = ordem && Atual().tipo == Token::Tipo::Numero;
        const bool literaisNoTexto = literaisNoTexto_;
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

QString Analisador::SubSelect() {
    // At "SELECT" inside parentheses.
    const QString sql = Select(nullptr, nullptr, nullptr);
    return sql;
}

QString Analisador::Insert(const OpcoesTraducao& opcoes) {
    Exigir("INTO");
    const QString tabela = NomeObjeto();
    AnotarTabela(tabela);
    const auto campos = esquema_.CamposDaTabela(tabela);
    if (!campos) Falhar(Erro::ObjetoNaoEncontrado);
    AnotarFonte(tabela, QString());
    std::vector<std::optional<DefinicaoCampo>> alvos;
    QString colunas;
    if (Atual().EhSimbolo("(") && !Proximo().EhPalavra("SELECT")) {
        Avancar();
        do {
            QString nome = NomeObjeto();
            if (AceitarSimbolo(".") || AceitarSimbolo("!")) nome = NomeObjeto();
            if (!colunas.isEmpty()) colunas += QStringLiteral(", ");
            colunas += Identificador(nome);
            alvos.push_back(CampoPorNome(*campos, nome));
        } while (AceitarSimbolo(","));
        ExigirSimbolo(")");
    } else {
        for (const DefinicaoCampo& campo : *campos) alvos.push_back(campo);
    }
    QString sql =
        opcoes.falharEmErro ? QStringLiteral("INSERT INTO ") : QStringLiteral("INSERT OR IGNORE INTO ");
    sql += Identificador(tabela);
    if (!colunas.isEmpty()) sql += QStringLiteral(" (") + colunas + QLatin1Char(')');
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
        QString nome = NomeObjeto();
        // tabela.campo: SQLite names the column alone.
        if (AceitarSimbolo(".") || AceitarSimbolo("!")) nome = NomeObjeto();
        ExigirSimbolo("=");
        const Expressao e = Expr();
        const auto campo = CampoPorNome(*campos, nome);
        const QString valor = campo ? Gravado(e, *campo) : ValorDe(e);
        if (!primeiro) sql += QStringLiteral(", ");
        primeiro = false;
        sql += Identificador(nome) + QStringLiteral(" = ") + valor;
    } while (AceitarSimbolo(","));
    if (Aceitar("WHERE")) sql += QStringLiteral(" WHERE ") + Expr().sql;
    return sql;
}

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
    QString cadeia;
    bool agregada = a.agregada;
    const auto fechar = [&] {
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
            fechar();
            Expressao b = E();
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
    if (Aceitar("NOT")) {
        const Nivel nivel(*this);
        Expressao a = Nao();
        // As a condition SQLite's NOT; as a value the dialect's, bitwise (Not -1 is 0, Not 0 is -1).
        Expressao r = Logica(QStringLiteral("(NOT ") + a.sql + QLatin1Char(')'), a.agregada);
        r.valorProprio = QStringLiteral("(~ ") + ValorDe(a) + QLatin1Char(')');
        return r;
    }
    return Comparacao();
}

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
    static const char* operadores[] = {"=", "<>", "<", ">", "<=", ">="};
    for (const char* op : operadores) {
        if (Atual().EhSimbolo(op)) {
            Avancar();
            Expressao b = Concatenacao();
            VerificarComparacao(a, b);
            const QString valorB = ValorDe(b);
            if (TextoContraNumero(a, b))
                return Logica(QLatin1Char('(') + compara(valorB, op) + QLatin1Char(')'),
                              a.agregada || b.agregada);
            const QString direita = (a.coluna || b.coluna)
                                        ? valorB
                                        : QLatin1Char('(') + valorB + QStringLiteral(") COLLATE NOCASE");
            Expressao teste = Logica(QLatin1Char('(') + valorA + QLatin1Char(' ') + QLatin1String(op) +
                                         QLatin1Char(' ') + direita + QLatin1Char(')'),
                                     a.agregada || b.agregada);
            if (*op == '=' && op[1] == 0 && !a.sqlPrefixoDe.isEmpty() && b.literal != SIZE_MAX)
                return ComFaixa(std::move(teste), a.sqlPrefixoDe, a.prefixoDe, b.literal, false);
            return teste;
        }
    }
    bool negar = false;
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
        if (TextoContraNumero(a, b) || TextoContraNumero(a, c))
            return Logica(QLatin1Char('(') + nao + QLatin1Char('(') + compara(ValorDe(b), ">=") +
                              QStringLiteral(" AND ") + compara(ValorDe(c), "<=") + QStringLiteral("))"),
                          agregada);
        return Logica(QLatin1Char('(') + esquerda + QLatin1Char(' ') + nao + QStringLiteral("BETWEEN ") +
                          ValorDe(b) + QStringLiteral(" AND ") + ValorDe(c) + QLatin1Char(')'),
                      agregada);
    }
    if (Aceitar("IN")) {
        ExigirSimbolo("(");
        bool agregada = a.agregada;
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
            itens.push_back(Expr());
            VerificarComparacao(a, itens.back());
            agregada = agregada || itens.back().agregada;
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
        return Logica(QLatin1Char('(') + esquerda + QLatin1Char(' ') + nao + QStringLiteral("IN (") + lista +
                          QStringLiteral("))"),
                      agregada);
    }
    if (negar) Sintaxe();
    if (Aceitar("IS")) {
        const bool naoNulo = Aceitar("NOT");
        Exigir("NULL");
        return Logica(QLatin1Char('(') + valorA +
                          (naoNulo ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)")),
                      a.agregada);
    }
    return a;
}

Expressao Analisador::Concatenacao() {
    Expressao a = Soma();
    while (AceitarSimbolo("&")) {
        Expressao b = Soma();
        a = Calculada(QStringLiteral("velmo_concat(") + TextoDe(a) + QStringLiteral(", ") + TextoDe(b) +
                          QLatin1Char(')'),
                      a.agregada || b.agregada, Natureza::Texto);
    }
    return a;
}

Expressao Analisador::Soma() {
    Expressao a = Modulo();
    for (;;) {
        // + joins texts too, and a date plus a number is a date: only numbers on both sides say
        // what it gives.
        const char* op = AceitarSimbolo("+") ? "+" : AceitarSimbolo("-") ? "-" : nullptr;
        if (!op) return a;
        Expressao b = Modulo();
        const Natureza natureza = Numerica(a) && Numerica(b) ? Natureza::Numero : Natureza::Desconhecida;
        if (*op == '+')
            a = Calculada(QStringLiteral("velmo_soma(") + ValorDe(a) + QStringLiteral(", ") + ValorDe(b) +
                              QLatin1Char(')'),
                          a.agregada || b.agregada, natureza);
        else
            a = Calculada(
                QLatin1Char('(') + ValorDe(a) + QStringLiteral(" - ") + ValorDe(b) + QLatin1Char(')'),
                a.agregada || b.agregada, natureza);
    }
}

Expressao Analisador::Modulo() {
    Expressao a = DivisaoInteira();
    while (Aceitar("MOD")) {
        Expressao b = DivisaoInteira();
        a = Calculada(
            QStringLiteral("velmo_mod(") + ValorDe(a) + QStringLiteral(", ") + ValorDe(b) + QLatin1Char(')'),
            a.agregada || b.agregada, Natureza::Numero);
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
    }
    return a;
}

Expressao Analisador::Produto() {
    Expressao a = Unario();
    for (;;) {
        if (AceitarSimbolo("*")) {
            Expressao b = Unario();
            a = Calculada(
                QLatin1Char('(') + ValorDe(a) + QStringLiteral(" * ") + ValorDe(b) + QLatin1Char(')'),
                a.agregada || b.agregada, Natureza::Numero);
        } else if (AceitarSimbolo("/")) {
            // The dialect's / always divides as floating point, and a zero divisor is error 11.
            Expressao b = Unario();
            a = Calculada(QStringLiteral("velmo_divide(") + ValorDe(a) + QStringLiteral(", ") + ValorDe(b) +
                              QLatin1Char(')'),
                          a.agregada || b.agregada, Natureza::Numero);
        } else {
            return a;
        }
    }
}

Expressao Analisador::Unario() {
    if (AceitarSimbolo("-")) {
        const Nivel nivel(*this);
        Expressao a = Unario();
        Expressao r =
            Calculada(QStringLiteral("(- ") + ValorDe(a) + QLatin1Char(')'), a.agregada, Natureza::Numero);
        r.ehLiteral = a.ehLiteral && a.natureza == Natureza::Numero;
        return r;
    }
    if (AceitarSimbolo("+")) {
        const Nivel nivel(*this);
        return Unario();
    }
    return Potencia();
}

Expressao Analisador::Potencia() {
    Expressao a = Primario();
    while (AceitarSimbolo("^")) {
        Expressao b = Atual().EhSimbolo("-") ? Unario() : Primario();
        a = Calculada(QStringLiteral("velmo_potencia(") + ValorDe(a) + QStringLiteral(", ") + ValorDe(b) +
                          QLatin1Char(')'),
                      a.agregada || b.agregada, Natureza::Numero);
    }
    return a;
}

Expressao Analisador::Primario() {
    const Token token = Atual();
    switch (token.tipo) {
        case Token::Tipo::Numero: {
            const size_t indice = p_;
            Avancar();
            return EhLiteral(
                Calculada(Literal(indice, ConversaoLiteral::Numero, token.texto), false, Natureza::Numero));
        }
        case Token::Tipo::Texto: {
            const size_t indice = p_;
            Avancar();
            Expressao texto = Calculada(Literal(indice, ConversaoLiteral::Texto, LiteralTexto(token.texto)),
                                        false, Natureza::Texto);
            texto.literal = indice;
            return EhLiteral(std::move(texto));
        }
        case Token::Tipo::Data: {
            const size_t indice = p_;
            Avancar();
            const auto data = LiteralData(token.texto.trimmed());
            if (!data) Falhar(Erro::SintaxeExpressao);
            return EhLiteral(Calculada(
                Literal(indice, ConversaoLiteral::Data, QString::number(DiasDeData(*data), 'g', 17)), false,
                Natureza::Data));
        }
        case Token::Tipo::Simbolo: {
            if (!token.EhSimbolo("(")) Sintaxe();
            Avancar();
            if (Atual().EhPalavra("SELECT")) {
                const QString sub = SubSelect();
                ExigirSimbolo(")");
                return Calculada(QLatin1Char('(') + sub + QLatin1Char(')'), false);
            }
            Expressao dentro = Expr();
            ExigirSimbolo(")");
            dentro.sql = QLatin1Char('(') + dentro.sql + QLatin1Char(')');
            return dentro;
        }
        case Token::Tipo::Fim:
            Sintaxe();
        case Token::Tipo::Nome:
            break;
    }
    if (!token.entreColchetes) {
        if (token.EhPalavra("TRUE")) {
            Avancar();
            return EhLiteral(Calculada(QStringLiteral("-1"), false, Natureza::Numero));
        }
        if (token.EhPalavra("FALSE")) {
            Avancar();
            return EhLiteral(Calculada(QStringLiteral("0"), false, Natureza::Numero));
        }
        if (token.EhPalavra("NULL")) {
            Avancar();
            return Calculada(QStringLiteral("NULL"), false, Natureza::Nulo);
        }
        if (token.EhPalavra("EXISTS")) {
            Avancar();
            ExigirSimbolo("(");
            const QString sub = SubSelect();
            ExigirSimbolo(")");
            return Logica(QStringLiteral("(EXISTS (") + sub + QStringLiteral("))"), false);
        }
    }
    if (Proximo().EhSimbolo("(") && !token.entreColchetes) return Funcao(token);
    if (Reservada(token)) Sintaxe();
    Avancar();
    Expressao coluna;
    coluna.sql = Identificador(token.texto);
    coluna.coluna = true;
    coluna.nomeColuna = token.texto;
    if ((Atual().EhSimbolo(".") || Atual().EhSimbolo("!")) && Proximo().tipo == Token::Tipo::Nome) {
        Avancar();
        coluna.qualificador = token.texto;
        coluna.nomeColuna = Atual().texto;
        coluna.sql += QLatin1Char('.') + Identificador(coluna.nomeColuna);
        Avancar();
    }
    return coluna;
}

// A function call: the dialect's name, quoted so a keyword of SQLite (LEFT, RIGHT, REPLACE) is
// still a call; aggregates keep SQLite's own. IIF becomes CASE, so only the chosen part runs (a
// division by zero in the other part must not fail the row).
Expressao Analisador::Funcao(const Token& token) {
    const QString nome = token.texto.toUpper();
    Avancar();
    Avancar();
    const bool agregada = Agregadas().contains(nome);
    QString prefixo;
    std::vector<Expressao> argumentos;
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
        lista +=
            ArgumentoDeTexto(nome, i, argumentos.size()) ? TextoDe(argumentos[i]) : ValorDe(argumentos[i]);
    }
    const auto escolhas = [&](size_t primeira) {
        std::vector<const Expressao*> lista;
        for (size_t i = primeira; i < argumentos.size(); ++i) lista.push_back(&argumentos[i]);
        return lista;
    };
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
        NaturezaDaEscolha(r, escolhas(1));
        return r;
    }
    Expressao r =
        agregada
            ? Calculada(nome.toLower() + QLatin1Char('(') + lista + QLatin1Char(')'), true)
            : Calculada(Identificador(token.texto.toLower()) + QLatin1Char('(') + lista + QLatin1Char(')'),
                        contemAgregada);
    if (nome == QLatin1String("LEFT") && argumentos.size() == 2 && argumentos[0].coluna) {
        r.sqlPrefixoDe = argumentos[0].sql;
        r.prefixoDe = {argumentos[0].qualificador, argumentos[0].nomeColuna};
    }
    if (nome == QLatin1String("NZ") && argumentos.size() == 2) {
        NaturezaDaEscolha(r, escolhas(0));
    } else if (nome == QLatin1String("NZ") && argumentos.size() == 1) {
        // Null gives the empty text.
        if (argumentos[0].natureza == Natureza::Texto) r.natureza = Natureza::Texto;
    } else if (nome == QLatin1String("CHOOSE") && argumentos.size() > 1) {
        NaturezaDaEscolha(r, escolhas(1));
    } else if ((nome == QLatin1String("MIN") || nome == QLatin1String("MAX")) && argumentos.size() == 1) {
        NaturezaDaEscolha(r, escolhas(0));
    } else {
        r.natureza = NaturezaDaFuncao(nome);
    }
    return r;
}

}  // namespace

TipoInstrucao Tradutor::TipoDe(const std::vector<Token>& tokens) {
    const Token& primeiro = tokens.front();
    const Token& segundo = tokens.size() > 1 ? tokens[1] : primeiro;
    const Token& terceiro = tokens.size() > 2 ? tokens[2] : primeiro;
    if (primeiro.EhPalavra("SELECT") || (primeiro.EhSimbolo("(") && segundo.EhPalavra("SELECT")))
        return TipoInstrucao::Select;
    if (primeiro.EhPalavra("INSERT")) return TipoInstrucao::Insert;
    if (primeiro.EhPalavra("UPDATE")) return TipoInstrucao::Update;
    if (primeiro.EhPalavra("DELETE")) return TipoInstrucao::Delete;
    if (primeiro.EhPalavra("CREATE")) {
        if (segundo.EhPalavra("TABLE")) return TipoInstrucao::CreateTable;
        if (segundo.EhPalavra("INDEX") || (segundo.EhPalavra("UNIQUE") && terceiro.EhPalavra("INDEX")))
            return TipoInstrucao::CreateIndex;
        return TipoInstrucao::CreateTable;
    }
    if (primeiro.EhPalavra("DROP"))
        return segundo.EhPalavra("INDEX") ? TipoInstrucao::DropIndex : TipoInstrucao::DropTable;
    if (primeiro.EhPalavra("ALTER")) return TipoInstrucao::AlterTable;
    return TipoInstrucao::Outra;
}

Traducao Tradutor::Traduzir(const QString& sql, const OpcoesTraducao& opcoes) {
    return Traduzir(Tokenizar(sql), opcoes, false);
}

Traducao Tradutor::Traduzir(const std::vector<Token>& tokens, const OpcoesTraducao& opcoes) {
    return Traduzir(tokens, opcoes, true);
}

Traducao Tradutor::Traduzir(const std::vector<Token>& tokens, const OpcoesTraducao& opcoes,
                            bool parametrizar) {
    Traducao traducao;
    traducao.tipo = TipoDe(tokens);
    long erroSintaxe = Erro::SintaxeExpressao;
    switch (traducao.tipo) {
        case TipoInstrucao::Insert:
            erroSintaxe = Erro::SintaxeInsert;
            break;
        case TipoInstrucao::Update:
            erroSintaxe = Erro::SintaxeUpdate;
            break;
        case TipoInstrucao::Select:
        case TipoInstrucao::Delete:
            break;
        case TipoInstrucao::Outra:
            Falhar(Erro::InstrucaoInvalida);
        default:
            return traducao;  // DDL: run by Ddl
    }
    Analisador analisador(tokens, esquema_, traducao, erroSintaxe, 0);
    if (parametrizar) analisador.Parametrizar();
    traducao.sql = analisador.Instrucao(opcoes);
    return traducao;
}

}  // namespace Motor::Local
