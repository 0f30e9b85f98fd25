/*
 * Turns an arithmetic text into SQL Server arithmetic in two passes. Dividir splits it into
 * symbols ending with a Fim marker, and Leitor reads those symbols by recursive descent, one
 * method per precedence level. Each level wraps what it builds in parentheses. AritmeticaServidor
 * runs the reader only when the text holds "/", "^", "\" or Mod, and it raises through Recusar
 * when the text cannot be read.
 */
#include "dblayer/construtores/aritmetica_servidor.h"

#include "engine/constantes.h"
#include "engine/descricoes.h"
#include "engine/erro.h"

#include <QStringList>

namespace Construtores {

namespace {

// The one failure of this file: Motor::ErroEngine with ArgumentoInvalido and the catalogue's
// description.
[[noreturn]] void Recusar() {
    throw Motor::ErroEngine(Motor::Erro::ArgumentoInvalido,
                            Motor::DescricaoErro(Motor::Erro::ArgumentoInvalido));
}

// Fim closes every symbol list, so the reader can look at s_[p_] without checking the bounds.
struct Simbolo {
    enum Tipo { Numero, Nome, Operador, Fim } tipo = Fim;
    QString texto;  // the operators upper-cased ("MOD")
};

// The expression in symbols; nothing when a character belongs to none of them.
bool Dividir(const QString& e, QList<Simbolo>& simbolos) {
    qsizetype i = 0;
    while (i < e.size()) {
        const QChar c = e[i];
        if (c.isSpace()) {
            ++i;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < e.size() && e[i + 1].isDigit())) {
            qsizetype j = i;
            while (j < e.size() && (e[j].isDigit() || e[j] == QLatin1Char('.'))) ++j;
            // An exponent is taken only when digits follow: "1e+5" is one symbol, but in "2E" the
            // "2" is a number and the "E" is read as a name.
            if (j < e.size() && (e[j] == QLatin1Char('E') || e[j] == QLatin1Char('e'))) {
                qsizetype k = j + 1;
                if (k < e.size() && (e[k] == QLatin1Char('+') || e[k] == QLatin1Char('-'))) ++k;
                if (k < e.size() && e[k].isDigit()) {
                    while (k < e.size() && e[k].isDigit()) ++k;
                    j = k;
                }
            }
            simbolos.append(Simbolo{Simbolo::Numero, e.mid(i, j - i)});
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            // Names keep dots and digits ("T.Campo1"). MOD in any case becomes the operator, so a
            // field named Mod cannot be used unbracketed.
            qsizetype j = i;
            while (j < e.size() &&
                   (e[j].isLetterOrNumber() || e[j] == QLatin1Char('_') || e[j] == QLatin1Char('.')))
                ++j;
            const QString nome = e.mid(i, j - i);
            if (nome.compare(QLatin1String("MOD"), Qt::CaseInsensitive) == 0)
                simbolos.append(Simbolo{Simbolo::Operador, QStringLiteral("MOD")});
            else
                simbolos.append(Simbolo{Simbolo::Nome, nome});
            i = j;
        } else if (c == QLatin1Char('[')) {
            // A bracketed name is kept whole, brackets included. A "[" with no "]" after it fails
            // the whole split.
            const qsizetype fecha = e.indexOf(QLatin1Char(']'), i);
            if (fecha < 0) return false;
            simbolos.append(Simbolo{Simbolo::Nome, e.mid(i, fecha - i + 1)});
            i = fecha + 1;
        } else if (QStringLiteral("+-*/\\^(),").contains(c)) {
            simbolos.append(Simbolo{Simbolo::Operador, QString(c)});
            ++i;
        } else {
            // Any other character, such as a quote, "#", "&" or "<", fails the split.
            return false;
        }
    }
    simbolos.append(Simbolo{Simbolo::Fim, {}});
    return true;
}

// Reads the dialect's precedence, highest first: ^, negation, * and /, \, Mod, + and -. Each
// operation is written between parentheses, so the server's own precedence plays no part.
class Leitor {
public:
    explicit Leitor(QList<Simbolo> simbolos) : s_(std::move(simbolos)) {}

    // Succeeds only when every symbol was used: "1 2" reads "1" and then stops at "2", so it
    // fails.
    bool Ler(QString& saida) {
        if (!Soma(saida)) return false;
        return s_[p_].tipo == Simbolo::Fim;
    }

private:
    bool E(const char* op) const {
        return s_[p_].tipo == Simbolo::Operador && s_[p_].texto == QLatin1String(op);
    }

    bool Soma(QString& saida) {
        if (!Resto(saida)) return false;
        while (E("+") || E("-")) {
            const QString op = s_[p_++].texto;
            QString direita;
            if (!Resto(direita)) return false;
            saida = QStringLiteral("(") + saida + op + direita + QStringLiteral(")");
        }
        return true;
    }
    bool Resto(QString& saida) {
        if (!Inteira(saida)) return false;
        // Mod and "\" raise as soon as they follow an operand, since the server cannot reproduce
        // them.
        if (E("MOD")) Recusar();
        return true;
    }
    bool Inteira(QString& saida) {
        if (!Produto(saida)) return false;
        if (E("\\")) Recusar();
        return true;
    }
    bool Produto(QString& saida) {
        if (!Negacao(saida)) return false;
        while (E("*") || E("/")) {
            const bool divisao = E("/");
            ++p_;
            QString direita;
            if (!Negacao(direita)) return false;
            // "10/4" gives "(CAST(10 AS FLOAT)/4)". A chain stays left to right: "8/2/2" gives
            // "(CAST((CAST(8 AS FLOAT)/2) AS FLOAT)/2)".
            saida = divisao
                        ? QStringLiteral("(CAST(") + saida + QStringLiteral(" AS FLOAT)/") + direita +
                              QStringLiteral(")")
                        : QStringLiteral("(") + saida + QStringLiteral("*") + direita + QStringLiteral(")");
        }
        return true;
    }
    bool Negacao(QString& saida) {
        // Unary minus is wrapped and unary plus is dropped. "--3" gives "(-(-3))". Because this
        // calls Potencia, "-2^2" gives "(-POWER(CAST(2 AS FLOAT),2))".
        if (E("-") || E("+")) {
            const QString op = s_[p_++].texto;
            if (!Negacao(saida)) return false;
            if (op == QLatin1String("-")) saida = QStringLiteral("(-") + saida + QStringLiteral(")");
            return true;
        }
        return Potencia(saida);
    }
    bool Potencia(QString& saida) {
        if (!Primario(saida)) return false;
        // Powers chain left to right, as the loop nests: "2^3^2" gives "POWER(CAST(POWER(CAST(2 AS
        // FLOAT),3) AS FLOAT),2)". Without a sign the exponent is a single primary, so "2^3*4"
        // multiplies the power by 4.
        while (E("^")) {
            ++p_;
            QString expoente;
            // The exponent may carry its own sign ("2^-1").
            if (E("-") || E("+")) {
                if (!Negacao(expoente)) return false;
            } else if (!Primario(expoente)) {
                return false;
            }
            saida = QStringLiteral("POWER(CAST(") + saida + QStringLiteral(" AS FLOAT),") + expoente +
                    QStringLiteral(")");
        }
        return true;
    }
    bool Primario(QString& saida) {
        const Simbolo& s = s_[p_];
        if (s.tipo == Simbolo::Numero) {
            saida = s.texto;
            ++p_;
            return true;
        }
        if (s.tipo == Simbolo::Nome) {
            saida = s.texto;
            ++p_;
            // A name followed by "(" is a function call. "F()" is read with no arguments, and each
            // argument is rewritten by the same rules.
            if (!E("(")) return true;
            // A function: its arguments are expressions of their own.
            ++p_;
            QStringList argumentos;
            if (!E(")")) {
                for (;;) {
                    QString argumento;
                    if (!Soma(argumento)) return false;
                    argumentos << argumento;
                    if (!E(",")) break;
                    ++p_;
                }
            }
            if (!E(")")) return false;
            ++p_;
            saida += QStringLiteral("(") + argumentos.join(QLatin1Char(',')) + QStringLiteral(")");
            return true;
        }
        if (E("(")) {
            ++p_;
            if (!Soma(saida)) return false;
            if (!E(")")) return false;
            ++p_;
            saida = QStringLiteral("(") + saida + QStringLiteral(")");
            return true;
        }
        // An operator or "," where an operand is due, or a ")" too many, fails the read.
        return false;
    }

    QList<Simbolo> s_;
    qsizetype p_ = 0;
};

}  // namespace

QString AritmeticaServidor(const QString& expressao) {
    QList<Simbolo> simbolos;
    const bool lido = Dividir(expressao, simbolos);
    bool diferente = false;
    // The scan is over raw characters, so a "/" inside a bracketed name also sends the whole text
    // through the reader.
    for (const QChar c : expressao)
        diferente = diferente || c == QLatin1Char('/') || c == QLatin1Char('^') || c == QLatin1Char('\\');
    if (lido) {
        for (const Simbolo& s : simbolos)
            diferente = diferente || (s.tipo == Simbolo::Operador && s.texto == QLatin1String("MOD"));
    }
    // Returned untouched, even when it could not be split: only "/", "^", "\" or Mod make a
    // rewrite necessary.
    if (!diferente) return expressao;
    if (!lido) Recusar();
    QString saida;
    if (!Leitor(simbolos).Ler(saida)) Recusar();
    return saida;
}

}  // namespace Construtores
