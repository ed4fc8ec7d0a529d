// One payment of a document, as the payment views list it.
#pragma once

#include <QDateTime>
#include <QString>

namespace orvo {

struct Payment {
    qint64 id = 0;
    qint64 invoiceId = 0;
    double amount = 0.0;
    QDateTime date;
    QString paymentMethod;
    QString notes;

    bool operator==(const Payment&) const = default;
};

}  // namespace orvo
