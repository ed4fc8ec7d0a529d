/*
 * Works out how many local rows still wait to go up. The static list pairs each table with its
 * module switch and its unsent condition; tablesFor narrows that list by the switches that are on,
 * and count turns the remaining names into one SQL count each. The chain runner asks features
 * first, so that it can look up the switches before it filters and counts.
 */
#include "app/services/sync/sync_backlog.h"

#include "app/services/sync/people_sync_tables.h"

#include <QHash>
#include <QSet>

namespace orvo {

namespace {

// The tables the runs push, in the order they run; the school statistics
// tables are computed here and never sent.
const std::vector<SyncBacklog::SyncedTable> kFixed = {
    {"schema_features", nullptr},
    {"settings", nullptr},
    {"groups", nullptr},
    {"contacts", nullptr},
    {"contact_notes", nullptr},
    {"students", "nursery"},
    {"student_notes", "nursery"},
    {"student_groups", "nursery"},
    {"student_attendance", "nursery"},
    {"attendance_events", "nursery"},
    {"attendance_subjects", "nursery"},
    {"event_subject_links", "nursery"},
    {"attendance_records", "nursery"},
    {"subscriptions", "recurring_subscriptions"},
    {"expenses", "expenses"},
    {"products", nullptr},
    {"product_vendors", nullptr},
    {"recurring_prices", nullptr},
    {"product_packages", nullptr},
    {"warehouses", nullptr},
    // Stock never goes up as a row: its moves reach the server with their
    // documents; a count's record waits in stock_counts until sent.
    {"warehouse_stock", nullptr, "0"},
    {"stock_counts", nullptr},
    {"invoices", nullptr},
    {"invoice_lines", nullptr},
    {"delivery_orders", "ecommerce"},
    {"calendars", nullptr},
    {"tasks", nullptr},
    {"task_contacts", nullptr},
    {"order_events", nullptr},
    {"transfer_orders", "warehouse"},
    {"transfer_order_lines", "warehouse"},
    {"floors", "tables_management"},
    {"sections", "tables_management"},
    {"restaurant_tables", "tables_management"},
    {"table_orders", "tables_management"},
    {"product_attribute_groups", nullptr},
    {"product_attribute_options", nullptr},
    {"product_attribute_assignments", nullptr},
    {"preparation_printers", nullptr},
};

// Entries hold raw character pointers, so the texts they point to must live as long as the static
// list built from them.
std::vector<SyncBacklog::SyncedTable> makeAll()
{
    std::vector<SyncBacklog::SyncedTable> all = kFixed;
    // The people tables ("hr.jobs" syncs "jobs").
    for (const PeopleSyncTable& table : peopleSyncTables()) all.push_back({table.table, "hr"});
    return all;
}

}  // namespace

const std::vector<SyncBacklog::SyncedTable>& SyncBacklog::syncedTables()
{
    // Built on the first call and kept; the language runs this initialiser once even when several
    // threads arrive together.
    static const std::vector<SyncedTable> all = makeAll();
    return all;
}

QStringList SyncBacklog::tablesFor(const std::function<bool(const QString&)>& featureOn)
{
    QStringList tables;
    // A table without a switch is listed even when featureOn is empty; one with a switch then
    // drops out.
    for (const SyncedTable& t : syncedTables())
        if (!t.feature || (featureOn && featureOn(QString::fromLatin1(t.feature)))) tables << QString::fromLatin1(t.table);
    return tables;
}

QStringList SyncBacklog::features()
{
    QStringList out;
    // Keeps the first appearance of each switch: the eight nursery tables give a single "nursery".
    for (const SyncedTable& t : syncedTables())
        if (t.feature && !out.contains(QLatin1String(t.feature))) out << QString::fromLatin1(t.feature);
    return out;
}

std::vector<BacklogTable> SyncBacklog::count(const QStringList& tables) const
{
    QSet<QString> present;
    // One query finds the tables that have an is_pushed column, so the counts below do not fail on
    // a file whose schema lacks the table or the column.
    for (const auto& row : c_.query("SELECT m.name FROM sqlite_master m JOIN pragma_table_info(m.name) p "
                                    "WHERE m.type = 'table' AND p.name = 'is_pushed'"))
        present.insert(row.valueAt(0).text());
    QHash<QString, const char*> unsentWhere;
    // For warehouse_stock the condition is "0", which matches no row, so that table counts as zero
    // and is left out of the result.
    for (const SyncedTable& t : syncedTables()) unsentWhere.insert(QString::fromLatin1(t.table), t.unsent);
    std::vector<BacklogTable> out;
    for (const QString& table : tables) {
        if (!present.contains(table)) continue;
        // Names and conditions come from the list above, never from input.
        const auto n = c_.queryValue("SELECT count(*) FROM \"" + table.toStdString() + "\" WHERE " +
                                     unsentWhere.value(table, "is_pushed = 0"));
        const int unsent = n ? int(n->integer()) : 0;
        // Zero counts are dropped, so an empty result means nothing waits: settings 0 and contacts
        // 3 give just contacts with 3.
        if (unsent > 0) out.push_back({table, unsent});
    }
    return out;
}

int SyncBacklog::total(const std::vector<BacklogTable>& tables)
{
    int sum = 0;
    for (const BacklogTable& t : tables) sum += t.unsent;
    return sum;
}

}  // namespace orvo
