#pragma once
// The search over the rules: which list items a text typed in the filter box shows.

#include <QString>

// Whether the item's text passes the filter: every word of the filter must appear in it, ignoring
// case and accents ("leite" finds "LEITE", "acucar" finds "AÇÚCAR"); a word of digits (dots
// allowed, "04.02") must appear in the item's NCM code. An empty filter passes everything.
bool ItemPassaNoFiltro(const QString& textoItem, const QString& filtro);
