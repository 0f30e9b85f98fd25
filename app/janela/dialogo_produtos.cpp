/*
 * Shows the TABELA_PRO products that one rule selects, read once in the constructor into a
 * read-only model, in a table that sorts by any column. The query takes its fields from kColunas
 * and its WHERE condition from CondicaoRegra, built from the rule's code and key words. Copying
 * turns the model's rows (the selected ones, or every row) into tab-separated text on the
 * clipboard, from the button or the Copy keys. Exporting asks for a CSV path and hands the rule to
 * ExportarProdutos, together with the PIS/Cofins rates and today's date. Errors there are shown
 * without closing the dialog.
 */
#include "app/janela/dialogo_produtos.h"

#include "app/erro_janela.h"
#include "app/execucao_regra.h"
#include "app/ferramentas/exportacao_csv.h"
#include "app/janela/ajuste_tela.h"
#include "app/regras_ncm.h"
#include "app/rotinas_converte.h"
#include "dblayer/camada_basedados.h"
#include "util/plataforma.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <set>

namespace {

// Pairs a TABELA_PRO field with its column header.
struct Coluna {
    const char* campo;
    const char* titulo;
};
// The order here sets both the SELECT list and the model's columns, so the header at position i
// always belongs to the field at position i.
constexpr Coluna kColunas[] = {
    {"CODIGO", "Código"},
    {"DESCRICAO", "Descrição"},
    {"NCM", "NCM"},
    {"SITUACAO_TRIBUTARIA_PIS", "CST Pis"},
    {"Base_PIS", "Base Pis"},
    {"Aliquota_PIS", "Alíquota Pis"},
    {"Base_Cofins", "Base Cofins"},
    {"Aliquota_Cofins", "Alíquota Cofins"},
};

}  // namespace

DialogoProdutos::DialogoProdutos(const QString& textoRegra, bool habilita9141, QWidget* pai)
    : QDialog(pai), textoRegra_(textoRegra), habilita9141_(habilita9141) {
    setObjectName(QStringLiteral("dialogoProdutos"));
    const QString codigo = CodigoDoItem(textoRegra);
    setWindowTitle(QStringLiteral("Produtos da regra ") + codigo);

    modelo_ = new QStandardItemModel(this);
    QStringList titulos;
    for (const Coluna& coluna : kColunas) titulos << QString::fromUtf8(coluna.titulo);
    modelo_->setHorizontalHeaderLabels(titulos);

    Camada_BaseDados& base = BaseDados();
    QString sql = QStringLiteral("SELECT ");
    // A comma follows every field except the last: three fields give "A, B, C".
    for (const Coluna& coluna : kColunas)
        sql += QString::fromLatin1(coluna.campo) +
               (&coluna == std::end(kColunas) - 1 ? QString() : QStringLiteral(", "));
    sql += QStringLiteral(" FROM TABELA_PRO WHERE ") +
           CondicaoRegra(base, codigo, PalavrasChaveDoItem(textoRegra));
    qint16 tempo = 270;
    auto registros = base.CONSULTA_Carregar(sql, false, true, tempo);
    for (; !registros->Eof(); registros->MoveNext()) {
        QList<QStandardItem*> linha;
        for (const Coluna& coluna : kColunas) {
            auto* celula = new QStandardItem;
            // Numbers keep their type: they sort as numbers and show with the regional comma.
            celula->setData(registros->Valor(QString::fromLatin1(coluna.campo)), Qt::DisplayRole);
            celula->setEditable(false);
            linha << celula;
        }
        modelo_->appendRow(linha);
    }
    registros->Close();

    auto* rotulo = new QLabel(this);
    rotulo->setObjectName(QStringLiteral("lblRegra"));
    rotulo->setWordWrap(true);
    // The count is the number of rows the query returned, e.g. "<rule text>: 12 produto(s)".
    rotulo->setText(textoRegra + QStringLiteral(": ") + QString::number(modelo_->rowCount()) +
                    QStringLiteral(" produto(s)"));

    tabela_ = new QTableView(this);
    tabela_->setObjectName(QStringLiteral("tabelaProdutos"));
    tabela_->setModel(modelo_);
    tabela_->setSortingEnabled(true);
    // A column of -1 asks for no sort column, so the rows keep the query's order until the user
    // clicks a header.
    tabela_->sortByColumn(-1, Qt::AscendingOrder);
    tabela_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tabela_->verticalHeader()->setVisible(false);
    tabela_->horizontalHeader()->setStretchLastSection(false);
    tabela_->resizeColumnsToContents();

    auto* copiar = new QPushButton(QStringLiteral("&Copiar"), this);
    copiar->setObjectName(QStringLiteral("cmdCopiar"));
    auto* exportar = new QPushButton(QStringLiteral("&Exportar..."), this);
    exportar->setObjectName(QStringLiteral("cmdExportar"));
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    fechar->setObjectName(QStringLiteral("cmdFechar"));
    connect(copiar, &QPushButton::clicked, this, [this] { Copiar(); });
    connect(exportar, &QPushButton::clicked, this, [this] { Exportar(); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    // Copy and export are not auto-default, so Enter never triggers them just because they hold
    // the focus.
    copiar->setAutoDefault(false);
    exportar->setAutoDefault(false);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(copiar);
    botoes->addWidget(exportar);
    botoes->addStretch();
    botoes->addWidget(fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rotulo);
    layout->addWidget(tabela_, 1);
    layout->addLayout(botoes);

    // As wide as the columns need and a screenful at most; the table scrolls.
    int largura = 40;
    // The width asked for is 40 pixels plus each column's fitted width, e.g. columns totalling 760
    // px ask for 800, and the height is 24 text lines; AjustarDialogoATela takes this size, with
    // the screen's room as the limit.
    for (int coluna = 0; coluna < modelo_->columnCount(); ++coluna) largura += tabela_->columnWidth(coluna);
    AjustarDialogoATela(*this, QSize(largura, fontMetrics().height() * 24));
    tabela_->setFocus();
}

int DialogoProdutos::Linhas() const {
    return modelo_->rowCount();
}

QString DialogoProdutos::TextoParaCopiar() const {
    std::set<int> linhas;
    // The set removes duplicate rows and orders them by row number. Sorting reorders the model
    // itself, so this is also the order on screen.
    for (const QModelIndex& indice : tabela_->selectionModel()->selectedRows()) linhas.insert(indice.row());
    // When nothing is selected, every row is copied.
    if (linhas.empty())
        for (int linha = 0; linha < modelo_->rowCount(); ++linha) linhas.insert(linha);
    const QLocale local;
    QStringList saida;
    QStringList campos;
    for (int coluna = 0; coluna < modelo_->columnCount(); ++coluna)
        campos << modelo_->headerData(coluna, Qt::Horizontal).toString();
    saida << campos.join(QLatin1Char('\t'));
    for (int linha : linhas) {
        campos.clear();
        for (int coluna = 0; coluna < modelo_->columnCount(); ++coluna) {
            const QVariant valor = modelo_->item(linha, coluna)->data(Qt::DisplayRole);
            // Doubles pass through the locale with 15 significant digits, so 1.65 shows as "1,65"
            // under a decimal comma rather than with a binary tail. Other values use their own
            // text.
            QString texto = valor.typeId() == QMetaType::Double ? local.toString(valor.toDouble(), 'g', 15)
                                                                : valor.toString();
            // Tabs and line breaks inside a value become spaces, so each product stays on one
            // pasted row and each value in its own cell.
            texto.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            campos << texto;
        }
        saida << campos.join(QLatin1Char('\t'));
    }
    // A final newline ends the last row as well.
    return saida.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void DialogoProdutos::Copiar() {
    QApplication::clipboard()->setText(TextoParaCopiar());
}

void DialogoProdutos::Exportar() {
    Plataforma::DialogoArquivo dialogo;
    dialogo.titulo = QStringLiteral("Exportar os produtos da regra");
    dialogo.filtro = QStringLiteral("Arquivo CSV (*.csv)");
    dialogo.nomeArquivo = QStringLiteral("Produtos_") + CodigoDoItem(textoRegra_) + QStringLiteral(".csv");
    const QString caminho = Plataforma::Atual().EscolherArquivoSalvar(dialogo);
    // An empty path means the file dialog was cancelled; nothing is written.
    if (caminho.isEmpty()) return;
    try {
        const ValoresAtualizacao valores{AliquotaPIS(habilita9141_), AliquotaCofins(habilita9141_),
                                         Plataforma::Atual().Agora().date()};
        // Without a progress the export always runs to its end.
        const qint32 linhas = ExportarProdutos(BaseDados(), {textoRegra_}, valores, caminho).value_or(0);
        Plataforma::Mensagem(QStringLiteral("%1 produto(s) exportado(s) para %2.")
                                 .arg(linhas)
                                 .arg(QDir::toNativeSeparators(caminho)),
                             Plataforma::Botoes::OK, Plataforma::Icone::Nenhum);
    } catch (const Plataforma::ProgramaEncerrado&) {
        // The program's end goes on to the caller unchanged. Any other error is reported in a
        // window under this routine's name, and the dialog stays open.
        throw;
    } catch (...) {
        MostrarErroJanela(ErroEmAndamento(), QStringLiteral("Converte.DialogoProdutos.Exportar"));
    }
}

void DialogoProdutos::keyPressEvent(QKeyEvent* evento) {
    // The platform's Copy keys, once they reach the dialog, copy as the button does. Every other
    // key keeps QDialog's handling, such as Escape closing the dialog.
    if (evento->matches(QKeySequence::Copy)) {
        Copiar();
        return;
    }
    QDialog::keyPressEvent(evento);
}
