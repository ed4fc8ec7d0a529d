// Checks the delivery details the checkout form collects before a delivery
// order is stored: the customer's address, the delivery type, the payment
// method, the number of bags and the handling marks. Messages are English and
// come back in check order, several at once. Plain functions, any thread.
#pragma once

#include "app/models/contact.h"
#include "app/models/delivery_order.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

struct DeliveryOrderValidationResult {
    QStringList errors;

    [[nodiscard]] bool isValid() const { return errors.isEmpty(); }
    [[nodiscard]] static DeliveryOrderValidationResult valid() { return {}; }
    [[nodiscard]] static DeliveryOrderValidationResult invalid(QStringList errors) { return {std::move(errors)}; }
};

class DeliveryOrderValidationService {
public:
    // The payment methods a delivery order may carry.
    [[nodiscard]] static const QStringList& paymentMethods();

    // True when the customer has an address with something besides blanks:
    // an address of spaces leads nowhere.
    [[nodiscard]] static bool validateCustomerAddress(const std::optional<Contact>& customer);

    // `attentions` are the handling marks as texts, so a stored or typed text
    // that is no known mark is reported by name.
    [[nodiscard]] static DeliveryOrderValidationResult validateDeliveryOrder(
        const std::optional<QStringList>& attentions, const std::optional<Contact>& customer,
        std::optional<DeliveryType> deliveryType, std::optional<qint64> numberOfBags,
        const std::optional<QString>& paymentMethod);
};

}  // namespace orvo
