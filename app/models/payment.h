// One payment of a document, as the payment views list it. Documents keep no
// list of payments: the readers present what was paid as one Payment.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace orvo {

struct Payment {
    qint64 id = 0;
    qint64 invoiceId = 0;
    double amount = 0.0;  // in the document's currency
    QDateTime date;
    QString paymentMethod;
    std::optional<QString> notes;

    // {"id", "invoiceId", "amount", "date" (ISO-8601), "paymentMethod", "notes" (text or null)}.
    [[nodiscard]] QJsonObject toJson() const;
    bool operator==(const Payment&) const = default;
};

}  // namespace orvo
