// The business database file: creation at the current version with the full entity
// list, the default calendar, refusal of files of other versions, creation in
// one transaction, the per-user file name and the instance lifecycle.
#include "app/data/app_database.h"
#include "app/data/upgrade/upgrade_runner.h"
#include "app/data/database_file_error.h"
#include "app/data/invalid_user_name_error.h"
#include "base/sqlite/sql_error.h"
#include "tests/support/temp_env.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/planning_tables.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace orvo;

namespace {

// Every index of the business file, grouped by table in entity-list order: the
// suffix after the prefix, then ":" and the columns when the suffix is not the
// column, "!" for the one unique index.
struct IndexGroup {
    const char* table;
    // Stored apart from the table name because the two can differ: organizational_units has the
    // prefix idx_org_units_.
    const char* prefix;
    // The entry "sync_updated" is a shorthand that expectedIndexStatements() expands to the
    // columns updated_at, deleted_at.
    std::vector<const char*> entries;
};

// The order of groups and entries is part of the expectation, since the statements are compared
// with the file's indexes in creation order. A new index belongs at its place in the entity list,
// and the expected count changes with it.
const std::vector<IndexGroup> kIndexes = {
    {"products", "idx_products_", {"remote_id", "category_name", "subcategory_name", "is_active", "type", "is_recurring", "updated_at", "is_pushed", "category_subcategory:category_name, subcategory_name", "sync_updated"}},
    {"product_vendors", "idx_product_vendors_", {"product_id", "contact_id", "remote_id", "is_pushed"}},
    {"product_custom_fields", "idx_product_custom_fields_", {"product_id"}},
    {"product_packages", "idx_product_packages_", {"package_product_id", "base_product_id", "remote_id", "is_pushed", "sync_updated"}},
    {"subscriptions", "idx_subscriptions_", {"customer_id", "product_id", "student_id", "recurring_price_id", "is_active", "next_invoice_date", "is_pushed", "updated_at", "sync_updated"}},
    {"contacts", "idx_contacts_", {"remote_id", "type", "group_id", "is_pushed", "updated_at", "sync_updated"}},
    {"students", "idx_students_", {"remote_id", "parent_contact_id", "contact_id", "class_group_id", "status", "first_name", "last_name", "is_pushed", "is_pushed_to_supabase", "updated_at", "active_sorted:deleted_at, status, first_name", "sync_updated"}},
    {"student_groups", "idx_student_groups_", {"remote_id", "is_active", "is_pushed"}},
    {"student_attendance", "idx_student_attendance_", {"student_id", "attendance_date", "student_date:student_id, attendance_date", "is_pushed"}},
    {"groups", "idx_groups_", {"remote_id", "group_type", "coach_user_id", "is_pushed"}},
    {"attendance_events", "idx_attendance_events_", {"remote_id", "event_type", "is_pushed", "is_pushed_to_supabase"}},
    {"attendance_subjects", "idx_attendance_subjects_", {"remote_id", "subject_type", "individual_contact_id", "group_id", "student_group_id", "subscription_id", "is_pushed"}},
    {"event_subject_links", "idx_event_subject_links_", {"remote_id", "event_id", "subject_id", "is_pushed"}},
    {"attendance_records", "idx_attendance_records_", {"remote_id", "event_id", "subject_id", "attendance_date", "is_pushed"}},
    {"event_group_settings", "idx_event_group_settings_", {"remote_id", "event_id", "group_id", "student_group_id", "is_pushed", "updated_at", "sync_updated"}},
    {"group_attendance_stats", "idx_group_attendance_stats_", {"remote_id", "event_id", "attendance_date", "group_id", "student_group_id", "is_pushed", "updated_at", "sync_updated"}},
    {"group_attendance_alerts", "idx_group_attendance_alerts_", {"remote_id", "group_stats_id", "event_id", "group_id", "student_group_id", "is_pushed", "updated_at", "sync_updated"}},
    {"group_attendance_aggregates", "idx_group_attendance_aggregates_", {"remote_id", "group_id", "student_group_id", "event_id", "is_pushed", "updated_at", "sync_updated"}},
    {"pos_sessions", "idx_pos_sessions_", {"user_id", "closed_at"}},
    {"pos_session_movements", "idx_pos_session_movements_", {"session_id:pos_session_id"}},
    {"invoices", "idx_invoices_", {"remote_id", "customer_id", "date", "order_type", "payment_status", "subscription_id", "is_pushed", "updated_at", "sync_updated"}},
    {"invoice_lines", "idx_invoice_lines_", {"remote_id", "invoice_id", "product_id", "is_pushed", "updated_at"}},
    {"product_attribute_groups", "idx_product_attribute_groups_", {"is_pushed", "sync_updated"}},
    {"product_attribute_options", "idx_product_attribute_options_", {"group_id:attribute_group_id", "is_pushed", "sync_updated"}},
    {"product_attribute_assignments", "idx_product_attribute_assignments_", {"product_id", "group_id:attribute_group_id", "is_pushed", "sync_updated"}},
    {"floors", "idx_floors_", {"is_pushed", "sync_updated"}},
    {"sections", "idx_sections_", {"floor_id", "is_pushed", "sync_updated"}},
    {"restaurant_tables", "idx_restaurant_tables_", {"section_id", "status", "is_pushed", "sync_updated"}},
    {"table_orders", "idx_table_orders_", {"table_id", "invoice_id", "is_pushed", "sync_updated"}},
    {"payments", "idx_payments_", {"invoice_id", "date"}},
    {"delivery_orders", "idx_delivery_orders_", {"invoice_id!", "remote_id", "delivery_status", "updated_at", "is_pushed", "sync_updated"}},
    {"warehouses", "idx_warehouses_", {"is_active", "is_default", "updated_at", "is_pushed", "sync_updated"}},
    {"warehouse_stock", "idx_warehouse_stock_", {"warehouse:warehouse_id", "product:product_id", "updated:updated_at", "is_pushed", "sync_updated"}},
    {"transfer_orders", "idx_transfer_orders_", {"source:source_warehouse_id", "dest:destination_warehouse_id", "status", "is_pushed", "sync_updated"}},
    {"transfer_order_lines", "idx_transfer_order_lines_", {"transfer:transfer_order_id", "product:product_id", "remote_id", "is_pushed", "sync_updated"}},
    {"schema_features", "idx_schema_features_", {"is_enabled", "is_pushed", "remote_id"}},
    {"preparation_printers", "idx_preparation_printers_", {"is_pushed", "sync_updated"}},
    {"order_events", "idx_order_events_", {"remote_id", "customer_id", "event_date_time", "is_completed", "is_cancelled", "payment_status", "is_pushed", "updated_at", "sync_updated"}},
    {"recurring_prices", "idx_recurring_prices_", {"product_id", "period:period_value, period_unit", "price_list", "is_active", "is_pushed", "sync_updated"}},
    {"calendars", "idx_calendars_", {"remote_id", "group_id", "is_default", "is_pushed"}},
    {"tasks", "idx_tasks_", {"remote_id", "calendar_id", "assigned_student_id", "task_date_time", "is_completed", "is_cancelled", "is_recurring", "is_pushed", "is_pushed_to_supabase", "updated_at", "sync_updated", "push_sync:is_pushed, deleted_at, updated_at"}},
    {"task_contacts", "idx_task_contacts_", {"remote_id", "task_id", "contact_id", "is_pushed"}},
    {"expenses", "idx_expenses_", {"remote_id", "expense_date_time", "category", "is_pushed", "updated_at", "sync_updated"}},
    {"student_notes", "idx_student_notes_", {"student_id", "remote_id", "is_pushed", "is_pushed_to_supabase", "updated_at", "sync_updated"}},
    {"contact_notes", "idx_contact_notes_", {"contact_id", "remote_id", "is_pushed", "updated_at", "sync_updated"}},
    {"employees", "idx_employees_", {"remote_id", "contact_id", "employee_number?", "employment_status", "department_id", "is_pushed", "updated_at", "sync_updated"}},
    {"organizational_units", "idx_org_units_", {"remote_id", "parent_id", "manager_id", "type", "is_active", "is_pushed", "sync_updated"}},
    {"jobs", "idx_jobs_", {"remote_id", "job_code?", "is_pushed", "sync_updated"}},
    {"positions", "idx_positions_", {"remote_id", "position_code?", "job_id", "department_id", "current_employee_id", "status", "is_pushed", "sync_updated"}},
    {"employee_managers", "idx_employee_managers_", {"remote_id", "employee_id", "manager_id", "is_primary", "is_pushed", "sync_updated"}},
    {"employee_job_history", "idx_employee_job_history_", {"remote_id", "employee_id", "effective_date", "is_pushed"}},
    {"employee_salary_history", "idx_employee_salary_history_", {"remote_id", "employee_id", "effective_date", "is_pushed"}},
    {"hr_events", "idx_hr_events_", {"remote_id", "employee_id", "event_type", "timestamp", "is_pushed"}},
    {"leave_types", "idx_leave_types_", {"remote_id", "code?", "is_active", "is_pushed"}},
    {"leave_requests", "idx_leave_requests_", {"remote_id", "employee_id", "leave_type_id", "status", "start_date", "is_pushed"}},
    {"leave_balances", "idx_leave_balances_", {"remote_id", "employee_id", "leave_type_id", "is_pushed"}},
    {"accrual_rules", "idx_accrual_rules_", {"remote_id", "leave_type_id", "is_active", "is_pushed"}},
    {"holidays", "idx_holidays_", {"remote_id", "date", "is_pushed"}},
    {"timesheets", "idx_timesheets_", {"remote_id", "employee_id", "week_start:week_start_date", "status", "is_pushed"}},
    {"time_entries", "idx_time_entries_", {"remote_id", "timesheet_id", "date", "is_pushed"}},
    {"job_requisitions", "idx_job_requisitions_", {"remote_id", "number:requisition_number?", "position_id", "status", "is_pushed"}},
    {"applications", "idx_applications_", {"remote_id", "requisition_id", "candidate_id", "stage", "is_pushed"}},
    {"interviews", "idx_interviews_", {"remote_id", "application_id", "date:scheduled_date", "is_pushed"}},
    {"offers", "idx_offers_", {"remote_id", "application_id", "status", "is_pushed"}},
    {"onboarding_checklists", "idx_onboarding_checklists_", {"remote_id", "role", "is_pushed"}},
    {"onboarding_tasks", "idx_onboarding_tasks_", {"remote_id", "employee_id", "checklist_id", "status", "is_pushed"}},
    {"onboarding_documents", "idx_onboarding_documents_", {"remote_id", "employee_id", "type:document_type", "is_pushed"}},
    {"payroll_exports", "idx_payroll_exports_", {"remote_id", "employee_id", "pay_period:pay_period_start, pay_period_end", "status", "is_pushed"}},
    {"payslips", "idx_payslips_", {"remote_id", "employee_id", "pay_period:pay_period_start, pay_period_end", "is_pushed"}},
    {"benefits_eligibility", "idx_benefits_eligibility_", {"remote_id", "employee_id", "type:benefit_type", "is_pushed"}},
    {"goals", "idx_goals_", {"remote_id", "employee_id", "review_cycle_id", "status", "is_pushed", "sync_updated"}},
    {"review_cycles", "idx_review_cycles_", {"remote_id", "name", "status", "is_pushed", "sync_updated"}},
    {"reviews", "idx_reviews_", {"remote_id", "employee_id", "review_cycle_id", "reviewer_id", "status", "is_pushed", "sync_updated"}},
    {"review_ratings", "idx_review_ratings_", {"remote_id", "review_id", "is_pushed", "sync_updated"}},
    {"feedback", "idx_feedback_", {"remote_id", "employee_id", "giver_id", "type:feedback_type", "is_pushed", "sync_updated"}},
    {"calibration_sessions", "idx_calibration_sessions_", {"remote_id", "review_cycle_id", "status", "is_pushed", "sync_updated"}},
    {"skills", "idx_skills_", {"remote_id", "name", "category", "is_pushed", "sync_updated"}},
    {"employee_skills", "idx_employee_skills_", {"remote_id", "employee_id", "skill_id", "is_pushed", "sync_updated"}},
    {"talent_profiles", "idx_talent_profiles_", {"remote_id", "employee_id", "is_pushed", "sync_updated"}},
    {"succession_plans", "idx_succession_plans_", {"remote_id", "position_id", "status", "is_pushed", "sync_updated"}},
    {"career_paths", "idx_career_paths_", {"remote_id", "from_job_id", "to_job_id", "is_pushed", "sync_updated"}},
    {"talent_pools", "idx_talent_pools_", {"remote_id", "name", "is_pushed", "sync_updated"}},
    {"sync_conflicts", "idx_sync_conflicts_", {"row:table_name, row_id"}},
};

// Turns the short entries into the CREATE statements that SQLite should have stored, letter for
// letter. Each entry is split into the name's suffix, the columns, the kind of index and an
// optional condition.
QStringList expectedIndexStatements()
{
    QStringList list;
    for (const IndexGroup& g : kIndexes) {
        for (const char* entry : g.entries) {
            QString suffix = QString::fromUtf8(entry);
            QString columns = suffix;
            QString kind = QStringLiteral("INDEX");
            QString where;
            // '?': unique among live rows (a code a soft delete frees).
            if (suffix.endsWith(QLatin1Char('?'))) {
                // The mark is cut off before the colon is looked for, so both can be combined:
                // "number:requisition_number?" becomes suffix "number" and column
                // "requisition_number", with a unique index limited to live rows.
                suffix.chop(1);
                kind = QStringLiteral("UNIQUE INDEX");
                where = QStringLiteral(" WHERE deleted_at IS NULL");
            }
            // Taken again now that a '?' may have been cut off; the branches below change it only
            // where name and columns differ.
            columns = suffix;
            if (suffix.endsWith(QLatin1Char('!'))) {
                // Unlike '?', this gives a unique index without a condition: "invoice_id!" becomes
                // CREATE UNIQUE INDEX idx_delivery_orders_invoice_id ON delivery_orders
                // (invoice_id), which also counts soft-deleted rows.
                suffix.chop(1);
                columns = suffix;
                kind = QStringLiteral("UNIQUE INDEX");
            } else if (suffix.contains(QLatin1Char(':'))) {
                // "category_subcategory:category_name, subcategory_name" gives the index
                // idx_products_category_subcategory on those two columns. The columns are read
                // first, because the next line overwrites the suffix they come from.
                columns = suffix.section(QLatin1Char(':'), 1);
                suffix = suffix.section(QLatin1Char(':'), 0, 0);
            } else if (suffix == QLatin1String("sync_updated")) {
                columns = QStringLiteral("updated_at, deleted_at");
            }
            const QString table = QString::fromUtf8(g.table);
            // GROUPS is a keyword in SQLite, so this table name is written in quotes, and the
            // stored text keeps them.
            const QString quotedTable = table == QLatin1String("groups") ? QStringLiteral("\"groups\"") : table;
            list << QStringLiteral("CREATE %1 %2%3 ON %4 (%5)")
                        .arg(kind, QString::fromUtf8(g.prefix), suffix, quotedTable, columns) + where;
        }
    }
    return list;
}

// Read-only even for root, who writes past the mode bits: the immutable flag then.
void makeReadOnly(const QString& path, bool readOnly)
{
    QFile::setPermissions(path, readOnly ? QFile::ReadOwner : QFile::ReadOwner | QFile::WriteOwner);
    // For an ordinary user the mode bits are enough, and the flag below could not be changed
    // without privileges anyway.
    if (::geteuid() != 0) return;
    // A read-only descriptor is enough for the flag calls, and it can still be opened once the
    // write permission is gone.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int flags = 0;
    // The present flags are read first and only one bit is changed, so the file's other attributes
    // stay as they are. If the read fails, nothing is written back.
    const bool got = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = readOnly ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    const bool set = got && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    // Skipping returns from this helper only; the calling test has to look at IsSkipped() and stop
    // by itself. A failure to clear the flag is not reported.
    if (readOnly && !set) GTEST_SKIP() << "this file system cannot make a file read-only for root";
}

// The digest covers the main database file, not a -wal beside it, so the connection should be
// closed before it is taken. A file that cannot be opened gives an empty array.
QByteArray fileDigest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The schema and the calendar rows as text, to see that nothing changed.
QStringList dump(sql::Connection& c)
{
    QStringList lines;
    // Row order is creation order, so a table dropped and made again would show even with the same
    // text. The debug form is used for the SQL because SQLite stores NULL there for the indexes it
    // makes itself.
    for (const auto& r : c.query("SELECT type, name, sql FROM sqlite_master ORDER BY rowid"))
        lines << r.value("type").text() + r.value("name").text() + r.value("sql").toDebugString();
    // All columns are included, so a second default calendar or a newly written time would make
    // two dumps differ.
    for (const auto& r : c.query("SELECT * FROM calendars ORDER BY id")) {
        QStringList cells;
        for (int i = 0; i < r.size(); ++i) cells << r.valueAt(i).toDebugString();
        lines << cells.join(QLatin1Char('|'));
    }
    lines << QString::number(c.userVersion());
    return lines;
}

class AppDatabaseFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Skipping in SetUp keeps the test body from running. The schema checks make sense only
        // when every table in the entity list has a declaration.
        if (!db::AppDatabaseBase::undeclaredTables().isEmpty()) {
            GTEST_SKIP() << "tables not declared yet: "
                         << qPrintable(db::AppDatabaseBase::undeclaredTables().join(QLatin1Char(' ')));
        }
    }
    QString path(const char* name = "app_test.db") const { return dir_.filePath(QString::fromUtf8(name)); }

    // A member, so it outlives the databases that the test bodies open as locals, and the folder
    // is removed after they are closed.
    QTemporaryDir dir_;
};

TEST_F(AppDatabaseFileTest, NewFileHoldsTheWholeSchemaAtTheCurrentVersion)
{
    auto db = AppDatabase::open(path());
    sql::Connection& c = db->connection();
    // AppDatabase::open() only prepares the object. The file is created, with its schema, when the
    // connection opens.
    EXPECT_FALSE(c.isOpen());
    c.open();
    EXPECT_EQ(c.userVersion(), AppDatabase::schemaVersion);
    // SQLite keeps this setting per connection and not in the file, so it has to be switched on at
    // every opening. The WAL mode checked next is stored in the file.
    EXPECT_EQ(c.queryValue("PRAGMA foreign_keys")->integer(), 1);
    EXPECT_EQ(c.queryValue("PRAGMA journal_mode")->text(), QStringLiteral("wal"));

    // Tables: the entity list's names in its order, each with its exact CREATE text.
    QStringList tables;
    // The name filter leaves out SQLite's own tables, such as sqlite_sequence, which are not in
    // the entity list.
    for (const auto& r : c.query("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                 "'sqlite_%' ORDER BY rowid")) {
        tables << r.value("name").text();
        // Looks up the declaration for the table found in the file. Null means that the file holds
        // a table nobody declared, and the ASSERT below stops before the pointer is used.
        const auto* info = [&]() -> const sql::TableInfo* {
            for (const auto* t : db::AppDatabaseBase::allTables())
                if (QLatin1String(t->name) == r.value("name").text()) return t;
            return nullptr;
        }();
        ASSERT_NE(info, nullptr);
        // SQLite does not keep IF NOT EXISTS in the stored text, so it is removed from the
        // declaration before the two are compared.
        QString expected = QString::fromUtf8(info->createSql).replace(QLatin1String(" IF NOT EXISTS"), QString());
        expected.chop(1);  // SQLite keeps the statement without its semicolon
        EXPECT_EQ(r.value("sql").text(), expected);
    }
    // The fixed number guards the list comparison after it: a table lost from the declarations
    // would vanish from both lists and leave them equal.
    EXPECT_EQ(tables.size(), 93);
    EXPECT_EQ(tables, db::AppDatabaseBase::entityListTables());

    // Indexes: exactly the 413 statements, in list order.
    QStringList indexes;
    // Indexes that SQLite creates for PRIMARY KEY and UNIQUE constraints have no SQL text and are
    // left out.
    for (const auto& r : c.query("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY rowid"))
        indexes << r.value("sql").text();
    EXPECT_EQ(indexes.size(), 413);
    EXPECT_EQ(indexes, expectedIndexStatements());

    const auto calendars = c.query("SELECT * FROM calendars");
    ASSERT_EQ(calendars.size(), 1u);
    const sql::ResultRow& cal = calendars[0];
    EXPECT_EQ(cal.value("name").text(), QStringLiteral("My Calendar"));
    EXPECT_EQ(cal.value("description").text(), QStringLiteral("Default calendar"));
    // Above 2147483647, so the value must be handled as a 64-bit integer; the typed read at the
    // end of this test checks that as well.
    EXPECT_EQ(cal.value("color").integer(), 4280391411);
    EXPECT_EQ(cal.value("is_default").integer(), 1);
    // Both times come from one moment. They are in seconds, and the next check allows five seconds
    // between creation and comparison.
    EXPECT_EQ(cal.value("created_at"), cal.value("updated_at"));
    EXPECT_NEAR(double(cal.value("created_at").integer()), double(QDateTime::currentSecsSinceEpoch()), 5.0);
    EXPECT_EQ(db->calendars().select().at(0).color, 4280391411);
}

TEST_F(AppDatabaseFileTest, TablesAreCreatedAfterTheTablesTheyReference)
{
    QStringList seen;
    // Matches the target of a foreign key with or without quotes, so "groups" is found too.
    const QRegularExpression reference(QStringLiteral("REFERENCES \"?([a-z_]+)\"? \\("));
    for (const auto& e : db::AppDatabaseBase::allSchemaEntities()) {
        // Indexes are entities as well but reference nothing.
        if (e.kind != sql::SchemaEntity::Kind::table) continue;
        auto it = reference.globalMatch(QString::fromUtf8(e.sql));
        while (it.hasNext()) {
            const QString target = it.next().captured(1);
            // A table may refer to itself. It joins `seen` only after its own references are
            // checked, so it needs this exception.
            if (target != QLatin1String(e.name)) {
                EXPECT_TRUE(seen.contains(target)) << e.name << " before " << qPrintable(target);
            }
        }
        seen << QString::fromUtf8(e.name);
    }
}

TEST_F(AppDatabaseFileTest, SecondOpenChangesNothing)
{
    QStringList first;
    {
        auto db = AppDatabase::open(path());
        // There is no explicit open() here: the first query opens the connection and creates the
        // file. The block then closes it, so the second database finds a finished file.
        first = dump(db->connection());
    }
    auto db = AppDatabase::open(path());
    EXPECT_EQ(dump(db->connection()), first);
}

TEST_F(AppDatabaseFileTest, FilesTheUpgradeCannotExplainAreRefusedUntouched)
{
    struct Case {
        int version;
        // With false, the file gets a single small products table instead, and so does not look
        // like a file of this version.
        bool currentTables;  // the tables of a new file, under `version`
        const char* reason;
    };
    // The rows cover three reasons: a version above the current one, a negative version, and an
    // old version number on a file that already has the current tables. In the last case running
    // the upgrade steps would meet tables that are already there.
    const Case cases[] = {
        {AppDatabase::schemaVersion + 1, false, "newer"},
        {999, false, "newer"},
        {-1, false, "no release"},
        {-7, true, "no release"},
        {UpgradeRunner::lastSchemaStep - 1, true, "already holds the tables of version"},
        {111, true, "already holds the tables of version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const QString file = path(qPrintable(QStringLiteral("v%1%2.db").arg(c.version).arg(c.currentTables)));
        if (c.currentTables) {
            auto made = AppDatabase::open(file);
            // Opening creates the complete schema; the version is overwritten afterwards to make
            // number and content disagree.
            made->connection().open();  // with its default calendar row
        }
        {
            // The option keeps this helper connection from asking for WAL mode. Its block ends
            // before the digest, so the change of version is in the file by then.
            sql::Connection raw(file, sql::ConnectionOptions{.walJournal = false});
            if (!c.currentTables)
                raw.exec("CREATE TABLE products (id TEXT NOT NULL PRIMARY KEY); INSERT INTO products VALUES ('p1');");
            raw.setUserVersion(c.version);
        }
        // Taken after the file is prepared and before AppDatabase sees it, so any later difference
        // comes from the refused opening.
        const QByteArray before = fileDigest(file);
        auto db = AppDatabase::open(file);
        try {
            (void)db->products().count();
            ADD_FAILURE() << "opened a file at version " << c.version;
        } catch (const DatabaseFileError& error) {
            // The error carries the version as a number for the program and also names it in the
            // text for the user.
            EXPECT_EQ(error.fileVersion(), c.version);
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::number(c.version))) << error.what();
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String(c.reason))) << error.what();
        } catch (const std::exception& error) {
            // The typed handler comes first, so this one sees only other exceptions. The checks
            // after it assume a proper refusal and are skipped for this row.
            ADD_FAILURE() << "refused for another reason: " << error.what();
            continue;
        }
        EXPECT_FALSE(db->connection().isOpen());
        // Closes the database before the digest. Closing the last connection moves WAL content
        // into the main file, so a hidden write would show up in the comparison.
        db.reset();
        EXPECT_EQ(fileDigest(file), before) << c.version;
        // A file in WAL mode gets an empty -wal from the read of its version; nothing is written to it.
        EXPECT_EQ(QFileInfo(file + QStringLiteral("-wal")).size(), 0);
        // The refusal must come before a backup copy is made; otherwise each attempt to open the
        // file would leave a copy beside it.
        EXPECT_FALSE(QFile::exists(UpgradeRunner::backupPathFor(file, c.version))) << c.version;
    }
}

TEST_F(AppDatabaseFileTest, AFileThatCannotBeUsedIsRefusedAtOpenAndKeptAsItWas)
{
    // Each case spoils a file of this version in its own way; the open must
    // say so at once, not let the user work on and fail at a later write.
    struct Case {
        const char* name;
        std::function<void(const QString&)> spoil;
        const char* said;  // a part of the message the user reads
    };
    const Case cases[] = {
        {"not a database",
         [](const QString& file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // Two pages' worth of a plain letter, without the header text that SQLite looks for
             // at the start of a file.
             f.write(QByteArray(8192, 'x'));
         },
         "not a database"},
        {"cut short",
         [](const QString& file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // The header survives in the first third, so the file still passes for a database,
             // but pages that its structure refers to are missing.
             ASSERT_TRUE(f.resize(f.size() / 3));
         },
         "malformed"},
        // Last: it may be skipped where the flag cannot be set.
        {"read-only", [](const QString& file) { makeReadOnly(file, true); }, "cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name becomes the file name, with underscores for spaces, so each case spoils a
        // file of its own.
        const QString file = path(qPrintable(QStringLiteral("%1.db").arg(QString::fromUtf8(c.name).replace(u' ', u'_'))));
        {
            auto made = AppDatabase::open(file);
            made->connection().open();
            // Moves everything into the main file and empties the WAL. Without it, the spoiling
            // might miss content that still sits in the WAL, or a reader might get lost pages back
            // from there.
            made->connection().exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        c.spoil(file);
        // The skip inside makeReadOnly() ends only that helper, so the test must return here, or
        // it would expect a refusal from a file that is still writable.
        if (IsSkipped()) return;
        const QByteArray before = fileDigest(file);
        auto db = AppDatabase::open(file);
        try {
            // open() is called directly, so the damage has to be found at opening and not at a
            // later read or write.
            db->connection().open();
            ADD_FAILURE() << "opened";
        } catch (const std::exception& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QLatin1String(c.said))) << error.what();
        }
        // The connection must be gone before the digest, so that anything written on closing is
        // counted too.
        db.reset();
        EXPECT_EQ(fileDigest(file), before);
        // An immutable file cannot be deleted even by root, so the flag must be cleared before the
        // temporary folder is removed. For the other cases there is no flag to clear.
        makeReadOnly(file, false);
    }
}

TEST_F(AppDatabaseFileTest, FailedCreationLeavesAFileThatCanBeCreatedLater)
{
    // A stray calendars table without the calendar's columns makes the last step fail.
    {
        sql::Connection raw(path(), sql::ConnectionOptions{.walJournal = false});
        raw.exec("CREATE TABLE calendars (id INTEGER PRIMARY KEY)");
    }
    {
        auto db = AppDatabase::open(path());
        // The stray table is kept by CREATE TABLE IF NOT EXISTS, so creation goes on until a
        // statement needs a column that it lacks.
        EXPECT_THROW(db->connection().open(), sql::SqlError);
    }
    {
        sql::Connection raw(path(), sql::ConnectionOptions{.walJournal = false});
        // The version is still 0 and the tables made before the failure are gone, which shows that
        // one transaction covers them all. A file left with part of the schema would be harder to
        // recover.
        EXPECT_EQ(raw.userVersion(), 0);
        EXPECT_EQ(raw.queryValue("SELECT COUNT(*) FROM sqlite_master")->integer(), 1);  // only the stray table
        raw.exec("DROP TABLE calendars");
    }
    auto db = AppDatabase::open(path());
    db->connection().open();
    EXPECT_EQ(db->connection().userVersion(), AppDatabase::schemaVersion);
    // Exactly one default calendar: the failed attempt left none, and the successful one added its
    // own.
    EXPECT_EQ(db->calendars().count(), 1);
}

TEST_F(AppDatabaseFileTest, HalfMadeVersionZeroFileOfAnOlderReleaseIsCompleted)
{
    {
        sql::Connection raw(path(), sql::ConnectionOptions{.walJournal = false});
        // One table and its first index, with the version still 0. That is also the version of an
        // empty SQLite file, so opening treats this as a creation and adds what is absent.
        raw.exec(db::ProductsTable::info().createSql);
        raw.exec(db::ProductsTable::info().indexes.at(0).sql);
    }
    auto db = AppDatabase::open(path());
    db->connection().open();
    EXPECT_EQ(db->connection().userVersion(), AppDatabase::schemaVersion);
    // The full count shows that the index already present was accepted and the others were added.
    EXPECT_EQ(db->connection().queryValue("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")
                  ->integer(),
              413);
}

struct NameCase {
    // No value and an empty name are different: without a value the result is app.db, while an
    // empty name is refused.
    std::optional<QString> username;
    const char* fileName;  // nullptr: refused
};

TEST(AppDatabaseFileName, UserNamesThatCannotNameAFileAreRefused)
{
    // Refused are separators of either kind, the bare names "." and "..", control characters,
    // characters that Windows forbids, and a name of 300 letters. Dots inside a name, spaces and
    // letters outside ASCII are allowed.
    const NameCase cases[] = {
        {std::nullopt, "app.db"},
        {QStringLiteral("cashier1"), "app_cashier1.db"},
        {QStringLiteral("a.b@shop.com"), "app_a.b@shop.com.db"},
        {QStringLiteral("سارة"), "app_سارة.db"},
        {QStringLiteral("Mary Ann"), "app_Mary Ann.db"},
        {QString(), nullptr},
        {QStringLiteral("../x"), nullptr},
        {QStringLiteral("a/b"), nullptr},
        {QStringLiteral("a\\b"), nullptr},
        {QStringLiteral(".."), nullptr},
        {QStringLiteral("."), nullptr},
        {QString(QChar(0)) + QStringLiteral("x"), nullptr},
        {QStringLiteral("a\nb"), nullptr},
        {QStringLiteral("c:x"), nullptr},
        {QStringLiteral("who?"), nullptr},
        {QString(300, QLatin1Char('n')), nullptr},
    };
    for (const NameCase& c : cases) {
        if (c.fileName) {
            EXPECT_EQ(AppDatabase::fileNameFor(c.username), QString::fromUtf8(c.fileName));
        } else {
            // The optional can be dereferenced here, because the one row without a user name has
            // an expected file name and takes the other branch.
            EXPECT_THROW((void)AppDatabase::fileNameFor(c.username), InvalidUserNameError) << qPrintable(*c.username);
        }
    }
}

class AppDatabaseInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Set before any call on AppDatabase, so that no test touches the real data folder of
        // whoever runs it.
        env_ = std::make_unique<test::ScopedEnv>("LOCALAPPDATA", dir_.path().toUtf8());
        // The instance is static; this drops one that an earlier test in the same process may have
        // left.
        AppDatabase::closeDatabase();
    }
    void TearDown() override { AppDatabase::closeDatabase(); }

    QString orvoFile(const char* name) const { return dir_.filePath(QStringLiteral("Orvo/") + QString::fromUtf8(name)); }

    QTemporaryDir dir_;
    // Declared after the folder and therefore destroyed before it.
    std::unique_ptr<test::ScopedEnv> env_;
};

TEST_F(AppDatabaseInstanceTest, NobodySignedInMeansNoFile)
{
    EXPECT_THROW((void)AppDatabase::getInstance(), NoOpenDatabaseError);
    EXPECT_THROW((void)AppDatabase::openForWorker(), NoOpenDatabaseError);
    EXPECT_FALSE(AppDatabase::hasInstance());
    EXPECT_FALSE(AppDatabase::currentUsername());
    EXPECT_FALSE(QFile::exists(orvoFile("app.db"))) << "no shared file is opened in its place";
}

TEST_F(AppDatabaseInstanceTest, SwitchingUsersReplacesTheInstanceAndSignOutLeavesNoFile)
{
    AppDatabase::reinitializeForUser(QStringLiteral("cashier1"));
    // Kept as an address, to tell the same instance from a new one later.
    AppDatabase* cashier = &AppDatabase::getInstance();
    EXPECT_EQ(cashier->connection().path(), orvoFile("app_cashier1.db"));
    EXPECT_FALSE(QFile::exists(orvoFile("app_cashier1.db")));  // nothing opened before the first statement
    // Signing in again under the same name keeps the instance, so references that callers already
    // hold stay valid.
    AppDatabase::reinitializeForUser(QStringLiteral("cashier1"));
    EXPECT_EQ(&AppDatabase::getInstance(), cashier);

    // A worker gets an object of its own on the same file instead of sharing the connection of the
    // current instance.
    const auto worker = AppDatabase::openForWorker();
    EXPECT_NE(worker.get(), cashier);
    EXPECT_EQ(worker->connection().path(), cashier->connection().path());

    // Another user replaces the instance, so the address in `cashier` is not used after this call.
    AppDatabase::reinitializeForUser(QStringLiteral("cashier2"));
    EXPECT_EQ(AppDatabase::getInstance().connection().path(), orvoFile("app_cashier2.db"));
    EXPECT_EQ(AppDatabase::currentUsername(), QStringLiteral("cashier2"));

    // Signed out: nothing answers with the previous user's file or "app.db".
    AppDatabase::closeDatabase();
    EXPECT_FALSE(AppDatabase::hasInstance());
    EXPECT_FALSE(AppDatabase::currentUsername());
    EXPECT_THROW((void)AppDatabase::getInstance(), NoOpenDatabaseError);
    EXPECT_THROW((void)AppDatabase::openForWorker(), NoOpenDatabaseError);
    EXPECT_FALSE(QFile::exists(orvoFile("app.db")));
}

TEST_F(AppDatabaseInstanceTest, ABadUserNameChangesNothingAndMakesNoFile)
{
    AppDatabase::reinitializeForUser(QStringLiteral("cashier1"));
    AppDatabase* before = &AppDatabase::getInstance();
    for (const QString& bad : {QStringLiteral("../x"), QStringLiteral("a/b"), QString()}) {
        // The name must be checked before the old instance is given up. If it were closed first, a
        // bad name would leave the signed-in user without a database.
        EXPECT_THROW(AppDatabase::reinitializeForUser(bad), InvalidUserNameError);
    }
    EXPECT_EQ(&AppDatabase::getInstance(), before);
    EXPECT_EQ(AppDatabase::currentUsername(), QStringLiteral("cashier1"));
    // This and the next check look in the folder above Orvo, where a name that led out of the data
    // folder could have put a file.
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("x.db"))));
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("app_.db"))));
    // Holds whether Orvo is missing or empty. Not even cashier1 has a file yet, because no
    // statement has been run.
    EXPECT_TRUE(QDir(dir_.filePath(QStringLiteral("Orvo"))).entryList(QDir::Files).isEmpty());
}

}  // namespace
