/*
 * Brings older tables up to the columns the program reads, one ALTER TABLE per missing column. The
 * products, contacts and invoices entry points pass a list of repairs to run(), which probes for
 * each column with hasColumn() and adds what is absent; settings has a single column and its own
 * path. Running it again is harmless, since a column found by the probe is skipped.
 */
#include "app/data/schema_repair.h"

#include "app/core/app_logger.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/sql_error.h"
#include "base/sqlite/transaction.h"

#include <iterator>

namespace orvo {

// SQLite refuses a computed default such as the current time when a column is added. That is why
// updated_at is added without one and filled by a second statement.
struct SchemaRepair::Repair {
    const char* column;
    const char* add;
    const char* backfill;  // nullptr when the addition needs none
};

namespace {

// The type default is single-quoted: a double-quoted "product" only works while
// SQLite still accepts double-quoted strings.
constexpr SchemaRepair::Repair kProducts[] = {
    {"updated_at", "ALTER TABLE products ADD COLUMN updated_at INTEGER",
     "UPDATE products SET updated_at = (strftime('%s', 'now')) WHERE updated_at IS NULL"},
    {"deleted_at", "ALTER TABLE products ADD COLUMN deleted_at INTEGER", nullptr},
    {"is_pushed", "ALTER TABLE products ADD COLUMN is_pushed INTEGER DEFAULT 0", nullptr},
    {"category_name", "ALTER TABLE products ADD COLUMN category_name TEXT", nullptr},
    {"subcategory_name", "ALTER TABLE products ADD COLUMN subcategory_name TEXT", nullptr},
    {"remote_id", "ALTER TABLE products ADD COLUMN remote_id INTEGER", nullptr},
    {"vendor_id_types", "ALTER TABLE products ADD COLUMN vendor_id_types TEXT", nullptr},
    {"is_recurring", "ALTER TABLE products ADD COLUMN is_recurring INTEGER DEFAULT 0", nullptr},
    {"type", "ALTER TABLE products ADD COLUMN type TEXT NOT NULL DEFAULT 'product'", nullptr},
    {"display_stock_qty", "ALTER TABLE products ADD COLUMN display_stock_qty INTEGER DEFAULT 0 NOT NULL", nullptr},
    {"stock_manually_adjusted", "ALTER TABLE products ADD COLUMN stock_manually_adjusted INTEGER DEFAULT 0 NOT NULL",
     nullptr},
    {"qr_code", "ALTER TABLE products ADD COLUMN qr_code TEXT", nullptr},
};

// Rows that exist when is_pushed is added read as 0, so they count as not yet pushed.
constexpr SchemaRepair::Repair kContacts[] = {
    {"updated_at", "ALTER TABLE contacts ADD COLUMN updated_at INTEGER",
     "UPDATE contacts SET updated_at = (strftime('%s', 'now')) WHERE updated_at IS NULL"},
    {"deleted_at", "ALTER TABLE contacts ADD COLUMN deleted_at INTEGER", nullptr},
    {"is_pushed", "ALTER TABLE contacts ADD COLUMN is_pushed INTEGER DEFAULT 0", nullptr},
    {"remote_id", "ALTER TABLE contacts ADD COLUMN remote_id INTEGER", nullptr},
};

constexpr SchemaRepair::Repair kInvoices[] = {
    {"order_number", "ALTER TABLE invoices ADD COLUMN order_number TEXT", nullptr},
};

// Recognised by SQLite's message text, as a repeated column is reported under the general error
// code.
bool isDuplicateColumn(const sql::SqlError& error)
{
    return QString::fromUtf8(error.what()).contains(QLatin1String("duplicate column name"));
}

}  // namespace

// The names go into the SQL unquoted and come from constants in this code. Quotes would spoil the
// probe: SQLite can read an unknown double-quoted name as a string, and the column would seem
// present.
bool SchemaRepair::hasColumn(sql::Connection& connection, const char* table, const char* column)
{
    // Compiling the probe is enough: it fails exactly when the column is missing.
    const std::string probe = std::string("SELECT ") + column + " FROM " + table + " LIMIT 1";
    try {
        (void)connection.prepare(probe);
        return true;
    } catch (const sql::SqlError&) {
        return false;
    }
}

// Each repair has its own transaction, so a failure at the third column leaves the first two in
// place and the next run resumes there.
void SchemaRepair::run(sql::Connection& connection, const char* table, const Repair* repairs, int count)
{
    for (int i = 0; i < count; ++i) {
        const Repair& r = repairs[i];
        if (hasColumn(connection, table, r.column)) continue;
        try {
            // The addition and its back-fill land together or not at all.
            sql::Transaction tx(connection);
            connection.exec(r.add);
            // Comes after the addition because it names the new column. Its IS NULL condition
            // keeps values that are already set.
            if (r.backfill) connection.exec(r.backfill);
            tx.commit();
        } catch (const sql::SqlError& error) {
            // Leaving the try block without a commit undoes this repair. Other errors, such as a
            // missing table, go up to the caller and end the loop.
            if (!isDuplicateColumn(error)) throw;
            continue;  // another process added it between probe and addition
        }
        AppLogger::i(QStringLiteral("Added %1 column to %2 table").arg(QLatin1String(r.column), QLatin1String(table)));
    }
}

void SchemaRepair::ensureProductsTableSchema(sql::Connection& connection)
{
    run(connection, "products", kProducts, int(std::size(kProducts)));
}

void SchemaRepair::ensureContactsTableSchema(sql::Connection& connection)
{
    run(connection, "contacts", kContacts, int(std::size(kContacts)));
}

void SchemaRepair::ensureInvoicesTableSchema(sql::Connection& connection)
{
    run(connection, "invoices", kInvoices, int(std::size(kInvoices)));
}

// Adds the column in one statement with a constant default, so it needs neither a back-fill nor a
// transaction of its own. Existing rows then hold '52:26' and not NULL.
void SchemaRepair::ensureSettingsTableSchema(sql::Connection& connection)
{
    if (hasColumn(connection, "settings", "label_ratio")) {
        AppLogger::i(QStringLiteral("label_ratio column already exists"));
        return;
    }
    try {
        connection.exec("ALTER TABLE settings ADD COLUMN label_ratio TEXT DEFAULT '52:26'");
        AppLogger::i(QStringLiteral("Added label_ratio column to settings table"));
    } catch (const sql::SqlError& error) {
        AppLogger::e(QStringLiteral("Error adding label_ratio column"), error);
        // When another process added the column first, the error is logged but the column is
        // there, so the start goes on.
        if (!isDuplicateColumn(error)) throw;
    }
}

}  // namespace orvo
