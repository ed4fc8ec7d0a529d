/*
 * Checks that looking up the change marks of chosen row ids gives the same answer as reading the
 * whole table's marks and filtering them. The fixture fills a fresh temporary database with marks
 * for two tables, and the full read then serves as the reference for each list of ids.
 */
#include "app/services/sync/change_tracking.h"

#include "app/data/app_database.h"
#include "base/sqlite/connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

class ChangeTrackingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db_ = AppDatabase::open(dir_.filePath(QStringLiteral("t.db")));
        auto& c = db_->connection();
        // One transaction for all the inserts; without it SQLite would commit each one separately.
        c.execute("BEGIN");
        // 600 marked rows of expenses (more than one statement's ids) and a
        // row of another table.
        for (int i = 0; i < 600; ++i)
            c.execute("INSERT INTO sync_row_marks (table_name, row_id, mark) VALUES ('expenses', ?, ?)",
                      {QStringLiteral("r%1").arg(i), sql::SqlValue(qint64(1000 + i))});
        c.execute("INSERT INTO sync_row_marks (table_name, row_id, mark) VALUES ('products', 'p1', 7)");
        c.execute("COMMIT");
    }

    // Declared before db_, so destroyed after it: the database closes before its directory is
    // removed.
    QTemporaryDir dir_;
    std::unique_ptr<AppDatabase> db_;
};

TEST_F(ChangeTrackingTest, MarksOfSomeRowsAreTheirsOfTheWholeTablesRead)
{
    const ChangeTracking tracking(db_->connection(), QStringLiteral("expenses"));
    const QHash<QString, qint64> all = tracking.marks();
    // Stops here on a wrong full read, since the expected values below come from it.
    ASSERT_EQ(all.size(), 600);
    EXPECT_EQ(tracking.markCount(), 600);

    // The end is excluded: ids(100, 357) gives r100 to r356, 257 ids.
    const auto ids = [](int from, int to) {
        QStringList out;
        for (int i = from; i < to; ++i) out << QStringLiteral("r%1").arg(i);
        return out;
    };
    struct Case {
        const char* what;
        QStringList asked;
    };
    const Case cases[] = {
        {"none", {}},
        {"one", {QStringLiteral("r5")}},
        {"a statement's worth exactly", ids(0, 256)},
        {"one over a statement's worth", ids(100, 357)},
        {"every row, in more statements than one", ids(0, 600)},
        {"rows without a mark and another table's",
         QStringList{QStringLiteral("r1"), QStringLiteral("gone"), QStringLiteral("p1"), QStringLiteral("r599")}},
        {"the same row twice", {QStringLiteral("r9"), QStringLiteral("r9")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Unmarked ids drop out and repeats collapse: r1, gone, p1, r599 leaves r1 with 1001 and
        // r599 with 1599.
        QHash<QString, qint64> expected;
        for (const QString& id : c.asked)
            if (all.contains(id)) expected.insert(id, all.value(id));
        EXPECT_EQ(tracking.marksOf(c.asked), expected);
    }
}

}  // namespace
}  // namespace orvo::test
