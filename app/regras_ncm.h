#pragma once
// The built-in table of NCM rules and the text of their list items. A rule pairs an NCM code (eight
// digits, leading zeros kept) with keywords separated by ";" that a product's description must
// contain. The list item's text is the only place a rule lives once the list is filled, so the
// routines read the code and the keywords back from it.

#include <QString>
#include <QStringList>

#include <array>

struct RegraNCM {
    const char* codigo;
    const char* palavrasChave;
};

inline constexpr int kQuantidadeRegras = 128;

// The rules in the order the list shows them (not sorted; some codes appear twice, some keyword
// texts are empty, end in a space or end in ";"; each is kept exactly as the shops know it).
const std::array<RegraNCM, kQuantidadeRegras>& RegrasNCM();

// The item text of a rule: code + " | " + keyword text.
QString TextoItemRegra(const RegraNCM& regra);

// The code read back from an item text: everything before the first " | " (the whole text when
// there is none).
QString CodigoDoItem(const QString& textoItem);

// The keyword text read back from an item text: everything after the first " | " (empty when
// nothing follows or when there is no separator).
QString PalavrasChaveDoItem(const QString& textoItem);

// The keywords of a keyword text: the pieces between the ";", each without surrounding spaces.
// A ";" at the end gives a final empty keyword; an empty text gives no keyword at all.
QStringList SepararPalavrasChave(const QString& palavrasChave);
