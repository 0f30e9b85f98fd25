#pragma once
// Private to the translator: the parse of one statement (Analisador, which emits SQLite SQL as it
// reads), the kinds of expression it tells apart, and the helpers its statement and expression
// parts share. The statements are read in tradutor_instrucoes.cpp, the expressions in
// tradutor_expressoes.cpp.

#include "engine/constantes.h"
#include "engine/local/conexao_sqlite.h"
#include "engine/local/dialeto/datas.h"
#include "engine/local/dialeto/faixa_prefixo.h"
#include "engine/local/dialeto/tipos_pendentes.h"
#include "engine/local/dialeto/tradutor.h"

#include <QHash>
#include <QSet>

#include <unordered_set>

namespace Motor::Local::Analise {

// Words that end an expression or a clause; never read as a column name unless in brackets.
inline const QSet<QString>& Reservadas() {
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

inline const QSet<QString>& Agregadas() {
    static const QSet<QString> nomes = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"),
                                        QStringLiteral("MIN"), QStringLiteral("MAX")};
    return nomes;
}

inline QString Identificador(const QString& nome) {
    return IdentificadorSql(nome);
}

inline QString LiteralTexto(const QString& valor) {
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
    // Currency, a whole number or anything else, for the exact Currency arithmetic.
    ClasseNumerica classe;
};

inline Expressao Calculada(QString sql, bool agregada, Natureza natureza = Natureza::Desconhecida) {
    Expressao e;
    e.sql = std::move(sql);
    e.agregada = agregada;
    e.natureza = natureza;
    return e;
}

inline Expressao EhLiteral(Expressao e) {
    e.ehLiteral = true;
    return e;
}

inline Expressao Logica(QString sql, bool agregada) {
    Expressao e = Calculada(std::move(sql), agregada, Natureza::Numero);
    e.logica = true;
    return e;
}

// The expression where its value is read (select list, SET, VALUES, arguments, operands):
// a truth value of SQLite becomes -1/0, as the dialect's truth values are.
inline QString ValorDe(const Expressao& e) {
    if (!e.valorProprio.isEmpty()) return e.valorProprio;
    if (e.logica) return QStringLiteral("(- ") + e.sql + QLatin1Char(')');
    return e.sql;
}

inline bool Numerica(const Expressao& e) {
    return e.logica || e.natureza == Natureza::Numero;
}

// A text against a number: SQLite puts every text above every number, the dialect compares them
// as numbers. Columns stay out (their affinity converts the other side, and their index serves).
inline bool TextoContraNumero(const Expressao& a, const Expressao& b) {
    return (a.natureza == Natureza::Texto && Numerica(b)) || (b.natureza == Natureza::Texto && Numerica(a));
}

// The nature of a choice among values (IIF, NZ, CHOOSE, MIN, MAX): what every choice other than
// Null is; a date when every choice is a date or a column that may be a Date column.
inline void NaturezaDaEscolha(Expressao& resultado, const std::vector<const Expressao*>& escolhas) {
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
inline Natureza NaturezaDaFuncao(const QString& nome) {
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

inline bool CampoDeTexto(const DefinicaoCampo& campo);
inline QString Gravar(const QString& valor, const DefinicaoCampo& campo);

// Functions whose value is a whole number (or Null): Currency arithmetic with them stays exact.
inline bool FuncaoInteira(const QString& nome) {
    static const QSet<QString> nomes = {
        QStringLiteral("CLNG"),     QStringLiteral("CINT"),      QStringLiteral("CBYTE"),
        QStringLiteral("CBOOL"),    QStringLiteral("COUNT"),     QStringLiteral("LEN"),
        QStringLiteral("INSTR"),    QStringLiteral("ASC"),       QStringLiteral("YEAR"),
        QStringLiteral("MONTH"),    QStringLiteral("DAY"),       QStringLiteral("HOUR"),
        QStringLiteral("MINUTE"),   QStringLiteral("SECOND"),    QStringLiteral("WEEKDAY"),
        QStringLiteral("DATEPART"), QStringLiteral("DATEDIFF"),  QStringLiteral("SGN"),
        QStringLiteral("ISNULL"),   QStringLiteral("ISNUMERIC"), QStringLiteral("ISDATE")};
    return nomes.contains(nome);
}

// The arguments the dialect's text functions read as text (a date there is its regional text).
inline bool ArgumentoDeTexto(const QString& funcao, size_t indice, size_t quantos) {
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
    // A derived table (FROM (SELECT ...) AS Q): its columns that are plain columns of its own
    // tables, by the name the result gives them, so the type rules find their field types.
    struct FonteDerivada {
        QString apelido;
        size_t inicio = 0, fim = 0;  // its own tables in todasFontes_
        bool todas = false;          // SELECT *: every column of its tables
        std::vector<std::pair<QString, ReferenciaColuna>> colunas;
    };
    QString Select(bool* atualizavel, QString* comRowid,
                   const std::vector<std::optional<DefinicaoCampo>>* alvos,
                   QStringList* colunasData = nullptr, FonteDerivada* derivada = nullptr);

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
                         QStringList* colunasData, FonteDerivada* derivada = nullptr);
    bool EhData(const Expressao& e, size_t primeiraFonte);
    QString ListaFrom(bool* simples, QString* tabelaUnica, QString* apelidoUnico);
    QString TabelaOuJuncao(bool* simples, QString* tabelaUnica, QString* apelidoUnico);
    QString FonteSimples(bool* simples, QString* tabelaUnica, QString* apelidoUnico);
    QString ListaOrdem(bool ordem);
    QString SubSelect();

    // Saved queries named as tables: each becomes a named subquery of the WITH clause the whole
    // statement starts with (kept by the statement's own parse, raiz_).
    struct ConsultaSalva {
        QString nome;        // the saved query's name
        QString nomeNoWith;  // velmo_consulta_N
        QString sql;         // its translation
        QStringList tabelas;
    };
    static constexpr int kConsultasSalvasAninhadas = 30;  // saved queries within saved queries
    const ConsultaSalva& TraduzirConsultaSalva(const QString& nome, const QString& sql);
    QString ComConsultasSalvas(const QString& sql) const;
    Analisador* raiz_ = this;
    int nivelConsulta_ = 0;
    std::vector<ConsultaSalva> salvas_;

    Expressao Expr();
    Expressao Ou();
    Expressao E();
    Expressao Nao();
    Expressao Comparacao();
    Expressao Concatenacao();
    Expressao Soma();
    Expressao CadeiaSoma(const std::vector<Expressao>& termos);
    static QString Cadeia(const QString& operacao, QStringList termos);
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
    static constexpr size_t kParametrosMaximos = 2000;
    std::unordered_set<size_t> dependidas_;  // literal * 8 + kind, in saida_.dependencias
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
    // The Currency class of an operand; a number literal's wholeness becomes a dependency of the
    // translation.
    ClasseNumerica Classe(const Expressao& e);
    // a op b for + - *: exact when the operands are Currency (tipos_pendentes.h).
    Expressao Aritmetica(const Expressao& a, const Expressao& b, const QString& funcaoMoeda,
                         const QString& sqlComum, Natureza natureza);
    void AnotarFonte(const QString& tabela, const QString& apelido);
    // Among the tables todasFontes_[inicio, fim) and the derived tables before derivadas_[limite].
    std::optional<int> TipoDaColuna(const ReferenciaColuna& referencia, size_t inicio, size_t fim,
                                    size_t limite);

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
    std::vector<FonteDerivada> derivadas_;
    TiposPendentes pendentes_;
};

inline bool CampoDeTexto(const DefinicaoCampo& campo) {
    return campo.tipo == dbText || campo.tipo == dbMemo;
}

inline QString Gravar(const QString& valor, const DefinicaoCampo& campo) {
    return QStringLiteral("velmo_gravar(") + valor + QLatin1Char(',') + QString::number(campo.tipo) +
           QLatin1Char(',') + QString::number(campo.tamanho) + QLatin1Char(',') +
           (campo.permiteVazio ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char(')');
}

inline std::optional<DefinicaoCampo> CampoPorNome(const std::vector<DefinicaoCampo>& campos,
                                                  const QString& nome) {
    for (const DefinicaoCampo& campo : campos)
        if (campo.nome.compare(nome, Qt::CaseInsensitive) == 0) return campo;
    return std::nullopt;
}

}  // namespace Motor::Local::Analise
