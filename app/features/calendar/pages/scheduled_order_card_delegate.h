// Paints the rows of the scheduled orders list: group headers (arrow, label,
// count, total) and order cards (selection mark, date block, title with its
// status badge, customer, items and note, total chip and the four action
// buttons), and hit-tests the buttons of a card. UI thread; owned by the page.
#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>

#include <optional>

namespace orvo {

class ScheduledOrdersProxy;
struct OrderEvent;

class ScheduledOrderCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Action { print, complete, postpone, cancel };
    static constexpr int kHeaderHeight = 40;
    static constexpr int kCardHeight = 118;

    // What the cards show beside their order.
    struct ViewState {
        bool arabic = false;
        bool multiSelect = false;
        QSet<QString> selectedIds;
        QString panelOrderId;
        QSet<QString> busyIds;  // actions running: their buttons are off
        std::optional<QDateTime> now;
    };

    explicit ScheduledOrderCardDelegate(const ScheduledOrdersProxy& proxy, QObject* parent = nullptr);

    void setViewState(ViewState state) { state_ = std::move(state); }
    [[nodiscard]] const ViewState& viewState() const { return state_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The enabled button of `order` under `pos` in a card drawn in `rect`.
    [[nodiscard]] std::optional<Action> actionAt(const OrderEvent& order, const QRect& rect, const QPoint& pos) const;
    // The tooltip of the button (enabled or not) of `order` under `pos`; empty off the buttons.
    [[nodiscard]] QString buttonTipAt(const OrderEvent& order, const QRect& rect, const QPoint& pos) const;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // The buttons a card offers, in order, and whether each is enabled.
    [[nodiscard]] std::vector<std::pair<Action, bool>> buttonsOf(const OrderEvent& order) const;
    void paintHeader(QPainter* painter, const QRect& rect, const QModelIndex& index) const;
    // The total chip's words and amount.
    [[nodiscard]] static QString totalText(double amount, bool arabic);

private:
    [[nodiscard]] QRect buttonRect(const QRect& card, int position, int count) const;
    void paintCard(QPainter* painter, const QRect& rect, const OrderEvent& order) const;
    int paintEndColumn(QPainter* painter, const QRect& card, const OrderEvent& order) const;
    [[nodiscard]] QDateTime now() const;

    const ScheduledOrdersProxy& proxy_;
    ViewState state_;
};

}  // namespace orvo
