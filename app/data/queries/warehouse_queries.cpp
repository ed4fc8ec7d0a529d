/*
 * Finds, creates and clears the default warehouse, and looks warehouses up by id or code. A
 * request for the default takes the live flagged row, else flags the warehouse named in the
 * settings, else inserts a new one. Soft-deleted rows stay out of these lookups, except where a
 * code is checked against all holders.
 */
#include "app/data/queries/warehouse_queries.h"

#include "app/core/app_logger.h"
#include "app/data/queries/settings_queries.h"
#include "app/data/queries/stock_queries.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/stock_tables.h"

#include <QUuid>

#include <stdexcept>

namespace orvo {

QString WarehouseQueries::defaultCodeFor(const QString& warehouseId)
{
    return QString::fromLatin1(kDefaultCodePrefix) + QLatin1Char('-') + warehouseId;
}

db::Warehouse WarehouseQueries::getDefaultWarehouse()
{
    if (auto found = liveDefault()) return *found;
    return ensureDefaultWarehouse();
}

db::Warehouse WarehouseQueries::ensureDefaultWarehouse()
{
    // The immediate mode takes the write lock before the second look, so no other connection can
    // add a default between that look and the write below.
    sql::Transaction tx(db_.connection(), sql::Transaction::Mode::immediate);
    if (auto found = liveDefault()) {
        tx.commit();
        return *found;
    }
    const sql::DateTime now = sql::DateTime::currentDateTime();
    QString id;
    bool created = false;
    // A soft-deleted warehouse in the settings is not found here, so a new one is created instead.
    if (auto own = devicesOwnWarehouse()) {
        id = own->id;
        db::WarehousesCompanion flag;
        flag.id = id;
        flag.isDefault = true;
        flag.updatedAt = now;
        flag.isPushed = false;
        db_.warehouses().updateByKey(flag);
    } else {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        db::WarehousesCompanion row;
        row.id = id;
        row.name = QString::fromLatin1(kDefaultName);
        row.code = defaultCodeFor(id);
        row.isActive = true;
        row.isDefault = true;
        row.createdAt = now;
        row.updatedAt = now;
        db_.warehouses().insert(row);
        // Stored in the same transaction as the row, so if the flag is cleared later, the next
        // call finds this warehouse again and adds no second one.
        SettingsQueries(db_).setDefaultWarehouseId(id);
        created = true;
    }
    db::Warehouse result = *db_.warehouses().findByKey(id);
    tx.commit();
    // Logged after the commit, so a creation that was rolled back leaves no entry.
    if (created) {
        AppLogger::i(QStringLiteral("Created default warehouse with ID: ") + id);
    }
    return result;
}

void WarehouseQueries::clearDefaultWarehouseFlags(const QString& nextDefaultId)
{
    sql::Transaction tx(db_.connection());
    // Must run while the old default still has its flag, since that tells whose figures to keep.
    // With a product's own figure of 7 and no rows, the old default gets a row of 7 and the next
    // one a row of 0. The next default is not flagged here; that is left to the caller.
    StockQueries(db_).keepFiguresWhenDefaultMoves(nextDefaultId);
    db_.connection().execute("UPDATE warehouses SET is_default = 0, updated_at = ?, is_pushed = 0 "
                             "WHERE deleted_at IS NULL AND is_default = 1",
                             {sql::DateTime::currentDateTime()});
    tx.commit();
}

std::optional<db::Warehouse> WarehouseQueries::liveDefault() const
{
    // Two rows are enough to tell a single default from several; with several it throws and picks
    // none.
    const auto rows = db_.warehouses().select(QStringLiteral("WHERE deleted_at IS NULL AND is_default = 1 LIMIT 2"));
    if (rows.size() > 1) throw std::runtime_error("More than one live warehouse is flagged default");
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::optional<db::Warehouse> WarehouseQueries::devicesOwnWarehouse() const
{
    const auto settings = SettingsQueries(db_).getSettings();
    if (settings.empty() || !settings.front().defaultWarehouseId) return std::nullopt;
    return getWarehouseById(*settings.front().defaultWarehouseId);
}

// Soft-deleted holders count too. A null `excludeId` turns the exclusion off; otherwise that
// warehouse's own row is passed over.
std::optional<db::Warehouse> WarehouseQueries::anyByCode(const QString& code,
                                                         const std::optional<QString>& excludeId) const
{
    // A live holder first, so its message is the one given.
    return db_.warehouses().selectOne(
        QStringLiteral("WHERE code = ? AND (? IS NULL OR id != ?) ORDER BY deleted_at IS NOT NULL LIMIT 1"),
        {code, excludeId, excludeId});
}

std::optional<db::Warehouse> WarehouseQueries::getWarehouseById(const QString& id) const
{
    return db_.warehouses().selectOne(QStringLiteral("WHERE id = ? AND deleted_at IS NULL"), {id});
}

std::optional<db::Warehouse> WarehouseQueries::liveByCode(const QString& code) const
{
    return db_.warehouses().selectOne(QStringLiteral("WHERE code = ? AND deleted_at IS NULL LIMIT 1"), {code});
}

std::vector<db::Warehouse> WarehouseQueries::getActiveWarehouses() const
{
    // An inactive default is left out here, though liveDefault() still returns it.
    return db_.warehouses().select(QStringLiteral("WHERE deleted_at IS NULL AND is_active = 1 ORDER BY name"));
}

}  // namespace orvo
