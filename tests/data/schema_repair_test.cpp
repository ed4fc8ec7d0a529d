// The start-up repair of products, contacts and settings on real files: missing
// columns are added (and back-filled), a second run changes nothing.
#include "app/data/app_database.h"
#include "app/data/schema_repair.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/sql_error.h"
#include "tests/support/log_capture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// With id and name these twelve make the 14 columns that the products test counts. Two tests build
// their table from this list minus two names, so a repair that adds a column not listed here
// breaks both the count and the expected log lines.
const QStringList kRepairable = {"updated_at", "deleted_at", "is_pushed", "category_name", "subcategory_name",
                                 "remote_id", "vendor_id_types", "is_recurring", "type", "display_stock_qty",
                                 "stock_manually_adjusted", "qr_code"};

QStringList columnsOf(sql::Connection& c, const char* table)
{
    QStringList names;
    for (const auto& r : c.query(std::string("PRAGMA table_info(") + table + ")")) names << r.value("name").text();
    return names;
}

// The messages of the log lines written since `from` characters of the log.
QStringList logLinesAfter(const test::LogCapture& log, qsizetype from)
{
    QStringList lines;
    for (const QString& line : log.text().mid(from).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Section 1 onward keeps everything after the first "] ", so a later "] " inside the
        // message survives: "[10:00][INFO] Added x" gives "Added x".
        lines << line.section(QLatin1String("] "), 1);  // drop "[time][LEVEL"
    }
    return lines;
}

// Flattens the file into comparable text: the CREATE text of each object in the whole schema, then
// each cell of the one named table as name=value. Equal snapshots mean that neither the schema nor
// that table's rows changed; rows of other tables are not covered.
QStringList snapshot(sql::Connection& c, const char* table)
{
    QStringList lines;
    for (const auto& r : c.query("SELECT sql FROM sqlite_master ORDER BY rowid")) lines << r.value("sql").toDebugString();
    for (const auto& r : c.query(std::string("SELECT * FROM ") + table)) {
        for (int i = 0; i < r.size(); ++i) lines << r.nameAt(i) + QLatin1Char('=') + r.valueAt(i).toDebugString();
    }
    return lines;
}

// Two columns left out of the table before the repair runs. The order matters: the back-fill
// checks look at `first` alone.
struct MissingPair {
    const char* first;
    const char* second;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MissingPair. Without it a failing case would be shown as raw bytes.
void PrintTo(const MissingPair& p, std::ostream* os)
{
    *os << p.first << " and " << p.second;
}

class ProductsRepairTest : public ::testing::TestWithParam<MissingPair> {};

// Builds a products table lacking one pair of columns, repairs it, and then compares snapshots
// around a second repair. The rows exist before the repair, so back-filling is tested on old data
// and not just on new inserts.
TEST_P(ProductsRepairTest, AddsTheMissingColumnsOnceAndKeepsTheRows)
{
    QTemporaryDir dir;
    sql::Connection c(dir.filePath(QStringLiteral("r.db")));
    QStringList present = kRepairable;
    present.removeAll(QLatin1String(GetParam().first));
    present.removeAll(QLatin1String(GetParam().second));
    // The listed columns get neither a type nor a default, so they are NULL in both rows. A value
    // found later in a column that was missing must therefore come from the repair.
    c.exec(("CREATE TABLE products (id TEXT NOT NULL PRIMARY KEY, name TEXT NOT NULL, " + present.join(", ") + ")")
               .toStdString());
    c.exec("INSERT INTO products (id, name) VALUES ('p1', 'Tea'), ('p2', 'Milk')");

    // Taken before the repair, in whole seconds. The back-filled time may fall in the same second,
    // hence "at least" in the check below.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    SchemaRepair::ensureProductsTableSchema(c);
    const QStringList columns = columnsOf(c, "products");
    EXPECT_TRUE(columns.contains(QLatin1String(GetParam().first)));
    EXPECT_TRUE(columns.contains(QLatin1String(GetParam().second)));
    EXPECT_EQ(columns.size(), 14);

    const QString first = QString::fromUtf8(GetParam().first);
    // A pair naming updated_at or type second would still pass the column checks but skip its
    // back-fill check. That is why the pairs below put those names first.
    if (first == QLatin1String("updated_at")) {
        for (const auto& r : c.query("SELECT updated_at FROM products")) EXPECT_GE(r.value("updated_at").integer(), before);
    }
    if (first == QLatin1String("type")) {
        EXPECT_EQ(c.queryValue("SELECT type FROM products WHERE id = 'p1'")->text(), QStringLiteral("product"));
    }

    // The snapshot is taken after the first repair, so it already contains the added columns and
    // filled values; the second call must leave both as they are.
    const QStringList after = snapshot(c, "products");
    SchemaRepair::ensureProductsTableSchema(c);
    EXPECT_EQ(snapshot(c, "products"), after);
}

INSTANTIATE_TEST_SUITE_P(Pairs, ProductsRepairTest,
                         ::testing::Values(MissingPair{"updated_at", "qr_code"},
                                           MissingPair{"type", "display_stock_qty"},
                                           MissingPair{"is_pushed", "stock_manually_adjusted"}));

// Starts from tables with almost no columns and one row each, so the repair has to add everything
// it knows for contacts and also cope with a row that is already there.
TEST(SchemaRepair, ContactsAndSettingsGainTheirColumns)
{
    QTemporaryDir dir;
    sql::Connection c(dir.filePath(QStringLiteral("r.db")));
    c.exec("CREATE TABLE contacts (id TEXT NOT NULL PRIMARY KEY, name TEXT);"
           "INSERT INTO contacts VALUES ('c1', 'Ann');"
           "CREATE TABLE settings (id INTEGER PRIMARY KEY AUTOINCREMENT, company_name TEXT);"
           "INSERT INTO settings (company_name) VALUES ('Shop');");
    SchemaRepair::ensureContactsTableSchema(c);
    SchemaRepair::ensureSettingsTableSchema(c);
    // ALTER TABLE appends columns at the end, so this exact list also fixes the order in which the
    // contacts repair adds them.
    EXPECT_EQ(columnsOf(c, "contacts"),
              QStringList({"id", "name", "updated_at", "deleted_at", "is_pushed", "remote_id"}));
    EXPECT_FALSE(c.queryValue("SELECT updated_at FROM contacts")->isNull());
    // This row is inserted after the repair and does not name label_ratio. Reading 52:26 back
    // shows that the value is a default of the column itself, not merely an update of the rows
    // present at repair time.
    c.exec("INSERT INTO settings (company_name) VALUES ('Second')");
    EXPECT_EQ(c.queryValue("SELECT label_ratio FROM settings WHERE company_name = 'Second'")->text(),
              QStringLiteral("52:26"));

    const QStringList after = snapshot(c, "settings") + snapshot(c, "contacts");
    SchemaRepair::ensureContactsTableSchema(c);
    SchemaRepair::ensureSettingsTableSchema(c);
    EXPECT_EQ(snapshot(c, "settings") + snapshot(c, "contacts"), after);
}

// Compares the complete list of messages, so an extra line from any of the three routines fails
// the test just as a missing one does.
TEST(SchemaRepair, EachAdditionIsLoggedAndPresentColumnsAreNot)
{
    test::LogCapture log;
    ASSERT_TRUE(log.isValid());
    QTemporaryDir dir;
    sql::Connection c(dir.filePath(QStringLiteral("r.db")));
    QStringList present = kRepairable;
    present.removeAll(QLatin1String("updated_at"));
    present.removeAll(QLatin1String("qr_code"));
    // Contacts already has updated_at and deleted_at here, so just is_pushed and remote_id may be
    // reported for it. Products lacks the two names removed above, and settings lacks label_ratio.
    c.exec(("CREATE TABLE products (id TEXT NOT NULL PRIMARY KEY, " + present.join(", ") + ");"
            "CREATE TABLE contacts (id TEXT NOT NULL PRIMARY KEY, updated_at INTEGER, deleted_at INTEGER);"
            "CREATE TABLE settings (id INTEGER PRIMARY KEY AUTOINCREMENT, company_name TEXT);")
               .toStdString());

    // The log grows throughout the test. Remembering its length before the calls separates their
    // lines from earlier ones; the offset is taken again before the second round.
    qsizetype from = log.text().size();
    SchemaRepair::ensureProductsTableSchema(c);
    SchemaRepair::ensureContactsTableSchema(c);
    SchemaRepair::ensureSettingsTableSchema(c);
    EXPECT_EQ(logLinesAfter(log, from),
              QStringList({"Added updated_at column to products table", "Added qr_code column to products table",
                           "Added is_pushed column to contacts table", "Added remote_id column to contacts table",
                           "Added label_ratio column to settings table"}));

    // Nothing missing: products and contacts say nothing, settings says it has its column.
    from = log.text().size();
    SchemaRepair::ensureProductsTableSchema(c);
    SchemaRepair::ensureContactsTableSchema(c);
    SchemaRepair::ensureSettingsTableSchema(c);
    EXPECT_EQ(logLinesAfter(log, from), QStringList({"label_ratio column already exists"}));
}

// A table the column cannot be added to (here a view): the routine stops with
// SQLite's error and nothing is reported as added; the next call tries again.
TEST(SchemaRepair, AFailedAdditionEndsTheRoutineWithItsError)
{
    test::LogCapture log;
    ASSERT_TRUE(log.isValid());
    QTemporaryDir dir;
    sql::Connection c(dir.filePath(QStringLiteral("r.db")));
    // SQLite refuses ALTER TABLE ADD COLUMN on a view, which makes each repair fail at its first
    // addition. The views expose id alone, so the columns look missing.
    c.exec("CREATE TABLE items (id TEXT);"
           "CREATE VIEW products AS SELECT id FROM items;"
           "CREATE VIEW contacts AS SELECT id FROM items;"
           "CREATE VIEW settings AS SELECT id FROM items;");
    // The routines share one signature and are held as function pointers, so a single loop covers
    // them. Settings is the one that logs a line of its own before the error leaves it.
    const struct {
        const char* table;
        void (*repair)(sql::Connection&);
        QStringList logged;  // messages of the lines the routine writes
    } cases[] = {
        {"products", SchemaRepair::ensureProductsTableSchema, {}},
        {"contacts", SchemaRepair::ensureContactsTableSchema, {}},
        {"settings", SchemaRepair::ensureSettingsTableSchema, {"Error adding label_ratio column"}},
    };
    for (const auto& k : cases) {
        // The second call must throw and log exactly like the first. A routine that remembered the
        // failed attempt as done would pass the first round and fail here.
        for (int call = 0; call < 2; ++call) {
            const qsizetype from = log.text().size();
            EXPECT_THROW(k.repair(c), sql::SqlError) << k.table;
            QStringList messages;
            // Keeps the message up to the first " | ". Anything after that separator is not
            // compared, so the expected lists hold just the fixed part.
            for (const QString& line : logLinesAfter(log, from)) messages << line.section(QLatin1String(" | "), 0, 0);
            EXPECT_EQ(messages, k.logged) << k.table;
        }
    }
    // The one table is items; the views have another type. A repair that created a real table on
    // failure would raise this count.
    EXPECT_EQ(c.queryValue("SELECT count(*) FROM sqlite_master WHERE type = 'table'")->integer(), 1);
}

// Ties the schema of a new file to the repair routines: a column that the repair knows but the
// current schema lacks would be added here and change the snapshot.
TEST(SchemaRepair, AFileCreatedAtTheCurrentVersionNeedsNothing)
{
    if (!db::AppDatabaseBase::undeclaredTables().isEmpty()) GTEST_SKIP() << "tables not declared yet";
    QTemporaryDir dir;
    auto db = AppDatabase::open(dir.filePath(QStringLiteral("app.db")));
    // The file is opened before the snapshot and the log offset are taken, so whatever creation
    // writes stays out of both comparisons.
    db->connection().open();
    const QStringList before = snapshot(db->connection(), "settings");
    test::LogCapture log;
    ASSERT_TRUE(log.isValid());
    const qsizetype from = log.text().size();
    db->ensureProductsTableSchema();
    db->ensureContactsTableSchema();
    db->ensureSettingsTableSchema();
    // Although settings is named, the snapshot includes the CREATE text of all objects, so a
    // column added to products or contacts would show up too.
    EXPECT_EQ(snapshot(db->connection(), "settings"), before);
    EXPECT_EQ(logLinesAfter(log, from), QStringList({"label_ratio column already exists"}));
}

}  // namespace
