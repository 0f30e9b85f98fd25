// Field definitions of the Access dialect in SQL Server type names, for the schema statements sent
// to the server. Every type name and synonym the dialect's DDL accepts has its server type here, so
// that a definition creates on the server the field it creates in an Access database.

#include "dblayer/estrutura/instrucoes.h"
#include "engine/constantes.h"
#include "engine/descricoes.h"
#include "engine/erro.h"

#include <QStringList>

namespace Estrutura {

namespace {

[[noreturn]] void ArgumentoInvalido() {
    throw Motor::ErroEngine(Motor::Erro::ArgumentoInvalido,
                            Motor::DescricaoErro(Motor::Erro::ArgumentoInvalido));
}

// How a dialect type is written on the server.
enum class Forma {
    Fixa,           // the server type as it stands
    Texto,          // NVARCHAR(n); n is required
    TextoOpcional,  // NVARCHAR(n), NVARCHAR(255) without a size (the dialect's default size)
    Decimal,        // the same name with its precision and scale; FLOAT without them
    Contador,       // IDENTITY, with the seed and step when the definition gives them
    Binario,        // VARBINARY(n), VARBINARY(MAX) without a size
};

struct TipoServidor {
    const char* dialeto;
    Forma forma;
    const char* servidor;
};

// The type names of the dialect's DDL. The first rows are the ERP's own table of types; the
// Yes/No spellings are BIT.
constexpr TipoServidor kTipos[] = {
    {"TEXT", Forma::Texto, "NVARCHAR"},
    {"MEMO", Forma::Fixa, "NVARCHAR(MAX)"},
    {"BYTE", Forma::Fixa, "TINYINT"},
    {"INTEGER", Forma::Fixa, "SMALLINT"},
    {"LONG", Forma::Fixa, "INT"},
    {"SINGLE", Forma::Fixa, "REAL"},
    {"DOUBLE", Forma::Fixa, "FLOAT"},
    {"DATE", Forma::Fixa, "DATETIME"},
    {"DATETIME", Forma::Fixa, "DATETIME"},
    {"CURRENCY", Forma::Fixa, "MONEY"},
    {"COUNTER", Forma::Contador, "INT IDENTITY"},
    {"YESNO", Forma::Fixa, "BIT"},
    {"BIT", Forma::Fixa, "BIT"},
    {"LOGICAL", Forma::Fixa, "BIT"},
    {"LOGICAL1", Forma::Fixa, "BIT"},
    {"BOOLEAN", Forma::Fixa, "BIT"},
    // Synonyms.
    {"CHAR", Forma::TextoOpcional, "NVARCHAR"},
    {"VARCHAR", Forma::TextoOpcional, "NVARCHAR"},
    {"STRING", Forma::TextoOpcional, "NVARCHAR"},
    {"ALPHANUMERIC", Forma::TextoOpcional, "NVARCHAR"},
    {"CHARACTER", Forma::TextoOpcional, "NVARCHAR"},
    {"NCHAR", Forma::TextoOpcional, "NVARCHAR"},
    {"NVARCHAR", Forma::TextoOpcional, "NVARCHAR"},
    {"LONGTEXT", Forma::Fixa, "NVARCHAR(MAX)"},
    {"LONGCHAR", Forma::Fixa, "NVARCHAR(MAX)"},
    {"NOTE", Forma::Fixa, "NVARCHAR(MAX)"},
    {"NTEXT", Forma::Fixa, "NVARCHAR(MAX)"},
    {"TINYINT", Forma::Fixa, "TINYINT"},
    {"INTEGER1", Forma::Fixa, "TINYINT"},
    {"SHORT", Forma::Fixa, "SMALLINT"},
    {"SMALLINT", Forma::Fixa, "SMALLINT"},
    {"INTEGER2", Forma::Fixa, "SMALLINT"},
    {"INT", Forma::Fixa, "INT"},
    {"INTEGER4", Forma::Fixa, "INT"},
    {"AUTOINCREMENT", Forma::Contador, "INT IDENTITY"},
    {"IDENTITY", Forma::Contador, "INT IDENTITY"},
    {"MONEY", Forma::Fixa, "MONEY"},
    {"REAL", Forma::Fixa, "REAL"},
    {"FLOAT4", Forma::Fixa, "REAL"},
    {"IEEESINGLE", Forma::Fixa, "REAL"},
    {"FLOAT", Forma::Fixa, "FLOAT"},
    {"FLOAT8", Forma::Fixa, "FLOAT"},
    {"IEEEDOUBLE", Forma::Fixa, "FLOAT"},
    {"NUMBER", Forma::Fixa, "FLOAT"},
    {"NUMERIC", Forma::Decimal, "NUMERIC"},
    {"DECIMAL", Forma::Decimal, "DECIMAL"},
    // TIME is the dialect's Date/Time field; TIMESTAMP would be a row version on the server.
    {"TIME", Forma::Fixa, "DATETIME"},
    {"TIMESTAMP", Forma::Fixa, "DATETIME"},
    {"LONGBINARY", Forma::Fixa, "VARBINARY(MAX)"},
    {"OLEOBJECT", Forma::Fixa, "VARBINARY(MAX)"},
    {"GENERAL", Forma::Fixa, "VARBINARY(MAX)"},
    {"IMAGE", Forma::Fixa, "VARBINARY(MAX)"},
    {"BINARY", Forma::Binario, "VARBINARY"},
    {"VARBINARY", Forma::Binario, "VARBINARY"},
};

// A whole number of a size or precision, read the way the ERP's runtime converted text to a
// number: blanks around it are allowed, anything else is a type mismatch.
int Numero(const QString& texto) {
    bool ok = false;
    const int numero = texto.trimmed().toInt(&ok);
    if (!ok)
        throw Motor::ErroEngine(Motor::Erro::TiposIncompativeis,
                                Motor::DescricaoErro(Motor::Erro::TiposIncompativeis));
    return numero;
}

// The definition after the field name, taken apart: the type word, its arguments between
// parentheses (when written) and the words that follow.
struct TipoLido {
    QString palavra;
    bool comArgumentos = false;
    QStringList argumentos;
    QString depois;
};

TipoLido LerTipo(const QString& definicao) {
    TipoLido lido;
    qsizetype i = 0;
    while (i < definicao.size() && (definicao[i].isLetterOrNumber() || definicao[i] == QLatin1Char('_'))) ++i;
    lido.palavra = definicao.left(i).toUpper();
    QString resto = definicao.mid(i);
    if (resto.trimmed().startsWith(QLatin1Char('('))) {
        const qsizetype abre = resto.indexOf(QLatin1Char('('));
        const qsizetype fecha = resto.indexOf(QLatin1Char(')'), abre);
        if (fecha < 0) ArgumentoInvalido();
        lido.comArgumentos = true;
        lido.argumentos = resto.mid(abre + 1, fecha - abre - 1).split(QLatin1Char(','));
        resto = resto.mid(fecha + 1);
    }
    lido.depois = resto.trimmed();
    return lido;
}

// The words after the type as the server takes them: the dialect's storage hint WITH COMPRESSION
// (or COMP) has no server counterpart and is left out; everything else stays as written.
QString PalavrasSeguintes(const QString& depois) {
    QStringList palavras = depois.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < palavras.size(); ++i) {
        const QString seguinte = palavras[i + 1].toUpper();
        if (palavras[i].toUpper() == QLatin1String("WITH") &&
            (seguinte == QLatin1String("COMPRESSION") || seguinte == QLatin1String("COMP"))) {
            palavras.remove(i, 2);
            --i;
        }
    }
    return palavras.join(QLatin1Char(' '));
}

// A size of a text or binary type as the server takes it: the server has no empty column, so a
// size below 1 is refused (5); above the largest size it stores in the row (4,000 characters,
// 8,000 bytes) the column is MAX, which keeps every character the dialect's field keeps.
QString Tamanho(const QString& texto, int maximo) {
    const int tamanho = Numero(texto);
    if (tamanho < 1) ArgumentoInvalido();
    return tamanho > maximo ? QStringLiteral("MAX") : QString::number(tamanho);
}

QString TipoNoServidor(const TipoServidor& tipo, const TipoLido& lido) {
    const QString servidor = QString::fromLatin1(tipo.servidor);
    auto entre = [](const QString& conteudo) { return QStringLiteral("(") + conteudo + QStringLiteral(")"); };
    switch (tipo.forma) {
        case Forma::Fixa:
            return servidor;
        case Forma::Texto:
            // The size is required: a TEXT without one cannot be read.
            if (!lido.comArgumentos) ArgumentoInvalido();
            return servidor + entre(Tamanho(lido.argumentos.value(0), 4000));
        case Forma::TextoOpcional:
            return servidor + entre(lido.comArgumentos ? Tamanho(lido.argumentos.value(0), 4000) : "255");
        case Forma::Binario:
            return servidor + entre(lido.comArgumentos ? Tamanho(lido.argumentos.value(0), 8000) : "MAX");
        case Forma::Decimal: {
            // Without a precision the server's default scale is 0 and would drop the decimals the
            // dialect's field keeps; the field is a floating-point number then.
            if (!lido.comArgumentos) return QStringLiteral("FLOAT");
            QStringList numeros;
            for (const QString& argumento : lido.argumentos) numeros << QString::number(Numero(argumento));
            return servidor + entre(numeros.join(QLatin1Char(',')));
        }
        case Forma::Contador: {
            QString inicioPasso = QStringLiteral("1,1");
            if (lido.comArgumentos) {
                QStringList numeros;
                for (const QString& argumento : lido.argumentos)
                    numeros << QString::number(Numero(argumento));
                if (numeros.size() == 1) numeros << QStringLiteral("1");
                inicioPasso = numeros.join(QLatin1Char(','));
            }
            return servidor + entre(inicioPasso) + QStringLiteral(" NOT NULL");
        }
    }
    ArgumentoInvalido();
}

}  // namespace

QString TrocarTipoCampo(const QString& vCampo) {
    // The name is the text before the first blank (or between brackets, blanks and all) and keeps
    // its case and one blank; a definition without a blank is a bare type. Further blanks before
    // the type are not part of it. A name the server would not read as a name is bracketed.
    qsizetype espaco = vCampo.indexOf(QLatin1Char(' '));
    if (vCampo.startsWith(QLatin1Char('['))) {
        qsizetype fecha = 1;
        for (; fecha < vCampo.size(); ++fecha) {
            if (vCampo[fecha] != QLatin1Char(']')) continue;
            if (fecha + 1 < vCampo.size() && vCampo[fecha + 1] == QLatin1Char(']')) {
                ++fecha;
                continue;
            }
            break;
        }
        if (fecha >= vCampo.size()) ArgumentoInvalido();
        espaco = vCampo.indexOf(QLatin1Char(' '), fecha);
    }
    const QString nome = espaco < 0 ? QString() : NomeServidor(vCampo.left(espaco)) + QLatin1Char(' ');
    const TipoLido lido = LerTipo((espaco < 0 ? vCampo : vCampo.mid(espaco + 1)).trimmed());

    const TipoServidor* tipo = nullptr;
    for (const TipoServidor& linha : kTipos) {
        if (lido.palavra == QLatin1String(linha.dialeto)) {
            tipo = &linha;
            break;
        }
    }
    // A type nobody knows is refused rather than guessed: a wrong column type on the server would
    // only show later, as lost or refused data.
    if (!tipo) ArgumentoInvalido();

    QString servidor = TipoNoServidor(*tipo, lido);
    QString seguintes = PalavrasSeguintes(lido.depois);
    // A counter is already NOT NULL; the server refuses the words written twice.
    if (tipo->forma == Forma::Contador && (seguintes.toUpper() == QLatin1String("NOT NULL") ||
                                           seguintes.toUpper().startsWith(QLatin1String("NOT NULL "))))
        seguintes = seguintes.mid(8).trimmed();
    if (!seguintes.isEmpty()) servidor += QLatin1Char(' ') + seguintes;
    return nome + servidor;
}

}  // namespace Estrutura
