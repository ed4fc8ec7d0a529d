/*
 * Reads pass straight to WarehouseQueries or the warehouses table, while the writes keep the rules
 * that span several rows: a code is used once, and one warehouse is the default. Each of the three
 * writes does its checks and its changes inside one immediate transaction, so a rule that held
 * when checked still holds at commit. A broken rule is thrown before the commit.
 * setDefaultWarehouse also stores the choice in the settings; updateWarehouse changes warehouse
 * rows only.
 */
#include "app/features/warehouse/services/warehouse_service.h"

#include "app/data/app_database.h"
#include "app/core/app_logger.h"
#include "app/data/queries/settings_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "base/sqlite/transaction.h"
#include "app/models/business_rule_error.h"
#include "app/data/tables/stock_tables.h"

#include <QVariant>

#include <stdexcept>

namespace orvo {

namespace {

void requestWarehouseSync()
{
}

// Codes are unique on the server over deleted warehouses too, so a deleted
// warehouse's code is refused here rather than by every later push.
void checkCodeFree(const WarehouseQueries& queries, const QString& code, const std::optional<QString>& excludeId)
{
    // A new warehouse passes no excludeId. An update passes its own id, so saving a warehouse with
    // its code unchanged does not collide with itself.
    const auto taken = queries.anyByCode(code, excludeId);
    if (!taken) return;
    if (!taken->deletedAt) throw BusinessRuleError(QStringLiteral("Warehouse code already exists"));
    throw BusinessRuleError(
        QStringLiteral("Warehouse code \"%1\" belongs to a deleted warehouse; choose another code").arg(code));
}

}  // namespace

db::Warehouse WarehouseService::getDefaultWarehouse()
{
    return WarehouseQueries(db_).getDefaultWarehouse();
}

db::Warehouse WarehouseService::createDefaultWarehouseIfNotExists()
{
    return WarehouseQueries(db_).ensureDefaultWarehouse();
}

std::vector<db::Warehouse> WarehouseService::getActiveWarehouses() const
{
    return WarehouseQueries(db_).getActiveWarehouses();
}

std::optional<db::Warehouse> WarehouseService::getWarehouseById(const QVariant& id) const
{
    // The id may come in as any variant that converts to text; an invalid one becomes an empty
    // string.
    return WarehouseQueries(db_).getWarehouseById(id.toString());
}

QString WarehouseService::createWarehouse(const db::WarehousesCompanion& companion)
{
    // A missing code or id is a mistake of the calling code, hence invalid_argument instead of the
    // BusinessRuleError used for rules a user can break. Both are needed below: the code for the
    // check, the id as the result.
    if (!companion.code.present()) throw std::invalid_argument("A warehouse needs a code");
    if (!companion.id.present()) throw std::invalid_argument("A warehouse needs an id");
    {
        // The write lock is taken before the code is looked up, so no other connection can insert
        // the same code between the check and the insert.
        sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
        checkCodeFree(WarehouseQueries(db_), companion.code.value(), std::nullopt);
        db_.warehouses().insert(companion);
        tx.commit();
    }
    requestWarehouseSync();
    return companion.id.value();
}

bool WarehouseService::updateWarehouse(const db::WarehousesCompanion& companion)
{
    if (!companion.id.present()) throw BusinessRuleError(QStringLiteral("Warehouse ID is required for update"));
    const QString id = companion.id.value();
    {
        sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
        WarehouseQueries queries(db_);
        const auto current = queries.getWarehouseById(id);
        // Only an explicit isActive of false on the current default is refused; a companion
        // without that field, or with true, passes.
        if (current && current->isDefault && companion.isActive.present() && !companion.isActive.value()) {
            throw BusinessRuleError(QStringLiteral("Cannot deactivate default warehouse"));
        }
        if (companion.code.present()) checkCodeFree(queries, companion.code.value(), id);
        // The flag is cleared elsewhere before this row gets it, within the same transaction, so
        // other connections never see two defaults or none.
        if (companion.isDefault.present() && companion.isDefault.value()) queries.clearDefaultWarehouseFlags(id);
        db::WarehousesCompanion change = companion;
        // A companion holding just a new name is written as not pushed, with the current time. One
        // that says isPushed is true keeps that, and its updatedAt is left as given.
        if (!change.isPushed.present()) change.isPushed = false;
        // Newer wins at sync: a change marked for push carries its time.
        if (!change.isPushed.value() && !change.updatedAt.present()) change.updatedAt = sql::DateTime::currentDateTime();
        db_.warehouses().updateByKey(change);
        tx.commit();
    }
    requestWarehouseSync();
    return true;
}

std::vector<db::Warehouse> WarehouseService::getAllWarehouses() const
{
    return db_.warehouses().select(QStringLiteral("WHERE deleted_at IS NULL ORDER BY name ASC"));
}

void WarehouseService::setDefaultWarehouse(const QString& warehouseId)
{
    {
        sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
        WarehouseQueries queries(db_);
        const auto warehouse = queries.getWarehouseById(warehouseId);
        if (!warehouse) throw BusinessRuleError(QStringLiteral("Warehouse not found"));
        if (!warehouse->isActive) {
            throw BusinessRuleError(
                QStringLiteral("Cannot set inactive warehouse as default. Please activate it first."));
        }
        queries.clearDefaultWarehouseFlags(warehouseId);
        // Only the fields set here are written, so the name, code and other columns keep their
        // values.
        db::WarehousesCompanion flag;
        flag.id = warehouseId;
        flag.isDefault = true;
        flag.updatedAt = sql::DateTime::currentDateTime();
        flag.isPushed = false;
        db_.warehouses().updateByKey(flag);
        // The settings and the flag change in the same transaction, so they cannot end up naming
        // different warehouses if one write fails.
        SettingsQueries(db_).setDefaultWarehouseId(warehouseId);
        tx.commit();
    }
    AppLogger::i(QStringLiteral("Updated settings.defaultWarehouseId to ") + warehouseId);
    requestWarehouseSync();
}

}  // namespace orvo
