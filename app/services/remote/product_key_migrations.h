// Steps 80 to 82 and 84 of the migration chain: products, product vendors
// and recurring prices from integer keys to UUIDs with every column that
// points at them, and the UUID key defaults of the synchronised tables. Each
// runs in the step's transaction and throws on failure. Stateless.
#pragma once

namespace pqxx {
class dbtransaction;
}

namespace orvo {

class ProductKeyMigrations {
public:
    // 80: products rebuilt under UUID keys, the dependants re-pointed and the
    // stock functions and views made again.
    static void migrateProducts(pqxx::dbtransaction& tx);
    // 81
    static void migrateProductVendors(pqxx::dbtransaction& tx);
    // 82: recurring prices and the subscriptions that name them.
    static void migrateRecurringPrices(pqxx::dbtransaction& tx);
    // 84: gen_random_uuid() as the default of every UUID key of the
    // synchronised tables; one table failing is a warning.
    static void ensureUuidDefaults(pqxx::dbtransaction& tx);
};

}  // namespace orvo
