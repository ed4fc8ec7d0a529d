// The generated classes of the sample schema against a real SQLite file:
// defaults, inserts, upserts, partial updates, deletes, cascades, conversions.
#include "tests/data/sample/sample_database.h"
#include "tests/data/sample/sample_tables.h"

#include "base/sqlite/transaction.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace orvo;
using namespace orvo::sample;

namespace {

// Runs the generated table classes against a new SQLite file for each test and judges them by what
// is stored afterwards: rows read back, counts and typed errors. SetUp creates the schema in one
// transaction, and the tests then write through companions, row objects or plain SQL on the same
// connection. In a companion an absent slot leaves its column out of the statement, while a
// present one is written, null included; many expectations below rest on that difference.
class TablegenWritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use an
        // empty db_.
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<SampleDatabase>(
            std::make_unique<sql::Connection>(dir_.filePath(QStringLiteral("sample.db"))));
        // A transaction that ends without commit is rolled back, so the tables exist for the tests
        // because of the commit below.
        sql::Transaction tx(db_->connection());
        for (const auto& entity : SampleDatabase::allSchemaEntities()) db_->connection().exec(entity.sql);
        tx.commit();
    }

    sql::Connection& c() { return db_->connection(); }

    // Declared before db_ and so destroyed after it: the database object is gone before the
    // directory that holds its file is removed.
    QTemporaryDir dir_;
    std::unique_ptr<SampleDatabase> db_;
};

TEST_F(TablegenWritesTest, DefaultsApplyToAbsentSlotsAndNullFieldsOfRows)
{
    // Taken in whole seconds because the column drops fractions; with milliseconds, a row written
    // in the same second could seem older than this mark.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    db_->items().insert(ItemsCompanion::insert("i1", "Tea"));
    const Item item = *db_->items().findByKey("i1");
    EXPECT_EQ(item.price, 0.0);
    EXPECT_EQ(item.rate, 0.01);
    EXPECT_EQ(item.quantity, 2);
    // The default itself holds an apostrophe, which has to be escaped inside an SQL literal, so
    // this also covers the quoting in the schema.
    EXPECT_EQ(item.unit, QStringLiteral("it's"));
    EXPECT_TRUE(item.isActive);
    EXPECT_GE(item.updatedAt.toSecsSinceEpoch(), before);
    EXPECT_LE(item.updatedAt.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch());
    EXPECT_FALSE(item.updatedAt.isUtc());

    // A row object whose nullable field is null leaves the column out: its default applies.
    Item copy = item;
    copy.id = "i2";
    copy.rate = std::nullopt;
    db_->items().insert(copy);
    EXPECT_EQ(db_->items().findByKey("i2")->rate, 0.01);

    // A present null writes NULL.
    ItemsCompanion c = ItemsCompanion::insert("i3", "Milk");
    c.rate = std::nullopt;
    db_->items().insert(c);
    EXPECT_EQ(db_->items().findByKey("i3")->rate, std::nullopt);
}

TEST_F(TablegenWritesTest, InsertCheckRefusesBeforeAnySql)
{
    // A default-constructed companion has its slots absent. With the name filled in, the id is the
    // one field left to complain about.
    ItemsCompanion noId;
    noId.name = "Tea";
    try {
        db_->items().insert(noId);
        FAIL() << "inserted without id";
    } catch (const sql::InvalidDataError& error) {
        const QString message = QString::fromUtf8(error.what());
        EXPECT_TRUE(message.contains(QLatin1String("ItemsCompanion(id: Value.absent(), ")));
        EXPECT_TRUE(message.contains(QLatin1String("\nid: required but not present")));
        // The leading newline limits the search to the problem lines; the companion printed at the
        // start of the message may mention the name as well.
        EXPECT_FALSE(message.contains(QLatin1String("\nname:")));
    }
    EXPECT_EQ(db_->items().count(), 0);
}

TEST_F(TablegenWritesTest, AutoincrementKeyAndDefaultValues)
{
    // For this table insert returns the new key, which can go straight into findByKey.
    const qint64 first = db_->groups().insert(GroupsCompanion::insert("A"));
    const qint64 second = db_->groups().insert(GroupsCompanion::insert("B"));
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(db_->groups().findByKey(second)->name, QStringLiteral("B"));
    EXPECT_THROW(db_->groups().insert(GroupsCompanion::insert("A")), sql::SqlError);  // UNIQUE name
}

TEST_F(TablegenWritesTest, DateTimesReadBackAsTheirLocalSecond)
{
    ItemsCompanion c = ItemsCompanion::insert("i1", "Tea");
    // The 750 milliseconds are there to be lost: the column keeps whole seconds, so 10:15:30.750
    // comes back as 10:15:30 and no longer equals what was written.
    const sql::DateTime written = sql::DateTime::fromLocal(2024, 3, 5, 10, 15, 30, 750);
    c.soldAt = written;
    // Half a second before the epoch reads back as second 0 and not -1, so the fraction is dropped
    // toward zero and not rounded down.
    c.deletedAt = sql::DateTime::fromMSecsSinceEpoch(-500, true);
    db_->items().insert(c);
    const Item item = *db_->items().findByKey("i1");
    EXPECT_EQ(item.soldAt, sql::DateTime::fromLocal(2024, 3, 5, 10, 15, 30));
    EXPECT_NE(item.soldAt, written);
    EXPECT_EQ(item.deletedAt, sql::DateTime::fromSecsSinceEpoch(0));  // UTC in, local out
    // JSON carries milliseconds, so a value that was cut to a whole second leaves no remainder.
    EXPECT_EQ(item.toJson().value("soldAt").toInteger() % 1000, 0);
}

TEST_F(TablegenWritesTest, StoredValuesOfOtherKindsConvert)
{
    // Plain SQL goes round the companions and puts a number in the name and texts in the figures;
    // reading must still give each field its own type.
    c().exec("INSERT INTO items (id, name, is_active, quantity, price) VALUES ('x', 7, 0, '12', '1.5')");
    const Item item = *db_->items().findByKey("x");
    EXPECT_FALSE(item.isActive);
    EXPECT_EQ(item.name, QStringLiteral("7"));
    EXPECT_EQ(item.quantity, 12);
    EXPECT_EQ(item.price, 1.5);
    // SQLite accepts the word in a number column, so the insert passes and the error comes when
    // the row is read.
    c().exec("INSERT INTO items (id, name, quantity) VALUES ('y', 'n', 'many')");
    EXPECT_THROW((void)db_->items().findByKey("y"), sql::MappingError);
    EXPECT_THROW(c().exec("UPDATE items SET is_active = 2 WHERE id = 'x'"), sql::SqlError);  // CHECK
}

// A whole-number or date-time column holding a real, or a second count, that
// no 64-bit value can hold (a hand-written write, a pulled figure) is refused
// by name, by the row reader and by the mapping of a result row alike.
TEST_F(TablegenWritesTest, StoredFiguresOutsideTheirKindsRangeAreRefusedByName)
{
    // The two literals are pasted into the SQL as they stand, so "NULL" means an SQL null. For a
    // refused case the two expected readings are not looked at.
    struct Case {
        const char* what;
        const char* quantity;
        const char* soldAt;
        bool refused;
        qint64 quantityRead;
        std::optional<qint64> soldAtSeconds;
    };
    // Fractions are cut toward zero: 2.75 reads as 2 and -2.75 as -2. 9223372036854775807 fits a
    // 64-bit integer, but the same number of seconds counted in milliseconds does not, so as a
    // date-time it is refused.
    const Case cases[] = {
        {"a real with a fraction", "2.75", "NULL", false, 2, std::nullopt},
        {"a negative real", "-2.75", "NULL", false, -2, std::nullopt},
        {"a real past the 64-bit range", "1e30", "NULL", true, 0, std::nullopt},
        {"a real below the 64-bit range", "-1e30", "NULL", true, 0, std::nullopt},
        {"seconds of an ordinary date", "1", "1700000000", false, 1, 1700000000},
        {"a real second count", "1", "1700000000.5", false, 1, 1700000000},
        {"seconds no date-time can hold", "1", "9223372036854775807", true, 0, std::nullopt},
        {"negative seconds no date-time can hold", "1", "-9223372036854775807", true, 0, std::nullopt},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        // Each case reuses the key 'x' and expects a single row, so the row of the case before has
        // to go first.
        c().exec("DELETE FROM items");
        c().exec(QStringLiteral("INSERT INTO items (id, name, quantity, sold_at) VALUES ('x', 'n', %1, %2)")
                     .arg(QLatin1String(t.quantity), QLatin1String(t.soldAt))
                     .toStdString());
        // The raw query succeeds even for refused figures; the range is checked when a row is
        // turned into an Item.
        const auto rows = c().query("SELECT * FROM items");
        ASSERT_EQ(rows.size(), 1u);
        if (t.refused) {
            EXPECT_THROW((void)db_->items().findByKey("x"), sql::MappingError);
            EXPECT_THROW((void)db_->items().map(rows[0]), sql::MappingError);
            continue;
        }
        // The list keeps both items alive for the whole loop, although the optional that findByKey
        // returned is a temporary.
        for (const Item& item : {*db_->items().findByKey("x"), db_->items().map(rows[0])}) {
            EXPECT_EQ(item.quantity, t.quantityRead);
            // Fatal on purpose: the lines below dereference the expected seconds on the strength
            // of this match.
            ASSERT_EQ(item.soldAt.has_value(), t.soldAtSeconds.has_value());
            if (item.soldAt) {
                EXPECT_EQ(item.soldAt->toSecsSinceEpoch(), *t.soldAtSeconds);
            }
        }
    }
}

TEST_F(TablegenWritesTest, UpsertUpdatesInPlaceWhereReplaceDeletesAndCascades)
{
    db_->items().insert(ItemsCompanion::insert("a", "A"));
    db_->items().insert(ItemsCompanion::insert("b", "B"));
    db_->itemLinks().insert(ItemLinksCompanion::insert("a", "b"));

    // The key "a" exists, so the upsert changes the slots set here and keeps the row itself. That
    // is why the link to it survives and the unit keeps its value.
    ItemsCompanion edit;
    edit.id = "a";
    edit.name = "A2";
    edit.price = 3.5;
    db_->items().upsert(edit);
    const Item a = *db_->items().findByKey("a");
    EXPECT_EQ(a.name, QStringLiteral("A2"));
    EXPECT_EQ(a.price, 3.5);
    EXPECT_EQ(a.unit, QStringLiteral("it's"));
    EXPECT_EQ(db_->itemLinks().count(), 1);  // the child row stays

    // No row has the key "c", so this upsert acts as a plain insert and the count goes from two to
    // three.
    db_->items().upsert(ItemsCompanion::insert("c", "C"));
    EXPECT_EQ(db_->items().count(), 3);

    // Insert-or-replace deletes the old row first: its links cascade away.
    ItemsCompanion replaced = ItemsCompanion::insert("a", "A3");
    db_->items().insertOrReplace(replaced);
    EXPECT_EQ(db_->itemLinks().count(), 0);
    // The new row takes nothing over from the old one: the price had been 3.5 and falls back to
    // its default.
    EXPECT_EQ(db_->items().findByKey("a")->price, 0.0);
}

TEST_F(TablegenWritesTest, UpsertOnAUniqueKey)
{
    db_->items().insert(ItemsCompanion::insert("a", "A"));
    db_->items().insert(ItemsCompanion::insert("b", "B"));
    ItemLinksCompanion link = ItemLinksCompanion::insert("a", "b");
    link.note = "first";
    // The conflict is looked for on the unique pair of columns, not on the primary key. The first
    // call finds no such pair and inserts; the second finds it and overwrites the note, which
    // leaves one row.
    db_->itemLinks().upsert(link, {"item_id", "other_id"});
    link.note = "second";
    db_->itemLinks().upsert(link, {"item_id", "other_id"});
    const auto links = db_->itemLinks().select();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].note, QStringLiteral("second"));
    EXPECT_THROW(db_->itemLinks().upsert(link, {"no_such_column"}), std::invalid_argument);
}

TEST_F(TablegenWritesTest, PartialUpdatesWriteOnlyPresentSlots)
{
    db_->items().insert(ItemsCompanion::insert("a", "A"));
    db_->items().insert(ItemsCompanion::insert("b", "B"));

    ItemsCompanion price;
    price.price = 9.0;
    EXPECT_EQ(db_->items().update(price, "name = ?", {"B"}), 1);
    EXPECT_EQ(db_->items().findByKey("b")->price, 9.0);
    EXPECT_EQ(db_->items().findByKey("a")->price, 0.0);
    // The condition matches both rows, but a companion with no slot present has nothing to write,
    // so zero rows are reported.
    EXPECT_EQ(db_->items().update(ItemsCompanion{}, "1"), 0);

    ItemsCompanion byKey;
    // The id slot picks the row, and the other present slots are written; the absent name must
    // therefore stay "A".
    byKey.id = "a";
    byKey.barcode = "123";
    EXPECT_EQ(db_->items().updateByKey(byKey), 1);
    EXPECT_EQ(db_->items().findByKey("a")->barcode, QStringLiteral("123"));
    EXPECT_EQ(db_->items().findByKey("a")->name, QStringLiteral("A"));

    ItemsCompanion noKey;
    noKey.name = "x";
    // Without a key the update is refused, and the select below makes sure that no row was given
    // the new name.
    EXPECT_THROW(db_->items().updateByKey(noKey), sql::InvalidDataError);
    EXPECT_EQ(db_->items().select("WHERE name = ?", {"x"}).size(), 0u);
}

TEST_F(TablegenWritesTest, DeletesAndReferenceActions)
{
    const qint64 group = db_->groups().insert(GroupsCompanion::insert("G"));
    ItemsCompanion a = ItemsCompanion::insert("a", "A");
    a.groupId = group;
    db_->items().insert(a);
    db_->items().insert(ItemsCompanion::insert("b", "B"));
    db_->itemLinks().insert(ItemLinksCompanion::insert("a", "b"));

    EXPECT_THROW(db_->groups().deleteByKey(group), sql::SqlError);  // RESTRICT
    EXPECT_EQ(db_->items().deleteByKey("b"), 1);                     // CASCADE to links
    EXPECT_EQ(db_->itemLinks().count(), 0);
    EXPECT_EQ(db_->items().deleteWhere("group_id = ?", {group}), 1);
    // The same delete threw above while item "a" pointed to the group; with that item gone it goes
    // through.
    EXPECT_EQ(db_->groups().deleteByKey(group), 1);
}

TEST_F(TablegenWritesTest, JoinsReadEachTableUnderItsPrefix)
{
    const qint64 group = db_->groups().insert(GroupsCompanion::insert("G"));
    ItemsCompanion a = ItemsCompanion::insert("a", "A");
    a.groupId = group;
    db_->items().insert(a);
    // Both tables have an id and a name, which would clash in one result row. The column lists and
    // the prefix given to map keep them apart, so the item's id is not taken for the group's.
    const std::string sql = QStringLiteral("SELECT %1, %2 FROM items JOIN \"groups\" ON groups.id = items.group_id")
                                .arg(db_->items().selectColumnsSql(), db_->groups().selectColumnsSql())
                                .toStdString();
    const auto rows = c().query(sql);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(db_->items().map(rows[0], "items").id, QStringLiteral("a"));
    EXPECT_EQ(db_->groups().map(rows[0], "groups").name, QStringLiteral("G"));
}

TEST_F(TablegenWritesTest, TableWritesAreAnnouncedAfterCommit)
{
    QList<QSet<QString>> published;
    const auto subscription = c().subscribe([&](const QSet<QString>& t) { published << t; });
    {
        // Three inserts into one table within a transaction end up as a single set holding
        // "items", published no earlier than the commit.
        sql::Transaction tx(c());
        for (int i = 0; i < 3; ++i) db_->items().insert(ItemsCompanion::insert(QString::number(i), "x"));
        EXPECT_TRUE(published.isEmpty());
        tx.commit();
    }
    {
        sql::Transaction tx(c());
        // The block ends without commit, so the insert is undone and "groups" never reaches the
        // subscriber.
        db_->groups().insert(GroupsCompanion::insert("rolled back"));
    }
    // Outside an open transaction a write is announced on its own, which gives the second entry
    // expected below.
    db_->items().deleteByKey("0");
    EXPECT_EQ(published, (QList<QSet<QString>>{{"items"}, {"items"}}));
}

TEST_F(TablegenWritesTest, TablesWithoutCompanionOrKeyStillInsertRows)
{
    db_->notes().insert(NoteData{"n1", "hello"});
    db_->marks().insert(Mark{"contacts", std::nullopt, sql::DateTime::fromSecsSinceEpoch(5)});
    MarksCompanion mark;
    // The entity is the key of this table, so it finds the row inserted above, whose lastPulledAt
    // was null until now.
    mark.entity = "contacts";
    mark.lastPulledAt = "2024-01-01T00:00:00Z";
    EXPECT_EQ(db_->marks().updateByKey(mark), 1);
    EXPECT_EQ(db_->marks().findByKey("contacts")->lastPulledAt, QStringLiteral("2024-01-01T00:00:00Z"));
    EXPECT_EQ(db_->notes().select().at(0).body, QStringLiteral("hello"));
}

}  // namespace
