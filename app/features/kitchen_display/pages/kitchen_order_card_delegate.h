// Paints one kitchen order as a card and says which part of it a point hits
// (drag handle, check box, action buttons). Layout is computed left to right
// and mirrored for a right-to-left board. UI thread; owned by the list view.
#pragma once

#include <QStyledItemDelegate>

namespace orvo {

struct KitchenOrder;

class KitchenOrderCardDelegate : public QStyledItemDelegate {
public:
    static constexpr int kCardWidth = 360;

    enum class Hit { none, card, handle, checkBox, preparing, ready, complete };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // What `point` hits on the card painted in `cardRect`.
    [[nodiscard]] Hit hitTest(const QModelIndex& index, const QRect& cardRect, const QPoint& point,
                              Qt::LayoutDirection direction) const;
    // The card's height for `order`.
    [[nodiscard]] static int cardHeight(const KitchenOrder& order, bool multiSelect);
    // The customer name as the card paints it in its pill (elided when the row is short of room).
    [[nodiscard]] static QString shownCustomerName(const KitchenOrder& order, bool multiSelect, int cardWidth);
    // Where the status badge and the order's note box sit on a card, left to right (the note's is empty without a note).
    [[nodiscard]] static QRect badgeRect(const KitchenOrder& order, bool multiSelect, int cardWidth);
    [[nodiscard]] static QRect noteRect(const KitchenOrder& order, bool multiSelect, int cardWidth);
    // The action buttons a status offers outside selection mode, in order from the end.
    [[nodiscard]] static QList<Hit> actionsFor(const QString& status);
    // The step after `status`, the button of its card nearest the reading end.
    [[nodiscard]] static QString nextStatus(const QString& status);
};

}  // namespace orvo
