#include "app/janela/marca_foco_lista.h"

#include <QPainter>

void MarcaFocoLista::paint(QPainter* pintor, const QStyleOptionViewItem& opcao,
                           const QModelIndex& indice) const {
    QStyleOptionViewItem semFoco = opcao;
    const bool foco = opcao.state & QStyle::State_HasFocus;
    semFoco.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(pintor, semFoco, indice);
    if (!foco) return;
    // On a selected item the highlight fills the item; the frame then takes the text colour so it
    // still stands out.
    const bool selecionado = opcao.state & QStyle::State_Selected;
    const QColor cor =
        opcao.palette.color(QPalette::Active, selecionado ? QPalette::Text : QPalette::Highlight);
    pintor->save();
    pintor->setPen(QPen(cor, 2));
    pintor->setBrush(Qt::NoBrush);
    pintor->drawRect(QRectF(opcao.rect).adjusted(1, 1, -1, -1));
    pintor->restore();
}
