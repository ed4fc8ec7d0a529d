/*
 * Trims the new name, returns early when there is nothing to write, and leaves the product rows to
 * the catalogue; a category rename also updates the attribute assignments before it commits.
 */
#include "app/features/inventory/services/category_rename_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "base/sqlite/date_time.h"
#include "base/sqlite/transaction.h"

namespace orvo {

int CategoryRenameService::renameCategory(const QString& oldName, const QString& newName)
{
    const QString name = newName.trimmed();
    // The old name is compared untrimmed, so a stored "Drinks " can still be renamed to "Drinks".
    if (name.isEmpty() || name == oldName) return 0;
    sql::Transaction tx(db_.connection());
    const int renamed = DataService(db_).catalogue().renameCategory(oldName, name);
    // Groups given to the whole category follow it, or its products lose them at the till.
    db_.connection().execute("UPDATE product_attribute_assignments SET category_name = ?, updated_at = ?, "
                             "is_pushed = 0 WHERE category_name = ? AND deleted_at IS NULL",
                             {name, sql::DateTime::currentDateTime(), oldName});
    // Reached only if both writes succeeded; an exception from either leaves the transaction
    // uncommitted. Assignments already marked deleted keep the old name.
    tx.commit();
    AppLogger::i(QStringLiteral("Renamed category %1 to %2 on %3 products").arg(oldName, name).arg(renamed));
    return renamed;
}

int CategoryRenameService::renameSubcategory(const QString& category, const QString& oldName, const QString& newName)
{
    const QString name = newName.trimmed();
    if (name.isEmpty() || name == oldName) return 0;
    return DataService(db_).catalogue().renameSubcategory(category, oldName, name);
}

}  // namespace orvo
