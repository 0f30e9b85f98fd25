/*
 * Turns server columns into engine fields and back. TipoMotorDe and MapearTipo give a column its
 * engine type, size and attributes. LerValor reads one column of the current row with SQLGetData,
 * in the C form that the engine type and SQL type call for, and ConverterParaTipo turns an
 * assigned value into a field's type. Parametros collects values as input parameters, and
 * SQLBindParameter keeps pointers into its items until the statement runs. Exact numerics
 * (decimal, numeric) travel as text in both directions, and long texts and binaries are read in
 * chunks until the driver stops truncating.
 */
#include "engine/odbc/tipos.h"

#include "engine/constantes.h"
#include "engine/descricoes.h"
#include "engine/erro.h"
#include "engine/odbc/diagnostico.h"
#include "engine/valores_dialeto.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>

namespace Motor::Odbc {

namespace {

using Dialeto::DataDeDias;
using Dialeto::DiaZero;

constexpr SQLSMALLINT kSqlServerHora2 = -154;    // time(n) of SQL Server's own driver
constexpr SQLSMALLINT kSqlServerComFuso = -155;  // datetimeoffset

// Raises the engine error of that number with its standard description and never returns, so a
// branch that calls it needs no return value.
[[noreturn]] void Falhar(long numero) {
    throw ErroEngine(numero, DescricaoErro(numero));
}

// The character SQL types, narrow and wide. Adicionar uses this to size a bound parameter for a
// text column.
bool Texto(SQLSMALLINT t) {
    return t == SQL_CHAR || t == SQL_VARCHAR || t == SQL_LONGVARCHAR || t == SQL_WCHAR || t == SQL_WVARCHAR ||
           t == SQL_WLONGVARCHAR;
}

// Fixed-length char/nchar only: MapearTipo marks these Text columns dbFixedField instead of
// dbVariableField.
bool TextoFixo(SQLSMALLINT t) {
    return t == SQL_CHAR || t == SQL_WCHAR;
}

bool Decimal(SQLSMALLINT t) {
    return t == SQL_DECIMAL || t == SQL_NUMERIC;
}

// Takes in the ODBC 2 date codes and the two SQL Server codes, so TipoMotorDe maps every one of
// them to dbDate.
bool DataOuHora(SQLSMALLINT t) {
    return t == SQL_TYPE_DATE || t == SQL_TYPE_TIME || t == SQL_TYPE_TIMESTAMP || t == SQL_DATE ||
           t == SQL_TIME || t == SQL_TIMESTAMP || t == kSqlServerHora2 || t == kSqlServerComFuso;
}

// Checks an SQLGetData result; SQL_NO_DATA is left to the caller.
void VerificarLeitura(SQLRETURN r, SQLHSTMT comando) {
    if (!Sucesso(r) && r != SQL_NO_DATA) Verificar(r, SQL_HANDLE_STMT, comando);
}

// Reads a text column in chunks of 4096 units and appends each until a call returns the rest. A
// NULL gives an invalid QVariant, and a zero-length value gives an empty, non-null string.
QVariant LerTexto(SQLHSTMT comando, SQLUSMALLINT numero) {
    std::vector<SQLWCHAR> buffer(4096);
    // Buffer length in bytes, as SQLGetData takes it for SQL_C_WCHAR.
    const SQLLEN bytes = static_cast<SQLLEN>(buffer.size() * sizeof(SQLWCHAR));
    QString texto;
    bool algum = false;
    for (;;) {
        SQLLEN indicador = 0;
        const SQLRETURN r = SQLGetData(comando, numero, SQL_C_WCHAR, buffer.data(), bytes, &indicador);
        // SQL_NO_DATA after a chunk has been read means the whole value is already in texto.
        if (r == SQL_NO_DATA) break;
        VerificarLeitura(r, comando);
        if (indicador == SQL_NULL_DATA) return {};
        algum = true;
        // The value was truncated when its total (or SQL_NO_TOTAL) does not fit in the buffer less
        // its terminator. For example, 5000 characters are 10000 bytes, more than 8190, so the
        // first call takes 4095 characters and a second call takes the remaining 905.
        const bool truncado = r == SQL_SUCCESS_WITH_INFO &&
                              (indicador == SQL_NO_TOTAL || indicador > bytes - SQLLEN(sizeof(SQLWCHAR)));
        if (truncado) {
            // Every unit except the last, which holds the null terminator.
            texto += TextoQt(buffer.data(), static_cast<qsizetype>(buffer.size()) - 1);
            continue;
        }
        // The last chunk: the indicator counts the bytes that remain, so halving it gives the
        // number of characters.
        texto += TextoQt(buffer.data(), static_cast<qsizetype>(indicador / SQLLEN(sizeof(SQLWCHAR))));
        break;
    }
    // The very first call returned SQL_NO_DATA, so nothing was read: treated as NULL.
    if (!algum) return {};
    // A zero-length value leaves texto null; an empty literal keeps it apart from NULL.
    if (texto.isNull()) texto = QStringLiteral("");
    return texto;
}

// Runs the same chunked loop as LerTexto with 8192-byte chunks, but there is no terminator to
// leave out, so a truncated chunk is appended whole.
QVariant LerBinario(SQLHSTMT comando, SQLUSMALLINT numero) {
    QByteArray buffer(8192, Qt::Uninitialized);
    QByteArray dados;
    bool algum = false;
    for (;;) {
        SQLLEN indicador = 0;
        const SQLRETURN r =
            SQLGetData(comando, numero, SQL_C_BINARY, buffer.data(), buffer.size(), &indicador);
        if (r == SQL_NO_DATA) break;
        VerificarLeitura(r, comando);
        if (indicador == SQL_NULL_DATA) return {};
        algum = true;
        const bool truncado =
            r == SQL_SUCCESS_WITH_INFO && (indicador == SQL_NO_TOTAL || indicador > buffer.size());
        if (truncado) {
            dados += buffer;
            continue;
        }
        dados += buffer.left(indicador);
        break;
    }
    // As in LerTexto, a value with no data at all reads as NULL.
    if (!algum) return {};
    return dados;
}

// A text written to a Date field: the server's invariant form (a value read back from it), or a
// text a caller assigns, read as the dialect reads a date.
std::optional<QDateTime> TextoParaData(const QString& texto) {
    // The invariant form is tried first, so a value read back from the server parses the same
    // under any regional settings. The regional reading is used only after that fails.
    auto civil = Dialeto::LerDataInvariante(texto);
    if (!civil) civil = Dialeto::LerDataRegional(texto);
    // Neither form parsed, and the caller raises the conversion error.
    if (!civil) return std::nullopt;
    return Dialeto::DataHoraDeCivil(*civil);
}

// Some drivers (psqlODBC among them) write an exact numeric as text through the C library's locale,
// so under a decimal-comma locale "12.3456" arrives as "12,3456". A decimal text has no grouping, so a
// lone comma can only be the decimal separator.
QString TextoDecimalDoDriver(QString texto) {
    // Only a text with no point and exactly one comma is changed: "12,3456" becomes "12.3456". A
    // text such as "12.3456" or "1,2,3" is passed on unchanged to the invariant reader.
    if (!texto.contains(QLatin1Char('.')) && texto.count(QLatin1Char(',')) == 1)
        texto.replace(QLatin1Char(','), QLatin1Char('.'));
    return texto;
}

double ParaNumero(const QVariant& valor) {
    switch (valor.metaType().id()) {
        case QMetaType::Bool:
            return valor.toBool() ? -1.0 : 0.0;  // True is -1 to the engine
        case QMetaType::QDateTime:
            return Dialeto::DiasDeData(valor.toDateTime());
        case QMetaType::QDate:
            // A date alone counts as midnight of that day, so its day number has no fraction.
            return Dialeto::DiasDeData(valor.toDate().startOfDay());
        case QMetaType::QString: {
            auto v = Dialeto::LerNumeroRegional(valor.toString());
            if (!v) Falhar(Erro::ConversaoDeTipo);
            return *v;
        }
        default:
            break;
    }
    bool ok = false;
    const double v = valor.toDouble(&ok);
    if (!ok) Falhar(Erro::ConversaoDeTipo);
    return v;
}

}  // namespace

int TipoMotorDe(SQLSMALLINT tipoSql, SQLULEN tamanho, SQLSMALLINT digitos) {
    switch (tipoSql) {
        case SQL_BIT:
            return dbBoolean;
        case SQL_TINYINT:
            return dbByte;
        case SQL_SMALLINT:
            return dbInteger;
        case SQL_INTEGER:
            return dbLong;
        case SQL_BIGINT:
            // bigint maps to Double; a value above 2^53 can lose precision in the double.
            return dbDouble;
        case SQL_REAL:
            return dbSingle;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return dbDouble;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            // money (19,4) and smallmoney (10,4) are the server's currency types.
            if (digitos == 4 && (tamanho == 19 || tamanho == 10)) return dbCurrency;
            return dbDouble;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return dbLongBinary;
        case SQL_LONGVARCHAR:
        case SQL_WLONGVARCHAR:
            return dbMemo;
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
            // A size from 1 to 255 is Text; a size of 0 or anything larger is Memo. For example,
            // varchar(255) is Text and varchar(256) is Memo.
            return (tamanho > 0 && tamanho <= 255) ? dbText : dbMemo;
        default:
            break;
    }
    // Date and time codes, including the driver-specific ones, are checked after the switch; any
    // other code is shown as Text.
    if (DataOuHora(tipoSql)) return dbDate;
    return dbText;
}

// Sizes follow the engine's storage. Text keeps the column's character size, or 255 when the
// driver gave none, and Memo and long binary report 0.
void MapearTipo(Coluna& coluna) {
    coluna.tipoMotor = TipoMotorDe(coluna.tipoSql, coluna.tamanhoColuna, coluna.digitos);
    switch (coluna.tipoMotor) {
        case dbBoolean:
        case dbByte:
            coluna.tamanhoMotor = 1;
            break;
        case dbInteger:
            coluna.tamanhoMotor = 2;
            break;
        case dbLong:
        case dbSingle:
            coluna.tamanhoMotor = 4;
            break;
        case dbCurrency:
        case dbDouble:
        case dbDate:
            coluna.tamanhoMotor = 8;
            break;
        case dbText:
            coluna.tamanhoMotor = static_cast<long>(coluna.tamanhoColuna > 0 ? coluna.tamanhoColuna : 255);
            break;
        default:
            coluna.tamanhoMotor = 0;
            break;
    }
    // Every server column starts out updatable. It is variable-length for varchar-like Text, Memo
    // and long binary, and fixed for everything else, char/nchar Text included.
    long atributos = dbUpdatableField;
    atributos |= (coluna.tipoMotor == dbText && !TextoFixo(coluna.tipoSql)) || coluna.tipoMotor == dbMemo ||
                         coluna.tipoMotor == dbLongBinary
                     ? dbVariableField
                     : dbFixedField;
    // In this mapping, autoIncremento affects only this flag.
    if (coluna.autoIncremento) atributos |= dbAutoIncrField;
    coluna.atributosMotor = atributos;
}

// Chooses the C type from tipoMotor, and within that from tipoSql, so each column is read once in
// a single form; a NULL gives an invalid QVariant.
QVariant LerValor(SQLHSTMT comando, SQLUSMALLINT numero, const Coluna& coluna) {
    SQLLEN indicador = 0;
    switch (coluna.tipoMotor) {
        case dbBoolean: {
            unsigned char v = 0;
            VerificarLeitura(SQLGetData(comando, numero, SQL_C_BIT, &v, sizeof v, &indicador), comando);
            if (indicador == SQL_NULL_DATA) return {};
            return v != 0;
        }
        case dbByte:
        case dbInteger:
        // Byte, Integer and Long are all read as a 32-bit signed integer and returned as int.
        case dbLong: {
            SQLINTEGER v = 0;
            VerificarLeitura(SQLGetData(comando, numero, SQL_C_SLONG, &v, sizeof v, &indicador), comando);
            if (indicador == SQL_NULL_DATA) return {};
            return static_cast<int>(v);
        }
        case dbSingle:
        case dbDouble:
        case dbCurrency: {
            // bigint is read as a 64-bit integer and only then turned into a double, so the driver
            // makes no float conversion of its own.
            if (coluna.tipoSql == SQL_BIGINT) {
                SQLBIGINT v = 0;
                VerificarLeitura(SQLGetData(comando, numero, SQL_C_SBIGINT, &v, sizeof v, &indicador),
                                 comando);
                if (indicador == SQL_NULL_DATA) return {};
                return static_cast<double>(v);
            }
            if (Decimal(coluna.tipoSql)) {
                // Exact numerics travel as text, so no driver rounds them through a float on the way.
                const QVariant lido = LerTexto(comando, numero);
                if (lido.isNull()) return {};
                const QString texto = TextoDecimalDoDriver(lido.toString());
                // Currency parses the decimal text exactly, rounding half to even past four
                // decimals, without passing through a double.
                if (coluna.tipoMotor == dbCurrency) {
                    const auto moeda = Dialeto::Moeda::DeTextoInvariante(texto);
                    if (!moeda) Falhar(Erro::ConversaoDeTipo);
                    return moeda->Numero();
                }
                const auto v = Dialeto::LerNumeroInvariante(texto);
                if (!v) Falhar(Erro::ConversaoDeTipo);
                return *v;
            }
            double v = 0;
            VerificarLeitura(SQLGetData(comando, numero, SQL_C_DOUBLE, &v, sizeof v, &indicador), comando);
            if (indicador == SQL_NULL_DATA) return {};
            // Currency read from a float column: a value outside the currency range raises the
            // overflow error.
            if (coluna.tipoMotor == dbCurrency) {
                const auto moeda = Dialeto::Moeda::DeNumero(v);
                if (!moeda) Falhar(Erro::EstouroNumerico);
                return moeda->Numero();
            }
            return v;
        }
        case dbDate: {
            // Time-only types are read as a time on DiaZero, so their day number is only the
            // fraction.
            if (coluna.tipoSql == SQL_TYPE_TIME || coluna.tipoSql == SQL_TIME ||
                coluna.tipoSql == kSqlServerHora2) {
                SQL_TIME_STRUCT h{};
                VerificarLeitura(SQLGetData(comando, numero, SQL_C_TYPE_TIME, &h, sizeof h, &indicador),
                                 comando);
                if (indicador == SQL_NULL_DATA) return {};
                return QDateTime(DiaZero(), QTime(h.hour, h.minute, h.second));
            }
            SQL_TIMESTAMP_STRUCT t{};
            VerificarLeitura(SQLGetData(comando, numero, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &indicador),
                             comando);
            if (indicador == SQL_NULL_DATA) return {};
            // fraction is in nanoseconds, and dividing by 1000000 keeps milliseconds: 123456789
            // becomes 123.
            return QDateTime(QDate(t.year, t.month, t.day),
                             QTime(t.hour, t.minute, t.second, static_cast<int>(t.fraction / 1000000)));
        }
        case dbLongBinary:
            return LerBinario(comando, numero);
        default:
            // Text, Memo and any other engine type are read as text.
            return LerTexto(comando, numero);
    }
}

// An invalid or null value stays null for every type. Otherwise each branch either returns a value
// of the target type or raises.
QVariant ConverterParaTipo(const QVariant& valor, int tipoMotor, long tamanho) {
    if (valor.isNull() || !valor.isValid()) return {};
    switch (tipoMotor) {
        case dbBoolean: {
            if (valor.metaType().id() == QMetaType::QString) {
                // A Boolean from text accepts numbers (non-zero is true) and the true/false words;
                // any other text is a conversion error.
                const auto verdade = Dialeto::TextoComoVerdade(valor.toString());
                if (!verdade) Falhar(Erro::ConversaoDeTipo);
                return *verdade;
            }
            // A value that is not text goes through ParaNumero, so a date or number is true when
            // non-zero.
            return ParaNumero(valor) != 0.0;
        }
        case dbByte:
        case dbInteger:
        case dbLong: {
            // Rounded half to even, as the engine's integer conversion does.
            const double v = std::nearbyint(ParaNumero(valor));
            // Range per type: Byte 0..255, Integer 16-bit, Long 32-bit. The check comes after
            // rounding, so 255.5 rounds to 256 and overflows, while 254.5 rounds to 254.
            const double minimo = tipoMotor == dbByte ? 0 : tipoMotor == dbInteger ? -32768 : -2147483648.0;
            const double maximo = tipoMotor == dbByte ? 255 : tipoMotor == dbInteger ? 32767 : 2147483647.0;
            // Written as a negation so a NaN, which fails both comparisons, also raises the
            // overflow error.
            if (!(v >= minimo && v <= maximo)) Falhar(Erro::EstouroNumerico);
            return static_cast<int>(v);
        }
        case dbSingle:
        case dbDouble:
            // Single is not narrowed here; both types return the full double.
            return ParaNumero(valor);
        case dbCurrency: {
            // A text is parsed straight to currency in the regional form; any other value goes
            // through ParaNumero and DeNumero.
            const auto moeda = valor.metaType().id() == QMetaType::QString
                                   ? Dialeto::Moeda::DeTexto(valor.toString())
                                   : Dialeto::Moeda::DeNumero(ParaNumero(valor));
            if (!moeda) {
                ParaNumero(valor);  // a text that is no number is a conversion error
                Falhar(Erro::EstouroNumerico);
            }
            return moeda->Numero();
        }
        case dbDate: {
            switch (valor.metaType().id()) {
                case QMetaType::QDateTime:
                    return valor.toDateTime();
                case QMetaType::QDate:
                    // A date alone becomes midnight, and a time alone lands on DiaZero, the same
                    // way LerValor reads time columns.
                    return QDateTime(valor.toDate(), QTime(0, 0));
                case QMetaType::QTime:
                    return QDateTime(DiaZero(), valor.toTime());
                case QMetaType::QString: {
                    auto d = TextoParaData(valor.toString());
                    if (!d) Falhar(Erro::ConversaoDeTipo);
                    return *d;
                }
                default:
                    // Numbers and Booleans are taken as day numbers. One outside the dialect's
                    // date range yields an invalid QDateTime from DataDeDias.
                    return DataDeDias(ParaNumero(valor));
            }
        }
        case dbLongBinary:
            if (valor.metaType().id() == QMetaType::QByteArray) return valor;
            // Any other value given to a binary field is stored as its text in UTF-8.
            return valor.toString().toUtf8();
        // Text, Memo and any other type get the value's text as the dialect writes it: True as -1,
        // doubles with the locale's data, dates in the regional short form.
        default: {
            QString texto;
            switch (valor.metaType().id()) {
                case QMetaType::Bool:
                    texto = valor.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    texto = Dialeto::TextoDeNumero(valor.toDouble(), Dialeto::Dados());
                    break;
                case QMetaType::QDateTime:
                    texto = Dialeto::DataComoTexto(valor.toDateTime());
                    break;
                default:
                    texto = valor.toString();
                    break;
            }
            // Only Text with a known size is checked, and the size counts UTF-16 units: a
            // 51-character text into a 50-character field raises.
            if (tipoMotor == dbText && tamanho > 0 && texto.size() > tamanho) Falhar(Erro::TextoLongoDemais);
            return texto;
        }
    }
}

// A casas of 0 or more gives fixed notation with that many decimals, so (2.5, 2) is "2.50".
// Otherwise it writes 17 significant digits, enough to read the same double back. QString::number
// always writes a point.
QString TextoNumero(double valor, int casas) {
    if (casas >= 0) return QString::number(valor, 'f', casas);
    return QString::number(valor, 'g', 17);
}

// The item is filled from the column first, so a NULL still carries the column's SQL type. A zero
// size is raised to 1 for the binding.
void Parametros::Adicionar(const QVariant& valor, const Coluna& coluna) {
    Item item;
    item.tipoSql = coluna.tipoSql;
    item.tamanhoColuna = coluna.tamanhoColuna;
    item.digitos = coluna.digitos;
    if (valor.isNull() || !valor.isValid()) {
        item.tipoC = SQL_C_WCHAR;
        item.indicador = SQL_NULL_DATA;
        if (item.tamanhoColuna == 0) item.tamanhoColuna = 1;
        itens_.push_back(std::move(item));
        return;
    }
    // Decimal values go as text with exactly the column's scale: 12.3 into decimal(10,2) is sent
    // as "12.30".
    if (Decimal(coluna.tipoSql)) {
        // Exact numerics as text with the column's scale: no float rounding on the way in either.
        const QString texto = TextoNumero(ParaNumero(valor), coluna.digitos);
        item.tipoC = SQL_C_WCHAR;
        // The UTF-16 bytes of the text, two per character; the indicator is their byte count.
        item.dados = QByteArray(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2);
        item.indicador = item.dados.size();
        itens_.push_back(std::move(item));
        return;
    }
    // The value-typed overload appends exactly one item, and its index is kept so it can be
    // adjusted in place.
    const std::size_t antes = itens_.size();
    Adicionar(valor);
    // Keep the value's C form but tell the driver the column's own SQL type and size.
    Item& adicionado = itens_[antes];
    if (coluna.tipoSql != SQL_UNKNOWN_TYPE) {
        adicionado.tipoSql = coluna.tipoSql;
        // The size is the largest of the column size, half the bound byte length and 1. For
        // example, a 300-character text into varchar(100) binds with size 300.
        if (Texto(coluna.tipoSql)) {
            const SQLULEN comprimento = static_cast<SQLULEN>(adicionado.dados.size() / 2);
            adicionado.tamanhoColuna = std::max<SQLULEN>({coluna.tamanhoColuna, comprimento, 1});
        } else if (coluna.tamanhoColuna > 0) {
            adicionado.tamanhoColuna = coluna.tamanhoColuna;
            adicionado.digitos = coluna.digitos;
        }
    }
}

// A NULL with no column binds as a one-character wide varchar.
void Parametros::Adicionar(const QVariant& valor) {
    Item item;
    if (valor.isNull() || !valor.isValid()) {
        item.tipoC = SQL_C_WCHAR;
        item.tipoSql = SQL_WVARCHAR;
        item.tamanhoColuna = 1;
        item.indicador = SQL_NULL_DATA;
        itens_.push_back(std::move(item));
        return;
    }
    switch (valor.metaType().id()) {
        case QMetaType::Bool: {
            const unsigned char v = valor.toBool() ? 1 : 0;
            item.tipoC = SQL_C_BIT;
            item.tipoSql = SQL_BIT;
            item.tamanhoColuna = 1;
            item.dados = QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
            break;
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar: {
            // Every integer kind goes as a 64-bit C value. The SQL type is INTEGER when the value
            // fits 32 bits and BIGINT otherwise, so 3000000000 binds as BIGINT with size 19.
            const SQLBIGINT v = valor.toLongLong();
            item.tipoC = SQL_C_SBIGINT;
            item.tipoSql =
                (v >= std::numeric_limits<SQLINTEGER>::min() && v <= std::numeric_limits<SQLINTEGER>::max())
                    ? SQL_INTEGER
                    : SQL_BIGINT;
            item.tamanhoColuna = item.tipoSql == SQL_INTEGER ? 10 : 19;
            item.dados = QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double v = valor.toDouble();
            item.tipoC = SQL_C_DOUBLE;
            item.tipoSql = SQL_DOUBLE;
            item.tamanhoColuna = 15;
            item.dados = QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
            break;
        }
        case QMetaType::QDateTime:
        case QMetaType::QDate:
        case QMetaType::QTime: {
            // Each date and time kind becomes a timestamp: a date at midnight, a time on DiaZero.
            QDateTime d = valor.metaType().id() == QMetaType::QDate   ? QDateTime(valor.toDate(), QTime(0, 0))
                          : valor.metaType().id() == QMetaType::QTime ? QDateTime(DiaZero(), valor.toTime())
                                                                      : valor.toDateTime();
            SQL_TIMESTAMP_STRUCT t{};
            t.year = static_cast<SQLSMALLINT>(d.date().year());
            t.month = static_cast<SQLUSMALLINT>(d.date().month());
            t.day = static_cast<SQLUSMALLINT>(d.date().day());
            t.hour = static_cast<SQLUSMALLINT>(d.time().hour());
            t.minute = static_cast<SQLUSMALLINT>(d.time().minute());
            t.second = static_cast<SQLUSMALLINT>(d.time().second());
            // Milliseconds become the struct's nanoseconds, so 123 ms is 123000000. Size 23 with 3
            // digits declares a timestamp with millisecond fractions.
            t.fraction = static_cast<SQLUINTEGER>(d.time().msec()) * 1000000u;
            item.tipoC = SQL_C_TYPE_TIMESTAMP;
            item.tipoSql = SQL_TYPE_TIMESTAMP;
            item.tamanhoColuna = 23;
            item.digitos = 3;
            item.dados = QByteArray(reinterpret_cast<const char*>(&t), sizeof t);
            break;
        }
        case QMetaType::QByteArray: {
            item.tipoC = SQL_C_BINARY;
            item.tipoSql = SQL_LONGVARBINARY;
            item.dados = valor.toByteArray();
            // The column size is the byte count, or 1 for an empty array.
            item.tamanhoColuna = static_cast<SQLULEN>(std::max<qsizetype>(item.dados.size(), 1));
            break;
        }
        default: {
            const QString texto = valor.toString();
            item.tipoC = SQL_C_WCHAR;
            // A text over 4000 characters is declared as long wide text; a shorter one as wide
            // varchar.
            item.tipoSql = texto.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            item.tamanhoColuna = static_cast<SQLULEN>(std::max<qsizetype>(texto.size(), 1));
            item.dados = QByteArray(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2);
            break;
        }
    }
    // The indicator of every non-null item is its byte length, which Vincular also passes as the
    // buffer length.
    item.indicador = item.dados.size();
    itens_.push_back(std::move(item));
}

// Binds the items in order as parameters 1, 2, and so on. The driver keeps pointers to each item's
// data and indicator until execution, so the items must not move or be destroyed before then.
void Parametros::Vincular(SQLHSTMT comando) const {
    SQLUSMALLINT numero = 0;
    for (auto& item : itens_) {
        ++numero;
        // An empty buffer still needs an address the driver can read.
        if (item.dados.isEmpty()) item.dados = QByteArray(2, '\0');
        // A NULL passes a zero buffer length; any other item passes the byte count held in its
        // indicator.
        const SQLLEN tamanhoBuffer = item.indicador == SQL_NULL_DATA ? 0 : item.indicador;
        const SQLRETURN r =
            SQLBindParameter(comando, numero, SQL_PARAM_INPUT, item.tipoC, item.tipoSql, item.tamanhoColuna,
                             item.digitos, item.dados.data(), tamanhoBuffer, &item.indicador);
        Verificar(r, SQL_HANDLE_STMT, comando);
    }
}

}  // namespace Motor::Odbc
