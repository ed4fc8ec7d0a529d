/*
 * Fills a hash from one query over subscriptions and students. The inner join leaves out
 * subscriptions with no matching student.
 */
#include "app/features/sales_orders/services/subscription_student_names.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"

namespace orvo {

QHash<qint64, QString> SubscriptionStudentNames::load(AppDatabase& db)
{
    QHash<qint64, QString> names;
    try {
        const auto rows = db.connection().query(
            "SELECT s.id, st.first_name, st.last_name FROM subscriptions s JOIN students st ON st.id = s.student_id "
            "WHERE s.deleted_at IS NULL");
        for (const auto& row : rows) {
            // A null name part reads as empty, but the joining space stays: "Sara" with no last
            // name gives "Sara ".
            const auto text = [&row](int i) { return row.valueAt(i).isNull() ? QString() : row.valueAt(i).text(); };
            names.insert(row.valueAt(0).integer(), text(1) + QLatin1Char(' ') + text(2));
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading subscription students"), error);
        // Rows read before the failure are dropped too, so a caller never gets a partial set.
        return {};
    }
    return names;
}

}  // namespace orvo
