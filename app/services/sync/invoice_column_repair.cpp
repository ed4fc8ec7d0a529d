/*
 * Brings the server's invoice_lines table up to the columns this program writes, and soft-deletes
 * invoices that have no line. repairOnce() probes the existing columns and adds each missing one
 * in its own transaction; only a missing notes column also starts the two cleanups. One
 * process-wide flag limits this to a single attempt, while the cleanups can also be called on
 * their own.
 */
#include "app/services/sync/invoice_column_repair.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/services/sync/invoice_sync_columns.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_sql.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QDateTime>

#include <atomic>

#include <pqxx/transaction>

namespace orvo::invoice_columns {

namespace {

std::atomic<bool> repaired{false};

// Column and type are pasted into the statement because SQL takes no parameters there, so pass
// only fixed literals. A std::exception is logged and goes no further, which lets the next column
// still be tried. IF NOT EXISTS covers a column that another device added after the probe.
void invAddLineColumn(pqxx::connection& remote, const char* column, const char* type, const QString& warning)
{
    AppLogger::w(warning);
    try {
        pqxx::work tx(remote);
        sync_sql::exec(tx, QStringLiteral("ALTER TABLE public.invoice_lines ADD COLUMN IF NOT EXISTS %1 %2")
                               .arg(QString::fromLatin1(column), QString::fromLatin1(type)));
        tx.commit();
        AppLogger::i(QStringLiteral("Successfully added %1 column to invoice_lines").arg(QString::fromLatin1(column)));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error adding invoice_lines.%1 column: %2").arg(QString::fromLatin1(column), error.what()));
    }
}

}  // namespace

// Lets the next repairOnce() in the same process do its work again.
void resetRepairForTesting()
{
    repaired = false;
}

void repairOnce(pqxx::connection& remote, AppDatabase& db)
{
    // One attempt a process, whatever its outcome.
    if (repaired.exchange(true)) return;
    try {
        // The set holds names as "table.column", and is read once, before any column is added.
        const QSet<QString> have = probe(remote);
        if (!have.contains(QStringLiteral("invoice_lines.notes"))) {
            invAddLineColumn(remote, "notes", "TEXT",
                             QStringLiteral("Notes column missing from invoice_lines - adding it now to fix corrupted schema"));
            (void)cleanupEmptyRemote(remote);
            (void)cleanupEmptyLocal(db);
            AppLogger::i(QStringLiteral("Schema fix applied successfully"));
        }
        if (!have.contains(QStringLiteral("invoice_lines.cost")))
            invAddLineColumn(remote, "cost", "NUMERIC(18,6) NOT NULL DEFAULT 0",
                             QStringLiteral("Cost column missing from invoice_lines - adding it now"));
        if (!have.contains(QStringLiteral("invoice_lines.attribute_options")))
            invAddLineColumn(remote, "attribute_options", "TEXT",
                             QStringLiteral("Attribute options column missing from invoice_lines - adding it now"));
    } catch (const SyncRunEnded&) {
        // The end of a run has to reach the caller. Handlers are tried in order, so this one must
        // stand before the general one.
        throw;
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Schema fix attempt failed, continuing with sync: %1").arg(error.what()));
    }
}

int cleanupEmptyRemote(pqxx::connection& remote)
{
    try {
        pqxx::work tx(remote);
        // Any line row keeps its invoice, as the subquery looks at nothing but invoice_id. now()
        // is the start of the transaction, so both stamps are equal, and RETURNING supplies the
        // rows to count.
        const auto rows = sync_sql::exec(tx, QStringLiteral("UPDATE public.invoices i SET deleted_at = now(), updated_at = now() "
                                                            "WHERE i.deleted_at IS NULL AND NOT EXISTS (SELECT 1 FROM "
                                                            "public.invoice_lines il WHERE il.invoice_id = i.id) RETURNING i.id"));
        tx.commit();
        if (!rows.empty()) AppLogger::w(QStringLiteral("Cleaned up %1 empty invoices from PostgreSQL").arg(rows.size()));
        return int(rows.size());
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error cleaning up empty invoices: %1").arg(error.what()));
        // Zero stands for a failure as well as for nothing found; only the log tells them apart.
        return 0;
    }
}

int cleanupEmptyLocal(AppDatabase& db)
{
    try {
        auto& c = db.connection();
        // Taken once, so that deleted_at and updated_at carry the same second.
        const sql::SqlValue now{qint64(QDateTime::currentSecsSinceEpoch())};
        sql::Transaction transaction(c);
        // Soft deletes, pushed like any other local change.
        const int n = c.execute("UPDATE invoices SET updated_at = ?, deleted_at = ?, is_pushed = 0 WHERE deleted_at IS NULL "
                                "AND NOT EXISTS (SELECT 1 FROM invoice_lines il WHERE il.invoice_id = invoices.id)",
                                {now, now});
        transaction.commit();
        if (n > 0) AppLogger::w(QStringLiteral("Cleaned up %1 empty invoices from local database").arg(n));
        return n;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error cleaning up local empty invoices: %1").arg(error.what()));
        return 0;
    }
}

}  // namespace orvo::invoice_columns
