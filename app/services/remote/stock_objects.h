// The stock functions, triggers and views of the current schema, made again
// on an account database whose keys the migration chain has converted, so a
// converted database books stock exactly as a new one does. Runs in the
// caller's transaction. Stateless.
#pragma once

namespace pqxx {
class dbtransaction;
}

namespace orvo {

class StockObjects {
public:
    // Makes them when warehouses and products are keyed by UUID and the
    // tables they work on are there; false (logged) when that is not so yet,
    // and the step that converts the rest makes them. Functions of the same
    // names left with integer arguments by earlier releases are dropped.
    // Throws on failure.
    static bool recreate(pqxx::dbtransaction& tx);
};

}  // namespace orvo
