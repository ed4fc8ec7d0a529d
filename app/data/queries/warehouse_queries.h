// Warehouses and the one default warehouse that takes stock nobody placed
// elsewhere. Used by the document writer and the warehouse module alike.
#pragma once

#include "app/data/tables/app_database_base.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class WarehouseQueries {
public:
    static constexpr const char* kDefaultCode = "DEFAULT_WAREHOUSE";
    static constexpr const char* kDefaultName = "Main Warehouse";

    explicit WarehouseQueries(db::AppDatabaseBase& db) : db_(db) {}

    // The live warehouse flagged default; without one, ensureDefaultWarehouse().
    // Throws when more than one live warehouse carries the flag.
    [[nodiscard]] db::Warehouse getDefaultWarehouse();
    // Keeps a live default the user chose. Only when none is flagged does it
    // flag the built-in warehouse, or create it (and name it in the settings).
    // One immediate transaction; the rows written are marked for sync.
    db::Warehouse ensureDefaultWarehouse();
    // Clears the flag on every live warehouse that carries it, marking them for sync.
    void clearDefaultWarehouseFlags();

    [[nodiscard]] std::optional<db::Warehouse> liveDefault() const;
    [[nodiscard]] std::optional<db::Warehouse> getWarehouseById(const QString& id) const;
    [[nodiscard]] std::optional<db::Warehouse> liveByCode(const QString& code) const;
    // Live and active, by name.
    [[nodiscard]] std::vector<db::Warehouse> getActiveWarehouses() const;

private:
    db::AppDatabaseBase& db_;
};

}  // namespace orvo
