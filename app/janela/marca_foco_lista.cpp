/*
 * Paints each item through the base delegate with the focus flag cleared, then adds the item's
 * short description and, on the focused item, a frame of its own; sizeHint widens the item by the
 * same description, so the row's width covers what paint draws.
 */
#include "app/janela/marca_foco_lista.h"

#include <QApplication>
#include <QPainter>

void MarcaFocoLista::paint(QPainter* pintor, const QStyleOptionViewItem& opcao,
                           const QModelIndex& indice) const {
    // The style never sees the focus flag, so it draws no focus mark of its own; foco keeps the
    // flag for the frame painted last.
    QStyleOptionViewItem semFoco = opcao;
    const bool foco = opcao.state & QStyle::State_HasFocus;
    semFoco.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(pintor, semFoco, indice);
    const QString curta = indice.data(kPapelDescricaoCurta).toString();
    if (!curta.isEmpty()) {
        // Where the style put the text, and past its end.
        QStyleOptionViewItem item = semFoco;
        initStyleOption(&item, indice);
        const QWidget* lista = opcao.widget;
        QStyle* estilo = lista ? lista->style() : QApplication::style();
        const QRect lugarTexto = estilo->subElementRect(QStyle::SE_ItemViewItemText, &item, lista);
        // The description starts three spaces past the end of the item's text, in the item's font:
        // a text 100 pixels wide, with three spaces 12 pixels wide, puts it 112 pixels into the
        // text's rectangle.
        const int largura = item.fontMetrics.horizontalAdvance(item.text);
        const QRect lugar =
            lugarTexto.adjusted(largura + item.fontMetrics.horizontalAdvance(QStringLiteral("   ")), 0, 0, 0);
        pintor->save();
        const bool selecionado = opcao.state & QStyle::State_Selected;
        // On a selected item the description takes the highlighted-text colour, so it stays
        // readable over the highlight; otherwise it takes the placeholder colour, which sets it
        // apart from the rule's own text.
        pintor->setPen(opcao.palette.color(
            QPalette::Active, selecionado ? QPalette::HighlightedText : QPalette::PlaceholderText));
        pintor->drawText(lugar, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QStringLiteral("— ") + curta);
        pintor->restore();
    }
    if (!foco) return;
    // On a selected item the highlight fills the item; the frame then takes the text colour so it
    // still stands out.
    const bool selecionado = opcao.state & QStyle::State_Selected;
    const QColor cor =
        opcao.palette.color(QPalette::Active, selecionado ? QPalette::Text : QPalette::Highlight);
    pintor->save();
    pintor->setPen(QPen(cor, 2));
    pintor->setBrush(Qt::NoBrush);
    // The rectangle is inset by one pixel, so the two-pixel pen stays within the item's rectangle.
    pintor->drawRect(QRectF(opcao.rect).adjusted(1, 1, -1, -1));
    pintor->restore();
}

QSize MarcaFocoLista::sizeHint(const QStyleOptionViewItem& opcao, const QModelIndex& indice) const {
    QSize tamanho = QStyledItemDelegate::sizeHint(opcao, indice);
    const QString curta = indice.data(kPapelDescricaoCurta).toString();
    // Room for the description, so the list scrolls sideways to it.
    if (!curta.isEmpty())
        tamanho.rwidth() += opcao.fontMetrics.horizontalAdvance(QStringLiteral("   — ") + curta);
    return tamanho;
}
