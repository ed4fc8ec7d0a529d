// What both printed sales documents (the A4 document and the delivery label)
// are handed about the business and the order's delivery. Plain values.
#pragma once

#include "app/models/invoice.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvo {

struct PrintDeliveryDetails {
    Invoice invoice;
    QString companyName;
    std::optional<QByteArray> logoBytes;
    std::optional<QString> address1;
    std::optional<QString> address2;
    std::optional<QString> phoneNumber2;
    std::optional<QString> barcode;
    std::optional<QString> notes;
    std::optional<qint64> numberOfBags;
    std::optional<QString> timeToReceive;
    std::optional<QString> customizationDetails;
    std::optional<QString> attentions;
};

}  // namespace orvo
