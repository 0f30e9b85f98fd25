// Chains of one operator (a + b + c ..., a & b & c ..., a ^ b ^ c ...) as one call, however long:
// the translator writes velmo_cadeia instead of one nested call per operator, which SQLite's
// parser refuses past some thirty levels. SQLite passes at most 127 arguments to a call, so a long
// chain reaches velmo_cadeia packed in lists (velmo_lista), a tree a few levels deep.
//
//   velmo_cadeia(operation, level, a1, a2, ...)
//     operation: '&' joins texts; '^' raises left to right; '+' followed by one letter per step,
//                'd' for the + of velmo_soma or 'm' for the exact Currency + of velmo_moeda_soma
//                (which the translator decides per step from the operands' types);
//     level:     0 when a1, a2, ... are the values, 1 when they are lists of them.
//   velmo_lista(level, a1, a2, ...): the values (level 0) or the values of the lists (level 1), in
//     order, as one list: a BLOB the two functions alone read.
// The result is the one the nested two-operand calls give, step by step from the left.

#include "engine/local/funcoes/comum.h"

#include <cstring>
#include <vector>

namespace Motor::Local {

Valor LerValor(sqlite3_value* valor) {
    Valor copia;
    copia.tipo = sqlite3_value_type(valor);
    switch (copia.tipo) {
        case SQLITE_INTEGER:
            copia.inteiro = sqlite3_value_int64(valor);
            break;
        case SQLITE_FLOAT:
            copia.real = sqlite3_value_double(valor);
            break;
        case SQLITE_TEXT: {
            const auto* texto = reinterpret_cast<const char*>(sqlite3_value_text(valor));
            copia.bytes.assign(texto ? texto : "", size_t(sqlite3_value_bytes(valor)));
            break;
        }
        case SQLITE_BLOB: {
            const auto* dados = static_cast<const char*>(sqlite3_value_blob(valor));
            const size_t tamanho = size_t(sqlite3_value_bytes(valor));
            if (dados) copia.bytes.assign(dados, tamanho);
            break;
        }
        default:
            copia.tipo = SQLITE_NULL;
            break;
    }
    return copia;
}

void ResultadoValor(sqlite3_context* contexto, const Valor& valor) {
    switch (valor.tipo) {
        case SQLITE_INTEGER:
            return sqlite3_result_int64(contexto, valor.inteiro);
        case SQLITE_FLOAT:
            return sqlite3_result_double(contexto, valor.real);
        case SQLITE_TEXT:
            return sqlite3_result_text64(contexto, valor.bytes.empty() ? "" : valor.bytes.data(),
                                         valor.bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        case SQLITE_BLOB:
            return sqlite3_result_blob64(contexto, valor.bytes.empty() ? "" : valor.bytes.data(),
                                         valor.bytes.size(), SQLITE_TRANSIENT);
        default:
            return sqlite3_result_null(contexto);
    }
}

namespace {

// A list: for each value its type byte, then 8 bytes (INTEGER, FLOAT) or an 8-byte length and the
// bytes (TEXT, BLOB); NULL has nothing more. Lists join by putting one after the other.
void Acrescentar(std::string& lista, sqlite3_value* valor) {
    const int tipo = sqlite3_value_type(valor);
    lista.push_back(char(tipo));
    switch (tipo) {
        case SQLITE_INTEGER: {
            const long long inteiro = sqlite3_value_int64(valor);
            lista.append(reinterpret_cast<const char*>(&inteiro), sizeof inteiro);
            break;
        }
        case SQLITE_FLOAT: {
            const double real = sqlite3_value_double(valor);
            lista.append(reinterpret_cast<const char*>(&real), sizeof real);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const char* dados = tipo == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(valor))
                                                    : static_cast<const char*>(sqlite3_value_blob(valor));
            const unsigned long long tamanho = static_cast<unsigned long long>(sqlite3_value_bytes(valor));
            lista.append(reinterpret_cast<const char*>(&tamanho), sizeof tamanho);
            if (dados) lista.append(dados, size_t(tamanho));
            break;
        }
        default:
            break;
    }
}

void LerLista(sqlite3_value* lista, std::vector<Valor>& valores) {
    if (sqlite3_value_type(lista) != SQLITE_BLOB) ErroArgumento();
    const auto* p = static_cast<const char*>(sqlite3_value_blob(lista));
    const size_t tamanho = size_t(sqlite3_value_bytes(lista));
    size_t i = 0;
    const auto ler = [&](void* destino, size_t bytes) {
        if (tamanho - i < bytes) ErroArgumento();
        std::memcpy(destino, p + i, bytes);
        i += bytes;
    };
    while (i < tamanho) {
        Valor valor;
        valor.tipo = static_cast<unsigned char>(p[i++]);
        switch (valor.tipo) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                ler(&valor.inteiro, sizeof valor.inteiro);
                break;
            case SQLITE_FLOAT:
                ler(&valor.real, sizeof valor.real);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                unsigned long long bytes = 0;
                ler(&bytes, sizeof bytes);
                if (tamanho - i < bytes) ErroArgumento();
                valor.bytes.assign(p + i, size_t(bytes));
                i += size_t(bytes);
                break;
            }
            default:
                ErroArgumento();
        }
        valores.push_back(std::move(valor));
    }
}

int Nivel(sqlite3_value* nivel) {
    if (sqlite3_value_type(nivel) != SQLITE_INTEGER) ErroArgumento();
    const long long n = sqlite3_value_int64(nivel);
    if (n != 0 && n != 1) ErroArgumento();
    return int(n);
}

// The text & writes for a value: numbers as the dialect writes them.
void AcrescentarTexto(std::string& texto, const Valor& valor) {
    switch (valor.tipo) {
        case SQLITE_INTEGER:
            texto += std::to_string(valor.inteiro);
            break;
        case SQLITE_FLOAT:
            texto += TextoDeNumero(valor.real, Dados()).toStdString();
            break;
        default:
            texto += valor.bytes;
            break;
    }
}

}  // namespace

void Func_Lista(sqlite3_context* contexto, int argc, sqlite3_value** argv) {
    if (argc < 1) ErroArgumento();
    const int nivel = Nivel(argv[0]);
    std::string lista;
    for (int i = 1; i < argc; ++i) {
        if (nivel == 0) {
            Acrescentar(lista, argv[i]);
        } else {
            if (sqlite3_value_type(argv[i]) != SQLITE_BLOB) ErroArgumento();
            const auto* outra = static_cast<const char*>(sqlite3_value_blob(argv[i]));
            if (outra) lista.append(outra, size_t(sqlite3_value_bytes(argv[i])));
        }
        ExigirTamanho(contexto, lista.size());
    }
    sqlite3_result_blob64(contexto, lista.empty() ? "" : lista.data(), lista.size(), SQLITE_TRANSIENT);
}

void Func_Cadeia(sqlite3_context* contexto, int argc, sqlite3_value** argv) {
    if (argc < 3 || sqlite3_value_type(argv[0]) != SQLITE_TEXT) ErroArgumento();
    const std::string operacao(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                               size_t(sqlite3_value_bytes(argv[0])));
    const int nivel = Nivel(argv[1]);
    std::vector<Valor> valores;
    valores.reserve(size_t(argc - 2));
    for (int i = 2; i < argc; ++i) {
        if (nivel == 0)
            valores.push_back(LerValor(argv[i]));
        else
            LerLista(argv[i], valores);
    }
    if (operacao.empty() || valores.empty()) ErroArgumento();
    switch (operacao[0]) {
        case '&': {
            // Null counts as the empty text beside a value; only nulls give null.
            std::string texto;
            bool algum = false;
            for (const Valor& valor : valores) {
                if (valor.tipo == SQLITE_NULL) continue;
                algum = true;
                AcrescentarTexto(texto, valor);
                ExigirTamanho(contexto, texto.size());
            }
            if (!algum) return sqlite3_result_null(contexto);
            Valor resultado;
            resultado.tipo = SQLITE_TEXT;
            resultado.bytes = std::move(texto);
            return ResultadoValor(contexto, resultado);
        }
        case '^': {
            Valor resultado = std::move(valores[0]);
            for (size_t i = 1; i < valores.size(); ++i) resultado = Elevar(resultado, valores[i]);
            return ResultadoValor(contexto, resultado);
        }
        case '+': {
            if (operacao.size() != valores.size()) ErroArgumento();  // one letter per step
            Valor resultado = std::move(valores[0]);
            for (size_t i = 1; i < valores.size(); ++i) {
                if (operacao[i] == 'd' && resultado.tipo == SQLITE_TEXT && valores[i].tipo == SQLITE_TEXT)
                    resultado.bytes += valores[i].bytes;  // two texts join: in place, not copied again
                else if (operacao[i] == 'm')
                    resultado = SomarMoeda(resultado, valores[i]);
                else if (operacao[i] == 'd')
                    resultado = Somar(resultado, valores[i]);
                else
                    ErroArgumento();
                if (resultado.tipo == SQLITE_TEXT) ExigirTamanho(contexto, resultado.bytes.size());
            }
            return ResultadoValor(contexto, resultado);
        }
        default:
            ErroArgumento();
    }
}

}  // namespace Motor::Local
