// Upgrading business files of earlier releases: each file ends in exactly the
// schema of a new file with its rows, ids rewritten consistently and no
// reference lost; a failed step leaves the file whole at the last completed
// step and the next open goes on from there.
#include "app/data/app_database.h"
#include "app/data/database_file_error.h"
#include "base/sqlite/connection.h"
#include "app/data/upgrade/id_conversion.h"
#include "app/data/upgrade/upgrade_runner.h"
#include "tests/data/upgrade/legacy_files.h"
#include "tests/data/upgrade/legacy_shape.h"

#include <QFile>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>

using namespace orvo;

namespace {

using Counts = std::map<QString, qint64>;

QStringList schemaOf(sql::Connection& c)
{
    QStringList lines;
    for (const auto& r : c.query("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                                 "ORDER BY type, name")) {
        lines << QStringLiteral("%1 %2 on %3: %4")
                     .arg(r.value("type").text(), r.value("name").text(), r.value("tbl_name").text(),
                          r.value("sql").text());
    }
    return lines;
}

Counts rowCounts(sql::Connection& c)
{
    Counts counts;
    for (const auto& r : c.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")) {
        const QString table = r.value("name").text();
        counts[table] = c.queryValue(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table).toStdString())->integer();
    }
    return counts;
}

QStringList foreignKeyViolations(sql::Connection& c)
{
    QStringList found;
    for (const auto& r : c.query("PRAGMA foreign_key_check"))
        found << r.value("table").text() + QStringLiteral(" -> ") + r.value("parent").text();
    return found;
}

sql::SqlValue valueOf(sql::Connection& c, const char* query)
{
    const auto value = c.queryValue(query);
    return value ? *value : sql::SqlValue();
}

bool isUuid(const sql::SqlValue& value)
{
    static const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return value.type() == sql::SqlValue::Type::text && uuid.match(value.text()).hasMatch();
}

class UpgradeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Opens the file through AppDatabase (which upgrades it) and keeps it open.
    sql::Connection& openUpgraded(const QString& file)
    {
        db_ = AppDatabase::open(file);
        db_->connection().open();
        return db_->connection();
    }

    QStringList newFileSchema()
    {
        auto fresh = AppDatabase::open(path(QStringLiteral("new.db")));
        fresh->connection().open();
        return schemaOf(fresh->connection());
    }

    QTemporaryDir dir_;
    std::unique_ptr<AppDatabase> db_;
};

TEST_F(UpgradeTest, EachEarlierFileEndsWithTheSchemaOfANewFileAndKeepsItsRows)
{
    const QStringList expected = newFileSchema();
    const mode_t umaskBefore = ::umask(022);
    const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
    // Rows the upgrade adds: the default warehouse, its stock and the warehouse switch.
    const Counts added111 = {{"warehouses", 1}, {"warehouse_stock", 1}, {"schema_features", 1}};
    const struct {
        int version;
        Counts added;
    } cases[] = {{111, added111}, {128, {}}, {158, {{"warehouse_stock", 1}}}, {166, {}}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.version);
        const QString file = path(QStringLiteral("v%1.db").arg(test.version));
        test::LegacyFiles::create(file, test.version);
        // What a copy cut short by an earlier attempt left is made again.
        QFile stale(UpgradeRunner::backupPathFor(file, test.version) + QStringLiteral(".part"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("cut short");
        stale.close();
        Counts before;
        {
            sql::Connection raw(file, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
            before = rowCounts(raw);
        }
        sql::Connection& c = openUpgraded(file);
        EXPECT_EQ(c.userVersion(), UpgradeRunner::lastStep);
        EXPECT_EQ(schemaOf(c), expected);
        EXPECT_EQ(foreignKeyViolations(c), QStringList());
        const Counts after = rowCounts(c);
        for (const auto& [table, count] : before) {
            const auto extra = test.added.find(table);
            EXPECT_EQ(after.at(table), count + (extra == test.added.end() ? 0 : extra->second)) << qPrintable(table);
        }
        db_.reset();

        // The copy made first is the file as it was.
        const QString backup = UpgradeRunner::backupPathFor(file, test.version);
        ASSERT_TRUE(QFile::exists(backup));
        // It holds the business's records: its owner's only, whatever the umask.
        constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                QFileDevice::WriteOther;
        EXPECT_EQ(QFile::permissions(backup) & others, QFileDevice::Permissions());
        EXPECT_FALSE(QFile::exists(backup + QStringLiteral(".part")));
        sql::Connection copy(backup, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
        EXPECT_EQ(copy.userVersion(), test.version);
        EXPECT_EQ(rowCounts(copy), before);
    }
}

// A derived id is the standard name-based UUID (version 5, the OID namespace)
// of the prefix and the remote id: every installation, and any other
// program that derives it, arrives at the same text for the same remote row.
TEST(IdConversionTest, DerivedIdsAreTheStandardNameBasedUuids)
{
    const struct {
        const char* prefix;
        qint64 remoteId;
        const char* id;
    } cases[] = {
        {"expense_remote_id_", 900, "d222a236-456b-55fe-aaaa-6b5f0cee6c51"},
        {"warehouse_remote_id_", 41, "6a2b8318-5540-58a1-9f3a-cdafdce9d8d8"},
        {"transfer_order_remote_id_", 7, "53f50b9e-a606-5b0e-b946-127dad5ade53"},
        {"warehouse_stock_remote_id_", 77, "a71eb566-0a4f-550b-8125-8432b63e6fb0"},
        {"contact_remote_id_", 501, "159ffd1e-9f8d-54ed-bb93-d7aa4963a5ec"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IdConversion::derivedId(QString::fromLatin1(c.prefix), c.remoteId), QString::fromLatin1(c.id))
            << c.prefix << c.remoteId;
}

TEST_F(UpgradeTest, Version111ContactsProductsAndTheirReferencesMoveToTextIds)
{
    const QString file = path(QStringLiteral("v111.db"));
    test::LegacyFiles::create(file, 111);
    sql::Connection& c = openUpgraded(file);

    // A contact with a remote id gets the same id on every installation.
    const QString alice = IdConversion::derivedId(QStringLiteral("contact_remote_id_"), 501);
    EXPECT_EQ(valueOf(c, "SELECT id FROM contacts WHERE name = 'Alice'").text(), alice);
    const sql::SqlValue bob = valueOf(c, "SELECT id FROM contacts WHERE name = 'Bob'");
    EXPECT_TRUE(isUuid(bob)) << qPrintable(bob.toDebugString());
    EXPECT_EQ(valueOf(c, "SELECT COUNT(*) FROM invoices WHERE customer_id = (SELECT id FROM contacts WHERE name = 'Alice')").integer(), 3);
    EXPECT_EQ(valueOf(c, "SELECT customer_id FROM invoices WHERE id = 13"), bob);
    EXPECT_EQ(valueOf(c, "SELECT customer_id FROM subscriptions"), sql::SqlValue(alice));
    EXPECT_EQ(valueOf(c, "SELECT customer_id FROM order_events"), bob);
    EXPECT_EQ(valueOf(c, "SELECT parent_contact_id FROM students"), bob);
    EXPECT_EQ(valueOf(c, "SELECT contact_id FROM task_contacts"), bob);
    EXPECT_EQ(valueOf(c, "SELECT individual_contact_id FROM attendance_subjects"), sql::SqlValue(alice));
    EXPECT_EQ(valueOf(c, "SELECT c.name FROM product_vendors v JOIN contacts c ON c.id = v.contact_id").text(), "Vendor Co");

    // Products: every row naming one follows it.
    EXPECT_EQ(valueOf(c, "SELECT COUNT(*) FROM products WHERE length(id) = 36").integer(), 4);
    EXPECT_EQ(valueOf(c, "SELECT p.name FROM product_vendors v JOIN products p ON p.id = v.product_id").text(), "Tea");
    EXPECT_EQ(valueOf(c, "SELECT p.name FROM subscriptions s JOIN products p ON p.id = s.product_id").text(), "Cake");
    EXPECT_EQ(valueOf(c, "SELECT COUNT(*) FROM invoice_lines l JOIN products p ON p.id = l.product_id "
                         "WHERE p.name = l.product_name").integer(), 6);
    // The line whose product was gone is linked again by its barcode and takes its cost.
    EXPECT_EQ(valueOf(c, "SELECT p.name || ' ' || l.cost FROM invoice_lines l JOIN products p ON p.id = l.product_id "
                         "WHERE l.id = 5").text(), "Coffee 1.5");
    EXPECT_EQ(valueOf(c, "SELECT cost FROM invoice_lines WHERE id = 6").real(), 2.5);
    EXPECT_EQ(valueOf(c, "SELECT is_pushed FROM invoices WHERE id = 13").integer(), 0);

    // Recurring prices: the named period as count and unit, the subscription on the new id.
    EXPECT_EQ(valueOf(c, "SELECT period_value || ' ' || period_unit FROM recurring_prices WHERE price_list = 'default'").text(), "2 weeks");
    EXPECT_EQ(valueOf(c, "SELECT period_value || ' ' || period_unit FROM recurring_prices WHERE price_list = 'vip'").text(), "1 months");
    EXPECT_EQ(valueOf(c, "SELECT r.price_list FROM subscriptions s JOIN recurring_prices r ON r.id = s.recurring_price_id").text(), "default");

    // Warehouses: one default holding the live products' stock; documents and settings on it.
    const sql::SqlValue main = valueOf(c, "SELECT id FROM warehouses WHERE code = 'DEFAULT_WAREHOUSE'");
    EXPECT_EQ(valueOf(c, "SELECT p.name || ' ' || s.stock_quantity FROM warehouse_stock s JOIN products p ON p.id = s.product_id "
                         "WHERE s.warehouse_id = (SELECT id FROM warehouses)").text(), "Tea 5");
    EXPECT_EQ(valueOf(c, "SELECT COUNT(*) FROM invoices WHERE warehouse_id IS NOT (SELECT id FROM warehouses)").integer(), 0);
    EXPECT_EQ(valueOf(c, "SELECT default_warehouse_id FROM settings"), main);
    EXPECT_EQ(valueOf(c, "SELECT is_enabled FROM schema_features WHERE feature_name = 'warehouse'").integer(), 1);

    EXPECT_EQ(valueOf(c, "SELECT starting_date FROM event_subject_links").integer(), 1700006400);
    EXPECT_EQ(valueOf(c, "SELECT id FROM expenses WHERE title = 'Rent'").text(),
              IdConversion::derivedId(QStringLiteral("expense_remote_id_"), 900));
    EXPECT_TRUE(isUuid(valueOf(c, "SELECT id FROM expenses WHERE title = 'Water'")));
}

TEST_F(UpgradeTest, DuplicatedInvoicesAreMergedAndTheCopiesSoftDeletedForTheSync)
{
    const QString file = path(QStringLiteral("v111.db"));
    test::LegacyFiles::create(file, 111);
    sql::Connection& c = openUpgraded(file);
    // 11 holds only lines that 10 has: a copy of it. 12 has a line 10 lacks: kept.
    EXPECT_EQ(valueOf(c, "SELECT group_concat(id) FROM (SELECT id FROM invoices WHERE deleted_at IS NULL ORDER BY id)").text(), "10,12,13");
    EXPECT_EQ(valueOf(c, "SELECT is_pushed FROM invoices WHERE id = 11").integer(), 0);
    EXPECT_EQ(valueOf(c, "SELECT COUNT(*) FROM invoice_lines WHERE invoice_id = 11 AND deleted_at IS NOT NULL AND is_pushed = 0").integer(), 1);
    EXPECT_EQ(valueOf(c, "SELECT group_concat(invoice_id) FROM payments").text(), "10,10");
    EXPECT_EQ(valueOf(c, "SELECT invoice_id || ' ' || is_pushed FROM delivery_orders WHERE deleted_at IS NULL").text(), "10 0");

    // Where the kept invoice has its own delivery record, the copy's is retired.
    const QString other = path(QStringLiteral("v166.db"));
    test::LegacyFiles::create(other, 166);
    sql::Connection& d = openUpgraded(other);
    EXPECT_EQ(valueOf(d, "SELECT group_concat(id) FROM invoices WHERE deleted_at IS NULL").text(), "1,3");
    EXPECT_EQ(valueOf(d, "SELECT invoice_id FROM payments").integer(), 1);
    EXPECT_EQ(valueOf(d, "SELECT group_concat(id || ':' || invoice_id || ':' || (deleted_at IS NOT NULL)) FROM delivery_orders").text(), "1:1:0,2:2:1");
    db_.reset();

    // Where the kept invoice's own delivery record was deleted, the copy's live one becomes its delivery.
    const QString dead = path(QStringLiteral("v166-dead-delivery.db"));
    test::LegacyFiles::create(dead, 166);
    {
        sql::Connection raw(dead, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
        raw.exec("UPDATE delivery_orders SET deleted_at = 1690000000 WHERE id = 1");
    }
    sql::Connection& e = openUpgraded(dead);
    EXPECT_EQ(valueOf(e, "SELECT group_concat(id || ':' || invoice_id || ':' || (deleted_at IS NOT NULL) || ':' || "
                         "is_pushed) FROM (SELECT * FROM delivery_orders ORDER BY id)").text(), "1:2:1:0,2:1:0:0");
    db_.reset();

    // Lines without a product are told apart by their name (a pie is no copy
    // of a cake), and a copy must agree on what was paid.
    const QString named = path(QStringLiteral("v166-named-lines.db"));
    test::LegacyFiles::create(named, 166);
    {
        sql::Connection raw(named, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
        raw.exec(R"SQL(
INSERT INTO invoices (id, date, customer_id, subtotal, tax, total) VALUES
  (4, 1700009000, 'c-a', 5, 0, 5), (5, 1700009000, 'c-a', 5, 0, 5), (6, 1700009000, 'c-a', 5, 0, 5);
INSERT INTO invoices (id, date, customer_id, subtotal, tax, total, payment_status, amount_paid) VALUES
  (7, 1700009900, 'c-a', 6, 0, 6, 'unpaid', 0), (8, 1700009900, 'c-a', 6, 0, 6, 'paid', 6);
INSERT INTO invoice_lines (id, invoice_id, product_id, product_name, quantity, price, taxes, line_total, updated_at, is_pushed) VALUES
  (40, 4, NULL, 'Cake', 1, 5, 0, 5, 1, 1), (50, 5, NULL, 'Pie', 1, 5, 0, 5, 1, 1), (60, 6, NULL, 'Cake', 1, 5, 0, 5, 1, 1),
  (70, 7, 'p-a', 'Pen', 6, 1, 0, 6, 1, 1), (80, 8, 'p-a', 'Pen', 6, 1, 0, 6, 1, 1);
INSERT INTO payments (id, invoice_id, amount, date, payment_method) VALUES (8, 8, 6, 1700009950, 'cash');
)SQL");
    }
    sql::Connection& f = openUpgraded(named);
    EXPECT_EQ(valueOf(f, "SELECT group_concat(id) FROM (SELECT id FROM invoices WHERE deleted_at IS NULL ORDER BY id)").text(),
              "1,3,4,5,7,8");
    // One of them paid, the other not: two different states of a sale, both kept with their payment.
    EXPECT_EQ(valueOf(f, "SELECT invoice_id FROM payments WHERE id = 8").integer(), 8);
}

// Sales of one second, customer and total that are not the same sale stay
// two: a copy must hold each line as often as the kept one does, and two
// different server documents are never merged here.
TEST_F(UpgradeTest, DuplicatedInvoiceMergingLeavesSalesThatAreNoCopy)
{
    const struct {
        const char* name;
        const char* rows;
        const char* live;  // the invoices 20 to 22 left undeleted
    } cases[] = {
        {"the same line twice is no copy of two different lines",
         "INSERT INTO invoices (id, date, customer_id, subtotal, tax, total) VALUES "
         "  (20, 1700020000, 'c-a', 10, 0, 10), (21, 1700020000, 'c-a', 10, 0, 10);"
         "INSERT INTO invoice_lines (id, invoice_id, product_id, product_name, quantity, price, taxes, line_total) VALUES "
         "  (200, 20, 'p-a', 'Tea', 1, 5, 0, 5), (201, 20, 'p-c', 'Cake', 1, 5, 0, 5),"
         "  (210, 21, 'p-a', 'Tea', 1, 5, 0, 5), (211, 21, 'p-a', 'Tea', 1, 5, 0, 5);",
         "20,21"},
        {"a copy holding a line as often as the kept one is merged",
         "INSERT INTO invoices (id, date, customer_id, subtotal, tax, total) VALUES "
         "  (20, 1700020000, 'c-a', 10, 0, 10), (21, 1700020000, 'c-a', 10, 0, 10);"
         "INSERT INTO invoice_lines (id, invoice_id, product_id, product_name, quantity, price, taxes, line_total) VALUES "
         "  (200, 20, 'p-a', 'Tea', 1, 5, 0, 5), (201, 20, 'p-a', 'Tea', 1, 5, 0, 5),"
         "  (210, 21, 'p-a', 'Tea', 1, 5, 0, 5), (211, 21, 'p-a', 'Tea', 1, 5, 0, 5);",
         "20"},
        {"two documents of the server are two sales",
         "INSERT INTO invoices (id, remote_id, date, customer_id, subtotal, tax, total) VALUES "
         "  (20, 501, 1700020000, 'c-a', 5, 0, 5), (21, 502, 1700020000, 'c-a', 5, 0, 5),"
         "  (22, 502, 1700020000, 'c-a', 5, 0, 5);"
         "INSERT INTO invoice_lines (id, invoice_id, product_id, product_name, quantity, price, taxes, line_total) VALUES "
         "  (200, 20, 'p-a', 'Tea', 1, 5, 0, 5), (210, 21, 'p-a', 'Tea', 1, 5, 0, 5), (220, 22, 'p-a', 'Tea', 1, 5, 0, 5);",
         "20,21,22"},
        {"a copy the server never had is merged into the server's document",
         "INSERT INTO invoices (id, remote_id, date, customer_id, subtotal, tax, total) VALUES "
         "  (20, 501, 1700020000, 'c-a', 5, 0, 5), (21, NULL, 1700020000, 'c-a', 5, 0, 5),"
         "  (22, 501, 1700020000, 'c-a', 5, 0, 5);"
         "INSERT INTO invoice_lines (id, invoice_id, product_id, product_name, quantity, price, taxes, line_total) VALUES "
         "  (200, 20, 'p-a', 'Tea', 1, 5, 0, 5), (210, 21, 'p-a', 'Tea', 1, 5, 0, 5), (220, 22, 'p-a', 'Tea', 1, 5, 0, 5);",
         "20"},
    };
    int n = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const QString file = path(QStringLiteral("v166-case%1.db").arg(++n));
        test::LegacyFiles::create(file, 166);
        {
            sql::Connection raw(file, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
            raw.exec(test.rows);
        }
        sql::Connection& c = openUpgraded(file);
        EXPECT_EQ(valueOf(c, "SELECT group_concat(id) FROM (SELECT id FROM invoices WHERE id >= 20 AND "
                             "deleted_at IS NULL ORDER BY id)")
                      .text(),
                  test.live);
        // A merged copy takes its lines with it; a kept sale keeps every line.
        EXPECT_EQ(valueOf(c, "SELECT COUNT(*) FROM invoice_lines AS l JOIN invoices AS i ON i.id = l.invoice_id "
                             "WHERE i.id >= 20 AND (i.deleted_at IS NULL) <> (l.deleted_at IS NULL)")
                      .integer(),
                  0);
        db_.reset();
    }
}

TEST_F(UpgradeTest, PeopleRecordsKeepTheirRowsAndReferencesThroughTheirNewIds)
{
    const QString file = path(QStringLiteral("v128.db"));
    test::LegacyFiles::create(file, 128);
    sql::Connection& c = openUpgraded(file);
    const sql::SqlValue dana = valueOf(c, "SELECT id FROM employees WHERE first_name = 'Dana'");
    const sql::SqlValue eli = valueOf(c, "SELECT id FROM employees WHERE first_name = 'Eli'");
    const sql::SqlValue company = valueOf(c, "SELECT id FROM organizational_units WHERE name = 'Company'");
    const sql::SqlValue kitchen = valueOf(c, "SELECT id FROM organizational_units WHERE name = 'Kitchen'");
    for (const auto& id : {dana, eli, company, kitchen}) EXPECT_TRUE(isUuid(id)) << qPrintable(id.toDebugString());
    EXPECT_EQ(valueOf(c, "SELECT parent_id FROM organizational_units WHERE name = 'Kitchen'"), company);
    EXPECT_EQ(valueOf(c, "SELECT manager_id FROM organizational_units WHERE name = 'Kitchen'"), dana);
    EXPECT_EQ(valueOf(c, "SELECT COUNT(*) FROM employees WHERE department_id = (SELECT id FROM organizational_units WHERE name = 'Kitchen')").integer(), 2);
    EXPECT_EQ(valueOf(c, "SELECT date_of_birth FROM employees WHERE first_name = 'Dana'").integer(), 641520000);
    EXPECT_EQ(valueOf(c, "SELECT current_employee_id FROM positions"), eli);
    EXPECT_EQ(valueOf(c, "SELECT budget_owner_id FROM positions"), dana);
    EXPECT_EQ(valueOf(c, "SELECT department_id FROM positions"), kitchen);
    EXPECT_EQ(valueOf(c, "SELECT job_id FROM positions").text(), "job-0001");
    EXPECT_EQ(valueOf(c, "SELECT employee_id FROM hr_events"), eli);
    EXPECT_EQ(valueOf(c, "SELECT employee_id || manager_id FROM employee_managers").text(), eli.text() + dana.text());
    EXPECT_EQ(valueOf(c, "SELECT employee_id FROM leave_requests"), eli);
    EXPECT_EQ(valueOf(c, "SELECT approver_id FROM leave_requests"), dana);
    EXPECT_EQ(valueOf(c, "SELECT t.code FROM leave_requests r JOIN leave_types t ON t.id = r.leave_type_id").text(), "AL");
    // Stock and packages follow the products' new ids.
    EXPECT_EQ(valueOf(c, "SELECT p.name FROM warehouse_stock s JOIN products p ON p.id = s.product_id").text(), "Bread");
    EXPECT_EQ(valueOf(c, "SELECT a.name || '/' || b.name FROM product_packages k JOIN products a ON a.id = k.package_product_id "
                         "JOIN products b ON b.id = k.base_product_id").text(), "Butter/Bread");
}

TEST_F(UpgradeTest, WarehousesWithIntegerIdsAndKeylessTablesTakeTheirCurrentForm)
{
    const QString file = path(QStringLiteral("v158.db"));
    test::LegacyFiles::create(file, 158);
    sql::Connection& c = openUpgraded(file);
    const QString main = IdConversion::derivedId(QStringLiteral("warehouse_remote_id_"), 41);
    EXPECT_EQ(valueOf(c, "SELECT id FROM warehouses WHERE code = 'DEFAULT_WAREHOUSE'").text(), main);
    const sql::SqlValue back = valueOf(c, "SELECT id FROM warehouses WHERE code = 'BACK'");
    EXPECT_TRUE(isUuid(back));
    EXPECT_EQ(valueOf(c, "SELECT default_warehouse_id FROM settings").text(), main);
    EXPECT_EQ(valueOf(c, "SELECT warehouse_id FROM invoices").text(), main);
    EXPECT_EQ(valueOf(c, "SELECT warehouse_id FROM invoice_lines").text(), main);
    EXPECT_EQ(valueOf(c, "SELECT source_warehouse_id FROM transfer_orders").text(), main);
    EXPECT_EQ(valueOf(c, "SELECT destination_warehouse_id FROM transfer_orders"), back);
    EXPECT_EQ(valueOf(c, "SELECT t.transfer_number || ' ' || p.name FROM transfer_order_lines l JOIN transfer_orders t "
                         "ON t.id = l.transfer_order_id JOIN products p ON p.id = l.product_id").text(), "T-1 Towel");
    EXPECT_EQ(valueOf(c, "SELECT id FROM warehouse_stock WHERE remote_id = 77").text(),
              IdConversion::derivedId(QStringLiteral("warehouse_stock_remote_id_"), 77));
    EXPECT_EQ(valueOf(c, "SELECT p.name FROM warehouse_stock s JOIN products p ON p.id = s.product_id "
                         "WHERE s.warehouse_id = (SELECT id FROM warehouses WHERE code = 'BACK')").text(), "Towel");
    EXPECT_EQ(valueOf(c, "SELECT r.price FROM subscriptions s JOIN recurring_prices r ON r.id = s.recurring_price_id").real(), 15.0);
    EXPECT_EQ(valueOf(c, "SELECT pos_session_id FROM invoices").text(), "s1");
    EXPECT_EQ(valueOf(c, "SELECT employee_id FROM hr_events").text(), "e1");

    const QString keyless = path(QStringLiteral("v166.db"));
    test::LegacyFiles::create(keyless, 166);
    sql::Connection& d = openUpgraded(keyless);
    // Rows without an id get one; NULLs in NOT NULL columns take the defaults.
    EXPECT_EQ(valueOf(d, "SELECT COUNT(*) FROM invoice_lines WHERE id IS NULL").integer(), 0);
    EXPECT_EQ(valueOf(d, "SELECT COUNT(*) FROM product_custom_fields WHERE id IS NULL").integer(), 0);
    EXPECT_EQ(valueOf(d, "SELECT COUNT(*) FROM transfer_order_lines WHERE id IS NULL").integer(), 0);
    EXPECT_GT(valueOf(d, "SELECT updated_at FROM invoice_lines WHERE id = 4").integer(), 1600000000);
    EXPECT_EQ(valueOf(d, "SELECT stock_manually_adjusted FROM warehouse_stock").integer(), 0);
    EXPECT_EQ(valueOf(d, "SELECT r.price FROM subscriptions s JOIN recurring_prices r ON r.id = s.recurring_price_id").real(), 12.0);
}

// Tables an earlier release copied without their constraints may hold NULLs
// where the current form wants a value, and rows that name nothing or repeat
// a key: the file still upgrades, values take their neutral figure, and only
// rows that cannot stand in the current form are left out (the copy beside
// the file keeps them).
TEST_F(UpgradeTest, KeylessTablesWithNullsAndRepeatedKeysStillUpgrade)
{
    const QString file = path(QStringLiteral("v166-nulls.db"));
    test::LegacyFiles::create(file, 166);
    {
        sql::Connection raw(file, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
        raw.exec(test::LegacyShape::createSql({"expenses", {}, {}, false, {}, true}).toStdString());
        raw.exec(R"SQL(
INSERT INTO invoice_lines (id, invoice_id, product_id, product_name, quantity, price, taxes, line_total) VALUES
  (20, 3, 'p-b', 'Ink', NULL, NULL, NULL, NULL), (21, NULL, 'p-b', 'Stray', 1, 3, 0, 3), (1, 3, 'p-b', 'Ink', 2, 3, 0, 6);
INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity) VALUES
  ('ws-b', 'w-a', 'p-a', 99, 99), ('ws-c', 'w-a', NULL, 5, 5), ('ws-d', 'w-a', 'p-b', NULL, NULL);
INSERT INTO product_custom_fields (id, product_id, field_name, field_value) VALUES
  (7, 'p-b', 'grade', NULL), (3, 'p-a', 'weight', '1kg');
INSERT INTO product_packages (id, package_product_id, base_product_id, quantity) VALUES
  (2, 'p-a', 'p-b', NULL), (3, 'p-b', 'p-a', 20), (4, NULL, 'p-a', 1);
INSERT INTO transfer_order_lines (id, transfer_order_id, product_id, quantity) VALUES
  (8, 't-a', 'p-b', NULL), (9, 't-a', NULL, 1), (8, 't-a', 'p-a', 4);
INSERT INTO expenses (id, title, description, amount, category, expense_date_time, color, updated_at) VALUES
  ('x-1', NULL, NULL, NULL, NULL, NULL, NULL, NULL), (NULL, 'Tea', '', 2, 'food', 1700000000, 1, 1);
)SQL");
    }
    sql::Connection& c = openUpgraded(file);
    EXPECT_EQ(c.userVersion(), UpgradeRunner::lastStep);
    EXPECT_EQ(schemaOf(c), newFileSchema());
    const struct {
        const char* query;
        const char* expected;
    } cases[] = {
        {"SELECT quantity || ' ' || price || ' ' || taxes || ' ' || line_total FROM invoice_lines WHERE id = 20",
         "1 0.0 0.0 0.0"},
        {"SELECT COUNT(*) FROM invoice_lines WHERE product_name = 'Stray'", "0"},
        {"SELECT group_concat(id || ':' || stock_quantity) FROM (SELECT * FROM warehouse_stock ORDER BY id)",
         "ws-a:10,ws-d:0"},
        {"SELECT COUNT(*) FROM product_custom_fields WHERE field_name = 'grade'", "0"},
        {"SELECT group_concat(id || ':' || quantity) FROM (SELECT * FROM product_packages ORDER BY id)", "1:10,2:0"},
        {"SELECT group_concat(quantity) FROM (SELECT * FROM transfer_order_lines ORDER BY id)", "2,0,4"},
        // A row repeating an id takes a new one; the first keeps it.
        {"SELECT product_name FROM invoice_lines WHERE id = 1", "Pen"},
        {"SELECT COUNT(*) FROM invoice_lines WHERE invoice_id = 3 AND quantity = 2 AND id <> 1", "1"},
        {"SELECT group_concat(field_name) FROM (SELECT * FROM product_custom_fields ORDER BY id)", "colour,size,weight"},
        {"SELECT title || '|' || description || '|' || amount || '|' || category || '|' || color || '|' || "
         "(expense_date_time > 1600000000) || (updated_at > 1600000000) FROM expenses WHERE id = 'x-1'",
         "||0.0||0|11"},
        {"SELECT COUNT(*) FROM expenses WHERE title = 'Tea' AND length(id) = 36", "1"},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.query);
        const auto value = c.queryValue(QStringLiteral("SELECT ifnull(CAST((%1) AS TEXT), 'NULL')")
                                            .arg(QLatin1String(check.query))
                                            .toStdString());
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->text(), QString::fromLatin1(check.expected));
    }
}

// An earlier release moved task links to text contact ids through a second
// column and could stop half-way, after the contacts already had their text
// ids: what it wrote into that column is the link; the rest keep their value.
TEST_F(UpgradeTest, TaskLinksLeftHalfWayThroughTheirContactColumnKeepTheirContacts)
{
    const struct {
        const char* name;
        const char* columns;
        const char* rows;
        const char* expected;
    } cases[] = {
        {"renamed column missing", "contact_id_new TEXT",
         "INSERT INTO task_contacts (id, task_id, contact_id_new) VALUES (1, 1, 'c1-0000')", "1:c1-0000"},
        {"both columns, half filled", "contact_id INTEGER NOT NULL, contact_id_new TEXT",
         "INSERT INTO task_contacts (id, task_id, contact_id, contact_id_new) VALUES (1, 1, 7, 'c1-0000'), (2, 2, 8, NULL)",
         "1:c1-0000,2:8"},
        {"both columns, already text", "contact_id TEXT NOT NULL, contact_id_new TEXT",
         "INSERT INTO task_contacts (id, task_id, contact_id, contact_id_new) VALUES (1, 1, 'c1-0000', NULL)",
         "1:c1-0000"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const QString file = path(QStringLiteral("v126-%1.db").arg(QString::fromLatin1(tc.name).replace(QLatin1Char(' '), QLatin1Char('-'))));
        test::LegacyFiles::create(file, 128);
        {
            sql::Connection raw(file, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
            raw.exec(QStringLiteral("CREATE TABLE task_contacts (id INTEGER PRIMARY KEY AUTOINCREMENT, remote_id INTEGER, "
                                    "task_id INTEGER NOT NULL, %1, created_at INTEGER, updated_at INTEGER, "
                                    "deleted_at INTEGER, is_pushed INTEGER NOT NULL DEFAULT 0)")
                         .arg(QLatin1String(tc.columns))
                         .toStdString());
            raw.exec(test::LegacyShape::createSql({"tasks"}).toStdString());
            raw.exec("INSERT INTO tasks (id, title, description, task_date_time, color) VALUES "
                     "(1, 'Call', '', 1700000000, 0), (2, 'Visit', '', 1700000000, 0)");
            raw.exec(tc.rows);
            raw.setUserVersion(126);
        }
        sql::Connection& c = openUpgraded(file);
        EXPECT_EQ(c.userVersion(), UpgradeRunner::lastStep);
        EXPECT_EQ(valueOf(c, "SELECT group_concat(id || ':' || contact_id) FROM (SELECT * FROM task_contacts ORDER BY id)").text(),
                  QString::fromLatin1(tc.expected));
        db_.reset();
    }
}

// An earlier release rewrote a reference through "<column>_new" (add it, fill
// it, drop the old column, rename) and could stop between two of those: the
// table's current form takes the reference from what that release wrote.
TEST_F(UpgradeTest, AReferenceLeftInItsRewriteColumnIsKept)
{
    const struct {
        const char* name;
        const char* change;
        const char* query;
        const char* expected;
    } cases[] = {
        {"old column already dropped",
         "ALTER TABLE subscriptions DROP COLUMN recurring_price_id; "
         "ALTER TABLE subscriptions ADD COLUMN recurring_price_id_new TEXT; "
         "UPDATE subscriptions SET recurring_price_id_new = 'rp-a'",
         "SELECT r.price FROM subscriptions s JOIN recurring_prices r ON r.id = s.recurring_price_id", "12.0"},
        {"both columns, the new one filled",
         "ALTER TABLE settings ADD COLUMN default_warehouse_id_new TEXT; "
         "UPDATE settings SET default_warehouse_id = 5, default_warehouse_id_new = 'w-a'",
         "SELECT default_warehouse_id FROM settings", "w-a"},
        {"both columns, the new one not yet filled",
         "ALTER TABLE settings ADD COLUMN default_warehouse_id_new TEXT",
         "SELECT default_warehouse_id FROM settings", "w-a"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const QString file = path(QStringLiteral("v166-%1.db").arg(QString::fromLatin1(tc.name).replace(QLatin1Char(' '), QLatin1Char('-'))));
        test::LegacyFiles::create(file, 166);
        {
            sql::Connection raw(file, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
            raw.exec(tc.change);
        }
        sql::Connection& c = openUpgraded(file);
        EXPECT_EQ(c.userVersion(), UpgradeRunner::lastStep);
        EXPECT_EQ(schemaOf(c), newFileSchema());
        const auto value = c.queryValue(QStringLiteral("SELECT ifnull(CAST((%1) AS TEXT), 'NULL')")
                                            .arg(QLatin1String(tc.query))
                                            .toStdString());
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->text(), QString::fromLatin1(tc.expected));
        db_.reset();
    }
}

TEST_F(UpgradeTest, AFailedStepLeavesTheFileAtTheLastCompletedStepAndTheNextOpenGoesOn)
{
    const QString file = path(QStringLiteral("v111.db"));
    test::LegacyFiles::create(file, 111);
    for (int failing : {112, 140, 165, 174}) {
        SCOPED_TRACE(failing);
        sql::Connection raw(file, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
        const int from = raw.userVersion();
        const Counts before = rowCounts(raw);
        try {
            UpgradeRunner::run(raw, {.failAtStep = failing});
            ADD_FAILURE() << "the injected failure was not reported";
        } catch (const DatabaseFileError& error) {
            EXPECT_EQ(error.fileVersion(), failing - 1);
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("step %1").arg(failing))) << error.what();
        }
        EXPECT_EQ(raw.userVersion(), failing - 1);
        EXPECT_FALSE(raw.inTransaction());
        if (failing - 1 == from) {
            EXPECT_EQ(rowCounts(raw), before);
        }
        EXPECT_EQ(valueOf(raw, "SELECT COUNT(*) FROM invoice_lines").integer(), 6);
    }
    // The next open takes it from 173 to the end.
    sql::Connection& c = openUpgraded(file);
    EXPECT_EQ(c.userVersion(), UpgradeRunner::lastStep);
    EXPECT_EQ(schemaOf(c), newFileSchema());
    EXPECT_EQ(foreignKeyViolations(c), QStringList());
    EXPECT_EQ(valueOf(c, "SELECT COUNT(*) FROM invoices i JOIN contacts c ON c.id = i.customer_id "
                         "WHERE c.name = 'Alice'").integer(), 3);
    EXPECT_EQ(valueOf(c, "SELECT COUNT(*) FROM invoice_lines l JOIN products p ON p.id = l.product_id").integer(), 6);
}

// The warehouse step switches on a "warehouse" row the file already has: the
// same row (id, name, creation time), enabled and marked for sending, and no
// second row of that name; a file without one gets exactly one.
TEST_F(UpgradeTest, TheWarehouseStepSwitchesOnTheFeatureRowAFileAlreadyHas)
{
    for (const bool hadRow : {true, false}) {
        SCOPED_TRACE(hadRow ? "feature row present" : "no feature row");
        const QString file = path(hadRow ? QStringLiteral("v111-feature.db") : QStringLiteral("v111-plain.db"));
        test::LegacyFiles::create(file, 111);
        if (hadRow) {
            sql::Connection raw(file, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
            raw.exec("INSERT INTO schema_features (id, feature_name, is_enabled, enabled_at, created_at, updated_at, "
                     "is_pushed) VALUES (7, 'warehouse', 0, NULL, 1500000000, 1500000000, 1)");
        }
        sql::Connection& c = openUpgraded(file);
        EXPECT_EQ(valueOf(c, "SELECT COUNT(*) FROM schema_features WHERE feature_name = 'warehouse'").integer(), 1);
        EXPECT_EQ(valueOf(c, "SELECT is_enabled FROM schema_features WHERE feature_name = 'warehouse'").integer(), 1);
        EXPECT_EQ(valueOf(c, "SELECT enabled_at IS NOT NULL AND enabled_at = updated_at FROM schema_features "
                             "WHERE feature_name = 'warehouse'").integer(), 1);
        if (hadRow) {
            EXPECT_EQ(valueOf(c, "SELECT id FROM schema_features WHERE feature_name = 'warehouse'").integer(), 7);
            EXPECT_EQ(valueOf(c, "SELECT created_at FROM schema_features WHERE id = 7").integer(), 1500000000);
            EXPECT_GT(valueOf(c, "SELECT updated_at FROM schema_features WHERE id = 7").integer(), 1500000000);
        }
        db_.reset();
    }
}

// The earlier release's last version is 174: its files carry that number
// without having gone through this program's step 174, which brings every
// table to its current form. They still end in the schema of a new file, also
// when an earlier build already took them to 179 without those tables.
TEST_F(UpgradeTest, AFileOfTheEarlierReleasesLastVersionEndsInTheCurrentSchema)
{
    for (const auto& [version, stamped] : {std::pair{111, 174}, std::pair{166, 174}, std::pair{166, 179}}) {
        SCOPED_TRACE(QStringLiteral("%1 as %2").arg(version).arg(stamped).toStdString());
        const QString file = path(QStringLiteral("v%1-at-%2.db").arg(version).arg(stamped));
        test::LegacyFiles::create(file, version);
        Counts before;
        {
            sql::Connection raw(file, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
            EXPECT_THROW(UpgradeRunner::run(raw, {.failAtStep = 174}), DatabaseFileError);
            ASSERT_EQ(raw.userVersion(), 173);
            raw.setUserVersion(stamped);
            before = rowCounts(raw);
        }
        sql::Connection& c = openUpgraded(file);
        EXPECT_EQ(c.userVersion(), UpgradeRunner::lastStep);
        EXPECT_EQ(schemaOf(c), newFileSchema());
        EXPECT_EQ(foreignKeyViolations(c), QStringList());
        const Counts after = rowCounts(c);
        for (const auto& [table, count] : before) {
            // A product whose stock lived only in its own figure gets its default warehouse row (step 181).
            if (table == QLatin1String("warehouse_stock")) EXPECT_GE(after.at(table), count);
            else EXPECT_EQ(after.at(table), count) << qPrintable(table);
        }
        db_.reset();
    }
}

TEST_F(UpgradeTest, ReferencesToMissingRowsStayVisibleAndNotesFollowTheirContact)
{
    const QString file = path(QStringLiteral("v111.db"));
    test::LegacyFiles::create(file, 111);
    {
        // A release between 116 and 126 wrote notes with integer contact ids.
        sql::Connection raw(file, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
        EXPECT_THROW(UpgradeRunner::run(raw, {.failAtStep = 127}), DatabaseFileError);
        ASSERT_EQ(raw.userVersion(), 126);
        raw.exec("INSERT INTO contact_notes (id, contact_id, note) VALUES (1, 1, 'Prefers email'), (2, 55, 'Gone');"
                 "INSERT INTO invoices (id, date, customer_id, subtotal, tax, total) VALUES (20, 1, 77, 1, 0, 1);");
    }
    sql::Connection& c = openUpgraded(file);
    EXPECT_EQ(valueOf(c, "SELECT contact_id FROM contact_notes WHERE id = 1").text(),
              IdConversion::derivedId(QStringLiteral("contact_remote_id_"), 501));
    // Rows whose contact was already missing are kept, still pointing where they pointed.
    EXPECT_EQ(valueOf(c, "SELECT contact_id FROM contact_notes WHERE id = 2").text(), "55");
    EXPECT_EQ(valueOf(c, "SELECT customer_id FROM invoices WHERE id = 20").text(), "77");
    QStringList violations = foreignKeyViolations(c);
    violations.sort();
    EXPECT_EQ(violations, QStringList({"contact_notes -> contacts", "invoices -> contacts"}));
}

// A file of the release before live-only codes: codes unique over every row
// and job history without deleted_at. After the upgrade a code held only by
// a soft-deleted row is given again, and the schema is a new file's.
TEST_F(UpgradeTest, PeopleCodesHeldBySoftDeletedRowsAreFreedAndJobHistoryGainsDeletedAt)
{
    const QStringList expected = newFileSchema();
    const QString file = path(QStringLiteral("v175.db"));
    {
        auto made = AppDatabase::open(file);
        made->connection().open();
    }
    {
        sql::Connection raw(file, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
        raw.exec("DROP INDEX idx_employees_employee_number; DROP INDEX idx_jobs_job_code; "
                 "DROP INDEX idx_positions_position_code; DROP INDEX idx_leave_types_code; "
                 "DROP INDEX idx_job_requisitions_number; "
                 "CREATE UNIQUE INDEX legacy_number ON employees (employee_number); "
                 "CREATE UNIQUE INDEX legacy_code ON leave_types (code); "
                 "ALTER TABLE employee_job_history DROP COLUMN deleted_at; "
                 "INSERT INTO employees (id, employee_number, first_name, last_name, deleted_at) "
                 "VALUES ('e1', 'N-1', 'Old', 'Row', 5); "
                 "INSERT INTO leave_types (id, code, name, deleted_at) VALUES ('l1', 'AL', 'Annual', 5); "
                 "INSERT INTO employee_job_history (id, employee_id, job_title, effective_date) "
                 "VALUES ('h1', 'e1', 'Cook', 1);");
        raw.setUserVersion(175);
    }
    sql::Connection& c = openUpgraded(file);
    EXPECT_EQ(c.userVersion(), UpgradeRunner::lastStep);
    EXPECT_EQ(schemaOf(c), expected);
    EXPECT_NO_THROW(c.execute("INSERT INTO employees (id, employee_number, first_name, last_name) "
                              "VALUES ('e2', 'N-1', 'New', 'Row')"));
    EXPECT_NO_THROW(c.execute("INSERT INTO leave_types (id, code, name) VALUES ('l2', 'AL', 'Annual')"));
    EXPECT_ANY_THROW(c.execute("INSERT INTO leave_types (id, code, name) VALUES ('l3', 'AL', 'Annual')"));
    EXPECT_EQ(valueOf(c, "SELECT job_title || ':' || ifnull(deleted_at, 'live') FROM employee_job_history").text(),
              QStringLiteral("Cook:live"));
}

// Scheduled orders of the release that stored the lines' nets before tax:
// each takes the total with tax its pages show, once; orders already right,
// unreadable or deleted keep theirs, and a second run changes nothing.
TEST_F(UpgradeTest, ScheduledOrdersStoredBeforeTaxTakeTheirTotalWithTaxOnce)
{
    const QString file = path(QStringLiteral("v177.db"));
    {
        auto made = AppDatabase::open(file);
        made->connection().open();
    }
    // 1 x 1.50 with 10 % off, 1 x 3.25, 1 x 9.90: nets 14.50, taxes 0.14 + 0.33 + 0.99.
    const QString items = QStringLiteral(
        "[{\"productName\":\"Tea\",\"quantity\":1,\"unitPrice\":1.5,\"lineTotal\":1.5,\"discountPercent\":10},"
        "{\"productName\":\"Jam\",\"quantity\":1,\"unitPrice\":3.25,\"lineTotal\":3.25,\"discountPercent\":null},"
        "{\"productName\":\"Oil\",\"quantity\":1,\"unitPrice\":9.9,\"lineTotal\":9.9}]");
    const struct {
        int id;
        double stored;
        double orderDiscount;
        const char* items;  // nullptr: the lines above
        bool deleted;
        double expected;
        bool pushedAfter;
    } cases[] = {
        {1, 14.50, 0, nullptr, false, 15.96, false},   // before tax: the lines' taxes added
        {2, 14.50, 10, nullptr, false, 14.36, false},  // before the order discount too: 13.05 + 1.31
        {3, 15.96, 0, nullptr, false, 15.96, true},    // already with tax
        {4, 20.00, 0, nullptr, false, 20.00, true},    // neither figure: left as it is
        {5, 7.00, 0, "not json", false, 7.00, true},   // unreadable lines
        {6, 14.50, 0, nullptr, true, 14.50, true},     // deleted
    };
    {
        sql::Connection raw(file, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
        raw.exec("INSERT OR IGNORE INTO settings (id) VALUES (1); "
                 "UPDATE settings SET main_currency = 'USD', tax_percentage = 10, tax_included = 0;");
        for (const auto& c : cases) {
            raw.execute("INSERT INTO order_events (id, title, event_date_time, total, items, order_discount_percent, "
                        "deleted_at, is_pushed, updated_at) VALUES (?, 'Order', 0, ?, ?, ?, ?, 1, 5)",
                        {c.id, c.stored, c.items ? QString::fromLatin1(c.items) : items, c.orderDiscount,
                         c.deleted ? sql::SqlValue(5) : sql::SqlValue()});
        }
        // A file of version 177 had no table for unbooked stock moves yet.
        raw.exec("DROP TABLE sync_unbooked_stock");
        raw.setUserVersion(177);
    }
    const auto check = [&](sql::Connection& c, bool firstRun) {
        for (const auto& t : cases) {
            SCOPED_TRACE(t.id);
            const auto row = c.query("SELECT total, is_pushed FROM order_events WHERE id = ?", {t.id});
            ASSERT_EQ(row.size(), 1u);
            EXPECT_NEAR(row.front().value("total").real(), t.expected, 1e-9);
            if (firstRun) EXPECT_EQ(row.front().value("is_pushed").integer() == 1, t.pushedAfter) << "changed rows go up";
        }
    };
    {
        sql::Connection& c = openUpgraded(file);
        EXPECT_EQ(c.userVersion(), UpgradeRunner::lastStep);
        check(c, true);
        c.exec("UPDATE order_events SET is_pushed = 1");
        db_.reset();
    }
    {
        sql::Connection raw(file, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
        raw.exec("DROP TABLE sync_unbooked_stock");
        raw.setUserVersion(177);
    }
    sql::Connection& again = openUpgraded(file);
    check(again, false);
    EXPECT_EQ(valueOf(again, "SELECT COUNT(*) FROM order_events WHERE is_pushed = 0").integer(), 0)
        << "a second run finds nothing to change";
}

// Step 183: the module switches gain the column of their server ids and keep
// their rows; their pull starts again from the beginning, so each finds its
// server row (a device that had pulled them stays one that did, so its own
// switches are not taken for a new device's); the field records an earlier
// whole-row push of warehouses left behind go, those of unsent rows stay.
TEST_F(UpgradeTest, SwitchesGainTheirServerIdsAndArePulledAgainFromTheBeginning)
{
    const QString file = path(QStringLiteral("v182.db"));
    {
        auto made = AppDatabase::open(file);
        made->connection().open();
    }
    {
        sql::Connection raw(file, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
        raw.exec("DROP INDEX idx_schema_features_remote_id; ALTER TABLE schema_features DROP COLUMN remote_id; "
                 "DELETE FROM schema_features; DELETE FROM sync_states;");
        raw.exec("INSERT INTO schema_features (feature_name, is_enabled, updated_at, is_pushed) VALUES "
                 "('nursery', 1, 5, 1), ('restaurant', 0, 6, 0)");
        raw.exec("INSERT INTO sync_states (entity, last_pulled_at) VALUES ('schema_features', 'cursor:42'), "
                 "('products', 'cursor:42')");
        raw.exec("INSERT INTO warehouses (id, name, code, is_pushed) VALUES ('w-sent', 'Shop', 'SHOP', 1), "
                 "('w-unsent', 'Back', 'BACK', 0)");
        raw.exec("INSERT INTO sync_changes (table_name, row_id, column_name, base_value, changed_at) VALUES "
                 "('warehouses', 'w-sent', 'name', 'Old', 5), ('warehouses', 'w-unsent', 'name', 'Old', 5), "
                 "('products', 'w-sent', 'name', 'Old', 5)");
        raw.setUserVersion(182);
    }
    sql::Connection& c = openUpgraded(file);
    EXPECT_EQ(c.userVersion(), UpgradeRunner::lastStep);
    EXPECT_EQ(valueOf(c, "SELECT count(*) FROM pragma_table_info('schema_features') WHERE name = 'remote_id'").integer(), 1);
    EXPECT_EQ(valueOf(c, "SELECT group_concat(feature_name || '/' || is_enabled || '/' || is_pushed || '/' || "
                         "coalesce(remote_id, '-'), ',') FROM (SELECT * FROM schema_features ORDER BY id)")
                  .text(),
              QStringLiteral("nursery/1/1/-,restaurant/0/0/-"));
    EXPECT_EQ(valueOf(c, "SELECT group_concat(entity || '=' || last_pulled_at, ',') FROM "
                         "(SELECT * FROM sync_states ORDER BY entity)")
                  .text(),
              QStringLiteral("products=cursor:42,schema_features=cursor:0"));
    EXPECT_EQ(valueOf(c, "SELECT group_concat(table_name || '/' || row_id, ',') FROM "
                         "(SELECT * FROM sync_changes ORDER BY table_name, row_id)")
                  .text(),
              QStringLiteral("products/w-sent,warehouses/w-unsent"));
}

// Leave requests of a file before half days were kept gain the two flags,
// off, with every row as it was.
TEST_F(UpgradeTest, LeaveRequestsGainTheirHalfDayFlagsAndKeepTheirRows)
{
    const QStringList expected = newFileSchema();
    const QString file = path(QStringLiteral("v185.db"));
    {
        auto made = AppDatabase::open(file);
        made->connection().open();
    }
    {
        sql::Connection raw(file, sql::ConnectionOptions{.walJournal = false, .foreignKeys = false});
        raw.exec("ALTER TABLE leave_requests DROP COLUMN half_day_start; "
                 "ALTER TABLE leave_requests DROP COLUMN half_day_end; "
                 "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, "
                 "reason, status, is_pushed) VALUES ('r1', 'e1', 't1', 10, 20, 1.5, 'Visit', 'approved', 1);");
        raw.setUserVersion(185);
    }
    sql::Connection& c = openUpgraded(file);
    EXPECT_EQ(c.userVersion(), UpgradeRunner::lastStep);
    EXPECT_EQ(schemaOf(c), expected);
    EXPECT_EQ(valueOf(c, "SELECT id || '/' || days_requested || '/' || reason || '/' || status || '/' || is_pushed || "
                         "'/' || half_day_start || half_day_end FROM leave_requests")
                  .text(),
              QStringLiteral("r1/1.5/Visit/approved/1/00"));
}

}  // namespace
