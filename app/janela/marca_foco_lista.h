#pragma once
// Paints the list's items as the style does and, on the current item of a list that has the focus,
// a frame two pixels wide in the highlight colour: the style's own focus mark is a faint dotted or
// translucent line, shown only after keyboard navigation, which a user can hardly find.

//
// Beside an item's text it paints, in a quieter colour, the short description the item holds under
// kPapelDescricaoCurta (the item's own text stays the rule's, which the routines read back).

#include <QStyledItemDelegate>

inline constexpr int kPapelDescricaoCurta = Qt::UserRole + 1;

class MarcaFocoLista : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;
    QSize sizeHint(const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;
};
