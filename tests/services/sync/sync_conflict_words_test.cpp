// Conflict records in the words of the people who work on the records, on a
// real file: the kind and name of the record, the field's label, dates as
// dates, flags and deletions in words, counts as counts; a record of a table
// this program does not name, or a row not here, keeps what it has.
#include "app/services/sync/sync_conflict_words.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <QLocale>

namespace orvo {
namespace {

class SyncConflictWordsTest : public test::DataServiceFixture {};

TEST_F(SyncConflictWordsTest, RecordsFieldsAndValuesInWords)
{
    const QString tea = addProductRow(QStringLiteral("Tea"), 3.5);
    db->connection().execute("INSERT INTO tasks (id, title, description, task_date_time, color) VALUES (3, 'Call the baker', '', 0, 0)");
    const QString when = QLocale(QLocale::English).toString(QDateTime::fromSecsSinceEpoch(1798863860), QLocale::ShortFormat);
    const struct Case {
        const char* label;
        QString table, row, column, kept, lost;
        QString table_, row_, column_, kept_, lost_;
    } cases[] = {
        {"a deletion of a task", "tasks", "3", "deleted_at", "1798863860", "", "Task", "“Call the baker”", "Deleted",
         "deleted " + when, "not deleted"},
        {"a product's price", "products", tea, "price", "3.5", "4", "Product", "“Tea”", "Price", "3.5", "4"},
        {"a flag", "tasks", "3", "is_completed", "1", "0", "Task", "“Call the baker”", "Completed", "yes", "no"},
        {"a count", "warehouse_stock", tea, "stock_quantity", "counted 27 (from 8)", "counted 30 (from 8)",
         "Stock count", "“Tea”", "Count", "27 counted (from 8)", "30 counted (from 8)"},
        {"a row not here", "products", "gone", "name", "A", "", "Product", "gone", "Name", "A", "(empty)"},
        {"a table not named here", "odd_things", "7", "shelf_code", "x", "y", "odd things", "7", "Shelf code", "x", "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SyncConflict record;
        record.table = c.table;
        record.rowId = c.row;
        record.column = c.column;
        record.keptValue = c.kept;
        record.lostValue = c.lost;
        const SyncConflict shown = SyncConflictWords::inWords(db->connection(), record, false);
        EXPECT_EQ(shown.table, c.table_);
        EXPECT_EQ(shown.rowId, c.row_);
        EXPECT_EQ(shown.column, c.column_);
        EXPECT_EQ(shown.keptValue, c.kept_);
        EXPECT_EQ(shown.lostValue, c.lost_);
    }
    // In Arabic the words are Arabic; names stay as they are.
    SyncConflict task;
    task.table = QStringLiteral("tasks");
    task.rowId = QStringLiteral("3");
    task.column = QStringLiteral("deleted_at");
    const SyncConflict arabic = SyncConflictWords::inWords(db->connection(), task, true);
    EXPECT_EQ(arabic.table, QString::fromUtf8("المهمة"));
    EXPECT_EQ(arabic.column, QString::fromUtf8("الحذف"));
    EXPECT_EQ(arabic.lostValue, QString::fromUtf8("غير محذوف"));
    EXPECT_TRUE(arabic.rowId.contains(QStringLiteral("Call the baker")));
}

}  // namespace
}  // namespace orvo
