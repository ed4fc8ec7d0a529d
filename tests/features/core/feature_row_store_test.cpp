// The stored row of a module in a real business file: one row per module
// whatever the file held before, marked for sync on every write, and a failed
// write that leaves the file as it was.
#include "app/features/core/feature_row_store.h"

#include "app/data/app_database.h"
#include "base/sqlite/date_time.h"
#include "app/data/tables/settings_tables.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Works on a database opened directly from a path, with no signed-in user and no registry, so what
// the tests see comes from the row store alone.
class FeatureRowStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        database_ = AppDatabase::open(dir_.filePath(QStringLiteral("app_rows.db")));
    }

    // Reads through the table and not through FeatureRowStore::read, which returns one row at
    // most, so duplicates stay visible. The id order makes stored[0] the row inserted first.
    std::vector<db::SchemaFeature> rows(const QString& id)
    {
        return database_->schemaFeatures().select(QStringLiteral("WHERE feature_name = ? ORDER BY id"), {id});
    }
    // A row as an older writer (or a sync pull) left it.
    qint64 insertRaw(const QString& id, bool on, qint64 updatedAtSecs, bool pushed = true)
    {
        // enabled_at is left unset. The row counts as pushed unless a test says otherwise, so a
        // later write that clears the flag can be noticed.
        auto row = db::SchemaFeaturesCompanion::insert(id);
        row.isEnabled = on;
        row.updatedAt = sql::DateTime::fromSecsSinceEpoch(updatedAtSecs);
        row.isPushed = pushed;
        return database_->schemaFeatures().insert(row);
    }
    static qint64 nowSecs() { return QDateTime::currentSecsSinceEpoch(); }

    // Members are destroyed in reverse order, so the database is closed before the temporary
    // folder that holds its file is removed. Keep the folder declared first.
    QTemporaryDir dir_;
    std::unique_ptr<AppDatabase> database_;
};

TEST_F(FeatureRowStoreTest, FirstWriteInsertsOneRowMarkedForSync)
{
    // Stored times are compared in whole seconds, so a write within the same second gives an equal
    // value; that is why the checks below use "greater or equal".
    const qint64 before = nowSecs();
    ASSERT_TRUE(FeatureRowStore::write(*database_, QStringLiteral("hr"), {.value = true}));

    const auto stored = rows(QStringLiteral("hr"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].isEnabled);
    EXPECT_FALSE(stored[0].isPushed);
    EXPECT_GE(stored[0].updatedAt.toSecsSinceEpoch(), before);
    ASSERT_TRUE(stored[0].enabledAt.has_value());
    EXPECT_GE(stored[0].enabledAt->toSecsSinceEpoch(), before);
}

TEST_F(FeatureRowStoreTest, LaterWritesUpdateTheRowInPlace)
{
    // Starts from on, pushed and a time of 1000 seconds, so the off switch has to change each of
    // these. The returned id shows later that the same row was updated and not replaced by a new
    // one.
    const qint64 id = insertRaw(QStringLiteral("nursery"), true, 1000, /*pushed=*/true);
    ASSERT_TRUE(FeatureRowStore::write(*database_, QStringLiteral("nursery"), {.value = false}));

    auto stored = rows(QStringLiteral("nursery"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, id);
    EXPECT_FALSE(stored[0].isEnabled);
    EXPECT_FALSE(stored[0].enabledAt.has_value()) << "switched off: enabled_at cleared";
    EXPECT_FALSE(stored[0].isPushed) << "the change must be pushed";
    EXPECT_GT(stored[0].updatedAt.toSecsSinceEpoch(), 1000);

    ASSERT_TRUE(FeatureRowStore::write(*database_, QStringLiteral("nursery"), {.value = true}));
    ASSERT_TRUE(FeatureRowStore::write(*database_, QStringLiteral("nursery"), {.value = true}));
    stored = rows(QStringLiteral("nursery"));
    ASSERT_EQ(stored.size(), 1u) << "switching on twice leaves one row";
    EXPECT_TRUE(stored[0].isEnabled);
    EXPECT_TRUE(stored[0].enabledAt.has_value());
    EXPECT_TRUE(rows(QStringLiteral("hr")).empty()) << "other modules untouched";
}

TEST_F(FeatureRowStoreTest, DuplicatesReadTheLatestAndTheNextWriteCollapsesThem)
{
    // Sorted by updated_at the rows read 3000 on, 2000 off, 1000 off, so the answer is on. Sorted
    // by id alone the last row would win and the answer would be off.
    insertRaw(QStringLiteral("hr"), false, 2000);
    insertRaw(QStringLiteral("hr"), true, 3000);   // the latest by updated_at
    insertRaw(QStringLiteral("hr"), false, 1000);  // newest id, oldest write

    const auto read = FeatureRowStore::read(*database_, QStringLiteral("hr"));
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->isEnabled);
    EXPECT_EQ(read->updatedAt.toSecsSinceEpoch(), 3000);

    // Same time stamps: the higher id wins, every time.
    insertRaw(QStringLiteral("pos"), true, 5000);
    const qint64 last = insertRaw(QStringLiteral("pos"), false, 5000);
    // Reading several times checks that the choice between equal times is stable. The two "pos"
    // rows are still there at the end of the test, so reading does not collapse duplicates; only a
    // write does.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(FeatureRowStore::read(*database_, QStringLiteral("pos"))->id, last);

    ASSERT_TRUE(FeatureRowStore::write(*database_, QStringLiteral("hr"), {.value = false}));
    const auto stored = rows(QStringLiteral("hr"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored[0].isEnabled);
    EXPECT_EQ(rows(QStringLiteral("pos")).size(), 2u) << "only the written module is collapsed";
}

TEST_F(FeatureRowStoreTest, TheEcommerceFormKeepsEnabledAtAndInsertsOnlyWhenAsked)
{
    // With no row and insertWhenMissing off there is nothing to update, so the write returns false
    // and the table stays empty. False here means that nothing was written, while a failing
    // statement throws, as the last test shows.
    EXPECT_FALSE(FeatureRowStore::write(*database_, QStringLiteral("ecommerce"),
                                        {.value = false, .stampEnabledAt = false, .insertWhenMissing = false}));
    EXPECT_TRUE(rows(QStringLiteral("ecommerce")).empty());

    // insertWhenMissing is left at its default, which inserts. Since stampEnabledAt is off, the
    // new row is on but has no enabled_at.
    ASSERT_TRUE(FeatureRowStore::write(*database_, QStringLiteral("ecommerce"), {.value = true, .stampEnabledAt = false}));
    auto stored = rows(QStringLiteral("ecommerce"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].isEnabled);
    EXPECT_FALSE(stored[0].enabledAt.has_value());
    EXPECT_FALSE(stored[0].isPushed);

    // Gives the row a recognizable enabled_at and marks it as pushed. Afterwards 1234 must still
    // be there, whereas the ordinary form clears enabled_at when switching off, and the pushed
    // flag must be gone.
    database_->connection().exec("UPDATE schema_features SET enabled_at = 1234, is_pushed = 1");
    ASSERT_TRUE(FeatureRowStore::write(*database_, QStringLiteral("ecommerce"),
                                       {.value = false, .stampEnabledAt = false, .insertWhenMissing = false}));
    stored = rows(QStringLiteral("ecommerce"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored[0].isEnabled);
    ASSERT_TRUE(stored[0].enabledAt.has_value());
    EXPECT_EQ(stored[0].enabledAt->toSecsSinceEpoch(), 1234);
    EXPECT_FALSE(stored[0].isPushed) << "an off switch must reach the remote database too";
}

TEST_F(FeatureRowStoreTest, AFailedWriteLeavesTheFileAsItWas)
{
    // The first row is the latest, so the write updates it to off and then deletes the second one.
    // Both begin as on, so a leftover of the update would show as an off value.
    insertRaw(QStringLiteral("hr"), true, 2000);
    insertRaw(QStringLiteral("hr"), true, 1000);
    // The duplicate is deleted only after the update: fail there, late in the write.
    database_->connection().exec(
        "CREATE TRIGGER refuse_delete BEFORE DELETE ON schema_features BEGIN SELECT RAISE(ABORT, 'refused'); END");

    // RAISE(ABORT) undoes only the statement that fired the trigger. The earlier update goes back
    // only if both steps share one transaction, and the error must still reach the caller.
    EXPECT_ANY_THROW(FeatureRowStore::write(*database_, QStringLiteral("hr"), {.value = false}));
    const auto stored = rows(QStringLiteral("hr"));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_TRUE(stored[0].isEnabled) << "the update was rolled back with the delete";
    EXPECT_TRUE(stored[1].isEnabled);
}

}  // namespace
