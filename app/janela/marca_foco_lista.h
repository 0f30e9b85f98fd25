#pragma once
// Paints the list's items as the style does and, on the current item of a list that has the focus,
// a frame two pixels wide in the highlight colour: the style's own focus mark is a faint dotted or
// translucent line, shown only after keyboard navigation, which a user can hardly find.

#include <QStyledItemDelegate>

class MarcaFocoLista : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;
};
