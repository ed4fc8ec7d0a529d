// The people-management tables between two devices of one account on the
// test cluster: every declared table checked against both schemas, rows
// pushed after the rows they refer to, the photo as base64, JSON documents,
// rows the server refuses kept for the next run, reference cycles, a first
// sync that sends nothing back, balances keyed on their pair, the "hr" switch,
// job titles typed on one device shown on the other, codes freed by a soft
// delete given again.
#include "app/features/hr/services/employee_card_facts.h"
#include "app/features/hr/services/employee_hiring_service.h"
#include "app/features/hr/services/timesheet_service.h"
#include "app/services/remote/core_hr_schema.h"
#include "app/services/sync/core_synced_tables.h"
#include "app/services/sync/sync_order.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/people_sync_services.h"
#include "app/services/sync/sync_chain_runner.h"
#include "app/services/sync/sync_service_registry.h"
#include "tests/services/sync/catalogue_test_support.h"

#include <QJsonDocument>

namespace orvo::test {
namespace {

// Runs the people services against a PostgreSQL server, with a local SQLite database for each
// device. One account serves the whole suite; the fixture empties the people tables before each
// test, and each test then makes its own devices. A test writes rows with plain SQL or through the
// HR services, syncs with `sync`, `syncAll` or a service call, and compares text read back by
// `localText` and `remote`. Devices exchange rows only through the server, so the order of the
// sync calls decides what each one has seen.
class PeopleAccount : public SyncAccount {
public:
    PeopleAccount()
    {
        // With no cluster there is nothing to connect to. The schema stays unapplied, and SetUp
        // skips each test on the same `ready()` check.
        if (!env().ready()) return;
        auto c = connect();
        // A fatal ASSERT cannot be used in a constructor, so a schema that fails to apply is
        // recorded as a failure and construction goes on.
        EXPECT_TRUE(CoreHrSchema::applyPostgres(*c));
    }
    // The list comes from `peopleSyncTables()`, so a newly declared table is emptied too without a
    // change here. `peopleEntityKey` gives the schema-qualified name, such as `hr.employees`,
    // which serves both as entity key and as table name in SQL.
    void resetPeople()
    {
        auto c = connect();
        QStringList tables;
        for (const PeopleSyncTable& t : peopleSyncTables()) tables << peopleEntityKey(t.table);
        // One statement for all the tables spares working out an order among their foreign keys.
        // CASCADE also empties any table that refers to one of them, even if it is not in the
        // list.
        execute(*c, ("TRUNCATE " + tables.join(QStringLiteral(", ")) + " CASCADE").toStdString());
    }
};

class PeopleSyncTest : public ::testing::Test {
protected:
    // The fixture owns the account through a raw static pointer: it is made once before the first
    // test and deleted after the last, so the schema is applied once and not for each test.
    static void SetUpTestSuite() { account_ = new PeopleAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override
    {
        // This check has to come before the reset, because `resetPeople` opens a connection.
        if (!account_->env().ready()) GTEST_SKIP() << "no test cluster";
        account_->resetPeople();
    }

    // Runs `work` with the device's people services (contacts through the catalogue's).
    static void withPeople(const Device& device, const std::function<void(PeopleSyncServices&)>& work)
    {
        device.run([&](AppDatabase& db) {
            // The people services take their resolver from `catalogue`, so it is declared first
            // and is destroyed last. Both live only as long as this callback, and `work` must not
            // keep a pointer to a service.
            CatalogueSyncServices catalogue(db, {});
            PeopleSyncServices people(db, catalogue.resolver());
            work(people);
        });
    }
    // Tables run in the order given, each finishing its pull and its push before the next begins.
    // Callers list referenced tables first when the receiving device needs them, as with employees
    // before leave requests.
    static void sync(const Device& device, std::initializer_list<const char*> tables)
    {
        withPeople(device, [&](PeopleSyncServices& people) {
            for (const char* t : tables) people.serviceForEntity(peopleEntityKey(t))->pullThenPush();
        });
    }
    // Follows the order of `peopleSyncTables()`, which the first test holds equal to the order
    // worked out from the references, so a table comes after those it depends on.
    static void syncAll(const Device& device)
    {
        withPeople(device, [](PeopleSyncServices& people) {
            for (const PeopleSyncTable& t : peopleSyncTables()) people.serviceForEntity(peopleEntityKey(t.table))->pullThenPush();
        });
    }
    // Each call opens its own connection, so it reads committed data only. The result is text,
    // which is why numbers are compared as strings such as "2".
    static QString remote(const std::string& sql)
    {
        auto c = account_->connect();
        return queryText(*c, sql);
    }
    // The row starts unsent, with a fixed `updated_at` that tests can place other saves before or
    // after. A null variant would turn into an empty string through `toString()`, so a missing
    // department binds an empty SqlValue instead.
    static void addEmployee(const Device& d, const QString& id, const QString& name, const QVariant& department = {})
    {
        localExec(d, "INSERT INTO employees (id, first_name, last_name, department_id, updated_at, is_pushed) "
                     "VALUES (?, ?, 'Haddad', ?, 1760000000, 0)",
                  {id, name, department.isNull() ? sql::SqlValue() : sql::SqlValue(department.toString())});
    }
    // The name is derived from the code: "AL" gives "AL leave".
    static void addLeaveType(const Device& d, const QString& id, const QString& code)
    {
        localExec(d, "INSERT INTO leave_types (id, code, name, updated_at, is_pushed) VALUES (?, ?, ?, 1760000000, 0)",
                  {id, code, code + QStringLiteral(" leave")});
    }

    static PeopleAccount* account_;
};

PeopleAccount* PeopleSyncTest::account_ = nullptr;

// Compares a local column kind with the `data_type` text of information_schema, where an array
// column reads "ARRAY". An integer column accepts "bigint" but not "numeric". A kind missing from
// the map yields an empty list and so fits nothing, which makes the schema test fail until the
// kind is added.
bool remoteTypeFits(sql::ColumnKind kind, const QString& type)
{
    static const QMap<sql::ColumnKind, QStringList> fits = {
        {sql::ColumnKind::text, {"text", "uuid", "jsonb", "character varying", "ARRAY"}},
        {sql::ColumnKind::integer, {"integer", "bigint", "smallint"}},
        {sql::ColumnKind::real, {"real", "double precision", "numeric"}},
        {sql::ColumnKind::boolean, {"boolean"}},
        {sql::ColumnKind::dateTime, {"timestamp with time zone", "timestamp without time zone", "date"}},
        {sql::ColumnKind::bytes, {"text"}},  // base64 on the server
    };
    return fits.value(kind).contains(type);
}

// Checks the declarations against each other first, in order, count and registered services, and
// then each service's configuration against the columns the two databases really have.
TEST_F(PeopleSyncTest, EveryDeclaredTableMatchesBothSchemasAndItsReferencesResolve)
{
    SyncServiceRegistry registry;
    addPeopleSyncSteps(registry);
    QStringList order;
    for (const PeopleSyncTable& t : peopleSyncTables()) order << peopleEntityKey(t.table);
    // Their references keep them in the order they are listed in.
    std::vector<SyncedTable> declared = coreSyncedTables();
    for (SyncedTable& table : peopleSyncedTables()) declared.push_back(std::move(table));
    QStringList ordered;
    // The order is worked out over core and people tables together and then narrowed to the "hr"
    // tables, so it has to match the hand-kept list exactly, not merely respect the references.
    const SyncOrder synced = SyncOrder::of(declared);
    for (const SyncedTable* table : synced.tablesOf(QStringLiteral("hr"))) ordered << table->key;
    EXPECT_EQ(ordered, order);
    // A fixed count: declaring or removing a people table means changing this number as well.
    EXPECT_EQ(order.size(), 37);
    EXPECT_TRUE(order.contains(QStringLiteral("hr.employee_job_history")));
    for (const QString& key : order) EXPECT_NE(registry.service(key), nullptr) << key.toStdString();

    auto c = account_->connect();
    const Device a = account_->newDevice();
    withPeople(a, [&](PeopleSyncServices& people) {
        for (const PeopleSyncTable& t : peopleSyncTables()) {
            SCOPED_TRACE(t.table);
            BaseSyncService* service = people.serviceForEntity(peopleEntityKey(t.table));
            // ASSERT returns from the lambda only. The remaining tables are then not checked, and
            // the trace above names the table that stopped the loop.
            ASSERT_NE(service, nullptr);
            const SyncTableConfig& config = *service->config();
            QMap<QString, sql::ColumnKind> local;
            for (const sql::ColumnInfo& col : config.localTable->columns) local.insert(QString::fromLatin1(col.name), col.kind);
            // A pqxx connection carries one transaction at a time, so this one is scoped to a
            // single pass of the loop and the next table opens its own on the same connection.
            pqxx::work tx(*c);
            QMap<QString, QString> remoteTypes;
            for (const auto& row : tx.exec_params("SELECT column_name, data_type FROM information_schema.columns "
                                                  "WHERE table_schema = 'hr' AND table_name = $1",
                                                  std::string(t.table)))
                remoteTypes.insert(QString::fromUtf8(row[0].c_str()), QString::fromUtf8(row[1].c_str()));
            tx.commit();
            // The column list keeps a fixed shape: `id` comes first and `deleted_at` last.
            EXPECT_EQ(config.columns.first().local, QStringLiteral("id"));
            EXPECT_EQ(config.columns.last().local, QStringLiteral("deleted_at"));
            QSet<QString> localDates;
            for (const SyncColumn& col : config.columns) {
                // These two are fatal because the type check below reads both maps with `value()`,
                // which would hand back a default for an absent column and report a misleading
                // mismatch.
                ASSERT_TRUE(local.contains(col.local)) << "local column " << col.local.toStdString();
                ASSERT_TRUE(remoteTypes.contains(col.remote)) << "remote column " << col.remote.toStdString();
                EXPECT_TRUE(remoteTypeFits(local.value(col.local), remoteTypes.value(col.remote)))
                    << col.local.toStdString() << " is " << remoteTypes.value(col.remote).toStdString() << " remotely";
                // Only columns listed in the configuration are gathered, so a local date-time
                // column that is not synced does not count.
                if (local.value(col.local) == sql::ColumnKind::dateTime) localDates.insert(col.local);
            }
            // Declared or detected, the date set is the date-time columns that travel.
            EXPECT_EQ(config.dateColumns.value_or(localDates), localDates);
            for (const auto& [column, ref] : config.foreignKeys) {
                // A reference is resolved in one of two ways: by the entity key of another
                // service, or by its own pair of functions. Without a key both functions have to
                // be there.
                if (!ref.fkEntityKey) {
                    EXPECT_TRUE(ref.tableQuery && ref.getId) << column.toStdString();
                    continue;
                }
                // The key must lead to a service reachable from the people services, and that
                // service must name a local table.
                BaseSyncService* target = people.serviceForEntity(*ref.fkEntityKey);
                ASSERT_NE(target, nullptr) << ref.fkEntityKey->toStdString();
                EXPECT_FALSE(target->config()->localTableName.isEmpty());
            }
        }
    });
}

TEST_F(PeopleSyncTest, ARowIsPushedAfterTheUnpushedRowsItRefersTo)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    addEmployee(a, QStringLiteral("e0000000-0000-4000-8000-000000000001"), QStringLiteral("Rana"));
    addLeaveType(a, QStringLiteral("a0000000-0000-4000-8000-000000000001"), QStringLiteral("AL"));
    // The two dates are 172800 seconds apart, two days of 86400, which agrees with
    // `days_requested`. The end date is compared again after the trip through the server.
    localExec(a, "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, "
                 "created_at, updated_at, is_pushed) VALUES ('b0000000-0000-4000-8000-000000000001', "
                 "'e0000000-0000-4000-8000-000000000001', 'a0000000-0000-4000-8000-000000000001', 1760000000, "
                 "1760172800, 2, 1760000000, 1760000000, 0)");
    // Only the leave request's service is called, and only its push. The employee and the leave
    // type can reach the server just because the request refers to them.
    withPeople(a, [](PeopleSyncServices& people) { people.serviceForEntity(QStringLiteral("hr.leave_requests"))->push(); });

    EXPECT_EQ(remote("SELECT first_name FROM hr.employees"), QStringLiteral("Rana"));
    EXPECT_EQ(remote("SELECT code FROM hr.leave_types"), QStringLiteral("AL"));
    EXPECT_EQ(remote("SELECT days_requested || ' ' || employee_id FROM hr.leave_requests"),
              QStringLiteral("2 e0000000-0000-4000-8000-000000000001"));
    // Rows sent along as references must be marked as sent too, or their own tables would send
    // them a second time.
    for (const char* table : {"employees", "leave_types", "leave_requests"})
        EXPECT_EQ(localText(a, std::string("SELECT is_pushed FROM ") + table), QStringLiteral("1")) << table;

    // Referenced tables come first here, so the employee and leave type are on the second device
    // by the time the request arrives. The join below returns a row only if both references
    // resolve there.
    sync(b, {"employees", "leave_types", "leave_requests"});
    EXPECT_EQ(localText(b, "SELECT e.first_name || ' ' || t.code || ' ' || r.end_date FROM leave_requests r "
                           "JOIN employees e ON e.id = r.employee_id JOIN leave_types t ON t.id = r.leave_type_id"),
              QStringLiteral("Rana AL 1760172800"));
}

TEST_F(PeopleSyncTest, APhotoTravelsAsBase64AndBadTextGivesNoPhoto)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    QByteArray photo("\x89PNG\r\n\x1a\n", 8);
    // The byte 0xff never occurs in valid UTF-8, so a photo treated as text anywhere on the way
    // would not come back equal. The 308 bytes make 412 base64 characters without line breaks,
    // which is the exact text expected on the server.
    photo.append(QByteArray(300, '\xff'));
    addEmployee(a, QStringLiteral("e0000000-0000-4000-8000-000000000002"), QStringLiteral("Nour"));
    // The row has not been synced yet and is still marked unsent, so the photo goes up with the
    // first push. No WHERE is needed with a single employee.
    localExec(a, "UPDATE employees SET photo = ?", {sql::SqlValue(photo)});
    sync(a, {"employees"});
    EXPECT_EQ(remote("SELECT photo_b64 FROM hr.employees"), QString::fromLatin1(photo.toBase64()));

    sync(b, {"employees"});
    b.run([&](AppDatabase& db) {
        const auto v = db.connection().queryValue("SELECT photo FROM employees");
        // Checked fatally before `bytes()` is read, since a missing row or a null photo leaves
        // nothing to compare.
        ASSERT_TRUE(v && !v->isNull());
        EXPECT_EQ(v->bytes(), photo);
    });

    auto c = account_->connect();
    // The name changes together with the photo text, which shows that one unreadable column does
    // not make the pull drop the rest of the row.
    execute(*c, "UPDATE hr.employees SET photo_b64 = 'not*base64!', first_name = 'Nour H'");
    LogCapture log;
    sync(b, {"employees"});
    // The second device held a good photo until now. The expected 'none' means that the column
    // became NULL rather than keeping the earlier picture.
    EXPECT_EQ(localText(b, "SELECT first_name || ' ' || ifnull(photo, 'none') FROM employees"),
              QStringLiteral("Nour H none"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("Failed to decode base64 for photo")));
}

TEST_F(PeopleSyncTest, ReferencesThatCannotBeConfirmedAreSentAsStored)
{
    const Device a = account_->newDevice();
    const QString unit = QStringLiteral("d0000000-0000-4000-8000-000000000001");
    const QString missingJob = QStringLiteral("c0000000-0000-4000-8000-00000000dead");
    const QString withDepartment = QStringLiteral("f0000000-0000-4000-8000-000000000001");
    const QString withMissingJob = QStringLiteral("f0000000-0000-4000-8000-000000000002");
    localExec(a, "INSERT INTO organizational_units (id, name, type, updated_at, is_pushed) "
                 "VALUES (?, 'Kitchen', 'department', 1760000000, 0)",
              {unit});
    // P-1 names a department that exists here but has not been sent; P-2 names a job that exists
    // nowhere. These are the two ways in which a reference can stay unconfirmed.
    localExec(a, "INSERT INTO positions (id, position_code, job_id, department_id, updated_at, is_pushed) VALUES "
                 "(?, 'P-1', NULL, ?, 1760000000, 0), (?, 'P-2', ?, NULL, 1760000000, 0)",
              {withDepartment, unit, withMissingJob, missingJob});
    LogCapture log;
    sync(a, {"positions"});
    // Both go out with their stored ids; the server, holding neither the
    // department nor the job, refuses both, and they wait for the next run.
    EXPECT_EQ(remote("SELECT count(*) FROM hr.organizational_units"), QStringLiteral("0"))
        << "a position never pushes its department";
    EXPECT_TRUE(log.text().contains(QStringLiteral("No pushEntity function provided for department ") + unit));
    EXPECT_TRUE(log.text().contains(QStringLiteral("Foreign key references non-existent job ID: ") + missingJob));
    EXPECT_TRUE(log.text().contains(QStringLiteral("The server refused hr.positions row ") + withMissingJob));
    // A sum of 0 over the two rows means that neither was marked as sent, so both are candidates
    // for the next run.
    EXPECT_EQ(localText(a, "SELECT sum(is_pushed) FROM positions"), QStringLiteral("0"));

    // In a people run the departments go first; the position then goes up as it was stored.
    sync(a, {"organizational_units", "positions"});
    EXPECT_EQ(remote("SELECT department_id FROM hr.positions"), unit);
    // Each item is the code followed by `is_pushed`: "P-11" is P-1 sent, "P-20" is P-2 still
    // unsent, because its job is still missing on the server.
    EXPECT_EQ(localText(a, "SELECT group_concat(position_code || is_pushed) FROM positions"), QStringLiteral("P-11,P-20"));
}

TEST_F(PeopleSyncTest, ARowTheServerRefusesStaysDirtyWhileTheRestAndLaterTablesGoUp)
{
    const Device a = account_->newDevice();
    auto c = account_->connect();
    // The server already holds the code SICK under another id, so the device's own SICK row
    // clashes with it while AL and UNPAID do not.
    execute(*c, "INSERT INTO hr.leave_types (id, code, name) VALUES ('a0000000-0000-4000-8000-0000000000ff', 'SICK', 'x')");
    addLeaveType(a, QStringLiteral("a0000000-0000-4000-8000-000000000011"), QStringLiteral("AL"));
    // The clashing row sits between two good ones, so the test notices if a refusal stops the rows
    // that follow it.
    addLeaveType(a, QStringLiteral("a0000000-0000-4000-8000-000000000012"), QStringLiteral("SICK"));
    addLeaveType(a, QStringLiteral("a0000000-0000-4000-8000-000000000013"), QStringLiteral("UNPAID"));
    localExec(a, "INSERT INTO holidays (id, name, date, updated_at, is_pushed) "
                 "VALUES ('90000000-0000-4000-8000-000000000001', 'New Year', 1767225600, 1760000000, 0)");
    LogCapture log;
    // Holidays come last on purpose: they arrive only if the refusal in leave types did not end
    // the run. Accrual rules have no rows here and must pass without trouble.
    sync(a, {"leave_types", "accrual_rules", "holidays"});
    EXPECT_EQ(remote("SELECT string_agg(code, ',' ORDER BY code) FROM hr.leave_types"),
              QStringLiteral("AL,SICK,UNPAID"));
    EXPECT_EQ(remote("SELECT name FROM hr.holidays"), QStringLiteral("New Year"));
    // Each item is the code followed by `is_pushed`. Three items also show that the server's SICK
    // row was not stored beside the local one.
    EXPECT_EQ(localText(a, "SELECT group_concat(code || is_pushed, ',') FROM (SELECT * FROM leave_types ORDER BY code)"),
              QStringLiteral("AL1,SICK0,UNPAID1"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("The server refused hr.leave_types row a0000000-0000-4000-8000-000000000012")));

    // The next run tries it again; once the clash is gone it goes up.
    execute(*c, "DELETE FROM hr.leave_types WHERE id = 'a0000000-0000-4000-8000-0000000000ff'");
    // Nothing has touched the local row since the refusal, so it is sent again only because
    // `is_pushed` stayed 0.
    sync(a, {"leave_types"});
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM leave_types WHERE code = 'SICK'"), QStringLiteral("1"));
}

TEST_F(PeopleSyncTest, UnpushedRowsReferringToEachOtherEndOnTheServer)
{
    const Device a = account_->newDevice();
    const QString unit = QStringLiteral("d0000000-0000-4000-8000-000000000002");
    const QString boss = QStringLiteral("e0000000-0000-4000-8000-000000000003");
    // The unit names its manager and the manager names the unit as department, so whichever goes
    // first refers to a row the server does not have yet.
    localExec(a, "INSERT INTO organizational_units (id, name, type, manager_id, updated_at, is_pushed) "
                 "VALUES (?, 'Hall', 'department', ?, 1760000000, 0)",
              {unit, boss});
    addEmployee(a, boss, QStringLiteral("Karim"), unit);
    // A goal that is its own ancestor, through a second one.
    localExec(a, "INSERT INTO goals (id, employee_id, parent_goal_id, title, start_date, end_date, updated_at, is_pushed) VALUES "
                 "('60000000-0000-4000-8000-000000000001', ?, '60000000-0000-4000-8000-000000000002', 'g1', 1, 2, "
                 "1760000000, 0), "
                 "('60000000-0000-4000-8000-000000000002', ?, '60000000-0000-4000-8000-000000000001', 'g2', 1, 2, "
                 "1760000000, 0)",
              {boss, boss});
    // Employees are left out of the list. The manager has to go up as a reference of the unit or
    // of the goals, and following either cycle has to come to an end.
    sync(a, {"organizational_units", "goals"});
    EXPECT_EQ(remote("SELECT manager_id FROM hr.organizational_units"), boss);
    EXPECT_EQ(remote("SELECT department_id FROM hr.employees"), unit);
    EXPECT_EQ(remote("SELECT count(*) FROM hr.goals"), QStringLiteral("2"));
    // Two goals, one employee and one unit, each marked as sent, add up to 4. One row left unsent
    // would give 3.
    EXPECT_EQ(localText(a, "SELECT (SELECT sum(is_pushed) FROM goals) + (SELECT is_pushed FROM employees) + "
                           "(SELECT is_pushed FROM organizational_units)"),
              QStringLiteral("4"));
}

TEST_F(PeopleSyncTest, JsonDocumentsComeBackAsTheirTextAndGoUpAgain)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString employee = QStringLiteral("e0000000-0000-4000-8000-000000000004");
    addEmployee(a, employee, QStringLiteral("Maya"));
    // The document mixes a fraction, a nested array and a non-ASCII letter, so a loss of
    // precision, structure or encoding would show in the comparison.
    const QString taxes = QStringLiteral(R"({"income": 12.5, "social": [1, 2], "note": "é"})");
    localExec(a, "INSERT INTO payslips (id, employee_id, pay_period_start, pay_period_end, pay_date, gross_pay, "
                 "net_pay, taxes_breakdown, created_at, updated_at, is_pushed) VALUES "
                 "('70000000-0000-4000-8000-000000000001', ?, 1760000000, 1762000000, 1762000000, 1000, 800, ?, "
                 "1760000000, 1760000000, 0)",
              {employee, taxes});
    sync(a, {"employees", "payslips"});
    // The `->>` operator finds the field only if the server stored a JSON object. A document
    // stored as one quoted string would give NULL here.
    EXPECT_EQ(remote("SELECT taxes_breakdown->>'income' FROM hr.payslips"), QStringLiteral("12.5"));

    sync(b, {"employees", "payslips"});
    const QString pulled = localText(b, "SELECT taxes_breakdown FROM payslips");
    // The server's JSON type may change spacing and key order, so the two texts are parsed before
    // they are compared.
    EXPECT_EQ(QJsonDocument::fromJson(pulled.toUtf8()), QJsonDocument::fromJson(taxes.toUtf8())) << pulled.toStdString();

    // Only the net pay is edited, but the row goes up with the document text as it was pulled.
    // That text must therefore still be accepted as JSON. The stamp moves 10 seconds on, so the
    // edit is later than the server's row.
    localExec(b, "UPDATE payslips SET net_pay = 810, updated_at = updated_at + 10, is_pushed = 0");
    sync(b, {"payslips"});
    // JSON array positions start at 0, so element 1 of [1, 2] is 2.
    EXPECT_EQ(remote("SELECT net_pay || ' ' || (taxes_breakdown->'social'->>1) FROM hr.payslips"), QStringLiteral("810 2"));
    EXPECT_EQ(localText(b, "SELECT is_pushed FROM payslips"), QStringLiteral("1"));
}

TEST_F(PeopleSyncTest, AFirstSyncStoresEverythingAndSendsNothingBack)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    addEmployee(a, QStringLiteral("e0000000-0000-4000-8000-000000000005"), QStringLiteral("Omar"));
    addLeaveType(a, QStringLiteral("a0000000-0000-4000-8000-000000000021"), QStringLiteral("AL"));
    // A column named like a type travels too.
    localExec(a, "INSERT INTO hr_events (id, event_type, employee_id, timestamp, payload, created_at, updated_at, "
                 "is_pushed) VALUES ('40000000-0000-4000-8000-000000000001', 'hired', "
                 "'e0000000-0000-4000-8000-000000000005', 1760000000, '{}', 1760000000, 1760000000, 0)");
    syncAll(a);
    EXPECT_EQ(remote("SELECT event_type || ' ' || extract(epoch FROM timestamp)::bigint FROM hr.hr_events"),
              QStringLiteral("hired 1760000000"));
    // A row sent again gets a new change mark, which every device pulls again.
    const std::string stamps = "SELECT (SELECT updated_at::text || sync_xid FROM hr.employees) || "
                               "(SELECT updated_at::text || sync_xid FROM hr.leave_types) || "
                               "(SELECT updated_at::text || sync_xid FROM hr.hr_events)";
    QString before = remote(stamps);

    syncAll(b);
    // "3 3" stands for three rows, all marked as sent. Pulled rows have to be stored that way, or
    // the push right after the pull would return them to the server.
    EXPECT_EQ(localText(b, "SELECT count(*) || ' ' || sum(is_pushed) FROM (SELECT is_pushed FROM employees UNION ALL "
                           "SELECT is_pushed FROM leave_types UNION ALL SELECT is_pushed FROM hr_events)"),
              QStringLiteral("3 3"));
    EXPECT_EQ(remote(stamps), before) << "nothing pulled went back up";

    // Later changes pulled in a run are not sent back by its push either.
    localExec(a, "UPDATE employees SET first_name = 'Omar S', updated_at = strftime('%s', 'now'), is_pushed = 0");
    syncAll(a);
    // The first device's push has rightly changed the employee's mark, so the stamps are read
    // again before the second device syncs.
    before = remote(stamps);
    syncAll(b);
    EXPECT_EQ(localText(b, "SELECT first_name || is_pushed FROM employees"), QStringLiteral("Omar S1"));
    EXPECT_EQ(remote(stamps), before);
}

TEST_F(PeopleSyncTest, ABalancePulledForAPairAlreadyHeldReplacesIt)
{
    const Device a = account_->newDevice();
    auto c = account_->connect();
    // The balance is dated an hour back, so that the one put in its place later is clearly newer.
    execute(*c, "INSERT INTO hr.employees (id, first_name, last_name) VALUES ('e0000000-0000-4000-8000-000000000006', 'Lina', 'K');"
                "INSERT INTO hr.leave_types (id, code, name) VALUES ('a0000000-0000-4000-8000-000000000031', 'AL', 'Annual');"
                "INSERT INTO hr.leave_balances (id, employee_id, leave_type_id, balance, updated_at) VALUES "
                "('80000000-0000-4000-8000-000000000001', 'e0000000-0000-4000-8000-000000000006', "
                "'a0000000-0000-4000-8000-000000000031', 10, now() - interval '1 hour')");
    sync(a, {"employees", "leave_types", "leave_balances"});
    EXPECT_EQ(localText(a, "SELECT id || ' ' || balance FROM leave_balances"),
              QStringLiteral("80000000-0000-4000-8000-000000000001 10.0"));

    // The server's next period of the same pair, under a new id.
    execute(*c, "DELETE FROM hr.leave_balances;"
                "INSERT INTO hr.leave_balances (id, employee_id, leave_type_id, balance, updated_at) VALUES "
                "('80000000-0000-4000-8000-000000000002', 'e0000000-0000-4000-8000-000000000006', "
                "'a0000000-0000-4000-8000-000000000031', 12, now())");
    // The old row was removed outright on the server, so there is no deleted row to pull. The
    // device can drop its copy only because the new row has the same employee and leave type.
    sync(a, {"leave_balances"});
    // One row is left, with the new id and value, and it counts as already sent.
    EXPECT_EQ(localText(a, "SELECT count(*) || ' ' || id || ' ' || balance || ' ' || is_pushed FROM leave_balances"),
              QStringLiteral("1 80000000-0000-4000-8000-000000000002 12.0 1"));
}

// Two devices each save a balance of one employee and leave type before
// either syncs: the second to sync takes the server's row of the pair as its
// own, and the later save wins on both with a record of the other.
TEST_F(PeopleSyncTest, TwoDevicesBalancesOfOnePairKeepTheLaterSaveWithARecordOfTheOther)
{
    struct Case {
        const char* name;
        qint64 aSavedAt;  // b saved 12 at 1760000000, a saves 10
        const char* kept;
        const char* lost;
    };
    // The first device saves 500 seconds after the other in one case and 500 seconds before it in
    // the other. The sync order is the same in both, so only the save time can decide: 10 stays in
    // the first case, 12 in the second.
    const Case cases[] = {{"a later", 1760000500, "10", "12"}, {"a earlier", 1759999500, "12", "10"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Both cases reuse the same ids, so the server is emptied again and new devices are made
        // for each.
        account_->resetPeople();
        const Device a = account_->newDevice();
        const Device b = account_->newDevice();
        auto c = account_->connect();
        // The conflict records live in the `public` schema, outside the list of people tables, so
        // those for balances are deleted separately here.
        execute(*c, "INSERT INTO hr.employees (id, first_name, last_name) VALUES ('e0000000-0000-4000-8000-000000000007', 'Lina', 'K');"
                    "INSERT INTO hr.leave_types (id, code, name) VALUES ('a0000000-0000-4000-8000-000000000032', 'AL', 'Annual');"
                    "DELETE FROM public.sync_conflicts WHERE table_name = 'leave_balances'");
        for (const Device* d : {&a, &b}) sync(*d, {"employees", "leave_types"});
        const char* insert = "INSERT INTO leave_balances (id, employee_id, leave_type_id, balance, updated_at, is_pushed) "
                             "VALUES (?, 'e0000000-0000-4000-8000-000000000007', 'a0000000-0000-4000-8000-000000000032', ?, ?, 0)";
        localExec(b, insert, {QStringLiteral("80000000-0000-4000-8000-00000000000b"), 12.0, sql::SqlValue(qint64(1760000000))});
        localExec(a, insert, {QStringLiteral("80000000-0000-4000-8000-00000000000a"), 10.0, sql::SqlValue(k.aSavedAt)});
        // The first sync puts the row ending in b on the server. The second meets that row and
        // settles the pair, and the third brings the outcome back to the device that began.
        sync(b, {"leave_balances"});
        sync(a, {"leave_balances"});
        sync(b, {"leave_balances"});

        EXPECT_EQ(remote("SELECT count(*) || ' ' || min(balance) FROM hr.leave_balances"), QStringLiteral("1 ") + k.kept);
        // The id ends in b in both cases, even when the other device's value is kept: the row's
        // identity comes from the first to sync, its value from the later save. SQLite prints the
        // real number with ".0", the server without.
        for (const Device* d : {&a, &b})
            EXPECT_EQ(localText(*d, "SELECT id || ' ' || balance || ' ' || is_pushed FROM leave_balances"),
                      QStringLiteral("80000000-0000-4000-8000-00000000000b ") + k.kept + QStringLiteral(".0 1"));
        // No recorded change for the balances may remain on the device once the pair is settled.
        EXPECT_EQ(localText(a, "SELECT count(*) FROM sync_changes WHERE table_name = 'leave_balances'"), QStringLiteral("0"));
        EXPECT_EQ(localText(a, "SELECT kept_value || ' ' || lost_value FROM sync_conflicts "
                               "WHERE table_name = 'leave_balances' AND column_name = 'balance'"),
                  QString::fromLatin1(k.kept) + QLatin1Char(' ') + k.lost);
    }
}

// Answers the switches it is given.
class Switches : public SyncRunEnvironment {
public:
    explicit Switches(QSet<QString> on) : on_(std::move(on)) {}
    // Both checks do nothing, so neither can stop a run. The only thing that differs between two
    // instances is the set of switches that `isFeatureEnabled` looks in.
    void checkAppVersion() override {}
    bool isFeatureEnabled(const QString& id) override { return on_.contains(id); }
    std::optional<QString> accountDatabase() override { return std::nullopt; }
    void checkStillCurrent() override {}
    void triggerSupabaseNurserySync() override {}
    SyncClashResolver productClashResolver() override { return {}; }

private:
    QSet<QString> on_;
};

TEST_F(PeopleSyncTest, ThePeopleRunFollowsTheHrSwitchAndCarriesJobHistory)
{
    const Device a = account_->newDevice();
    addEmployee(a, QStringLiteral("e0000000-0000-4000-8000-000000000007"), QStringLiteral("Sami"));
    // `is_pushed` is left to the column's default, and the row must still count as unsent: Cook is
    // expected on the server at the end.
    localExec(a, "INSERT INTO employee_job_history (id, employee_id, job_title, effective_date, updated_at) VALUES "
                 "('50000000-0000-4000-8000-000000000001', 'e0000000-0000-4000-8000-000000000007', 'Cook', 1, 1760000000)");
    auto c = account_->connect();
    execute(*c, "INSERT INTO hr.employees (id, first_name, last_name) VALUES ('e0000000-0000-4000-8000-000000000008', 'Remote', 'R');"
                "INSERT INTO hr.employee_job_history (id, employee_id, job_title, effective_date) VALUES "
                "('50000000-0000-4000-8000-000000000002', 'e0000000-0000-4000-8000-000000000008', 'Chef', now())");
    std::vector<SyncedTable> declared = coreSyncedTables();
    for (SyncedTable& table : peopleSyncedTables()) declared.push_back(std::move(table));
    SyncServiceRegistry registry(SyncOrder::of(declared));
    addPeopleSyncSteps(registry);
    // The request names only employees, yet the job history is expected to travel as well, so the
    // run has to cover more than the table that changed.
    const SyncRequest request{SyncRequestType::employeeChange, SyncPriority::normal, QStringLiteral("employees"), {}};
    struct Case {
        QSet<QString> switches;
        const char* employeesHere;
        const char* employeesThere;
    };
    // The order of the cases matters because they share their data. With the switch off nothing
    // moves, leaving one employee on each side; with it on, both sides reach two. Run the other
    // way round, the off case would find the rows already exchanged.
    for (const Case& k : {Case{{}, "1", "1"}, Case{{QStringLiteral("hr")}, "2", "2"}}) {
        SCOPED_TRACE(k.switches.isEmpty() ? "hr off" : "hr on");
        Switches env(k.switches);
        a.run([&](AppDatabase& db) {
            SyncRun run(&db, {});
            SyncChainRunner(registry, env).executeSync(request);
        });
        EXPECT_EQ(localText(a, "SELECT count(*) FROM employees"), QString::fromLatin1(k.employeesHere));
        EXPECT_EQ(remote("SELECT count(*) FROM hr.employees"), QString::fromLatin1(k.employeesThere));
    }
    // The inner ORDER BY fixes the order in which `group_concat` meets the titles, so that the
    // text can be compared.
    EXPECT_EQ(localText(a, "SELECT group_concat(job_title, ',') FROM (SELECT job_title FROM employee_job_history "
                           "ORDER BY job_title)"),
              QStringLiteral("Chef,Cook"));
    EXPECT_EQ(remote("SELECT string_agg(job_title, ',' ORDER BY job_title) FROM hr.employee_job_history"),
              QStringLiteral("Chef,Cook"));
}

// The context holds a bare pointer to `db`, so it must not outlive the `run` callback that
// supplied the database. Its clock reads the real time at each call.
HrServiceContext peopleContextOver(AppDatabase& db)
{
    return HrServiceContext{&db, [] { return sql::DateTime::currentDateTime(); }, {}};
}

// The title typed when a contact is hired on one device: kept as the
// employee's job, shown on the list's card, and the same on the other device.
TEST_F(PeopleSyncTest, AJobTitleTypedAtHiringShowsOnTheOtherDevice)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    localExec(a, "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES "
                 "('c0000000-0000-4000-8000-000000000001', 'Rania Khoury', 1760000000, 0)");
    localExec(a, "INSERT INTO organizational_units (id, name, type, updated_at, is_pushed) VALUES "
                 "('d0000000-0000-4000-8000-000000000001', 'Sunflowers', 'department', 1760000000, 0)");
    // Declared outside the callback because the id is known only after hiring, and both the server
    // query and the check on the second device need it.
    QString hired;
    a.run([&](AppDatabase& db) {
        HireForm form;
        // The result is dereferenced without a check; the contact inserted above has to be there.
        form.contact = *db.contacts().selectOne(QStringLiteral("WHERE id = ?"),
                                                {QStringLiteral("c0000000-0000-4000-8000-000000000001")});
        form.jobTitle = QStringLiteral("Lead Teacher");
        form.departmentId = QStringLiteral("d0000000-0000-4000-8000-000000000001");
        form.startDate = sql::DateTime::fromLocal(2025, 9, 1);
        const Employee e = EmployeeHiringService(peopleContextOver(db)).hire(form);
        hired = e.id;
        // Read before any sync, so this shows that hiring alone puts the title on the card of the
        // same device.
        EXPECT_EQ(EmployeeCardFactsService(peopleContextOver(db)).loadOne(e).jobTitle, QStringLiteral("Lead Teacher"));
    });
    syncAll(a);
    EXPECT_EQ(remote("SELECT job_title FROM hr.employee_job_history WHERE employee_id = '" + hired.toStdString() + "'"),
              QStringLiteral("Lead Teacher"));
    syncAll(b);
    b.run([&](AppDatabase& db) {
        const auto employees = EmployeeService(peopleContextOver(db)).getAllEmployees();
        // Fatal, because `front()` on an empty list is undefined.
        ASSERT_EQ(employees.size(), 1u);
        EXPECT_EQ(EmployeeCardFactsService(peopleContextOver(db)).loadOne(employees.front()).jobTitle,
                  QStringLiteral("Lead Teacher"));
        // The title is read by a second route, with the id made on the first device, which also
        // shows that the employee kept that id.
        EXPECT_EQ(EmployeeService(peopleContextOver(db)).getCurrentJobTitle(hired), QStringLiteral("Lead Teacher"));
    });
}

// Both devices made a sheet for one employee's week before either synced:
// after the sync each shows every entry, and the next edit leaves one live
// sheet and one entry per day, on both devices.
TEST_F(PeopleSyncTest, TwoDevicesSheetsOfOneWeekShowEveryEntryAndTheNextEditJoinsThem)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString employee = QStringLiteral("e0000000-0000-4000-8000-000000000021");
    addEmployee(a, employee, QStringLiteral("Rami"));
    // The employee has to be on both devices before either saves a sheet, so both sheets belong to
    // the same person.
    syncAll(a);
    syncAll(b);
    const QDate monday(2025, 12, 15);
    a.run([&](AppDatabase& db) { TimesheetService(peopleContextOver(db)).saveDay(employee, monday, 8, "Regular", {}); });
    b.run([&](AppDatabase& db) {
        TimesheetService(peopleContextOver(db)).saveDay(employee, monday.addDays(1), 6, "Regular", {});
    });
    // The first sync sends one sheet, the second pulls it and sends the other, and the third
    // brings that one back. With two syncs the first device would still lack the second sheet.
    syncAll(a);
    syncAll(b);
    syncAll(a);
    // Gives each entry as day and hours, such as "2025-12-15=8", in the order the service returns
    // them. An employee absent from the week yields an empty list through `value()`.
    auto weekOf = [&](const Device& d) {
        QStringList days;
        d.run([&](AppDatabase& db) {
            const auto week = TimesheetService(peopleContextOver(db)).getWeek(monday);
            for (const TimeEntry& e : week.value(employee).entries)
                days << e.day().toString(Qt::ISODate) + QLatin1Char('=') + QString::number(e.hours);
        });
        return days;
    };
    const QStringList both{"2025-12-15=8", "2025-12-16=6"};
    EXPECT_EQ(weekOf(a), both);
    EXPECT_EQ(weekOf(b), both);
    // Syncing alone does not join the sheets: two stay live, and the week shown above is gathered
    // from both.
    EXPECT_EQ(localText(a, "SELECT count(*) FROM timesheets WHERE deleted_at IS NULL"), QStringLiteral("2"));

    // The edited day came from the other device's sheet. Saving it must change that entry from 6
    // to 7 hours rather than add a third one, and must leave one live sheet.
    a.run([&](AppDatabase& db) { TimesheetService(peopleContextOver(db)).saveDay(employee, monday.addDays(1), 7, "Regular", {}); });
    syncAll(a);
    syncAll(b);
    // The joining was done on one device only, so the other must receive both the surviving sheet
    // and the removal of its twin.
    for (const Device* d : {&a, &b}) {
        EXPECT_EQ(localText(*d, "SELECT count(*) FROM timesheets WHERE deleted_at IS NULL"), QStringLiteral("1"));
        EXPECT_EQ(localText(*d, "SELECT count(*) FROM time_entries WHERE deleted_at IS NULL"), QStringLiteral("2"));
        EXPECT_EQ(weekOf(*d), QStringList({"2025-12-15=8", "2025-12-16=7"}));
    }
    EXPECT_EQ(remote("SELECT count(*) FROM hr.timesheets WHERE deleted_at IS NULL"), QStringLiteral("1"));
    EXPECT_EQ(remote("SELECT count(*) FROM hr.time_entries WHERE deleted_at IS NULL"), QStringLiteral("2"));
}

// A code held by a soft-deleted row is free: a new row takes it here, the
// server takes both, and a device pulling them stores both.
TEST_F(PeopleSyncTest, ACodeFreedByASoftDeleteIsGivenAgainHereAndAfterAPull)
{
    const Device b = account_->newDevice();
    // The table and column names are spliced into the SQL text further down, while ids and codes
    // are bound as parameters.
    struct Code {
        const char* table;
        const char* column;
        const char* insert;  // id, code
    };
    const Code codes[] = {
        {"employees", "employee_number",
         "INSERT INTO employees (id, employee_number, first_name, last_name, updated_at, is_pushed) "
         "VALUES (?, ?, 'A', 'B', 1760000000, 0)"},
        {"jobs", "job_code", "INSERT INTO jobs (id, job_code, title, updated_at, is_pushed) VALUES (?, ?, 'Cook', 1760000000, 0)"},
        {"positions", "position_code",
         "INSERT INTO positions (id, position_code, updated_at, is_pushed) VALUES (?, ?, 1760000000, 0)"},
        {"leave_types", "code",
         "INSERT INTO leave_types (id, code, name, updated_at, is_pushed) VALUES (?, ?, 'Annual', 1760000000, 0)"},
    };
    // Builds an id from a letter and the position in `codes`: 'a' with the second entry gives
    // a1000000-0000-4000-8000-000000000001. The letter must be a hexadecimal digit, and the
    // position a single digit to keep the first group at eight characters.
    auto idOf = [](char kind, const Code* code, const Code* first) {
        return QString(QLatin1Char(kind)) + QString::number(code - first) + QStringLiteral("000000-0000-4000-8000-000000000001");
    };
    for (const Code& code : codes) localExec(b, code.insert, {idOf('a', &code, codes), QStringLiteral("K-1")});
    // The first rows go up while still live, so the later soft delete reaches the server as a
    // change to a row it already holds.
    syncAll(b);
    for (const Code& code : codes) {
        SCOPED_TRACE(code.table);
        EXPECT_ANY_THROW(localExec(b, code.insert, {idOf('b', &code, codes), QStringLiteral("K-1")}))
            << "two live rows never share a code";
        // The later `updated_at` and the cleared `is_pushed` make the soft delete travel like any
        // other edit.
        localExec(b, std::string("UPDATE ") + code.table +
                         " SET deleted_at = 1760000100, updated_at = 1760000100, is_pushed = 0 WHERE id = ?",
                  {idOf('a', &code, codes)});
    }
    // The deletes go up in a run of their own, so each code is already free on the server when its
    // second row arrives.
    syncAll(b);
    for (const Code& code : codes) {
        SCOPED_TRACE(code.table);
        EXPECT_NO_THROW(localExec(b, code.insert, {idOf('b', &code, codes), QStringLiteral("K-1")}));
    }
    syncAll(b);
    for (const Code& code : codes) {
        SCOPED_TRACE(code.table);
        const std::string where = std::string(" FROM hr.") + code.table + " WHERE " + code.column + " = 'K-1'";
        EXPECT_EQ(remote("SELECT count(*)" + where), QStringLiteral("2"));
        EXPECT_EQ(remote("SELECT count(*)" + where + " AND deleted_at IS NULL"), QStringLiteral("1"));
        // No unsent row is left, so the server refused none of the second rows.
        EXPECT_EQ(localText(b, std::string("SELECT count(*) FROM ") + code.table + " WHERE is_pushed = 0"),
                  QStringLiteral("0"));
    }
    // A new device has never held the first rows, so it takes the deleted and the live row of each
    // code in one pull.
    const Device c = account_->newDevice();
    syncAll(c);
    for (const Code& code : codes) {
        SCOPED_TRACE(code.table);
        // `count(deleted_at)` skips NULLs, so "2/1" means two rows with the code, one of them
        // deleted.
        EXPECT_EQ(localText(c, std::string("SELECT count(*) || '/' || count(deleted_at) FROM ") + code.table +
                                   " WHERE " + code.column + " = 'K-1'"),
                  QStringLiteral("2/1"))
            << "the pulled live row stands beside the deleted one";
    }
}

}  // namespace
}  // namespace orvo::test
