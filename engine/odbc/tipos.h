#pragma once
// Server columns as engine fields: the mapping of ODBC SQL types to the engine's type codes, the
// reading of a column's value into a QVariant, the conversion of an assigned value to a field's
// type, and parameters bound to a statement (values never go into SQL text).

#include <QString>
#include <QVariant>

#include <deque>
#include <vector>

#include <sql.h>
#include <sqlext.h>

namespace Motor::Odbc {

// A column of a server table or of a result set, with what the engine shows of it.
struct Coluna {
    QString nome;
    SQLSMALLINT tipoSql = SQL_UNKNOWN_TYPE;
    QString nomeTipo;  // the server's type name, when known ("int identity", "varchar", ...)
    SQLULEN tamanhoColuna = 0;
    SQLSMALLINT digitos = 0;
    bool anulavel = true;
    bool autoIncremento = false;  // identity / serial: the server gives the value
    QString padrao;               // the server's default, as its text

    int tipoMotor = 0;        // dbText, dbLong, ...
    long tamanhoMotor = 0;    // Field.Size
    long atributosMotor = 0;  // Field.Attributes
};

// Fills tipoMotor, tamanhoMotor and atributosMotor from the SQL type, size and digits.
void MapearTipo(Coluna& coluna);

// The engine type of an ODBC SQL type: bit Boolean, tinyint Byte, smallint Integer, int Long,
// money/smallmoney Currency, other exact numerics, bigint and floats Double (real Single),
// dates and times Date, texts up to 255 characters Text and longer ones Memo, binaries long binary.
int TipoMotorDe(SQLSMALLINT tipoSql, SQLULEN tamanho, SQLSMALLINT digitos);

// Reads column n (1-based) of the current row with SQLGetData, as the engine's value for the type.
QVariant LerValor(SQLHSTMT comando, SQLUSMALLINT numero, const Coluna& coluna);

// The value converted to a field of the engine type (size: Text size, 0 for no check). Raises
// 3421 (conversion), 6 (overflow) or 3163 (text longer than the field).
QVariant ConverterParaTipo(const QVariant& valor, int tipoMotor, long tamanho = 0);

// Parameters of one statement. The buffers live as long as the object, so bind, execute, then let
// it go.
class Parametros {
public:
    // Adds a parameter for the column (its SQL type decides how the server receives it).
    void Adicionar(const QVariant& valor, const Coluna& coluna);
    // Adds a parameter typed by the value alone.
    void Adicionar(const QVariant& valor);
    bool Vazio() const { return itens_.empty(); }
    int Quantidade() const { return static_cast<int>(itens_.size()); }
    // SQLBindParameter for each, in order; raises the failure on error.
    void Vincular(SQLHSTMT comando) const;

private:
    struct Item {
        SQLSMALLINT tipoC = SQL_C_WCHAR;
        SQLSMALLINT tipoSql = SQL_WVARCHAR;
        SQLULEN tamanhoColuna = 0;
        SQLSMALLINT digitos = 0;
        QByteArray dados;
        SQLLEN indicador = 0;
    };
    // A deque keeps each item's address while more are added.
    mutable std::deque<Item> itens_;
};

// Text of a number for the server, with a decimal point whatever the locale.
QString TextoNumero(double valor, int casas = -1);

}  // namespace Motor::Odbc
