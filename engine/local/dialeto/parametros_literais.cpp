/*
 * Derives three things from a statement's tokens: the shape key that groups statements differing
 * only in their literals, the signatures that decide whether a cached translation still fits, and
 * the values bound to its parameters. ChaveDaForma replaces ordinary literals with a kind code,
 * while names, symbols and numbers too large for 64 bits stay as written. Assinatura reduces a
 * literal to what a translation depended on. ValoresDosParametros converts each recorded literal
 * token in order.
 */
#include "engine/local/dialeto/parametros_literais.h"

#include "engine/constantes.h"
#include "engine/local/conexao_sqlite.h"
#include "engine/local/dialeto/datas.h"
#include "engine/local/dialeto/faixa_prefixo.h"
#include "engine/local/erros_sqlite.h"

#include <cmath>

namespace Motor::Local {

QString Assinatura(DependenciaLiteral::Tipo tipo, const Token& literal) {
    switch (tipo) {
        case DependenciaLiteral::Tipo::Valor:
            return literal.texto;
        case DependenciaLiteral::Tipo::PrefixoIgual:
            // Only whether a range exists matters: LEFT(c, 2) = 'ab' gives '1', and a literal that
            // is only '?' leaves an empty prefix and gives '0'.
            return PrefixoDeIgualdade(literal.texto).isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
        case DependenciaLiteral::Tipo::PrefixoLike:
            // 'ab*' and 'xy*' both give '1' and share a translation; '*b' has no fixed start and
            // gives '0'.
            return PrefixoDePadrao(literal.texto).isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
        case DependenciaLiteral::Tipo::Inteiro:
            // '12' gives '1' and '1.5' gives '0'.
            return NumeroInteiro(literal.texto) ? QStringLiteral("1") : QStringLiteral("0");
    }
    return {};
}

bool NumeroInteiro(const QString& texto) {
    bool inteiro = false;
    texto.toLongLong(&inteiro);
    return inteiro;
}

bool NumeroForaDeFaixa(const QString& texto) {
    // A '.' or 'E' makes a double anyway, so only plain digits that toLongLong rejects count:
    // 9223372036854775808 does, 9223372036854775807 does not.
    for (const QChar c : texto)
        if (!c.isDigit()) return false;
    bool cabe = false;
    texto.toLongLong(&cabe);
    return !cabe;
}

QString ChaveDaForma(const std::vector<Token>& tokens) {
    QString chave;
    chave.reserve(256);
    for (const Token& token : tokens) {
        switch (token.tipo) {
            case Token::Tipo::Texto:
                chave += QLatin1Char('\x01');
                break;
            case Token::Tipo::Data:
                chave += QLatin1Char('\x02');
                break;
            case Token::Tipo::Numero:
                // Such a number stays in the SQL text, so its digits belong to the key; every
                // other number is just the code '\x04'.
                chave += NumeroForaDeFaixa(token.texto) ? QLatin1Char('\x03') + token.texto
                                                        : QString(QLatin1Char('\x04'));
                break;
            case Token::Tipo::Nome:
                // The name as written (it reaches the SQL so), brackets marked.
                chave += token.entreColchetes ? QLatin1Char('\x05') : QLatin1Char('\x06');
                chave += token.texto;
                break;
            case Token::Tipo::Simbolo:
                // The code before each symbol keeps adjacent tokens apart: '<' followed by '>' and
                // a single '<>' give different keys.
                chave += QLatin1Char('\x07');
                chave += token.texto;
                break;
            case Token::Tipo::Fim:
                break;
        }
    }
    return chave;
}

namespace {

QVariant Numero(const QString& texto) {
    bool inteiro = false;
    const qlonglong valor = texto.toLongLong(&inteiro);
    // '42' binds as an integer; '1.5' and '1E3' fail toLongLong and bind as doubles.
    if (inteiro) return valor;
    return texto.toDouble();
}

QVariant Data(const QString& texto) {
    const auto data = LiteralData(texto.trimmed());
    // An unreadable date raises SintaxeExpressao through Falhar.
    if (!data) Falhar(Erro::SintaxeExpressao);
    // As SQLite reads the day number written out: whole days are integers.
    const double dias = DiasDeData(*data);
    // A date with no time has a whole day number and binds as an integer; a time of day leaves a
    // fraction and binds as a double. The 1e15 bound keeps the cast well inside the integers a
    // double holds exactly.
    if (dias == std::floor(dias) && std::fabs(dias) < 1e15) return static_cast<qlonglong>(dias);
    return dias;
}

// A bound of a prefix test's range (faixa_prefixo.h).
TextoBruto Limite(ConversaoLiteral conversao, const QString& literal) {
    const bool like =
        conversao == ConversaoLiteral::InicioFaixaLike || conversao == ConversaoLiteral::FimFaixaLike;
    const QString prefixo = like ? PrefixoDePadrao(literal) : PrefixoDeIgualdade(literal);
    const bool inicio =
        conversao == ConversaoLiteral::InicioFaixaLike || conversao == ConversaoLiteral::InicioFaixaIgual;
    // For the prefix 'ab' the start is 'AB' and the end is 'ab' followed by the byte 0xFF.
    return {inicio ? InicioDaFaixa(prefixo) : FimDaFaixa(prefixo)};
}

}  // namespace

std::vector<QVariant> ValoresDosParametros(const std::vector<ParametroLiteral>& parametros,
                                           const std::vector<Token>& tokens) {
    std::vector<QVariant> valores;
    valores.reserve(parametros.size());
    for (const ParametroLiteral& parametro : parametros) {
        // parametro.token indexes this statement's tokens, which have the shape the parameters
        // were recorded for.
        const QString& texto = tokens[parametro.token].texto;
        switch (parametro.conversao) {
            case ConversaoLiteral::Texto:
                valores.emplace_back(texto);
                break;
            case ConversaoLiteral::Numero:
                valores.push_back(Numero(texto));
                break;
            case ConversaoLiteral::Data:
                valores.push_back(Data(texto));
                break;
            case ConversaoLiteral::InicioFaixaIgual:
            case ConversaoLiteral::FimFaixaIgual:
            case ConversaoLiteral::InicioFaixaLike:
            case ConversaoLiteral::FimFaixaLike:
                valores.push_back(QVariant::fromValue(Limite(parametro.conversao, texto)));
                break;
        }
    }
    return valores;
}

}  // namespace Motor::Local
