// The order actions of the cart panel's bottom bar: the order discount, the
// scheduled time and the order note. An inactive action is offered in a small
// floating menu opened by a round "+" trigger; an active one shows as its own
// round button that reopens it. The values live on the active cart tab: the
// panel hands them in through setInputs and takes changes back through the
// callbacks. UI thread; owned by the cart panel, which places it.
#pragma once

#include "app/features/pos/models/cart_item.h"
#include "app/models/order_type.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;
class QHBoxLayout;
class QVBoxLayout;

namespace orvo {

struct CartOrderActionsInputs {
    std::optional<double> orderDiscountPercent;
    std::function<void(std::optional<double>)> onOrderDiscountChanged;
    std::optional<QDateTime> scheduledTime;
    std::function<void(std::optional<QDateTime>)> onScheduledTimeChanged;
    std::optional<QString> orderNote;
    std::function<void(std::optional<QString>)> onOrderNoteChanged;
    // The active tab's lines and total (main currency, after line discounts):
    // the discount dialog's base and the line discounts it clears.
    CartLines cart;
    double total = 0.0;
    std::function<void(const CartLine&, double)> onChangeItemDiscount;
    OrderType orderType = OrderType::posOrder;
    // A scheduled order needs one: said when scheduling starts, before a date is picked.
    bool hasCustomer = true;
    // The bar is narrow: 40 px buttons instead of 48 px.
    bool compact = false;
};

class CartOrderActions : public QWidget {
    Q_OBJECT
public:
    explicit CartOrderActions(QWidget* parent = nullptr);
    ~CartOrderActions() override;

    void setInputs(CartOrderActionsInputs inputs);
    [[nodiscard]] const CartOrderActionsInputs& inputs() const { return inputs_; }

    [[nodiscard]] bool isDiscountActive() const;
    // The panel's own copy of the scheduled time is set and still ahead.
    [[nodiscard]] bool isTimeActive() const;
    [[nodiscard]] bool isNoteActive() const;
    [[nodiscard]] int activeCount() const;
    // The time the panel holds: a pick shows at once, before the tab hands it back.
    [[nodiscard]] const std::optional<QDateTime>& localScheduledTime() const { return localTime_; }

    [[nodiscard]] bool isMenuOpen() const { return menuOpen_; }
    void setMenuOpen(bool open);

    // The flows, as the buttons start them.
    void startDiscount();
    void startSchedule();
    void startNote();

signals:
    void menuOpenChanged(bool open);

private:
    void rebuild();
    void rebuildMenu();
    // What the row of buttons shows; a redraw that changes none of it keeps the buttons.
    [[nodiscard]] QString shownState() const;
    [[nodiscard]] QToolButton* roundButton(const QString& name, char16_t icon, const QString& caption);
    void applyDiscount(std::optional<double> percent);
    void confirmRemoveTime();
    void pickTime();

    CartOrderActionsInputs inputs_;
    std::optional<QDateTime> localTime_;
    bool menuOpen_ = false;
    QString shown_;
    QHBoxLayout* row_ = nullptr;
    QPointer<QWidget> menu_;
    QPointer<QToolButton> trigger_;
};

}  // namespace orvo
