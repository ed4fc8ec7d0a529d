// The subscription behind a subscription order, as its details page shows
// it: the student it is for and its price plan. One joined read of the
// subscription, its plan and its student, on the caller's thread (UI thread
// for the details page). Stateless.
#pragma once

#include "app/models/invoice.h"

#include <QString>

#include <optional>

namespace orvo {

class AppDatabase;

struct DocumentSubscription {
    qint64 id = 0;
    // Both set when the subscription has a student that can be read.
    std::optional<QString> studentFirstName;
    std::optional<QString> studentLastName;
    // Set when the subscription has a price plan that can be read.
    std::optional<qint64> periodValue;
    QString periodUnit;
    QString priceList;

    [[nodiscard]] bool hasStudent() const { return studentFirstName.has_value(); }
    [[nodiscard]] bool hasPlan() const { return periodValue.has_value(); }
};

class DocumentSubscriptionReader {
public:
    // The subscription of that id when given and found (else a warning and
    // the fallback), else the newest of the customer and product; none when
    // nothing matches or on failure (logged).
    [[nodiscard]] static std::optional<DocumentSubscription> find(AppDatabase& db, const QString& customerId,
                                                                  const QString& productId,
                                                                  std::optional<qint64> subscriptionId);
    // For a document: its customer, its first line's product and its own
    // subscription id. None for a document without subscription id and lines,
    // or whose customer has no id.
    [[nodiscard]] static std::optional<DocumentSubscription> forInvoice(AppDatabase& db, const Invoice& invoice);
};

}  // namespace orvo
