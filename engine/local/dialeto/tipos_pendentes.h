#pragma once
// Type rules of the dialect that depend on the columns' field types. The translator reads a
// SELECT's list before its FROM clause, so a column used where text is expected, compared with a
// literal, or taken into Currency arithmetic, is noted here while the statement is read and
// settled once its tables are known:
// - a Date value where text is expected is the regional short date (velmo_texto_data);
// - a column compared with a literal of another kind (a text column with a number or a date, a
//   number or date column with a text) is a type mismatch, 3464;
// - +, - and * of Currency values, or of a Currency value and a whole number, are exact
//   (velmo_moeda_soma, velmo_moeda_diferenca, velmo_moeda_produto), and so are SUM and AVG of
//   Currency values (velmo_soma_moeda, velmo_media_moeda); with a Double, a text or a date they
//   stay the arithmetic of doubles.

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace Motor::Local {

struct ReferenciaColuna {
    QString qualificador;  // table or alias, empty when the column is named alone
    QString nome;
};

// What a value is to the Currency rules.
struct ClasseNumerica {
    enum class Forma : unsigned char {
        Outra,     // a Double, a text, a date, or not known: arithmetic of doubles
        Inteira,   // a whole number: an integer or Yes/No field, a whole literal, CLNG, COUNT, ...
        Moeda,     // Currency: a Currency field, CCUR, Currency arithmetic
        Nula,      // the literal Null
        Pendente,  // settled with the statement's tables (no)
    };
    Forma forma = Forma::Outra;
    size_t no = 0;
    // A number literal: its token (whether it is whole decides, so the translation depends on it).
    size_t literal = SIZE_MAX;
};

class TiposPendentes {
public:
    enum class Literal { Texto, Numero, Data };

    // The SQL of a value used where text is expected: a marker that Aplicar replaces with
    // velmo_texto_data(sql) when every one of the columns is a Date column, or with sql.
    QString ComoTexto(const QString& sql, std::vector<ReferenciaColuna> colunas);
    // A column compared with a literal.
    void CompararComLiteral(ReferenciaColuna coluna, Literal literal);

    // Currency: the class of a column, of +, - or * of two values, of a choice among values (IIF,
    // NZ, CHOOSE, MIN, MAX) and of SUM or AVG of a value.
    ClasseNumerica Coluna(ReferenciaColuna coluna);
    ClasseNumerica Aritmetica(ClasseNumerica a, ClasseNumerica b);
    ClasseNumerica Escolha(const std::vector<ClasseNumerica>& escolhas);
    ClasseNumerica Agregada(ClasseNumerica valor, bool media);
    // The SQL of a value of that class: sqlMoeda when it is Currency, sqlComum otherwise (a marker
    // until the class is known).
    QString SeMoeda(ClasseNumerica classe, const QString& sqlMoeda, const QString& sqlComum);

    // Settles every note with the field type of each column (nullopt when it names no column of
    // a known table); raises 3464 for a comparison of different kinds.
    void Resolver(const std::function<std::optional<int>(const ReferenciaColuna&)>& tipoDe);
    // Replaces the markers of a translated text; after Resolver.
    QString Aplicar(const QString& sql) const;

private:
    using Forma = ClasseNumerica::Forma;
    enum class Regra : unsigned char { Coluna, Aritmetica, Escolha, Soma, Media };
    struct No {
        Regra regra;
        ReferenciaColuna coluna;
        std::vector<ClasseNumerica> operandos;
        Forma forma = Forma::Outra;  // after Resolver
    };
    // A marker in the translated text and what replaces it.
    struct Marcado {
        QString sqlComum;
        QString sqlAlternativo;  // a date's text, or the exact Currency form
        std::vector<ReferenciaColuna> colunasData;
        std::optional<size_t> no;  // Currency: the class that decides
        QString valor;             // after Resolver
    };
    struct Comparacao {
        ReferenciaColuna coluna;
        Literal literal;
    };

    static Forma Decidir(Regra regra, const std::vector<Forma>& formas);
    ClasseNumerica Combinar(Regra regra, std::vector<ClasseNumerica> operandos);
    QString Marcar(Marcado marcado);

    std::vector<No> nos_;
    std::vector<Marcado> marcados_;
    std::vector<Comparacao> comparacoes_;
};

}  // namespace Motor::Local
