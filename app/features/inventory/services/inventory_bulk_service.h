// The inventory's bulk actions over chosen products: archiving each (a
// product's own archive happens whole or not at all) with the failures
// reported by name, and moving products to another category by writing the
// category alone, in one transaction, so stock sold meanwhile is never
// written back. Stateless over the database it is given; its thread.
#pragma once

#include <QString>
#include <QStringList>

namespace orvo {

class AppDatabase;

struct BulkArchiveResult {
    int archived = 0;
    // "<name>: <error>" per product that could not be archived.
    QStringList failures;
};

class InventoryBulkService {
public:
    explicit InventoryBulkService(AppDatabase& db) : db_(db) {}

    // `ids` and `names` pair up (names are for the failure texts).
    [[nodiscard]] BulkArchiveResult archiveProducts(const QStringList& ids, const QStringList& names);
    // Sets the category of every product of `ids` (live or archived), marks
    // them for sync, and returns how many rows changed. Throws and changes
    // nothing when any write fails.
    int moveToCategory(const QStringList& ids, const QString& categoryName);

private:
    AppDatabase& db_;
};

}  // namespace orvo
