#pragma once
// Prefix tests as ranges of an index. `LEFT(col, n) = 'text'` and `col LIKE 'text*'` hold only for
// values of col that start with the text; the translator adds `col >= inicio AND col < fim` before
// the exact test, so SQLite can read an index of col instead of every row. The exact test stays, so
// the range only has to hold every value that passes it.
//
// Text columns compare with NOCASE (ASCII case folded, bytes otherwise). The bounds are the
// prefix with its ASCII letters upper-cased, and the prefix with them lower-cased followed by the
// byte 0xFF, which no UTF-8 text holds: every text that starts with the prefix, in any ASCII case,
// lies between them under NOCASE and under BINARY alike, whatever it holds after the prefix.

#include <QByteArray>
#include <QString>

namespace Motor::Local {

// The part of `LEFT(col, n) = literal` that every passing value starts with: the literal, less a
// last '?' (LEFT cutting a character of two UTF-16 units in half gives '?' in its place).
QString PrefixoDeIgualdade(const QString& literal);

// The part of a LIKE pattern that every matching text starts with, ignoring ASCII case: up to the
// first wildcard (* ? # [) and before any character that LIKE's Unicode case folding pairs with a
// character outside ASCII (the non-ASCII ones, and k and s, which fold alike with the Kelvin sign
// and the long s).
QString PrefixoDePadrao(const QString& padrao);

// The bounds of the range, as UTF-8 bytes: [InicioDaFaixa, FimDaFaixa).
QByteArray InicioDaFaixa(const QString& prefixo);
QByteArray FimDaFaixa(const QString& prefixo);

}  // namespace Motor::Local
