#pragma once
// Reads an .xlsx file back the way a spreadsheet program does, from its parts (unzip + XML): every
// cell of the first sheet with its type as stored, its value and its number format, and the sheet's
// frozen panes and filter. Independent of the library that writes the file.

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace TesteConverte {

struct CelulaXlsx {
    QString tipo;   // the "t" attribute: "s" (shared string), "inlineStr", "str" (formula text), "" (number)
    QString valor;  // the text of a string cell, the number as written otherwise
    QString formato;  // the cell's number format ("General" without one)
    bool formula = false;
};

struct PlanilhaXlsx {
    QMap<QString, CelulaXlsx> celulas;  // by reference ("A1")
    int linhaCongelada = 0;             // rows above the frozen split (0: none)
    QString filtro;                     // the autoFilter range, "" without one
    QStringList partes;                 // the names of the parts in the zip
};

inline QByteArray ParteXlsx(const QString& arquivo, const QString& parte) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo, parte});
    EXPECT_TRUE(unzip.waitForFinished(60000));
    return unzip.readAllStandardOutput();
}

inline PlanilhaXlsx LerXlsx(const QString& arquivo) {
    PlanilhaXlsx planilha;
    {
        QProcess lista;
        lista.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), arquivo});
        EXPECT_TRUE(lista.waitForFinished(60000));
        EXPECT_EQ(lista.exitCode(), 0) << "not a zip: " << arquivo.toStdString();
        planilha.partes =
            QString::fromUtf8(lista.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Shared strings, in order.
    QStringList compartilhadas;
    {
        QXmlStreamReader xml(ParteXlsx(arquivo, QStringLiteral("xl/sharedStrings.xml")));
        QString atual;
        bool dentro = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                atual.clear();
                dentro = true;
            } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && dentro) {
                atual += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
                compartilhadas << atual;
                dentro = false;
            }
        }
    }
    // The number format of each cell style.
    QStringList formatosDoEstilo;
    {
        QMap<int, QString> formatos = {
            {0, QStringLiteral("General")}, {14, QStringLiteral("m/d/yyyy")}, {49, QStringLiteral("@")}};
        QXmlStreamReader xml(ParteXlsx(arquivo, QStringLiteral("xl/styles.xml")));
        bool emCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("numFmt"))
                formatos[xml.attributes().value(QLatin1String("numFmtId")).toInt()] =
                    xml.attributes().value(QLatin1String("formatCode")).toString();
            else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs"))
                emCellXfs = true;
            else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
                emCellXfs = false;
            else if (emCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                formatosDoEstilo << formatos.value(id, QStringLiteral("?%1").arg(id));
            }
        }
    }
    QXmlStreamReader xml(ParteXlsx(arquivo, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString referencia;
    CelulaXlsx celula;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                if (celula.tipo == QLatin1String("s"))
                    celula.valor = compartilhadas.value(celula.valor.toInt());
                planilha.celulas[referencia] = celula;
            }
            continue;
        }
        const auto atributos = xml.attributes();
        if (xml.name() == QLatin1String("pane")) {
            if (atributos.value(QLatin1String("state")) == QLatin1String("frozen"))
                planilha.linhaCongelada = atributos.value(QLatin1String("ySplit")).toInt();
        } else if (xml.name() == QLatin1String("autoFilter")) {
            planilha.filtro = atributos.value(QLatin1String("ref")).toString();
        } else if (xml.name() == QLatin1String("c")) {
            referencia = atributos.value(QLatin1String("r")).toString();
            celula = {};
            celula.tipo = atributos.value(QLatin1String("t")).toString();
            celula.formato = formatosDoEstilo.value(atributos.value(QLatin1String("s")).toInt(),
                                                    QStringLiteral("General"));
        } else if (xml.name() == QLatin1String("v")) {
            celula.valor = xml.readElementText();
        } else if (xml.name() == QLatin1String("t")) {
            celula.valor += xml.readElementText();
        } else if (xml.name() == QLatin1String("f")) {
            celula.formula = true;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return planilha;
}

}  // namespace TesteConverte
