// Paints one transfer order as a card (status icon, number, status chip,
// route chip, the step buttons of its status) and reports taps on a button
// or elsewhere on the card. Where the card is too narrow for both, the buttons
// take a second row. UI thread; owned by the list view.
#pragma once

#include <QStyledItemDelegate>

namespace orvo {

class TransferOrderListModel;

class TransferOrderCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TransferOrderCardDelegate(const TransferOrderListModel* model, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The action under `point` (index into TransferStatusStyle::actions), -1 for the card, -2 outside.
    [[nodiscard]] int hitTest(const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& point) const;

signals:
    void actionTapped(int row, int action);
    void cardTapped(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    // The card's width: the item's rectangle, else the list's viewport.
    [[nodiscard]] int cardWidth(const QStyleOptionViewItem& option) const;

    const TransferOrderListModel* model_;
};

}  // namespace orvo
