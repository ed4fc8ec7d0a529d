// Paints one adjustment record as a card: a green plus or red minus tile with
// the amount, the product, the date, the warehouse and the notes. UI thread.
#pragma once

#include <QStyledItemDelegate>

namespace orvo {

class StockAdjustmentCardDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace orvo
