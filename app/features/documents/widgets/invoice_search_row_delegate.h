// Paints one row of the original-document search: the type's dot, "#id -
// customer" with the return badge, the type and date below, the amount at
// the end. Painted rather than built from widgets, so a list of tens of
// thousands of documents opens at once. UI thread.
#pragma once

#include <QStyledItemDelegate>

namespace orvo {

class InvoiceSearchRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Item data roles the delegate reads.
    enum Role { titleRole = Qt::UserRole + 1, badgeRole, subtitleRole, amountRole, colorRole, fullyReturnedRole };

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace orvo
