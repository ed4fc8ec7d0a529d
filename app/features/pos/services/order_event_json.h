// The items and details texts of order_events written compactly with their
// keys in the order of the stored form (QJsonDocument would sort them), so
// every device and the server hold the same text for the same order. The
// till's own copy of a line ("cartLine") keeps its own form. Any thread.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace orvo {

class OrderEventJson {
public:
    // An items array: per line "productName", "quantity", "unitPrice",
    // "lineTotal", "discountPercent", "productBarcode", "notes", then ours.
    [[nodiscard]] static QString text(const QJsonArray& items);
    // A details object: "description", "customer" ("id", "name", "position",
    // "phoneNumber", "address"), "postponementHistory" ("fromDateTime",
    // "toDateTime", "postponedAt"), then ours.
    [[nodiscard]] static QString text(const QJsonObject& details);
};

}  // namespace orvo
