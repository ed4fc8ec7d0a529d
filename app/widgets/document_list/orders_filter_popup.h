// The small floating panel under a list's filter button: payment filter,
// grouping, the delivery filter (on the delivery tab), sort key and
// direction, and a refresh. Every choice is shown at once and reported
// through the page's callbacks. UI thread; a popup window owned by the page,
// deleted when closed.
#pragma once

#include "app/widgets/document_list/order_list_filter.h"

#include <QFrame>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace orvo {

struct OrdersFilterChoices {
    std::optional<PaymentStatus> paymentStatus;
    bool groupByCustomer = false;
    bool groupBySession = false;
    std::optional<DeliveryStatus> deliveryStatus;
    std::optional<OrderType> orderType;
    QString sortBy = QStringLiteral("date");
    bool sortAscending = false;
    // The purchase list's narrower form: no grouping, "Vendor" for the customer key.
    bool purchaseForm = false;
};

struct OrdersFilterCallbacks {
    std::function<void(std::optional<PaymentStatus>)> onPaymentStatusChanged;
    std::function<void(bool)> onGroupByCustomerChanged;
    std::function<void(bool)> onGroupBySessionChanged;
    std::function<void(std::optional<DeliveryStatus>)> onDeliveryStatusChanged;
    std::function<void(const QString&)> onSortByChanged;
    std::function<void(bool)> onSortAscendingChanged;
    std::function<void()> onRefresh;
};

class OrdersFilterPopup : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kPurchaseWidth = 380;

    OrdersFilterPopup(OrdersFilterChoices choices, OrdersFilterCallbacks callbacks, bool english,
                      QWidget* parent = nullptr);

    // Where the popup goes under `anchor` (global rect): end edges aligned,
    // the start edge in right-to-left, 4 below.
    [[nodiscard]] static QPoint positionUnder(const QRect& anchor, Qt::LayoutDirection direction, int width = kWidth);
    [[nodiscard]] const OrdersFilterChoices& choices() const { return choices_; }
    // Taps an option by its label, as a click does.
    bool choose(const QString& label);

private:
    void rebuild();
    void buildLeft(QVBoxLayout* column);
    void buildRight(QVBoxLayout* column);
    void addOption(QVBoxLayout* column, const QString& label, bool selected, std::function<void()> tap);
    [[nodiscard]] QString t(const char* english, const char* arabic) const;

    OrdersFilterChoices choices_;
    OrdersFilterCallbacks callbacks_;
    bool english_;
};

}  // namespace orvo
