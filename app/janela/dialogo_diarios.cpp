/*
 * Lists the journal files of updates and undos found in one folder, with each one's date, kind and
 * product count, and lets the user open the folder or pick a journal to undo. Only file names that
 * fit the pattern are shown. Accepting through the undo button stores the chosen file's full path
 * in escolhido_. Quantidade tells how many journals were listed. Fechar rejects the dialog without
 * a choice.
 */
#include "app/janela/dialogo_diarios.h"

#include "app/janela/ajuste_tela.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Lines after the header: one per product the run names.
qint64 LinhasDeProdutos(const QString& caminho) {
    // Counts the non-blank lines and subtracts the header: a header and three products give 3, and
    // an empty file gives 0. -1 means the file could not be opened.
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) return -1;
    qint64 linhas = 0;
    while (!arquivo.atEnd()) {
        const QByteArray linha = arquivo.readLine();
        if (!linha.trimmed().isEmpty()) ++linhas;
    }
    return std::max<qint64>(0, linhas - 1);
}

}  // namespace

DialogoDiarios::DialogoDiarios(const QString& pasta, QWidget* pai) : QDialog(pai), pasta_(pasta) {
    setObjectName(QStringLiteral("dialogoDiarios"));
    setWindowTitle(QStringLiteral("Diários das atualizações"));

    auto* rotulo = new QLabel(QStringLiteral("Pasta: ") + QDir::toNativeSeparators(pasta), this);
    rotulo->setWordWrap(true);
    rotulo->setTextInteractionFlags(Qt::TextSelectableByMouse);

    lista_ = new QTreeWidget(this);
    lista_->setObjectName(QStringLiteral("listaDiarios"));
    lista_->setRootIsDecorated(false);
    lista_->setHeaderLabels({QStringLiteral("Data"), QStringLiteral("Tipo"), QStringLiteral("Produtos"),
                             QStringLiteral("Arquivo")});
    // "<operacao>_yyyy-MM-dd_HH-mm-ss[_n].csv", newest first.
    static const QRegularExpression nome(
        QStringLiteral("^(atualizar|desfazer)_(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})(_\\d+)?\\.csv$"));
    const QLocale local;
    // Lists only files, in reverse name order; names the pattern below does not match are skipped.
    const QFileInfoList arquivos =
        QDir(pasta).entryInfoList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QFileInfo& arquivo : arquivos) {
        const auto achado = nome.match(arquivo.fileName());
        if (!achado.hasMatch()) continue;
        // Group 2 is the timestamp; the optional numeric suffix in group 3 is not used.
        const QDateTime quando =
            QDateTime::fromString(achado.captured(2), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
        auto* item = new QTreeWidgetItem(lista_);
        item->setText(0, local.toString(quando, QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        item->setText(1, achado.captured(1) == QLatin1String("atualizar") ? QStringLiteral("Atualização")
                                                                          : QStringLiteral("Desfazer"));
        const qint64 produtos = LinhasDeProdutos(arquivo.absoluteFilePath());
        // A journal that cannot be read shows "?" instead of a count.
        item->setText(2, produtos < 0 ? QStringLiteral("?") : QString::number(produtos));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(3, arquivo.fileName());
        // The full path is kept in column 0's user data, which the undo button reads back.
        item->setData(0, Qt::UserRole, arquivo.absoluteFilePath());
    }
    for (int coluna = 0; coluna < 4; ++coluna) lista_->resizeColumnToContents(coluna);
    if (lista_->topLevelItemCount() > 0) lista_->setCurrentItem(lista_->topLevelItem(0));

    auto* abrirPasta = new QPushButton(QStringLiteral("Abrir &pasta"), this);
    abrirPasta->setObjectName(QStringLiteral("cmdAbrirPasta"));
    auto* desfazer = new QPushButton(QStringLiteral("&Desfazer..."), this);
    desfazer->setObjectName(QStringLiteral("cmdDesfazer"));
    desfazer->setEnabled(lista_->topLevelItemCount() > 0);
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    fechar->setObjectName(QStringLiteral("cmdFechar"));
    // Without auto-default, these two buttons never become the dialog's default, so pressing Enter
    // neither opens the folder nor starts an undo.
    abrirPasta->setAutoDefault(false);
    desfazer->setAutoDefault(false);
    connect(abrirPasta, &QPushButton::clicked, this, [this] {
        // Creates the folder first, so it can be opened even before any journal has been written.
        QDir().mkpath(pasta_);
        QDesktopServices::openUrl(QUrl::fromLocalFile(pasta_));
    });
    connect(desfazer, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem* atual = lista_->currentItem()) {
            escolhido_ = atual->data(0, Qt::UserRole).toString();
            accept();
        }
    });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(abrirPasta);
    botoes->addWidget(desfazer);
    botoes->addStretch();
    botoes->addWidget(fechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rotulo);
    layout->addWidget(lista_, 1);
    layout->addLayout(botoes);
    if (lista_->topLevelItemCount() == 0) {
        auto* vazio = new QLabel(QStringLiteral("Nenhuma atualização foi feita neste banco de dados."), this);
        // Index 1 puts the notice between the folder label and the empty list.
        layout->insertWidget(1, vazio);
    }
    // Asks for about 80 average characters by 20 text lines, shrunk to the room on the screen.
    AjustarDialogoATela(*this, QSize(fontMetrics().averageCharWidth() * 80, fontMetrics().height() * 20));
    lista_->setFocus();
}

int DialogoDiarios::Quantidade() const {
    return lista_->topLevelItemCount();
}
