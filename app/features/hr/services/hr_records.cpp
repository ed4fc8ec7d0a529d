/*
 * Builds the UPDATE statements behind the changes by id that need no full record. Both stamp
 * updated_at, clear is_pushed, report an unmatched id as false, and log a failure before passing
 * it on.
 */
#include "app/features/hr/services/hr_records.h"

namespace orvo::hr_records {

// The assignments enter the SQL as text and a comma follows them, so they must be fixed and not
// empty; values belong in args.
bool set(const HrServiceContext& context, const sql::TableBase& table, const QString& id, const QString& assignments,
         const sql::Args& args, const QString& done, Rows rows)
{
    try {
        // Order must follow the placeholders: "status = ?" with one value binds that value, then
        // the time, then the id.
        sql::Args all = args;
        all.push_back(context.now());
        all.push_back(id);
        const QString statement = QStringLiteral("UPDATE \"%1\" SET %2, updated_at = ?, is_pushed = 0 WHERE id = ?%3")
                                      .arg(table.actualTableName(), assignments,
                                           rows == Rows::live ? QStringLiteral(" AND deleted_at IS NULL") : QString());
        if (table.connection().execute(statement.toStdString(), all) == 0) return false;
        AppLogger::i(done + QLatin1Char(' ') + id);
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error writing %1 %2").arg(table.actualTableName(), id),
                     HrServiceContext::safeErrorText(error));
        throw;
    }
}

// The row stays in the table. Deleted rows match too, so deleting one again moves its deletion
// time and answers true.
bool softDelete(const HrServiceContext& context, const sql::TableBase& table, const QString& id, const QString& noun)
{
    try {
        const sql::DateTime now = context.now();
        const QString statement =
            QStringLiteral("UPDATE \"%1\" SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?")
                .arg(table.actualTableName());
        if (table.connection().execute(statement.toStdString(), {now, now, id}) == 0) return false;
        AppLogger::i(QStringLiteral("Deleted %1 %2").arg(noun, id));
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error deleting %1 %2").arg(noun, id), HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo::hr_records
