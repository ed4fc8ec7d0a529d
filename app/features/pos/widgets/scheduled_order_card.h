// One pending scheduled order in the till's scheduled panel: an accent bar
// and time box in its group's colour, the customer, the amount in US dollars
// (with tax on top while taxes are shown) and an arrow; tapped, it expands to
// the order's items and the Complete and Cancel buttons. Texts grow with the
// panel's widening. UI thread; owned by the panel's list.
#pragma once

#include "app/features/pos/services/scheduled_orders_grouped.h"
#include "app/models/money_settings.h"

#include <QColor>
#include <QTime>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace orvo {

struct ScheduledOrderCardLook {
    double widening = 0.0;  // eased 0..1: text sizes grow by up to 15 %
    bool expanded = false;
    bool showTaxes = false;
    double taxPercentage = 0.0;
    bool taxIncluded = false;
};

class ScheduledOrderCard : public QWidget {
    Q_OBJECT
public:
    ScheduledOrderCard(ScheduledOrderEntry entry, ScheduledOrderCardLook look, QWidget* parent = nullptr);

    [[nodiscard]] const OrderEvent& order() const { return entry_.order; }
    [[nodiscard]] bool isExpanded() const { return look_.expanded; }
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString amountText() const;
    [[nodiscard]] QString timeText() const;

    std::function<void()> onToggle;
    std::function<void()> onComplete;
    std::function<void()> onCancel;

    // "12:30" for 00:30, "1:00" for 13:00.
    [[nodiscard]] static QString clockText(const QTime& time);
    [[nodiscard]] static QString meridiem(const QTime& time);
    // The money rules the card's amounts follow: the session's currency and
    // rounding with the tax of `look`.
    [[nodiscard]] static MoneySettings moneyFor(const ScheduledOrderCardLook& look);
    // Main colour and second shade of a group in the light or dark theme.
    [[nodiscard]] static QColor groupColor(ScheduledOrderGroup group, bool dark, bool secondShade = false);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildSummary(QVBoxLayout* column);
    void buildDetails(QVBoxLayout* column);
    [[nodiscard]] int scaled(int size) const;

    ScheduledOrderEntry entry_;
    ScheduledOrderCardLook look_;
    MoneySettings money_;
    QColor accent_;
};

}  // namespace orvo
