#include "app/features/warehouse/services/warehouse_service.h"

#include "app/core/sync_triggers.h"
#include "app/data/app_database.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/data/sqlite/transaction.h"
#include "app/models/business_rule_error.h"

#include <QVariant>

#include <stdexcept>

namespace orvo {

namespace {

void requestWarehouseSync()
{
    SyncTriggers::request(&SyncTriggers::triggerWarehouseSync, QStringLiteral("Could not trigger warehouse sync: "));
}

}  // namespace

WarehouseService::WarehouseService() : db_(AppDatabase::getInstance()) {}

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
    return WarehouseQueries(db_).getWarehouseById(id.toString());
}

QString WarehouseService::createWarehouse(const db::WarehousesCompanion& companion)
{
    if (!companion.code.present()) throw std::invalid_argument("A warehouse needs a code");
    if (!companion.id.present()) throw std::invalid_argument("A warehouse needs an id");
    {
        sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
        if (WarehouseQueries(db_).liveByCode(companion.code.value())) {
            throw BusinessRuleError(QStringLiteral("Warehouse code already exists"));
        }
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
        if (current && current->isDefault && companion.isActive.present() && !companion.isActive.value()) {
            throw BusinessRuleError(QStringLiteral("Cannot deactivate default warehouse"));
        }
        if (companion.code.present()) {
            const auto other = db_.warehouses().selectOne(
                QStringLiteral("WHERE code = ? AND id != ? AND deleted_at IS NULL"), {companion.code.value(), id});
            if (other) throw BusinessRuleError(QStringLiteral("Warehouse code already exists"));
        }
        if (companion.isDefault.present() && companion.isDefault.value()) queries.clearDefaultWarehouseFlags();
        db::WarehousesCompanion change = companion;
        if (!change.isPushed.present()) change.isPushed = false;
        db_.warehouses().updateByKey(change);
        tx.commit();
    }
    requestWarehouseSync();
    return true;
}

}  // namespace orvo
