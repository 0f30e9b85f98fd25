/*
 * Holds the built-in rules as a fixed array of code and keyword pairs, and converts between a rule
 * and the text of its list item, "code | keywords". TextoItemRegra builds that text; CodigoDoItem
 * and PalavrasChaveDoItem split it back at the first separator; SepararPalavrasChave breaks the
 * keyword part at ";" and trims each piece. Keyword texts are returned and joined exactly as
 * stored, so trailing spaces and empty parts survive until SepararPalavrasChave.
 */
#include "app/regras_ncm.h"

namespace {

// Spaces are part of the separator. For example, "PINHAO, NABO" contains a comma but no " | ", and
// every built-in code is an eight-digit string, so the first " | " in a built-in item's text is
// always the one TextoItemRegra inserted.
const QString kSeparador = QStringLiteral(" | ");

// Order, repeated codes, empty texts, trailing spaces and trailing ";" are all deliberate: the
// shops' lists were built this way and the counts they expect depend on it.
constexpr std::array<RegraNCM, kQuantidadeRegras> kRegras{{
    {"03034600", "BACALHAU"},                                                                            // 1
    {"03036300", "BACALHAU"},                                                                            // 2
    {"03044100", "SALMAO;BACALHAU"},                                                                     // 3
    {"03048100", "SALMAO"},                                                                              // 4
    {"03048700", "ATUM"},                                                                                // 5
    {"03049500", "BACALHAU"},                                                                            // 6
    {"04032000", "IOG;IOGURTE;BEB LACT;DANONINHO;GREGO;CHAMYTO"},                                        // 7
    {"04039000", "LEITE FERM;ACTIVIA;DANONE;YAKULT;LEITE FERMENTADO;LT FERMENTADO;BEB LACTEA;CHAMYTO"},  // 8
    {"04041000", "BEB LACTEA"},                                                                          // 9
    {"04049000", "HYDRA;HIDRA;COMPOSTO LACTEO "},                                                        // 10
    {"04069090", "QUEIJO;COLONIAL;DANONINHO;RICOTA;CHEDDAR;REQUEIJAO;MUSSARELA;PARMESSAO"},              // 11
    {"04079000", ""},                                                                                    // 12
    {"05069000", "CHIFRE;CAMARAO;OSSO;SEBO;FEMUR"},                                                      // 13
    {"07032090", "TEMPERO ALHO;ALHO EM PASTA;TEMP ALHO"},                                                // 14
    {"07039090", "ALHO"},                                                                                // 15
    {"07095100", "COGUMELO;CHAMPIGNON"},                                                                 // 16
    {"07095900", "COGUMELO;COGUMELOS;YAKISOBA"},                                                         // 17
    {"07099990", "SHIMEJI;COGUMELO;SHITAKE"},                                                            // 18
    {"07102100", "ERVILHA 300;ERVILHA CONG"},                                                            // 19
    {"07102900", "COGUMELO;SOPAO DE LEGUMES;GRAO DE BICO CONG"},                                         // 20
    {"07102900", "GRAO DE BICO CONG"},                                                                   // 21
    {"07103000", "ESPINAFRE 400;ESPINAFRE CONG"},                                                        // 22
    {"07104000", "MILHO CONG;MILHO DOCE;MILHO VERDE CONG;GRANO MILHO"},                                  // 23
    {"07108000", "MANDIOCA CONG;BROCOLIS CONG;CENOURA CONG;COUVE CONG;ASPARGOS;300"},                    // 24
    {"07109000", "SOPAO 500;SELETA 300;MIX DE VEGETAIS CONG;JARDINEIRA"},                                // 25
    {"07115100", "COGUMELO;COGUMELOS"},                                                                  // 26
    {"07115900", "CHAMPIGNON"},                                                                          // 27
    {"07119000", "VPAZA"},                                                                               // 28
    {"07122000", "CEBOLHA FRITA;CEBOL GRANULADA;CEBOLA PO;CEBOLA FLOCOS;CEBOLA DEFUMADA"},               // 29
    {"07122000", "CEBOLHA GRANULADA"},                                                                   // 30
    {"07123100", "COGUMELO;FUNGHI;SHITAKE"},                                                             // 31
    {"07123400", "COGUMELO;FUNGHI;SHITAKE"},                                                             // 32
    {"07123900", "COGUMELO;FUNGHI;SHITAKE;ALHO DESIDRATADO;SALVIA"},                                     // 33
    {"07129020", "ALHO FLOCO;ALHO GRANU;ALHO PO"},                                                       // 34
    {"07129090", "ALHO FRITO;TOMATE SECO;MANJERONA 10;CHIMICHURRI"},                                     // 35
    {"07131010", "SEMENTE"},                                                                             // 36
    {"07131090", "ERVILHA PARTIDA;ERVILHA 500;ERVILHA 400;"},                                            // 37
    {"07132090", "GRAO DE BICO"},                                                                        // 38
    {"07133290", "FEIJAO AZUKI"},                                                                        // 39
    {"07134090", "LENTILHA 500;LENTILHA 400;"},                                                          // 40
    {"07135090", "AIPIM CASCA;FEIJAO FAVA"},                                                             // 41
    {"07141000", "AIPIM CONG;MANDIOCA PALITO"},                                                          // 42
    {"07149000", "RAIZ"},                                                                                // 43
    {"08011100", "COCO RALADO;FLOCOS COCO;CHIPS DE COCO;COCO RALAD;COCO RAL;COCO QUEIMADO;COCO SECO"},   // 44
    {"08011200", "COCO VERDE;COCO 200"},                                                                 // 45
    {"08011900", "FLOCOS DE COCO;COCO RALADO "},                                                         // 46
    {"08012100", "CASTANHA"},                                                                            // 47
    {"08012200", "CASTANHA"},                                                                            // 48
    {"08013100", "CASTANHA CAJU;CAST CAJU"},                                                             // 49
    {"08013200", "CASTANHA CAJU;CAST CAJU"},                                                             // 50
    {"08021200", "AMENDOA"},                                                                             // 51
    {"08022200", "AVELA"},                                                                               // 52
    {"08023100", "NOZE"},                                                                                // 53
    {"08023200", "NOZE"},                                                                                // 54
    {"08024200", "CASTANHA"},                                                                            // 55
    {"08025100", "PISTACHE"},                                                                            // 56
    {"08025200", "PISTACHE"},                                                                            // 57
    {"08026100", "MACADAMIA"},                                                                           // 58
    {"08029100", "PINHAO, NABO"},                                                                        // 59
    {"08029200", "PINOLI"},                                                                              // 60
    {"08031000", "BANANA CHIPS"},                                                                        // 61
    {"08039000", "CHIPS BANANA;BANANA PASSA"},                                                           // 62
    {"08041010", "TAMARA"},                                                                              // 63
    {"08041020", "TAMARA"},                                                                              // 64
    {"08042020", "FIGO"},                                                                                // 65
    {"08043000", "ABACAXI DESIDR;CHIPS ABACAXI"},                                                        // 66
    {"08045010", "GOIABA DESID"},                                                                        // 67
    {"08045020", "MANGA DESID"},                                                                         // 68
    {"08051000", "LARANJA DESIDRA"},                                                                     // 69
    {"08062000", "UVA PASSA;PASSAS UVA"},                                                                // 70
    {"08081000", "MACA SECA"},                                                                           // 71
    {"08091000", "DAMASCO"},                                                                             // 72
    {"08111000", "POLPA MORANGO"},                                                                       // 73
    {"08119000", "ACAI;COCO RALADO;POLPA;COCO CONG"},                                                    // 74
    {"08131000", "DAMASCO"},                                                                             // 75
    {"08132010", "AMEIXA SECA"},                                                                         // 76
    {"08132020", "AMEIXA SECA;AMEIXA PRETA"},                                                            // 77
    {"08133000", "CHA MACA SECA;CHA MACA"},                                                              // 78
    {"08134010", "PERA DESID"},                                                                          // 79
    {"08134090", "CRANBERRY;GOJIBERRY;CHA MISTO"},                                                       // 80
    {"10011900", "SALSA;TRIGO GRAO;QUINOA;COUSCOUS"},                                                    // 81
    {"11062000", "SAGU;MACA PERUANA"},                                                                   // 82
    {"12077010", "SEMENTE"},                                                                             // 83
    {"12093000", "SEMENTE"},                                                                             // 84
    {"12099100", "SEMENTE"},                                                                             // 85
    {"12099900", "BUCHA"},                                                                               // 86
    {"12099900", "SEMENTE"},                                                                             // 87
    {"15079011", "OLEO SOJA;OLEO DE SOJA"},                                                              // 88
    {"15079019", "OLEO SOJA;OLEO DE SOJA"},                                                              // 89
    {"15079090", "AZEITE OLIVA;AZEITE DE OLIVA"},                                                        // 90
    {"15081000", "OLEO DE AMENDOIM"},                                                                    // 91
    {"15092000", "AZEITE OLIVA;AZEITE DE OLIVA;AZ OLIVA"},                                               // 92
    {"15093000", "AZEITE OLIVA"},                                                                        // 93
    {"15099090", "AZEITE OLIVA"},                                                                        // 94
    {"15109000", "AZEITE OLIVA"},                                                                        // 95
    {"15111000", "DENDE "},                                                                              // 96
    {"15119000", "DENDE "},                                                                              // 97
    {"15121110", "OLEO GIRASSOL"},                                                                       // 98
    {"15121120", "CARTAMO"},                                                                             // 99
    {"15121911", "OLEO GIRASSOL"},                                                    // 100
    {"15122910", "OLEO ALGODAO"},                                                     // 101
    {"15131100", "OLEO COCO"},                                                        // 102
    {"15131900", "OLEO COCO"},                                                        // 103
    {"15132119", "AMENDOA"},                                                          // 104
    {"15141910", "OLEO CANOLA"},                                                      // 105
    {"19019090", "LEITE NINHO FASES;COMPOSTO LACTEO;MIST LACTEO "},                   // 106
    {"19022000", "RISOL;LASANHA;PASTEL;CROISSANT;CAPELETTI;TORTEI;RISOLES;RAVIOLI"},  // 107
    {"19023000", "YAKISOBA;NISSIN LAMEN;CUP NOODLES;MASSA INST;MACAR INST"},          // 108
    {"22011000", ""},                                                                 // 109
    {"22029100", ""},                                                                 // 110
    {"22029900",
     "BEB LACTEA;YOPRO;IOGURTE;IOG;ACHO 200ML;DANETTE 1L;ACHOC LIQ;BEBIDA LACT;ACHOC 200ML;ACHOC 1L"},  // 111
    {"22030000", ""},                                                                                   // 112
    {"22089000", ""},                                                                                   // 113
    {"22051100", ""},                                                                                   // 114
    {"25309090", "AREIA GATO"},                                                                         // 115
    {"31010000", ""},                                                                                   // 116
    {"31052000", "ADUBO;FERTILIZANTE "},                                                                // 117
    {"31059090", "ADUBO"},                                                                              // 118
    {"33061000", "CR DENTAL;CREME DENTAL;GEL DENT"},                                                    // 119
    {"33062000", "FIO DENTAL"},                                                                         // 120
    {"33069000", "ANTISE;ENX BUCAL"},                                                                   // 121
    {"34011190", "SAB"},                                                                                // 122
    {"39172290", "TORNEI"},                                                                             // 123
    {"48181000", "PAPEL"},                                                                              // 124
    {"49011000", "LIVRO;REVISTA;LER"},                                                                  // 125
    {"49019100", "DICIO"},                                                                              // 126
    {"49019900", "LIVRO;REVISTA;LER"},                                                                  // 127
    {"49030000", ""},                                                                                   // 128
}};

}  // namespace

// Returns a reference to the namespace-scope table, so it stays valid for the whole program and is
// never copied by this call. The array's size is fixed at kQuantidadeRegras, and listing more
// entries than that does not compile.
const std::array<RegraNCM, kQuantidadeRegras>& RegrasNCM() {
    return kRegras;
}

// Converts each field from UTF-8 and joins them with the separator. For example, entry 3 gives
// "03044100 | SALMAO;BACALHAU". Entry 12, with no keywords, gives "04079000 | " with the separator
// still present. Entry 10 keeps its trailing space after "COMPOSTO LACTEO".
QString TextoItemRegra(const RegraNCM& regra) {
    return QString::fromUtf8(regra.codigo) + kSeparador + QString::fromUtf8(regra.palavrasChave);
}

QString CodigoDoItem(const QString& textoItem) {
    // Finds the first occurrence of the separator. In "03044100 | SALMAO;BACALHAU" it is at index
    // 8.
    const qsizetype fim = textoItem.indexOf(kSeparador);
    // Without a separator the whole text counts as the code, for example "04079000" stays
    // "04079000". Otherwise the code is everything before it: left(8) gives "03044100".
    return fim < 0 ? textoItem : textoItem.left(fim);
}

QString PalavrasChaveDoItem(const QString& textoItem) {
    // Looks for the same first separator as CodigoDoItem, so the two functions always agree on
    // where the code ends.
    const qsizetype fim = textoItem.indexOf(kSeparador);
    // Without a separator the item has no keywords. Such a text reads as a code alone, since
    // CodigoDoItem returns all of it.
    if (fim < 0) return {};
    // Skips the separator's three characters. For "03044100 | SALMAO;BACALHAU", fim is 8 and the
    // keywords start at 11, giving "SALMAO;BACALHAU". Anything after that, including a further " |
    // ", stays in the keywords.
    return textoItem.mid(fim + kSeparador.size());
}

QStringList SepararPalavrasChave(const QString& palavrasChave) {
    // An empty keyword text gives an empty list. Splitting it would give one empty string instead,
    // so entries such as 12 or 109 yield no keywords at all.
    if (palavrasChave.isEmpty()) return {};
    // Empty parts are kept. Entry 37, "ERVILHA PARTIDA;ERVILHA 500;ERVILHA 400;", gives four
    // parts, the last one empty, and "A;;B" keeps an empty middle part.
    QStringList palavras = palavrasChave.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    // Trims each keyword on both ends. "COMPOSTO LACTEO " becomes "COMPOSTO LACTEO" and "DENDE "
    // becomes "DENDE"; a part of spaces alone becomes empty. Entry 59, "PINHAO, NABO", has no ";"
    // and stays one keyword. The item text itself keeps its spaces.
    for (QString& palavra : palavras) palavra = palavra.trimmed();
    // The parts keep their order from the text, repeats included.
    return palavras;
}
