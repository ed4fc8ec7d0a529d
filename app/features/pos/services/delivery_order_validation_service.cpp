/*
 * Runs the checks one after another and gathers their messages in one list, so a form with three
 * mistakes gets three messages in one pass; an empty list is the valid result. Bags and attentions
 * may be absent, while an address, a delivery type and a payment method are required.
 */
#include "app/features/pos/services/delivery_order_validation_service.h"

namespace orvo {

const QStringList& DeliveryOrderValidationService::paymentMethods()
{
    static const QStringList methods{QStringLiteral("COD"), QStringLiteral("Transfer"), QStringLiteral("Takeaway")};
    return methods;
}

bool DeliveryOrderValidationService::validateCustomerAddress(const std::optional<Contact>& customer)
{
    return customer && customer->address && !customer->address->trimmed().isEmpty();
}

DeliveryOrderValidationResult DeliveryOrderValidationService::validateDeliveryOrder(
    const std::optional<QStringList>& attentions, const std::optional<Contact>& customer,
    std::optional<DeliveryType> deliveryType, std::optional<qint64> numberOfBags,
    const std::optional<QString>& paymentMethod)
{
    QStringList errors;
    if (!validateCustomerAddress(customer)) errors << QStringLiteral("Customer must have an address (Address1)");
    if (!deliveryType) errors << QStringLiteral("Delivery type is required");
    // An absent and an empty method get the same message. Other texts must match the list exactly,
    // case included: "COD" passes, "cod" does not.
    if (!paymentMethod || paymentMethod->isEmpty()) {
        errors << QStringLiteral("Payment method is required");
    } else if (!paymentMethods().contains(*paymentMethod)) {
        errors << QStringLiteral("Payment method must be one of: ") + paymentMethods().join(QStringLiteral(", "));
    }
    // 1 and 100 both pass, 0 gets the first message and 101 the second; no value skips both
    // checks.
    if (numberOfBags && *numberOfBags < 1) {
        errors << QStringLiteral("Number of bags must be at least 1");
    } else if (numberOfBags && *numberOfBags > 100) {
        errors << QStringLiteral("Number of bags cannot exceed 100");
    }
    if (attentions) {
        for (const QString& attention : *attentions) {
            if (!deliveryAttentionFromString(attention)) errors << QStringLiteral("Invalid attention value: ") + attention;
        }
    }
    return errors.isEmpty() ? DeliveryOrderValidationResult::valid()
                            : DeliveryOrderValidationResult::invalid(std::move(errors));
}

}  // namespace orvo
