#pragma once
// The SQL conditions of a rule and of a product, and the texts the runs' closing messages share.
// Used by the runs (rotinas_converte.cpp) and by the tools in app/ferramentas/ (export, undo), so
// that neither reaches into the other.
//
// Every text that comes from outside the program (a rules file's code and keywords, a product's
// code) reaches the statement through the layer's quoting builder, Con_Texto; a keyword is matched
// as literal text: the pattern's wildcards inside it stand for themselves.

#include <QString>
#include <QStringList>

class Camada_BaseDados;

// The keyword that stands for "any description": a rules file writes it for an empty keyword, which
// lets every product of the code with a description through.
inline const QString kPalavraQualquerDescricao = QStringLiteral("*");

// A text literal from the quoting builder (Con_Texto), without the space it ends in: the statements
// keep the spacing the ERP's programs have always sent.
QString LiteralTexto(Camada_BaseDados& base, const QString& texto);

// A keyword as a LIKE pattern that matches exactly its own characters, in the Access dialect (the
// one Con_CaracterEspecial translates from): each of * ? # [ % _ becomes a set of itself ("[*]"),
// which both dialects read as that character alone.
QString PadraoLiteral(const QString& palavra);

// The keyword clause of a keyword text: empty for an empty text, otherwise
// "( (DESCRICAO LIKE '*k1*')  OR  (DESCRICAO LIKE '*k2*') )" with the wildcards in the dialect
// of the open database, each keyword literal and quoted. An empty keyword, or the keyword "*",
// matches every description that is not null.
QString ClausulaPalavrasChave(Camada_BaseDados& base, const QString& palavrasChave);
// The clause's patterns, as its LIKE literals hold them ("*k1*", "*k2*" on a local file), in order;
// none for an empty text (no clause).
QStringList PadroesPalavrasChave(Camada_BaseDados& base, const QString& palavrasChave);
// "LEFT(NCM,n) = 'code' AND SITUACAO_TRIBUTARIA_PIS = 6 " [+ " AND " + keyword clause].
QString CondicaoRegra(Camada_BaseDados& base, const QString& codigo, const QString& palavrasChave);
// "SELECT CODIGO FROM TABELA_PRO WHERE " + the rule's condition.
QString ConsultaRegra(Camada_BaseDados& base, const QString& codigo, const QString& palavrasChave);
// "Codigo =" + the product's code as a text literal of the open database's dialect, from the
// quoting builder (its apostrophes doubled): "Codigo = '7'" on a local file.
QString CondicaoProduto(Camada_BaseDados& base, const QString& codigoProduto);

// What a closing message adds to name a run's journal ("" when there is none).
QString TextoDiario(const QString& caminhoDiario);
