// Steps 72 to 75 and 83 of the migration chain: expenses, warehouses and
// transfer orders from integer (or text) keys to UUIDs, the stock functions
// made again for them, and the in-place conversion of the expense and stock
// row keys. Each runs in the step's transaction and throws on failure.
// Stateless.
#pragma once

namespace pqxx {
class dbtransaction;
}

namespace orvo {

class WarehouseKeyMigrations {
public:
    // 72: expenses keyed by UUID whatever their earlier key; every row keeps
    // its stamps, its deletion mark and its old key.
    static void migrateExpenses(pqxx::dbtransaction& tx);
    // 73: warehouses rebuilt under UUID keys, their old keys in `old_id`, and
    // every column that names a warehouse re-pointed.
    static void migrateWarehouses(pqxx::dbtransaction& tx);
    // 74: transfer orders likewise, their lines re-pointed.
    static void migrateTransferOrders(pqxx::dbtransaction& tx);
    // 75: the stock functions for UUID keys.
    static void recreateStockFunctions(pqxx::dbtransaction& tx);
    // 83: integer keys of expenses and stock rows converted in place, with a
    // default; one table failing does not stop the other.
    static void convertCloudIds(pqxx::dbtransaction& tx);
};

}  // namespace orvo
