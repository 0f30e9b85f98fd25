#pragma once
// Private to FORMAT: what its files share. formato.cpp reads a pattern and sends the value to the
// date patterns (formato_data.cpp) or the number patterns (formato_numero.cpp); a date pattern is
// read once into items, and a named format ("Currency", "Short Date"...) into its name.

#include "engine/local/funcoes/comum.h"

#include <vector>

namespace Motor::Local::Padroes {

struct ItemData {
    enum Tipo {
        Literal,
        Dia,
        Dia2,
        DiaAbreviado,
        DiaLongo,
        DataCurtaI,
        DataLongaI,
        DiaSemana,
        Semana,
        Mes,
        Mes2,
        MesAbreviado,
        MesLongo,
        Minuto,
        Minuto2,
        Trimestre,
        DiaDoAno,
        Ano2,
        Ano4,
        Hora,
        Hora2,
        Segundo,
        Segundo2,
        HoraLongaI,
        Geral,
        AmPm
    } tipo;
    QString texto = {};  // Literal; AmPm: the marker as written ("AM/PM", "am/pm", "A/P", "a/p", "AMPM")
};

// The items of a custom date pattern ("dd/mm/yyyy", "hh:nn AMPM", "q", "ww", quoted literals).
std::vector<ItemData> LerPadraoData(QStringView p, const DadosLocal& dados);
// A date written with the items of a pattern.
QString FormatarItens(const DataCivil& bruta, const std::vector<ItemData>& itens, const DadosLocal& dados,
                      int primeiroDia, int primeiraSemana);

enum class Nomeado {
    Nenhum,
    DataGeralN,
    DataLonga,
    DataMedia,
    DataCurtaN,
    HoraLongaN,
    HoraMedia,
    HoraCurta,
    NumeroGeral,
    Moeda,
    Fixo,
    Padrao,
    Porcentagem,
    Cientifico,
    SimNao,
    VerdadeiroFalso,
    LigadoDesligado
};

// The named format a pattern names (case-insensitive), Nomeado::Nenhum when it names none.
Nomeado NomeDoFormato(QStringView padrao);
bool NomeDeData(Nomeado n);
QString FormatarNomeadoData(const DataCivil& bruta, Nomeado formato, const DadosLocal& dados);
QString FormatarNomeadoNumero(double numero, Nomeado formato, const DadosLocal& dados);

}  // namespace Motor::Local::Padroes
