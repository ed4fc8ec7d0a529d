/*
 * Finds a module's rows newest first, so that reading and writing settle on the same one when
 * there are several. A write selects, updates or inserts, and removes the surplus rows inside one
 * transaction, and reports whether it wrote.
 */
#include "app/features/core/feature_row_store.h"

#include "app/core/app_logger.h"
#include "base/sqlite/date_time.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/settings_tables.h"

namespace orvo {

namespace {

// Newest first: the row a reader takes and the one a writer keeps.
const QString kRowsOfFeature = QStringLiteral("WHERE feature_name = ? ORDER BY updated_at DESC, id DESC");

}  // namespace

std::optional<db::SchemaFeature> FeatureRowStore::read(db::AppDatabaseBase& database, const QString& featureId)
{
    std::vector<db::SchemaFeature> rows = database.schemaFeatures().select(kRowsOfFeature, {featureId});
    if (rows.empty()) return std::nullopt;
    if (rows.size() > 1) {
        AppLogger::w(QStringLiteral("Found %1 rows for feature %2; using the latest").arg(rows.size()).arg(featureId));
    }
    return rows.front();
}

bool FeatureRowStore::write(db::AppDatabaseBase& database, const QString& featureId, const Write& write)
{
    sql::Transaction transaction(database.connection());
    auto& table = database.schemaFeatures();
    const std::vector<db::SchemaFeature> rows = table.select(kRowsOfFeature, {featureId});
    // Leaves before the commit and before any change, so the file stays as it was.
    if (rows.empty() && !write.insertWhenMissing) return false;

    const sql::DateTime now = sql::DateTime::currentDateTime();
    db::SchemaFeaturesCompanion change;
    change.isEnabled = write.value;
    if (write.stampEnabledAt) change.enabledAt = write.value ? std::optional(now) : std::nullopt;
    change.updatedAt = now;
    change.isPushed = false;

    if (rows.empty()) {
        change.featureName = featureId;
        table.insert(change);
    } else {
        // The first row is the one read() would return. If ids 4 and 7 share the same updated_at,
        // 7 is updated and 4 is deleted below, so the value readers see never jumps back to an
        // older row.
        const qint64 keep = rows.front().id;
        table.update(change, QStringLiteral("id = ?"), {keep});
        if (rows.size() > 1) {
            table.deleteWhere(QStringLiteral("feature_name = ? AND id <> ?"), {featureId, keep});
        }
    }
    transaction.commit();
    return true;
}

}  // namespace orvo
