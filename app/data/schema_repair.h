// The start-up repair of the business tables: adds the columns of products,
// contacts, settings and documents that the program reads when a file lacks them. Cheap
// when nothing is missing (one probe per column). Runs on the connection's thread.
#pragma once

namespace orvo::sql {
class Connection;
}

namespace orvo {

class SchemaRepair {
public:
    // Each probes its columns in order and adds the missing ones; a column that
    // another process added meanwhile counts as present. Other failures throw.
    static void ensureProductsTableSchema(sql::Connection& connection);
    static void ensureContactsTableSchema(sql::Connection& connection);
    static void ensureSettingsTableSchema(sql::Connection& connection);
    // The sale's order number on documents, for files made before documents kept it.
    static void ensureInvoicesTableSchema(sql::Connection& connection);

    // One repairable column: its probe name, the addition and an optional back-fill.
    struct Repair;

private:
    static void run(sql::Connection& connection, const char* table, const Repair* repairs, int count);
    [[nodiscard]] static bool hasColumn(sql::Connection& connection, const char* table, const char* column);
};

}  // namespace orvo
