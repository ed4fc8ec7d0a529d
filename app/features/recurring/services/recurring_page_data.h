// Everything the Services page shows, read in one go on a worker with its own
// connection: the catalogue, the recurring products among it, every
// subscription with its details (customers joined in the same statement, not
// the whole contact list read), and the price each
// subscription was sold at, taken from its "Subscription" documents' lines in
// one query instead of reading every document. Stateless; any thread.
#pragma once

#include "app/features/recurring/models/subscription.h"

#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

struct RecurringPageData {
    std::vector<Product> products;
    std::vector<Product> recurringProducts;
    std::vector<SubscriptionWithDetails> subscriptions;
    QHash<qint64, double> subscriptionPrices;
};

// One line of a "Subscription" document, in the documents' stored order.
struct SoldPriceLine {
    qint64 invoiceId = 0;
    std::optional<qint64> subscriptionId;
    QString customerId;
    QString productId;
    double price = 0.0;
};

class RecurringPageLoader {
public:
    // Throws when the catalogue or the subscriptions cannot be read.
    [[nodiscard]] static RecurringPageData load(AppDatabase& db);
    [[nodiscard]] static QFuture<RecurringPageData> loadOnWorker(const QString& databasePath);

    // Recurring services with at least one live plan, in the given order.
    [[nodiscard]] static std::vector<Product> recurringProductsAmong(const std::vector<Product>& products,
                                                                     const QStringList& idsWithPlans);
    // A contact's children: live students whose parent is the contact, in
    // stored order; empty (logged) on failure.
    [[nodiscard]] static std::vector<Student> studentsOf(AppDatabase& db, const QString& contactId);
    [[nodiscard]] static std::vector<SoldPriceLine> readSoldPriceLines(AppDatabase& db);
    // Per subscription: the first line of its product on the first document
    // that names the subscription; a document naming none counts for the
    // subscriptions of its customer and product.
    [[nodiscard]] static QHash<qint64, double> subscriptionPrices(const std::vector<SubscriptionWithDetails>& subs,
                                                                  const std::vector<SoldPriceLine>& lines);
};

}  // namespace orvo
