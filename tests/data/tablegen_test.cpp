// The generated classes of the sample schema, apart from the database: CREATE
// texts, entity list, insert check, row reader, text and JSON forms, equality.
#include "tests/data/sample/sample_database.h"
#include "tests/data/sample/sample_tables.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvo;
using namespace orvo::sample;

namespace {

// Pairs a generated table description with the exact CREATE text expected from it.
struct CreateCase {
    const sql::TableInfo* info;
    const char* sql;
};

// The texts are compared character by character, spaces and quoting included. They cover an
// autoincrement key, defaults of several types, an escaped quote, foreign keys, a table-level
// UNIQUE and a table without a primary key.
TEST(TablegenSchema, CreateTableTexts)
{
    const CreateCase cases[] = {
        {&GroupsTable::info(),
         R"(CREATE TABLE IF NOT EXISTS "groups" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )"
         R"("name" TEXT NOT NULL UNIQUE, "is_pushed" INTEGER NOT NULL DEFAULT 0 CHECK ("is_pushed" IN (0, 1)));)"},
        {&ItemsTable::info(),
         R"(CREATE TABLE IF NOT EXISTS "items" ("id" TEXT NOT NULL, "remote_id" INTEGER NULL, "name" TEXT NOT NULL, )"
         R"("barcode" TEXT NULL UNIQUE, "price" REAL NOT NULL DEFAULT 0.0, "rate" REAL NULL DEFAULT 0.01, )"
         R"("quantity" INTEGER NOT NULL DEFAULT 2, "unit" TEXT NOT NULL DEFAULT 'it''s', "image" BLOB NULL, )"
         R"("is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)), )"
         R"("group_id" INTEGER NULL REFERENCES "groups" (id) ON DELETE RESTRICT, "class" TEXT NULL, )"
         R"("sold_at" INTEGER NULL, )"
         R"("updated_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), )"
         R"("deleted_at" INTEGER NULL, PRIMARY KEY ("id"));)"},
        {&ItemLinksTable::info(),
         R"(CREATE TABLE IF NOT EXISTS "item_links" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )"
         R"("item_id" TEXT NOT NULL REFERENCES items (id) ON DELETE CASCADE, )"
         R"("other_id" TEXT NOT NULL REFERENCES items (id) ON DELETE CASCADE, "note" TEXT NULL DEFAULT 'none', )"
         R"(UNIQUE ("item_id", "other_id"));)"},
        {&MarksTable::info(),
         R"(CREATE TABLE IF NOT EXISTS "marks" ("entity" TEXT NOT NULL, "last_pulled_at" TEXT NULL, )"
         R"("pulled" INTEGER NOT NULL, PRIMARY KEY ("entity"));)"},
        {&NotesTable::info(), R"(CREATE TABLE IF NOT EXISTS "notes" ("id" TEXT NOT NULL, "body" TEXT NOT NULL);)"},
    };
    // createSql and sql are C strings, so EXPECT_STREQ is needed; EXPECT_EQ would compare the
    // pointers.
    for (const auto& c : cases) EXPECT_STREQ(c.info->createSql, c.sql) << c.info->name;
}

TEST(TablegenSchema, EntityListHoldsTablesThenIndexesInListOrder)
{
    QStringList names;
    for (const auto& e : SampleDatabase::allSchemaEntities()) {
        names << QString::fromUtf8(e.name);
        if (e.kind == sql::SchemaEntity::Kind::index) {
            EXPECT_TRUE(QByteArray(e.sql).startsWith("CREATE "));
        }
    }
    // Five tables come first, then four indexes. The whole list is compared, so moving an entity
    // in the schema list changes this result.
    EXPECT_EQ(names, QStringList({"groups", "items", "item_links", "marks", "notes", "idx_items_remote_id",
                                  "idx_items_sync_updated", "idx_groups_is_pushed", "idx_item_links_item_id"}));
    // A table that is listed but has no declaration yet is reported by name here and does not
    // appear among the entities above.
    EXPECT_EQ(SampleDatabase::undeclaredTables(), QStringList{"not_yet_declared"});
}

// The table objects are built on a null database pointer; these checks read generated descriptions
// and run no SQL.
TEST(TablegenSchema, KeysRequiredColumnsAndRowid)
{
    ItemsTable items(nullptr);
    ASSERT_EQ(items.primaryKey().size(), 1u);
    EXPECT_EQ(items.primaryKey()[0].name(), QStringLiteral("id"));
    // barcode is UNIQUE in its own column definition, yet it is not counted here. uniqueKeys()
    // reports table-level constraints, such as the item_id and other_id pair of item_links.
    EXPECT_TRUE(items.uniqueKeys().empty());
    ItemLinksTable links(nullptr);
    ASSERT_EQ(links.uniqueKeys().size(), 1u);
    EXPECT_EQ(links.uniqueKeys()[0][1].name(), QStringLiteral("other_id"));
    EXPECT_TRUE(NotesTable(nullptr).primaryKey().empty());

    // An INTEGER PRIMARY KEY is itself the rowid in SQLite, so groups has no separate one to
    // expose. Tables with a text key keep a rowid beside it.
    EXPECT_FALSE(GroupsTable::info().hasRowid);  // autoincrement id
    EXPECT_TRUE(ItemsTable::info().hasRowid);    // text id
    EXPECT_TRUE(MarksTable::info().hasRowid);    // keyed by another column

    EXPECT_EQ(items.columns().size(), 15u);
    EXPECT_EQ(items.columnsByName().find(QStringLiteral("class"))->field(), QStringLiteral("class"));
    // Comparing addresses shows that both calls return the same map and not a fresh copy per call.
    EXPECT_EQ(&items.columnsByName(), &items.columnsByName());
    EXPECT_TRUE(items.isActive().info().constraint != nullptr);
}

// Two objects for the same table are equal even when built separately, but an alias makes a
// different one. The alias used is the name SQLite gives the rejected row in an upsert.
TEST(TablegenSchema, TableObjectEqualityFollowsTheAliasedName)
{
    ItemsTable a(nullptr), b(nullptr);
    const ItemsTable excluded = a.createAlias(QStringLiteral("excluded"));
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_FALSE(a == excluded);
    EXPECT_TRUE(excluded == b.createAlias(QStringLiteral("excluded")));
    EXPECT_EQ(excluded.aliasedName(), QStringLiteral("excluded"));
    EXPECT_EQ(excluded.actualTableName(), QStringLiteral("items"));
    // Columns of an alias are qualified with the alias, while actualTableName() still gives the
    // real table.
    EXPECT_EQ(excluded.price().qualifiedSql(), QStringLiteral("\"excluded\".\"price\""));
    // The cast selects the comparison on the common base, so that objects of two different table
    // classes can be compared.
    EXPECT_FALSE(static_cast<const sql::TableBase&>(a) == GroupsTable(nullptr));
}

// Covers both entry points: a typed companion and a raw column map.
TEST(TablegenIntegrity, RequiredFieldsAndNullsAreNamed)
{
    ItemsTable items(nullptr);
    // Other NOT NULL columns such as price and unit have defaults in the CREATE text, so leaving
    // them out of an insert is fine. id and name have none.
    EXPECT_EQ(items.validateIntegrity(ItemsCompanion{}, true),
              QStringList({"id: required but not present", "name: required but not present"}));
    EXPECT_TRUE(items.validateIntegrity(ItemsCompanion{}, false).isEmpty());
    EXPECT_TRUE(items.validateIntegrity(ItemsCompanion::insert("i1", "Tea"), true).isEmpty());
    // A column map from outside the typed companion: NULL in a NOT NULL column.
    const sql::ColumnValues raw{{"id", "i1"}, {"name", sql::SqlValue()}, {"price", sql::SqlValue()}};
    // A default helps when a column is absent, not when NULL is given explicitly: price has a
    // default of 0.0 and is still refused.
    EXPECT_EQ(items.integrityProblems(raw, true), QStringList({"name: not nullable", "price: not nullable"}));
    // The group's id is missing but not required, because SQLite assigns an autoincrement key
    // itself.
    EXPECT_TRUE(GroupsTable(nullptr).validateIntegrity(GroupsCompanion::insert("g"), true).isEmpty());
}

// The row keys carry the table name and a dot, as in "items.id", and map() needs the matching
// prefix to find them. Along the way the values check the conversions from SQLite's loosely typed
// results.
TEST(TablegenRowReader, MapReadsPrefixedKeysAndFailsOnMissingNonNullColumns)
{
    sql::ResultRow row;
    row.insert("items.id", "i1");
    row.insert("items.name", "Tea");
    row.insert("items.price", 2);  // an integer widens to real
    row.insert("items.quantity", 3.9);  // a real truncates
    row.insert("items.unit", "box");
    // The table's CHECK admits 0 and 1, but the reader takes 2 as true as well.
    row.insert("items.is_active", 2);
    row.insert("items.updated_at", qint64(86400));
    row.insert("items.image", "ab");  // text becomes its bytes
    ItemsTable items(nullptr);
    const Item item = items.map(row, QStringLiteral("items"));
    EXPECT_EQ(item.id, QStringLiteral("i1"));
    EXPECT_EQ(item.price, 2.0);
    EXPECT_EQ(item.quantity, 3);
    EXPECT_TRUE(item.isActive);
    EXPECT_EQ(item.image, QByteArray("ab"));
    // remote_id was never put into the row. A missing nullable column reads as no value, whereas a
    // missing non-null one throws, as the next step shows.
    EXPECT_FALSE(item.remoteId.has_value());
    EXPECT_EQ(item.updatedAt, sql::DateTime::fromSecsSinceEpoch(86400));

    try {
        (void)items.map(row);  // no prefix: the bare names are missing
        FAIL() << "mapped a row without its columns";
    } catch (const sql::MappingError& error) {
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf(QLatin1String("id")), -1);
    }
    // Being nullable does not excuse a wrong type: text that is no integer throws instead of
    // turning into an empty value.
    row.insert("items.remote_id", "twelve");
    EXPECT_THROW((void)items.map(row, QStringLiteral("items")), sql::MappingError);
}

// A time in milliseconds and the whole seconds expected in the column.
struct TruncationCase {
    qint64 msecs;
    qint64 stored;
};

// Negative times tell truncation from rounding down: -500 ms must store 0, not -1, and -1500 ms
// must store -1, not -2.
TEST(TablegenDateTime, StoredSecondsDropTheFractionTowardZero)
{
    const TruncationCase cases[] = {
        {1'700'000'000'750, 1'700'000'000}, {-500, 0}, {-1500, -1}, {999, 0}, {0, 0}, {-1000, -1}};
    for (const auto& c : cases) {
        Mark mark{"contacts", std::nullopt, sql::DateTime::fromMSecsSinceEpoch(c.msecs)};
        const auto columns = mark.toColumns();
        // With the null left out, entity is at index 0 and pulled at index 1. The assertion guards
        // the index used on the next line.
        ASSERT_EQ(columns.size(), 2u);  // the null last_pulled_at is left out
        EXPECT_EQ(columns[1].value, sql::SqlValue(c.stored)) << c.msecs;
    }
}

// Changes one field at a time on two otherwise equal rows. Each difference has to be undone before
// the next step, or the later comparisons would fail because of it.
TEST(TablegenEquality, RowsCompareFieldByField)
{
    Item a;
    a.id = "i";
    a.rate = std::numeric_limits<double>::quiet_NaN();
    Item b = a;
    EXPECT_FALSE(a == b);  // NaN equals nothing
    // Replaces the NaN in both rows; while it stayed, even a row and its copy would be unequal.
    a.rate = b.rate = 0.0;
    EXPECT_TRUE(a == b);
    b.rate = -0.0;
    EXPECT_TRUE(a == b);
    // 0.0 and -0.0 compare equal although their bits differ, so the hash must not be taken from
    // the raw bits. Equal rows with different hashes would break hashed containers.
    EXPECT_EQ(a.hashCode(), b.hashCode());

    QByteArray bytes("\x01\x02", 2);
    a.image = bytes;
    b.image = QByteArray("\x01\x02", 2);  // another array, same content
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.hashCode(), b.hashCode());

    a.updatedAt = sql::DateTime::fromSecsSinceEpoch(100);
    b.updatedAt = sql::DateTime::fromSecsSinceEpoch(100, true);
    EXPECT_FALSE(a == b);  // same instant, one UTC and one local
    // toLocal() keeps the instant and changes just the UTC flag, which is enough to make the rows
    // equal again.
    b.updatedAt = b.updatedAt.toLocal();
    EXPECT_TRUE(a == b);
}

// The expected texts use the C++ field names, such as lastPulledAt, and not the column names.
TEST(TablegenTextForms, RowsAndCompanionsPrintEveryField)
{
    // Built from local time and printed as local time, so the text is the same in any time zone.
    const Mark mark{"contacts", std::nullopt, sql::DateTime::fromLocal(2024, 3, 5, 10, 15, 30)};
    EXPECT_EQ(mark.toString(),
              QStringLiteral("Mark(entity: contacts, lastPulledAt: null, pulled: 2024-03-05 10:15:30.000)"));

    Group group{7, "Team", true};
    EXPECT_EQ(group.toString(), QStringLiteral("Group(id: 7, name: Team, isPushed: true)"));

    ItemLink link{1, "a", "b", std::nullopt};
    EXPECT_EQ(link.toString(), QStringLiteral("ItemLink(id: 1, itemId: a, otherId: b, note: null)"));

    // Shows the three states of a companion slot: a value, a present null, and absent. Assigning
    // std::nullopt makes the slot present with null; slots never assigned stay absent.
    MarksCompanion companion;
    companion.entity = "contacts";
    companion.lastPulledAt = std::nullopt;
    EXPECT_EQ(companion.toString(),
              QStringLiteral("MarksCompanion(entity: Value(contacts), lastPulledAt: Value(null), "
                             "pulled: Value.absent(), rowid: Value.absent())"));

    Item item;
    item.price = 10.0;
    item.rate = 0.01;
    // The explicit length is needed because the first byte is zero and would end a C string. The
    // second byte must print as 255, not as -1.
    item.image = QByteArray("\x00\xff", 2);
    const QString text = item.toString();
    EXPECT_NE(text.indexOf(QLatin1String("price: 10.0, rate: 0.01,")), -1) << qPrintable(text);
    EXPECT_NE(text.indexOf(QLatin1String("image: [0, 255],")), -1) << qPrintable(text);
}

// JSON and the database use different units for the same field: 1000 seconds become 1,000,000
// milliseconds here, while toColumns() writes whole seconds.
TEST(TablegenJson, DateTimesAsMillisecondsAndBytesAsArrays)
{
    Item item;
    item.id = "i";
    item.image = QByteArray("\x05\x06", 2);
    item.updatedAt = sql::DateTime::fromSecsSinceEpoch(1000);
    const QJsonObject json = item.toJson();
    EXPECT_EQ(json.value("updatedAt").toInteger(), 1'000'000);
    EXPECT_EQ(json.value("image").toArray(), QJsonArray({5, 6}));
    EXPECT_TRUE(json.value("remoteId").isNull());
    EXPECT_TRUE(json.value("isActive").isBool());
    // Fifteen keys match the fifteen columns of items, so null fields are written as JSON null and
    // not dropped.
    EXPECT_EQ(json.size(), 15);
}

// This difference is what lets an update clear one column without touching the others: an absent
// slot gives no column at all, a present null gives the column with NULL.
TEST(TablegenCompanion, AbsentSlotsWriteNothingAndPresentNullWritesNull)
{
    EXPECT_TRUE(ItemsCompanion{}.toColumns().empty());
    EXPECT_FALSE(ItemsCompanion{}.presentMask().any());

    ItemsCompanion c = ItemsCompanion::insert("i1", "Tea");
    c.barcode = std::nullopt;
    c.soldAt = sql::DateTime::fromMSecsSinceEpoch(1500);
    // The columns come in table order, and 1500 ms is stored as 1 second. Columns with defaults,
    // such as price, are absent and so left to SQLite.
    const sql::ColumnValues expected{{"id", "i1"}, {"name", "Tea"}, {"barcode", sql::SqlValue()}, {"sold_at", 1}};
    EXPECT_EQ(c.toColumns(), expected);

    ItemsCompanion same = ItemsCompanion::insert("i1", "Tea");
    same.barcode = std::nullopt;
    same.soldAt = sql::DateTime::fromMSecsSinceEpoch(1500);
    EXPECT_TRUE(c == same);
    EXPECT_EQ(c.hashCode(), same.hashCode());
    // absent() has to be written out, since assigning std::nullopt would set a null again. The
    // companions then differ although neither holds a barcode.
    same.barcode = sql::Value<std::optional<QString>>::absent();
    EXPECT_FALSE(c == same);
}

}  // namespace
