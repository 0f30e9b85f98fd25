#pragma once
// Type rules of the dialect that depend on the columns' field types. The translator reads a
// SELECT's list before its FROM clause, so a column used where text is expected, or compared with
// a literal, is noted here while the statement is read and settled once its tables are known:
// - a Date value where text is expected is the regional short date (velmo_texto_data);
// - a column compared with a literal of another kind (a text column with a number or a date, a
//   number or date column with a text) is a type mismatch, 3464.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace Motor::Local {

struct ReferenciaColuna {
    QString qualificador;  // table or alias, empty when the column is named alone
    QString nome;
};

class TiposPendentes {
public:
    enum class Literal { Texto, Numero, Data };

    // The SQL of a value used where text is expected: a marker that Aplicar replaces with
    // velmo_texto_data(sql) when every one of the columns is a Date column, or with sql.
    QString ComoTexto(const QString& sql, std::vector<ReferenciaColuna> colunas);
    // A column compared with a literal.
    void CompararComLiteral(ReferenciaColuna coluna, Literal literal);

    // Settles every note with the field type of each column (nullopt when it names no column of
    // a known table); raises 3464 for a comparison of different kinds.
    void Resolver(const std::function<std::optional<int>(const ReferenciaColuna&)>& tipoDe);
    // Replaces the markers of a translated text; after Resolver.
    QString Aplicar(QString sql) const;

private:
    struct Texto {
        QString marcador;
        QString sql;
        std::vector<ReferenciaColuna> colunas;
        bool data = false;
    };
    struct Comparacao {
        ReferenciaColuna coluna;
        Literal literal;
    };
    std::vector<Texto> textos_;
    std::vector<Comparacao> comparacoes_;
};

}  // namespace Motor::Local
