// Warehouses and the one default warehouse that takes stock nobody placed
// elsewhere. Used by the document writer and the warehouse module alike.
#pragma once

#include "app/data/tables/app_database_base.h"
#include "app/data/tables/stock_tables.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class WarehouseQueries {
public:
    // The built-in warehouse's code is this prefix, a dash and the warehouse's
    // own id: every device makes its own built-in warehouse with a fresh id,
    // and the server keeps codes unique over all devices' rows.
    static constexpr const char* kDefaultCodePrefix = "DEFAULT_WAREHOUSE";
    static constexpr const char* kDefaultName = "Main Warehouse";

    [[nodiscard]] static QString defaultCodeFor(const QString& warehouseId);

    explicit WarehouseQueries(db::AppDatabaseBase& db) : db_(db) {}

    // The live warehouse flagged default; without one, ensureDefaultWarehouse().
    // Throws when more than one live warehouse carries the flag.
    [[nodiscard]] db::Warehouse getDefaultWarehouse();
    // Keeps a live default the user chose. Only when none is flagged does it
    // flag this device's own warehouse, the live one the settings row names
    // (the settings sync leaves that column to the device), or else create a
    // built-in warehouse and name it there.
    // One immediate transaction; the rows written are marked for sync.
    db::Warehouse ensureDefaultWarehouse();
    // Clears the flag on every live warehouse that carries it, marking them for
    // sync, before `nextDefaultId` takes it: the stock the old default counted
    // from products' own figures stays there instead of following the flag.
    void clearDefaultWarehouseFlags(const QString& nextDefaultId);

    [[nodiscard]] std::optional<db::Warehouse> liveDefault() const;
    [[nodiscard]] std::optional<db::Warehouse> getWarehouseById(const QString& id) const;
    [[nodiscard]] std::optional<db::Warehouse> liveByCode(const QString& code) const;
    // Live or deleted (a live one first): the server keeps codes unique over
    // deleted rows too.
    [[nodiscard]] std::optional<db::Warehouse> anyByCode(const QString& code,
                                                         const std::optional<QString>& excludeId = std::nullopt) const;
    // Live and active, by name.
    [[nodiscard]] std::vector<db::Warehouse> getActiveWarehouses() const;

private:
    // The live warehouse the settings row names as this device's.
    [[nodiscard]] std::optional<db::Warehouse> devicesOwnWarehouse() const;

    db::AppDatabaseBase& db_;
};

}  // namespace orvo
