// The details panel beside the scheduled orders list: schedule and relative
// time, total, item lines (a long press edits an item's note), the order
// summary with discounts and tax, and the order note. Rebuilt for each order
// it shows. UI thread; a child of the page.
#pragma once

#include "app/features/pos/services/order_event.h"
#include "app/models/money_settings.h"

#include <QDateTime>
#include <QWidget>

class QVBoxLayout;

namespace orvo {

class ScheduledOrderDetailsPanel : public QWidget {
    Q_OBJECT
public:
    explicit ScheduledOrderDetailsPanel(QWidget* parent = nullptr);

    void showOrder(const OrderEvent& order, bool arabic, const QDateTime& now, const MoneySettings& money);
    [[nodiscard]] const OrderEvent& order() const { return order_; }

signals:
    void closeRequested();
    void editOrderNoteRequested();
    void editItemNoteRequested(int index);
    void customerRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHead(bool arabic, const QDateTime& now);
    QWidget* buildSchedule(bool arabic, const QDateTime& now, const MoneySettings& money);
    QWidget* buildItems(bool arabic, const MoneySettings& money);
    QWidget* buildSummary(bool arabic, const MoneySettings& money);
    QWidget* buildNote(bool arabic);

    OrderEvent order_;
    // What the shown order was built with, to build it again in a new theme.
    bool shown_ = false;
    bool arabic_ = false;
    QDateTime now_;
    MoneySettings money_;
    QVBoxLayout* content_ = nullptr;
};

}  // namespace orvo
