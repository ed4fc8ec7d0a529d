// Turns price plans into documents and dates: the invoice of a subscription
// (its first and every renewal), the next date a period brings, and the
// recurring products coming due within 30 days. Synchronous over the database
// it is given; a large read belongs on a worker with its own connection.
#pragma once

#include "app/models/contact.h"
#include "app/models/product.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace orvo {

class AppDatabase;

struct RecurringProductEvent {
    Product product;
    QDateTime nextOccurrence;
};

class RecurringProductService {
public:
    explicit RecurringProductService(AppDatabase& db) : db_(db) {}

    // One-line subscription document dated now, paid in full (its stored
    // total) when `isPaid`, all in one transaction. `unitPrice` is a plan
    // price in the main currency; without one the product's own price,
    // converted from USD. The new id, or none on failure (nothing stored).
    [[nodiscard]] std::optional<qint64> createRecurringInvoice(std::optional<double> unitPrice,
                                                               const Contact& customer, bool isPaid,
                                                               const Product& product, qint64 quantity,
                                                               qint64 subscriptionId);
    // `from` (or now) plus one period; none when the end has passed or when
    // that date falls on the end's own day or later: the subscription runs
    // through its end day, and what is left of that day is no period to bill.
    [[nodiscard]] static std::optional<QDateTime> calculateNextOccurrence(const std::optional<QDateTime>& endDate,
                                                                          const std::optional<QDateTime>& from,
                                                                          const QString& periodUnit,
                                                                          qint64 periodValue);

    // Active service products flagged recurring with at least one live plan.
    [[nodiscard]] std::vector<Product> getActiveRecurringProducts();
    // Products whose next date (last occurrence plus the first plan's period)
    // comes within 30 days, in product order; past dates count.
    [[nodiscard]] std::vector<std::pair<Product, QDateTime>> getProductsDueForRecurrence();
    // The same, earliest first.
    [[nodiscard]] std::vector<RecurringProductEvent> getUpcomingRecurrences();
    // Date of the newest live sale or subscription document holding the product.
    [[nodiscard]] std::optional<QDateTime> lastOccurrenceDate(const Product& product);

private:
    AppDatabase& db_;
};

}  // namespace orvo
