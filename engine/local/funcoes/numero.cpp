// Number functions of the dialect and the arithmetic operators the translator emits as functions
// (+, Mod, \).

#include "engine/local/funcoes/comum.h"

#include <cmath>
#include <limits>

namespace Motor::Local {

namespace {

constexpr double LimiteInteiroExato = 9007199254740992.0;  // 2^53

// A double that holds a whole number goes back to SQLite as an integer.
void ResultadoNumero(sqlite3_context* contexto, double numero) {
    if (numero == std::trunc(numero) && std::fabs(numero) < LimiteInteiroExato)
        sqlite3_result_int64(contexto, static_cast<long long>(numero));
    else
        sqlite3_result_double(contexto, numero);
}

// Operands of Mod and \: rounded half to even to whole numbers.
long long OperandoInteiro(sqlite3_value* valor) {
    const long long n = InteiroDe(valor);
    return n;
}

}  // namespace

// INT(x): the largest whole number not above x (INT(-2.5) is -3).
void Func_Int(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_value(contexto, argv[0]);
    ResultadoNumero(contexto, std::floor(NumeroDe(argv[0])));
}

void Func_Abs(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const long long n = sqlite3_value_int64(argv[0]);
        if (n == std::numeric_limits<long long>::min()) return sqlite3_result_double(contexto, -double(n));
        return sqlite3_result_int64(contexto, n < 0 ? -n : n);
    }
    sqlite3_result_double(contexto, std::fabs(NumeroDe(argv[0])));
}

// ROUND(x [, decimals]): half to even, as the dialect rounds (ROUND(2.5) is 2, ROUND(3.5) is 4).
void Func_Round(sqlite3_context* contexto, int argc, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    long long casas = 0;
    if (argc > 1) {
        if (Nulo(argv[1])) ErroUsoInvalidoDeNull();
        casas = InteiroDe(argv[1]);
        if (casas < 0 || casas > 22) ErroArgumento();
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_value(contexto, argv[0]);
    sqlite3_result_double(contexto, Dialeto::ArredondarCasas(NumeroDe(argv[0]), int(casas)));
}

// VAL(s): the number at the start of the text, reading past spaces, tabs and line breaks, with a
// point as decimal separator whatever the locale; &H and &O prefixes; 0 when there is none.
void Func_Val(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    if (Numerico(argv[0])) return sqlite3_result_double(contexto, sqlite3_value_double(argv[0]));
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    // the characters that count, blanks dropped
    std::string limpo;
    limpo.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        limpo.push_back(c);
    }
    if (limpo.size() >= 2 && limpo[0] == '&') {
        const char tipo = char(limpo[1] | 0x20);
        const int base = tipo == 'h' ? 16 : tipo == 'o' ? 8 : 0;
        if (base == 0) return sqlite3_result_double(contexto, 0);
        unsigned long long valor = 0;
        size_t i = 2;
        for (; i < limpo.size(); ++i) {
            const char c = char(limpo[i] | 0x20);
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = 10 + c - 'a';
            else
                break;
            if (d >= base) break;
            valor = valor * unsigned(base) + unsigned(d);
            if (valor > 0xFFFFFFFFull) ErroEstouro();
        }
        const size_t digitos = i - 2;
        double resultado;
        if (valor <= 0xFFFF && ((base == 16 && digitos <= 4) || (base == 8 && digitos <= 6)))
            resultado = double(static_cast<qint16>(static_cast<quint16>(valor)));
        else
            resultado = double(static_cast<qint32>(static_cast<quint32>(valor)));
        return sqlite3_result_double(contexto, resultado);
    }
    // sign, digits, point, digits, exponent: the longest valid prefix, read with a point
    bool digito = false;
    const double valor = Dialeto::LerPrefixoInvariante(limpo.data(), limpo.data() + limpo.size(), &digito);
    if (!digito) return sqlite3_result_double(contexto, 0);
    if (!std::isfinite(valor)) ErroEstouro();
    sqlite3_result_double(contexto, valor);
}

void Func_IsNumeric(sqlite3_context* contexto, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return ResultadoBooleano(contexto, true);
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
            const QString texto = QString::fromUtf8(p, sqlite3_value_bytes(argv[0]));
            return ResultadoBooleano(contexto, LerNumeroRegional(texto, Dados()).has_value());
        }
        default:
            return ResultadoBooleano(contexto, false);
    }
}

// velmo_soma(a, b), the + operator: numbers add, two texts join, a text with a number is read as a
// number; null gives null.
Valor Somar(const Valor& a, const Valor& b) {
    Valor resultado;
    if (a.tipo == SQLITE_NULL || b.tipo == SQLITE_NULL) return resultado;
    if (a.tipo == SQLITE_TEXT && b.tipo == SQLITE_TEXT) {
        resultado.tipo = SQLITE_TEXT;
        resultado.bytes.reserve(a.bytes.size() + b.bytes.size());
        resultado.bytes.append(a.bytes).append(b.bytes);
        return resultado;
    }
    if (a.tipo == SQLITE_INTEGER && b.tipo == SQLITE_INTEGER &&
        !__builtin_add_overflow(a.inteiro, b.inteiro, &resultado.inteiro)) {
        resultado.tipo = SQLITE_INTEGER;
        return resultado;
    }
    const double soma = NumeroDe(a) + NumeroDe(b);
    // A double that holds a whole number goes back as an integer when no operand was a double.
    if ((a.tipo == SQLITE_INTEGER || a.tipo == SQLITE_TEXT) &&
        (b.tipo == SQLITE_INTEGER || b.tipo == SQLITE_TEXT) && soma == std::trunc(soma) &&
        std::fabs(soma) < LimiteInteiroExato) {
        resultado.tipo = SQLITE_INTEGER;
        resultado.inteiro = static_cast<long long>(soma);
        return resultado;
    }
    resultado.tipo = SQLITE_FLOAT;
    resultado.real = soma;
    return resultado;
}

void Func_Soma(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0]) || Nulo(argv[1])) return sqlite3_result_null(contexto);
    ResultadoValor(contexto, Somar(LerValor(argv[0]), LerValor(argv[1])));
}

// velmo_divide(a, b), the / operator: always floating point; a zero divisor is error 11, as \ and
// Mod raise it.
void Func_Divide(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0]) || Nulo(argv[1])) return sqlite3_result_null(contexto);
    const double a = NumeroDe(argv[0]), b = NumeroDe(argv[1]);
    if (b == 0) ErroDivisaoPorZero();
    const double resultado = a / b;
    if (!std::isfinite(resultado)) ErroEstouro();
    sqlite3_result_double(contexto, resultado);
}

// velmo_potencia(a, b), the ^ operator: 0 to a negative power divides by zero, a negative number
// to a fractional power is an invalid argument.
Valor Elevar(const Valor& a, const Valor& b) {
    Valor resultado;
    if (a.tipo == SQLITE_NULL || b.tipo == SQLITE_NULL) return resultado;
    const double base = NumeroDe(a), expoente = NumeroDe(b);
    if (base == 0 && expoente < 0) ErroDivisaoPorZero();
    if (base < 0 && expoente != std::trunc(expoente)) ErroArgumento();
    resultado.tipo = SQLITE_FLOAT;
    resultado.real = std::pow(base, expoente);
    if (!std::isfinite(resultado.real)) ErroEstouro();
    return resultado;
}

void Func_Potencia(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0]) || Nulo(argv[1])) return sqlite3_result_null(contexto);
    ResultadoValor(contexto, Elevar(LerValor(argv[0]), LerValor(argv[1])));
}

// velmo_mod(a, b): a Mod b on whole numbers (operands rounded), with the sign of a.
void Func_Mod(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0]) || Nulo(argv[1])) return sqlite3_result_null(contexto);
    const long long a = OperandoInteiro(argv[0]), b = OperandoInteiro(argv[1]);
    if (b == 0) ErroDivisaoPorZero();
    if (b == -1) return sqlite3_result_int64(contexto, 0);
    sqlite3_result_int64(contexto, a % b);
}

// velmo_divint(a, b): a \ b, the whole quotient of the rounded operands, truncated toward zero.
void Func_DivInt(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0]) || Nulo(argv[1])) return sqlite3_result_null(contexto);
    const long long a = OperandoInteiro(argv[0]), b = OperandoInteiro(argv[1]);
    if (b == 0) ErroDivisaoPorZero();
    if (b == -1 && a == std::numeric_limits<long long>::min()) ErroEstouro();
    sqlite3_result_int64(contexto, a / b);
}

// FIX(x): the whole part, toward zero (FIX(-2.5) is -2).
void Func_Fix(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_value(contexto, argv[0]);
    ResultadoNumero(contexto, std::trunc(NumeroDe(argv[0])));
}

void Func_Sgn(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    const double numero = NumeroDe(argv[0]);
    sqlite3_result_int(contexto, numero > 0 ? 1 : numero < 0 ? -1 : 0);
}

}  // namespace Motor::Local
