// Reading subscriptions and their joined details out of the business file:
// the column lists of the joined select and the conversions of its rows into
// models. Used by SubscriptionService only; any thread, on its connection.
#pragma once

#include "app/features/recurring/models/subscription.h"

#include <QString>
#include <QTimeZone>

#include <string>

namespace orvo::sql {
class Statement;
}

namespace orvo::subscription_rows {

// "s.id, s.remote_id, ..." in the generated column order.
[[nodiscard]] std::string subscriptionColumns();
// Subscription, customer, product and student columns side by side; the
// customer and product only when not deleted, the student whatever its state.
[[nodiscard]] std::string joinedSelect();
[[nodiscard]] int joinedCustomerColumn();
[[nodiscard]] int joinedProductColumn();
[[nodiscard]] int joinedStudentColumn();

// Stored moments come back as the local wall time with that moment's offset
// in `zone` (the system zone, taken once per read): the same instants as
// local date-times, without the C library's zone lookup for every value.
[[nodiscard]] Subscription subscription(const sql::Statement& st, const QTimeZone& zone, int first = 0);
// Customer and product placeholders when the join found none.
[[nodiscard]] SubscriptionWithDetails details(const sql::Statement& st, const QTimeZone& zone);

[[nodiscard]] Contact customerPlaceholder(const QString& id);
[[nodiscard]] Product productPlaceholder(const QString& id);

}  // namespace orvo::subscription_rows
