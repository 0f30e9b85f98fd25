#pragma once
// Rules kept as a text file in the list's own form, one rule a line:
//
//   # comment
//   04032000 | IOG;IOGURTE;BEB LACT
//   04079000 |
//
// The file is checked whole before any of it is used, and every problem is told with its line: an
// NCM that is not 2 to 8 digits, an empty or repeated rule, an empty keyword, a keyword with a
// character no description holds (a control character, a code point that is not a character), a
// line without the separator or with more than one, or that is not valid UTF-8.
//
// A keyword is literal text: an apostrophe or the pattern's wildcards (* ? # [) in it stand for
// themselves. The keyword "*" on its own stands for any description that is filled in.

#include <QString>
#include <QStringList>

#include <vector>

struct ProblemaRegras {
    int linha = 0;  // 1-based; 0 for the file as a whole
    QString motivo;
};

struct RegrasLidas {
    QStringList itens;  // the list texts of the rules ("code | keywords"), in file order
    std::vector<ProblemaRegras> problemas;
};

// Reads and checks a rules file. A file that cannot be opened is one problem at line 0.
RegrasLidas LerArquivoRegras(const QString& caminho);

// The same check on text already read (the file's bytes).
RegrasLidas LerTextoRegras(const QByteArray& conteudo);

// The message that refuses a file: its name and one line per problem.
QString TextoProblemasRegras(const QString& caminho, const std::vector<ProblemaRegras>& problemas);

// The built-in rules in the file's form. A built-in keyword list that ends in ";" (an empty last
// keyword, which lets every described product of the code through) is written with "*" in its
// place, the pattern that selects the same products and that the check accepts.
QByteArray TextoRegrasEmbutidas();
