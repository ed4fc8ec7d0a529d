// Paints each document of a list as a card (and a grouped list's header
// rows), with hit-tested buttons instead of a widget per document, and
// reports taps, long presses (held half a second, or a right click) and
// button presses by row. Shared by the sales list, the purchase list and
// the contact statement, each giving its own card state. UI thread; owned by
// the view it paints.
#pragma once

#include "app/widgets/document_list/order_card_rules.h"

#include <QElapsedTimer>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <vector>

namespace orvo {

struct OrderCardState {
    OrderCardCallbacks callbacks;
    bool isConfirming = false;
    bool isSelected = false;
    bool isSelectionMode = false;
    QString studentName;
    std::optional<QString> amountLabel;  // none: "Total"; empty: no caption
    std::optional<double> amountOverride;
    QString linkedNumber;  // a confirmed quotation's sales order, by its number
    bool hideCustomer = false;
    bool hideItemCount = false;
    bool compact = false;
    bool compactBadges = false;
    bool syncHeld = false;  // held back from the server (a return over what is left)
};

// Where the parts of one card lie, for painting and for clicks.
struct OrderCardLayout {
    QRect card;
    QRect mark;
    QRect tile;
    QRect title;
    QRect details;
    std::vector<std::pair<OrderCardButton, QRect>> buttons;
    QRect amount;
    QRect cancelled;
};

class OrderCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using StateOf = std::function<OrderCardState(const Invoice&)>;
    static constexpr int kHeaderHeight = 44;
    // From this list width on every card's buttons fit beside its number.
    static constexpr int kAlwaysOneRow = 760;

    explicit OrderCardDelegate(StateOf stateOf, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // A card button's name shows as its tooltip: the buttons are icons only.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    [[nodiscard]] static QString buttonName(OrderCardButton button, bool arabic);
    // A group header's "(Orders N)" and the "No Session" title, in the
    // language of the page that holds `view`.
    [[nodiscard]] static QString groupCountLabel(const QWidget* view, int documents);
    [[nodiscard]] static QString noSessionTitle(const QWidget* view);

    [[nodiscard]] OrderCardLayout layoutOf(const QRect& rect, const Invoice& invoice, const OrderCardState& state,
                                           Qt::LayoutDirection direction) const;
    // The rect of the first line's tappable "#<id>" chip, when there is one.
    [[nodiscard]] std::optional<QRect> chipRect(const QRect& rect, const Invoice& invoice,
                                                const OrderCardState& state, Qt::LayoutDirection direction) const;
    // The card's buttons take a second row, so its number and name stay whole.
    [[nodiscard]] bool buttonsWrap(const QRect& rect, const Invoice& invoice, const OrderCardState& state) const;

    void paintGroupHeader(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    [[nodiscard]] OrderCardState stateOf(const Invoice& invoice) const { return stateOf_(invoice); }
    // Every card of the list in the compact form (the statement's).
    void setCompactCards(bool compact) { compact_ = compact; }

signals:
    void cardTapped(int row);
    void cardLongPressed(int row);
    void buttonPressed(int row, OrderCardButton button);
    void salesOrderChipTapped(int row);
    void groupHeaderTapped(const QString& key);

private:
    // The first row's fixed parts, and the span left between tile and amount.
    struct Parts {
        QRect card, inner, mark, tile, amount, cancelled;
        int cy = 0;
        int textStart = 0;
        int textEnd = 0;
    };
    [[nodiscard]] Parts partsOf(const QRect& rect, const Invoice& invoice, const OrderCardState& state) const;
    [[nodiscard]] int titleNeed(const Invoice& invoice, const OrderCardState& state) const;
    void paintCard(QPainter* painter, const QStyleOptionViewItem& option, const Invoice& invoice) const;
    // Paints the badges from `x` on the first line over the card's `background`;
    // answers their rects.
    std::vector<QRect> paintBadges(QPainter* painter, const QStyleOptionViewItem& option, const QRect& line,
                                   const std::vector<OrderBadge>& badges, const QColor& background) const;
    void paintDetails(QPainter* painter, const QStyleOptionViewItem& option, const QRect& line,
                      const Invoice& invoice, const OrderCardState& state) const;
    void paintAmount(QPainter* painter, const QStyleOptionViewItem& option, const QRect& box, const Invoice& invoice,
                     const OrderCardState& state) const;

    StateOf stateOf_;
    bool compact_ = false;
    QElapsedTimer pressed_;
    int pressedRow_ = -1;
};

}  // namespace orvo
