/*
 * Converts values between the engine's QVariant form and SQLite's storage classes, choosing the
 * rule by the field's type code. ValorParaGravar coerces and checks a value before it is stored,
 * raising through Falhar. ValorLido turns a stored value back into the field's type, and
 * ValorBruto and DefinirResultado carry values across the SQLite C API in each direction.
 * FuncaoGravar wraps ValorParaGravar as the SQL function velmo_gravar, so statement values meet
 * the same checks; statements that call it compile only on a connection where
 * RegistrarFuncoesMotor has run.
 */
#include "engine/local/dialeto/valores.h"

#include "engine/constantes.h"
#include "engine/local/dialeto/datas.h"
#include "engine/local/erros_sqlite.h"
#include "engine/valores_dialeto.h"

#include <QDateTime>
#include <QLocale>

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace Motor::Local {

namespace {

using Dialeto::TipoNumerico;

// A text read as a number: the regional reading, the one CDBL and the dialect's assignment use.
std::optional<double> TextoParaNumero(const QString& texto) {
    return Dialeto::LerNumeroRegional(texto);
}

// Any value as a double, for the numeric types; nullopt when it is no number.
std::optional<double> ComoNumero(const QVariant& valor) {
    // True becomes -1 and False 0, the dialect's Boolean numbers, so a checkbox value written to a
    // number field stores -1.
    if (valor.typeId() == QMetaType::Bool) return valor.toBool() ? -1.0 : 0.0;
    if (TipoNumerico(valor)) return valor.toDouble();
    // Dates become day numbers through DiasDeData, so a date written to a Double field stores its
    // serial day count.
    if (valor.typeId() == QMetaType::QDateTime) return DiasDeData(valor.toDateTime());
    if (valor.typeId() == QMetaType::QDate) return DiasDeData(valor.toDate().startOfDay());
    if (valor.typeId() == QMetaType::QString) {
        const QString texto = valor.toString().trimmed();
        // The text is trimmed and compared ignoring case before any numeric reading, so " TRUE "
        // gives the dialect's truth value and never a parse failure.
        if (texto.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return Dialeto::ValorVerdade(true);
        if (texto.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return Dialeto::ValorVerdade(false);
        return TextoParaNumero(texto);
    }
    return std::nullopt;
}

}  // namespace

QVariant ValorParaGravar(const DefinicaoCampo& campo, const QVariant& valor, bool emInstrucao) {
    const long erroTipo = emInstrucao ? Erro::TipoIncompativel : Erro::ConversaoDeTipo;
    const long erroEstouro = emInstrucao ? Erro::EstouroCampoNumerico : Erro::EstouroNumerico;
    // Both an invalid and a null QVariant count as null; apart from Boolean, null is passed
    // through untouched and the NOT NULL constraint in SQLite decides.
    if (!valor.isValid() || valor.isNull()) {
        // A Yes/No field holds no null: it is No.
        if (campo.tipo == dbBoolean) return QVariant(0);
        return {};
    }
    switch (campo.tipo) {
        case dbText:
        case dbMemo: {
            QString texto;
            // Each source type gets its own text form: booleans as "True"/"False", doubles
            // formatted by the dialect, dates by DataComoTexto, bytes decoded as UTF-8.
            if (valor.typeId() == QMetaType::Bool)
                texto = valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
            else if (valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float)
                texto = Dialeto::TextoDeNumero(valor.toDouble(), Dialeto::Dados());
            else if (valor.typeId() == QMetaType::QDateTime)
                texto = Dialeto::DataComoTexto(valor.toDateTime());
            else if (valor.typeId() == QMetaType::QDate)
                texto = Dialeto::DataComoTexto(valor.toDate().startOfDay());
            else if (valor.typeId() == QMetaType::QByteArray)
                texto = QString::fromUtf8(valor.toByteArray());
            else
                texto = valor.toString();
            // The limit applies only to Text fields with a positive size; Memo, and Text with size
            // 0, take any length. The size counts UTF-16 units.
            if (campo.tipo == dbText && campo.tamanho > 0 && texto.size() > campo.tamanho)
                Falhar(Erro::TextoLongoDemais);
            // Checked after conversion, so an empty byte array is rejected just like an empty
            // string.
            if (texto.isEmpty() && !campo.permiteVazio) Falhar(Erro::ComprimentoZero);
            return texto;
        }
        case dbBoolean: {
            const auto numero = ComoNumero(valor);
            if (!numero) Falhar(erroTipo);
            // Any nonzero number stores -1 and zero stores 0; for example 2.5 stores -1.
            return QVariant(*numero != 0.0 ? -1 : 0);
        }
        case dbByte:
        case dbInteger:
        case dbLong: {
            const auto numero = ComoNumero(valor);
            // NaN is refused here because every comparison with it is false, so the range test
            // below would let it through.
            if (!numero || std::isnan(*numero)) Falhar(erroTipo);
            // Whole-number fields round half to even, as the dialect's conversions do.
            const double arredondado = std::nearbyint(*numero);
            // Long uses the 32-bit range. For Byte, 254.5 rounds to 254 and is accepted, while
            // 255.5 rounds to 256 and overflows.
            double minimo = std::numeric_limits<qint32>::min(), maximo = std::numeric_limits<qint32>::max();
            if (campo.tipo == dbByte) minimo = 0, maximo = 255;
            if (campo.tipo == dbInteger) minimo = -32768, maximo = 32767;
            if (arredondado < minimo || arredondado > maximo) Falhar(erroEstouro);
            // Returned as qlonglong so DefinirResultado hands SQLite a 64-bit integer.
            return QVariant(static_cast<qlonglong>(arredondado));
        }
        case dbCurrency: {
            // A text keeps its four decimals exactly (no detour through a double).
            if (valor.typeId() == QMetaType::QString) {
                // When the text is not a Currency literal, it falls through to the numeric path
                // below.
                if (const auto moeda = Dialeto::Moeda::DeTexto(valor.toString()))
                    return QVariant(moeda->Numero());
            }
            const auto numero = ComoNumero(valor);
            if (!numero || std::isnan(*numero)) Falhar(erroTipo);
            const auto moeda = Dialeto::Moeda::DeNumero(*numero);
            // An empty result from Moeda::DeNumero is reported as an overflow.
            if (!moeda) Falhar(erroEstouro);
            return QVariant(moeda->Numero());
        }
        case dbSingle:
        case dbDouble: {
            const auto numero = ComoNumero(valor);
            if (!numero) Falhar(erroTipo);
            if (campo.tipo == dbSingle) {
                // Infinity also exceeds the float maximum and overflows. Rounding through float
                // makes the stored double carry single precision, so 0.1 stores 0.100000001490116.
                if (std::abs(*numero) > std::numeric_limits<float>::max()) Falhar(erroEstouro);
                return QVariant(static_cast<double>(static_cast<float>(*numero)));
            }
            return QVariant(*numero);
        }
        case dbDate: {
            // Text is tried as a date, then as a day number; if both fail it raises at once and
            // never reaches ComoNumero.
            if (valor.typeId() == QMetaType::QString) {
                const QString texto = valor.toString().trimmed();
                if (const auto data = TextoParaData(texto)) return QVariant(DiasDeData(*data));
                if (const auto numero = TextoParaNumero(texto)) return QVariant(*numero);
                Falhar(erroTipo);
            }
            const auto numero = ComoNumero(valor);
            if (!numero) Falhar(erroTipo);
            return QVariant(*numero);
        }
        case dbLongBinary:
            // Bytes are stored as they are; any other value is stored as its string encoded in
            // UTF-8.
            if (valor.typeId() == QMetaType::QByteArray) return valor;
            return QVariant(valor.toString().toUtf8());
        default:
            return valor;
    }
}

QVariant ValorLido(int tipo, const QVariant& bruto) {
    // A null Yes/No reads as false, matching the write rule that such a field is never null; other
    // types read null as invalid.
    if (!bruto.isValid() || bruto.isNull()) return tipo == dbBoolean ? QVariant(false) : QVariant();
    switch (tipo) {
        case dbBoolean: {
            const auto numero = ComoNumero(bruto);
            // A stored value that is not a number reads as false.
            return QVariant(numero && *numero != 0.0);
        }
        case dbByte:
        case dbInteger:
        case dbLong: {
            // A float is rounded to the nearest integer and other values are taken as integers;
            // results outside the int range stay qlonglong instead of being cut down.
            const qlonglong valor =
                bruto.typeId() == QMetaType::Double ? qRound64(bruto.toDouble()) : bruto.toLongLong();
            if (valor < std::numeric_limits<int>::min() || valor > std::numeric_limits<int>::max())
                return QVariant(valor);
            return QVariant(static_cast<int>(valor));
        }
        case dbCurrency: {
            // A value that cannot be converted, or is out of the Currency range, reads as 0.0.
            const auto moeda = Dialeto::Moeda::DeNumero(ComoNumero(bruto).value_or(0.0));
            return QVariant(moeda ? moeda->Numero() : 0.0);
        }
        case dbSingle:
        case dbDouble: {
            if (const auto numero = ComoNumero(bruto)) return QVariant(*numero);
            // A value that cannot be read as a number is returned as SQLite held it.
            return bruto;
        }
        case dbDate: {
            // A date stored as text is parsed if possible and otherwise returned raw; numbers are
            // turned from day counts into QDateTime.
            if (bruto.typeId() == QMetaType::QString) {
                if (const auto data = TextoParaData(bruto.toString())) return QVariant(*data);
                return bruto;
            }
            return QVariant(DataDeDias(bruto.toDouble()));
        }
        case dbText:
        case dbMemo:
            return QVariant(bruto.toString());
        case dbLongBinary:
            return QVariant(bruto.toByteArray());
        default:
            return bruto;
    }
}

// Integers map to Long, floats to Double and blobs to LongBinary; text, null and any other storage
// class map to Text.
int TipoDoValorBruto(const QVariant& bruto) {
    switch (bruto.typeId()) {
        case QMetaType::LongLong:
            return dbLong;
        case QMetaType::Double:
            return dbDouble;
        case QMetaType::QByteArray:
            return dbLongBinary;
        default:
            return dbText;
    }
}

// Text and blob lengths come from sqlite3_value_bytes, so no terminator is needed. The NULL
// storage class gives an invalid QVariant.
QVariant ValorBruto(sqlite3_value* valor) {
    switch (sqlite3_value_type(valor)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_value_int64(valor)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_value_double(valor));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(valor)),
                                              sqlite3_value_bytes(valor)));
        case SQLITE_BLOB:
            return QVariant(
                QByteArray(static_cast<const char*>(sqlite3_value_blob(valor)), sqlite3_value_bytes(valor)));
        default:
            return {};
    }
}

namespace {

// SQLITE_TRANSIENT makes SQLite copy the buffer, which is required because the local QByteArray is
// destroyed when this returns.
void DefinirResultado(sqlite3_context* contexto, const QVariant& valor) {
    if (!valor.isValid() || valor.isNull()) {
        sqlite3_result_null(contexto);
        return;
    }
    switch (valor.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            sqlite3_result_int64(contexto, valor.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_result_double(contexto, valor.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = valor.toByteArray();
            sqlite3_result_blob64(contexto, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray texto = valor.toString().toUtf8();
            sqlite3_result_text64(contexto, texto.constData(), texto.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
    }
}

// Arguments are value, type code, size and the allows-empty flag, and the value is checked as a
// statement value. No exception may escape into SQLite's C code, so all are caught. An ErroEngine
// becomes a "velmo:" message that NumeroDoErroSqlite decodes back to its number.
void FuncaoGravar(sqlite3_context* contexto, int, sqlite3_value** argumentos) {
    try {
        DefinicaoCampo campo;
        campo.tipo = sqlite3_value_int(argumentos[1]);
        campo.tamanho = sqlite3_value_int(argumentos[2]);
        campo.permiteVazio = sqlite3_value_int(argumentos[3]) != 0;
        DefinirResultado(contexto, ValorParaGravar(campo, ValorBruto(argumentos[0]), true));
    } catch (const ErroEngine& erro) {
        const QByteArray mensagem = MensagemErroFuncao(erro.Number(), erro.Description()).toUtf8();
        sqlite3_result_error(contexto, mensagem.constData(), static_cast<int>(mensagem.size()));
    } catch (const std::exception& erro) {
        sqlite3_result_error(contexto, erro.what(), -1);
    }
}

}  // namespace

// The argument count is fixed at 4, so a call with another count fails to compile.
// SQLITE_DETERMINISTIC lets SQLite use the function in places that require the same result for the
// same inputs.
void RegistrarFuncoesMotor(sqlite3* conexao) {
    struct Definicao {
        const char* nome;
        int argumentos;
        void (*funcao)(sqlite3_context*, int, sqlite3_value**);
    };
    static const Definicao funcoes[] = {
        {"velmo_gravar", 4, &FuncaoGravar},
    };
    for (const Definicao& definicao : funcoes) {
        const int resultado = sqlite3_create_function_v2(conexao, definicao.nome, definicao.argumentos,
                                                         SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                         definicao.funcao, nullptr, nullptr, nullptr);
        // A failed registration raises OperacaoInvalida with a message naming the function.
        if (resultado != SQLITE_OK)
            Falhar(
                Erro::OperacaoInvalida,
                QStringLiteral("Não foi possível registrar a função %1.").arg(QLatin1String(definicao.nome)));
    }
}

}  // namespace Motor::Local
