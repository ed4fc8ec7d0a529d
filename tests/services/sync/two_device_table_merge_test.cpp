// Two devices of one account editing one row of each table kind offline,
// through the steps a run registers: edits of different fields are both kept
// on the server and both devices; edits of one field keep the later one and
// leave a conflict record of the other on both devices.
#include "app/features/warehouse/services/transfer_service.h"
#include "app/services/sync/schema_features_sync_service.h"
#include "app/services/sync/sync_conflict_store.h"
#include "app/services/sync/sync_run.h"
#include "tests/services/sync/school_test_support.h"

namespace orvo::test {
namespace {

// One kind of row: how device A makes it, which step syncs it, how a device finds its copy.
struct TableKind {
    const char* table;
    const char* steps;      // the registered steps a run takes for it, in order, comma separated
    const char* insert;     // one unsent row, on device A (statements separated by "; ")
    const char* serverKey;  // the local column holding the server's id
    const char* serverRow = nullptr;  // finds the row's server id; none: the table's newest row
    // A column holding a calendar day: edited and compared as "2025-04-01" (the server's date, the local midnight here).
    const char* dayColumn = nullptr;
    // Finds the row's local id on a device; none: by `serverKey`.
    const char* localRow = nullptr;
    // A flag column (compared as 0 or 1) and a time column (compared as seconds since the epoch).
    const char* flagColumn = nullptr;
    const char* timeColumn = nullptr;
};

struct TableFieldEdit {
    const char* column;
    const char* value;
};

struct TableMergeCase {
    const char* name;
    const TableKind* kind;
    TableFieldEdit a, b;  // A edits 20 s ago, B 10 s ago
    const char* expected;  // "column=value" pairs, comma separated, on the server and both devices
    const char* conflict;  // "column:kept>lost", or "" for none
};

void PrintTo(const TableMergeCase& c, std::ostream* out)
{
    *out << c.name;
}

const TableKind kPupil{"students", "students",
                       "INSERT INTO students (first_name, last_name, date_of_birth, parent_name, parent_phone, "
                       "emergency_contact_name, emergency_contact_phone, updated_at, is_pushed) "
                       "VALUES ('Lina', 'Haddad', 1420070400, 'Rima', '555', 'Sami', '556', strftime('%s','now') - 600, 0)",
                       "remote_id"};
// Today's mark of a pupil both devices have (the pupil goes up with it).
const TableKind kAttendanceMark{
    "student_attendance", "students,attendance",
    "INSERT INTO students (id, first_name, last_name, date_of_birth, parent_name, parent_phone, emergency_contact_name, "
    "emergency_contact_phone, updated_at, is_pushed) VALUES (7, 'Omar', 'Saad', 1420070400, 'Hind', '557', 'Adel', "
    "'558', strftime('%s','now') - 600, 0); "
    "INSERT INTO student_attendance (student_id, attendance_date, check_in_time, status, updated_at, is_pushed) "
    "VALUES (7, strftime('%s','now','start of day','utc'), strftime('%s','now') - 3600, 'present', "
    "strftime('%s','now') - 600, 0)",
    "remote_id"};
// A dated note of a pupil.
const TableKind kPupilNote{
    "student_notes", "students,student_notes",
    "INSERT INTO students (id, first_name, last_name, date_of_birth, parent_name, parent_phone, emergency_contact_name, "
    "emergency_contact_phone, updated_at, is_pushed) VALUES (8, 'Yara', 'Aoun', 1420070400, 'Mona', '559', 'Fadi', "
    "'560', strftime('%s','now') - 600, 0); "
    "INSERT INTO student_notes (student_id, note, created_at, updated_at, created_by, is_pushed) VALUES (8, 'Ate well', "
    "strftime('%s','now') - 600, strftime('%s','now') - 600, 'teacher', 0)",
    "remote_id"};
// A calendar beside the default one every file has.
const TableKind kCalendar{"calendars", "calendars",
                          "INSERT INTO calendars (name, color, updated_at, is_pushed) VALUES ('Trips', 7, "
                          "strftime('%s','now') - 600, 0)",
                          "remote_id", "SELECT id FROM public.calendars WHERE NOT is_default"};
// The business's one settings row, made on A.
const TableKind kSettings{"settings", "settings",
                          "INSERT INTO settings (id, company_name, payment_methods, updated_at, is_pushed) VALUES "
                          "(1, 'Corner shop', '[\"Cash\"]', strftime('%s','now') - 600, 0) ON CONFLICT (id) DO UPDATE "
                          "SET company_name = excluded.company_name, updated_at = excluded.updated_at, is_pushed = 0",
                          "id"};
// A task in the business's default calendar (the calendar goes up with it).
const TableKind kTask{"tasks", "tasks",
                      "INSERT INTO tasks (title, description, task_date_time, color, calendar_id, updated_at, is_pushed) "
                      "VALUES ('Parents evening', 'Hall', strftime('%s','now') + 86400, 3, "
                      "(SELECT id FROM calendars WHERE is_default), strftime('%s','now') - 600, 0)",
                      "remote_id"};
// A contact group ("groups" is a word of SQL: quoted).
const TableKind kContactGroup{"\"groups\"", "groups",
                              "INSERT INTO \"groups\" (name, description, updated_at, is_pushed) VALUES ('Chess club', "
                              "'Tuesdays', strftime('%s','now') - 600, 0)",
                              "remote_id"};

// A customer's subscription to a product, both made on A (they go up first).
const TableKind kSubscription{
    "subscriptions", "subscriptions",
    "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES ('5b0c1d2e-0000-4000-8000-00000000c001', 'Nadia', "
    "strftime('%s','now') - 600, 0); "
    "INSERT INTO products (id, name, price, cost, updated_at, is_pushed) VALUES "
    "('5b0c1d2e-0000-4000-8000-00000000d001', 'Swim lessons', 40, 0, strftime('%s','now') - 600, 0); "
    "INSERT INTO subscriptions (customer_id, product_id, start_date, quantity, notes, created_at, updated_at, is_pushed) "
    "VALUES ('5b0c1d2e-0000-4000-8000-00000000c001', '5b0c1d2e-0000-4000-8000-00000000d001', strftime('%s','now') - 86400, "
    "1, 'weekly', strftime('%s','now') - 600, strftime('%s','now') - 600, 0)",
    "remote_id"};
// A box of six bottles: a package relation between two products of A.
const TableKind kProductPackage{
    "product_packages", "products,product_packages",
    "INSERT INTO products (id, name, price, cost, updated_at, is_pushed) VALUES "
    "('5b0c1d2e-0000-4000-8000-00000000d002', 'Box', 6, 0, strftime('%s','now') - 600, 0); "
    "INSERT INTO products (id, name, price, cost, updated_at, is_pushed) VALUES "
    "('5b0c1d2e-0000-4000-8000-00000000d003', 'Bottle', 1, 0, strftime('%s','now') - 600, 0); "
    "INSERT INTO product_packages (package_product_id, base_product_id, quantity, updated_at, is_pushed) VALUES "
    "('5b0c1d2e-0000-4000-8000-00000000d002', '5b0c1d2e-0000-4000-8000-00000000d003', 6, strftime('%s','now') - 600, 0)",
    "remote_id"};

// The delivery of a sales order, both made on A (the order goes up first).
const TableKind kDeliveryOrder{
    "delivery_orders", "delivery_orders",
    "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES ('5b0c1d2e-0000-4000-8000-00000000c004', 'Hala', "
    "strftime('%s','now') - 600, 0); "
    "INSERT INTO products (id, name, price, cost, updated_at, is_pushed) VALUES "
    "('5b0c1d2e-0000-4000-8000-00000000d004', 'Crate', 10, 0, strftime('%s','now') - 600, 0); "
    "INSERT INTO invoices (date, subtotal, tax, total, order_type, customer_id, updated_at, is_pushed) VALUES "
    "(strftime('%s','now') - 600, 10, 0, 10, 'salesOrder', '5b0c1d2e-0000-4000-8000-00000000c004', "
    "strftime('%s','now') - 600, 0); "
    "INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, taxes, line_total, updated_at) "
    "VALUES ((SELECT max(id) FROM invoices), '5b0c1d2e-0000-4000-8000-00000000d004', 'Crate', 1, 10, 0, 10, "
    "strftime('%s','now') - 600); "
    "INSERT INTO delivery_orders (invoice_id, address2, delivery_status, updated_at, is_pushed) VALUES "
    "((SELECT max(id) FROM invoices), 'Gate 4', 'new', strftime('%s','now') - 600, 0)",
    "remote_id"};

// A scheduled order of a customer, both made on A.
const TableKind kOrderEvent{
    "order_events", "contacts,order_events",
    "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES ('5b0c1d2e-0000-4000-8000-00000000c005', 'Walid', "
    "strftime('%s','now') - 600, 0); "
    "INSERT INTO order_events (title, event_date_time, total, customer_id, items, created_at, updated_at, is_pushed) VALUES "
    "('Cake for Walid', strftime('%s','now') + 86400, 25, '5b0c1d2e-0000-4000-8000-00000000c005', '[]', "
    "strftime('%s','now') - 600, strftime('%s','now') - 600, 0)",
    "remote_id"};
// An attendance event of the event attendance page.
const TableKind kAttendanceEvent{"attendance_events", "attendance_events",
                                 "INSERT INTO attendance_events (name, event_type, updated_at, is_pushed) VALUES "
                                 "('Swim', 'one_time', strftime('%s','now') - 600, 0)",
                                 "remote_id"};
// A class's subject linked to an event from a starting day.
const TableKind kAttendanceLink{
    "event_subject_links", "attendance_events",
    "INSERT INTO attendance_events (id, name, event_type, updated_at, is_pushed) VALUES (21, 'Chess', 'one_time', "
    "strftime('%s','now') - 600, 0); "
    "INSERT INTO attendance_subjects (id, subject_type, updated_at, is_pushed) VALUES (31, 'student_group', "
    "strftime('%s','now') - 600, 0); "
    "INSERT INTO event_subject_links (event_id, subject_id, starting_date, updated_at, is_pushed) VALUES (21, 31, "
    "strftime('%s','2025-03-01','utc'), strftime('%s','now') - 600, 0)",
    "remote_id", nullptr, "starting_date"};
// A subject's check-in at an event today.
const TableKind kAttendanceRecord{
    "attendance_records", "attendance_events",
    "INSERT INTO attendance_events (id, name, event_type, updated_at, is_pushed) VALUES (22, 'Music', 'one_time', "
    "strftime('%s','now') - 600, 0); "
    "INSERT INTO attendance_subjects (id, subject_type, updated_at, is_pushed) VALUES (32, 'student_group', "
    "strftime('%s','now') - 600, 0); "
    "INSERT INTO attendance_records (event_id, subject_id, attendance_date, check_in_time, status, updated_at, "
    "is_pushed) VALUES (22, 32, strftime('%s','now','start of day','utc'), strftime('%s','now') - 3600, 'present', "
    "strftime('%s','now') - 600, 0)",
    "remote_id"};
// A warehouse beside the default one (its id is the same UUID everywhere).
const TableKind kWarehouse{"warehouses", "warehouses",
                           "INSERT INTO warehouses (id, name, code, address, manager_name, updated_at, is_pushed) VALUES "
                           "('5b0c1d2e-0000-4000-8000-00000000e001', 'Back room', 'BACK', 'Rear door', 'Sami', "
                           "strftime('%s','now') - 600, 0)",
                           "id", "SELECT id FROM public.warehouses WHERE code = 'BACK'", nullptr,
                           "SELECT id FROM warehouses WHERE code = 'BACK'"};
// A module switched on; each device finds it by its feature.
const TableKind kSwitch{"schema_features", "schema_features",
                        "INSERT INTO schema_features (feature_name, is_enabled, enabled_at, updated_at, is_pushed) VALUES "
                        "('kitchen_display', 1, strftime('%s','now') - 900, strftime('%s','now') - 600, 0)",
                        "remote_id", "SELECT id FROM public.schema_features WHERE feature_name = 'kitchen_display'",
                        nullptr, "SELECT id FROM schema_features WHERE feature_name = 'kitchen_display'", "is_enabled",
                        "enabled_at"};

// A row id as the local table keys it: an integer, or a UUID's text.
sql::SqlValue localKey(const QString& id)
{
    bool integer = false;
    const qint64 n = id.toLongLong(&integer);
    return integer ? sql::SqlValue(n) : sql::SqlValue(id);
}

// A transfer between two warehouses of A with one line of flour, all made on A
// (the warehouses and the product go up first). Its key is the same UUID on every side.
const char* const kTransferOrderRows =
    "INSERT INTO warehouses (id, name, code, updated_at, is_pushed) VALUES ('5b0c1d2e-0000-4000-8000-00000000e001', "
    "'Shop', 'SH', strftime('%s','now') - 600, 0); "
    "INSERT INTO warehouses (id, name, code, updated_at, is_pushed) VALUES ('5b0c1d2e-0000-4000-8000-00000000e002', "
    "'Store', 'ST', strftime('%s','now') - 600, 0); "
    "INSERT INTO products (id, name, price, cost, updated_at, is_pushed) VALUES "
    "('5b0c1d2e-0000-4000-8000-00000000d005', 'Flour', 3, 0, strftime('%s','now') - 600, 0); "
    "INSERT INTO transfer_orders (id, transfer_number, source_warehouse_id, destination_warehouse_id, status, "
    "created_at, updated_at, is_pushed) VALUES ('5b0c1d2e-0000-4000-8000-00000000f001', 'TRF-1', "
    "'5b0c1d2e-0000-4000-8000-00000000e001', '5b0c1d2e-0000-4000-8000-00000000e002', 'draft', "
    "strftime('%s','now') - 600, strftime('%s','now') - 600, 0); "
    "INSERT INTO transfer_order_lines (transfer_order_id, product_id, quantity, updated_at, is_pushed) VALUES "
    "('5b0c1d2e-0000-4000-8000-00000000f001', '5b0c1d2e-0000-4000-8000-00000000d005', 4, strftime('%s','now') - 600, 0)";
const TableKind kTransferOrder{"transfer_orders", "products,warehouses,transfer_orders", kTransferOrderRows, "id",
                               "SELECT id::text FROM public.transfer_orders"};
const TableKind kTransferOrderLine{"transfer_order_lines", "products,warehouses,transfer_orders", kTransferOrderRows,
                                   "remote_id"};

class TwoDeviceTableMergeTest : public SchoolSyncTest, public ::testing::WithParamInterface<TableMergeCase> {
protected:
    void SetUp() override
    {
        SchoolSyncTest::SetUp();
        remoteExec("TRUNCATE public.settings, public.calendars, public.products, public.warehouses, public.schema_features, "
                   "public.attendance_events, "
                   "public.attendance_subjects CASCADE");
        remoteExec("DO $$ BEGIN IF to_regclass('public.sync_conflicts') IS NOT NULL THEN "
                   "TRUNCATE public.sync_conflicts; END IF; END $$");
    }
    // The business's settings row is left to no other test: a device's first run would adopt it.
    void TearDown() override { remoteExec("TRUNCATE public.settings"); }
    // A row key as the local file holds it: a number, or a UUID's text.
    static sql::SqlValue key(const QString& id)
    {
        bool number = false;
        const qint64 n = id.toLongLong(&number);
        return number ? sql::SqlValue(n) : sql::SqlValue(id);
    }
    // The local id of the server row `remoteId` on `d`.
    static QString localId(const Device& d, const TableKind& k, const QString& remoteId)
    {
        if (k.localRow) return localText(d, k.localRow);
        return localText(d, std::string("SELECT id FROM ") + k.table + " WHERE " + k.serverKey + " = ?",
                         {localKey(remoteId)});
    }
    // A step of a run; the switches' own pull hook re-reads the switches on the
    // UI thread, which this test does not run: its service is made here.
    static void syncStep(const Device& d, const QString& step)
    {
        if (step != QLatin1String("schema_features")) {
            sync(d, step.toLatin1().constData());
            return;
        }
        d.run([](AppDatabase& db) {
            const SyncRun run(&db, {});
            SchemaFeaturesSyncService(db, [] {}).pullThenPush();
        });
    }
    static void edit(const Device& d, const TableKind& k, const QString& id, const TableFieldEdit& e, qint64 at)
    {
        const bool day = k.dayColumn && std::string(k.dayColumn) == e.column;
        localExec(d,
                  std::string("UPDATE ") + k.table + " SET " + e.column + (day ? " = strftime('%s', ?, 'utc')" : " = ?") +
                      ", updated_at = ?, is_pushed = 0 WHERE id = ?",
                  {QString::fromLatin1(e.value), sql::SqlValue(at), localKey(id)});
    }
    static QString conflictsOn(const Device& d, const TableKind& k, const QString& id)
    {
        QStringList out;
        d.run([&](AppDatabase& db) {
            // A day is kept as its local midnight.
            const auto value = [&k](const SyncConflict& c, const QString& v) {
                if (!k.dayColumn || c.column != QLatin1String(k.dayColumn)) return v;
                return QDateTime::fromSecsSinceEpoch(v.toLongLong()).date().toString(Qt::ISODate);
            };
            const QString table = QString::fromLatin1(k.table).remove(QLatin1Char('"'));
            for (const SyncConflict& c : SyncConflictStore(db.connection()).forRow(table, id))
                out << c.column + QLatin1Char(':') + value(c, c.keptValue) + QLatin1Char('>') + value(c, c.lostValue);
        });
        return out.join(QLatin1Char(','));
    }
};

TEST_P(TwoDeviceTableMergeTest, KeepsEveryEditAndRecordsTheOneReplaced)
{
    const TableMergeCase& c = GetParam();
    const TableKind& k = *c.kind;
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    for (const QString& statement : QString::fromLatin1(k.insert).split(QStringLiteral("; ")))
        localExec(a, statement.toStdString());
    const auto syncAll = [&k](const Device& d) {
        for (const QString& step : QString::fromLatin1(k.steps).split(QLatin1Char(','))) syncStep(d, step);
    };
    syncAll(a);
    syncAll(b);
    const QString remoteId = remote(k.serverRow ? std::string(k.serverRow) : std::string("SELECT max(id) FROM public.") + k.table);
    const QString idA = localId(a, k, remoteId);
    const QString idB = localId(b, k, remoteId);
    ASSERT_NE(idB, QStringLiteral("<none>")) << "B has the row before the edits";

    const qint64 now = nowSecs();
    edit(a, k, idA, c.a, now - 20);
    edit(b, k, idB, c.b, now - 10);
    for (int round = 0; round < 2; ++round) {
        syncAll(a);
        syncAll(b);
    }

    for (const QString& pair : QString::fromLatin1(c.expected).split(QLatin1Char(','))) {
        const QString column = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        const bool day = k.dayColumn && column == QLatin1String(k.dayColumn);
        const std::string name = column.toStdString();
        const std::string select = "SELECT " + (day ? "date(" + name + ", 'unixepoch', 'localtime')" : name) + " FROM ";
        const bool flag = k.flagColumn && column == QLatin1String(k.flagColumn);
        const bool time = k.timeColumn && column == QLatin1String(k.timeColumn);
        const std::string remoteForm = day    ? name + "::text"
                                       : flag ? name + "::int"
                                       : time ? "extract(epoch FROM " + name + ")::bigint"
                                              : name;
        EXPECT_EQ(remote("SELECT " + remoteForm + " FROM public." + k.table + " WHERE id::text = '" +
                         remoteId.toStdString() + "'"),
                  value)
            << name;
        EXPECT_EQ(localText(a, select + k.table + " WHERE id = ?", {localKey(idA)}), value) << "A " << name;
        EXPECT_EQ(localText(b, select + k.table + " WHERE id = ?", {localKey(idB)}), value) << "B " << name;
    }
    EXPECT_EQ(localText(a, std::string("SELECT count(*) FROM ") + k.table + " WHERE is_pushed = 0"), QStringLiteral("0"));
    EXPECT_EQ(localText(b, std::string("SELECT count(*) FROM ") + k.table + " WHERE is_pushed = 0"), QStringLiteral("0"));
    EXPECT_EQ(conflictsOn(a, k, idA), QString::fromLatin1(c.conflict)) << "device A";
    EXPECT_EQ(conflictsOn(b, k, idB), QString::fromLatin1(c.conflict)) << "device B";
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TwoDeviceTableMergeTest,
    ::testing::Values(
        TableMergeCase{"pupil_and_parent_fields", &kPupil, {"nationality", "Lebanese"}, {"parent_occupation", "Nurse"},
                  "nationality=Lebanese,parent_occupation=Nurse", ""},
        TableMergeCase{"pupil_one_field", &kPupil, {"nationality", "Lebanese"}, {"nationality", "Syrian"},
                  "nationality=Syrian", "nationality:Syrian>Lebanese"},
        TableMergeCase{"attendance_mark_fields", &kAttendanceMark, {"status", "late"}, {"notes", "Bus was late"},
                       "status=late,notes=Bus was late", ""},
        TableMergeCase{"attendance_mark_one_field", &kAttendanceMark, {"status", "late"}, {"status", "absent"},
                       "status=absent", "status:absent>late"},
        TableMergeCase{"pupil_note_fields", &kPupilNote, {"note", "Ate well and slept"}, {"attachment_names", "meal.png"},
                       "note=Ate well and slept,attachment_names=meal.png", ""},
        TableMergeCase{"pupil_note_one_field", &kPupilNote, {"note", "Ate well and slept"}, {"note", "Ate little"},
                       "note=Ate little", "note:Ate little>Ate well and slept"},
        TableMergeCase{"calendar_fields", &kCalendar, {"description", "School trips"}, {"color", "9"},
                       "description=School trips,color=9", ""},
        TableMergeCase{"calendar_one_field", &kCalendar, {"description", "School trips"}, {"description", "Outings"},
                       "description=Outings", "description:Outings>School trips"},
        TableMergeCase{"setting_fields", &kSettings, {"company_name", "Rima's shop"}, {"server_name", "Till 2"},
                       "company_name=Rima's shop,server_name=Till 2", ""},
        TableMergeCase{"setting_one_field", &kSettings, {"company_name", "Rima's shop"}, {"company_name", "Corner"},
                       "company_name=Corner", "company_name:Corner>Rima's shop"},
        TableMergeCase{"subscription_fields", &kSubscription, {"notes", "Tuesdays"}, {"quantity", "2"},
                       "notes=Tuesdays,quantity=2", ""},
        TableMergeCase{"subscription_one_field", &kSubscription, {"notes", "Tuesdays"}, {"notes", "Thursdays"},
                       "notes=Thursdays", "notes:Thursdays>Tuesdays"},
        TableMergeCase{"product_package_fields", &kProductPackage, {"quantity", "12"}, {"package_barcode", "6291041500213"},
                       "quantity=12,package_barcode=6291041500213", ""},
        TableMergeCase{"product_package_one_field", &kProductPackage, {"quantity", "12"}, {"quantity", "24"},
                       "quantity=24", "quantity:24>12"},
        TableMergeCase{"delivery_order_fields", &kDeliveryOrder, {"address2", "Gate 5"}, {"notes", "Ring twice"},
                       "address2=Gate 5,notes=Ring twice", ""},
        TableMergeCase{"delivery_order_one_field", &kDeliveryOrder, {"custom_request", "Leave at door"},
                       {"custom_request", "Hand over"}, "custom_request=Hand over",
                       "custom_request:Hand over>Leave at door"},
        TableMergeCase{"order_event_fields", &kOrderEvent, {"notes", "No nuts"}, {"payment_status", "paid"},
                       "notes=No nuts,payment_status=paid", ""},
        TableMergeCase{"order_event_one_field", &kOrderEvent, {"notes", "No nuts"}, {"notes", "Extra candles"},
                       "notes=Extra candles", "notes:Extra candles>No nuts"},
        TableMergeCase{"task_fields", &kTask, {"category", "Meetings"}, {"description", "Hall B"},
                       "category=Meetings,description=Hall B", ""},
        TableMergeCase{"task_one_field", &kTask, {"title", "Open day"}, {"title", "Parents night"},
                       "title=Parents night", "title:Parents night>Open day"},
        TableMergeCase{"contact_group_fields", &kContactGroup, {"description", "Tuesdays and Fridays"},
                       {"capacity", "12"}, "description=Tuesdays and Fridays,capacity=12", ""},
        TableMergeCase{"contact_group_one_field", &kContactGroup, {"description", "Mondays"}, {"description", "Thursdays"},
                       "description=Thursdays", "description:Thursdays>Mondays"},
        TableMergeCase{"attendance_event_fields", &kAttendanceEvent, {"description", "Deep end"},
                       {"location_name", "City pool"}, "description=Deep end,location_name=City pool", ""},
        TableMergeCase{"attendance_event_one_field", &kAttendanceEvent, {"name", "Swim A"}, {"name", "Swim B"},
                       "name=Swim B", "name:Swim B>Swim A"},
        TableMergeCase{"attendance_link_one_field", &kAttendanceLink, {"starting_date", "2025-04-01"},
                       {"starting_date", "2025-05-01"}, "starting_date=2025-05-01", "starting_date:2025-05-01>2025-04-01"},
        TableMergeCase{"attendance_record_fields", &kAttendanceRecord, {"status", "late"}, {"notes", "Came with a cold"},
                       "status=late,notes=Came with a cold", ""},
        TableMergeCase{"attendance_record_one_field", &kAttendanceRecord, {"status", "late"}, {"status", "absent"},
                       "status=absent", "status:absent>late"},
        TableMergeCase{"transfer_order_fields", &kTransferOrder, {"notes", "Fragile"}, {"reason", "Restock"},
                       "notes=Fragile,reason=Restock", ""},
        TableMergeCase{"transfer_order_one_field", &kTransferOrder, {"notes", "Fragile"}, {"notes", "Keep dry"},
                       "notes=Keep dry", "notes:Keep dry>Fragile"},
        TableMergeCase{"transfer_order_line_fields", &kTransferOrderLine, {"notes", "Top shelf"}, {"quantity", "6"},
                       "notes=Top shelf,quantity=6", ""},
        TableMergeCase{"transfer_order_line_one_field", &kTransferOrderLine, {"quantity", "6"}, {"quantity", "8"},
                       "quantity=8", "quantity:8>6"},
        TableMergeCase{"warehouse_fields", &kWarehouse, {"address", "Side gate"}, {"manager_name", "Rima"},
                       "address=Side gate,manager_name=Rima", ""},
        TableMergeCase{"warehouse_one_field", &kWarehouse, {"name", "Back store"}, {"name", "Store room"},
                       "name=Store room", "name:Store room>Back store"},
        // A turns the module off while B, having turned it off and on again, holds a later start.
        TableMergeCase{"switch_fields", &kSwitch, {"is_enabled", "0"}, {"enabled_at", "1767225600"},
                       "is_enabled=0,enabled_at=1767225600", ""},
        TableMergeCase{"switch_one_field", &kSwitch, {"enabled_at", "1767225600"}, {"enabled_at", "1767229200"},
                       "enabled_at=1767229200", "enabled_at:1767229200>1767225600"},
        // Both turn it off: one value met itself, nothing to record.
        TableMergeCase{"switch_both_off", &kSwitch, {"is_enabled", "0"}, {"is_enabled", "0"}, "is_enabled=0", ""}),
    [](const ::testing::TestParamInfo<TableMergeCase>& info) { return std::string(info.param.name); });

// A completes a task while B, offline, names a pupil on it and links a contact
// to it: both devices and the server end with the completed task, its pupil
// and its link, and nobody records a conflict (no field met another value).
TEST_F(TwoDeviceTableMergeTest, APupilAndAContactLinkedToATaskTheOtherDeviceCompletedStay)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString contact = newUuid();
    localExec(a, "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Rima', strftime('%s','now') - 600, 0)",
              {contact});
    localExec(a, kPupil.insert);
    localExec(a, kTask.insert);
    for (const Device* d : {&a, &b})
        for (const char* step : {"contacts", "students", "calendars", "tasks"}) sync(*d, step);
    const QString task = remote("SELECT max(id) FROM public.tasks");
    const QString pupil = remote("SELECT max(id) FROM public.students");
    const QString taskB = localId(b, kTask, task);
    ASSERT_NE(taskB, QStringLiteral("<none>"));
    const qint64 now = nowSecs();
    localExec(a, "UPDATE tasks SET is_completed = 1, updated_at = ?, is_pushed = 0 WHERE remote_id = ?",
              {sql::SqlValue(now - 20), task.toLongLong()});
    localExec(b, "UPDATE tasks SET assigned_student_id = (SELECT id FROM students WHERE remote_id = ?), updated_at = ?, "
                 "is_pushed = 0 WHERE id = ?",
              {pupil.toLongLong(), sql::SqlValue(now - 10), taskB.toLongLong()});
    localExec(b, "INSERT INTO task_contacts (task_id, contact_id, created_at, updated_at, is_pushed) VALUES (?, ?, ?, ?, 0)",
              {taskB.toLongLong(), contact, sql::SqlValue(now - 10), sql::SqlValue(now - 10)});
    for (int round = 0; round < 2; ++round)
        for (const Device* d : {&a, &b}) sync(*d, "tasks");

    EXPECT_EQ(remote("SELECT is_completed::text || ',' || assigned_student_id FROM public.tasks WHERE id = " +
                     task.toStdString()),
              QStringLiteral("true,") + pupil);
    EXPECT_EQ(remote("SELECT count(*) FROM public.task_contacts WHERE deleted_at IS NULL AND task_id = " + task.toStdString() +
                     " AND contact_id = '" + contact.toStdString() + "'"),
              QStringLiteral("1"));
    for (const Device* d : {&a, &b}) {
        const char* name = d == &a ? "A" : "B";
        const QString id = localId(*d, kTask, task);
        EXPECT_EQ(localText(*d, "SELECT t.is_completed || ',' || s.remote_id FROM tasks t JOIN students s ON s.id = "
                                "t.assigned_student_id WHERE t.id = ?",
                            {id.toLongLong()}),
                  QStringLiteral("1,") + pupil)
            << name;
        EXPECT_EQ(localText(*d, "SELECT group_concat(contact_id) FROM task_contacts WHERE deleted_at IS NULL AND task_id = ?",
                            {id.toLongLong()}),
                  contact)
            << name;
        EXPECT_EQ(localText(*d, "SELECT (SELECT count(*) FROM tasks WHERE is_pushed = 0) + "
                                "(SELECT count(*) FROM task_contacts WHERE is_pushed = 0)"),
                  QStringLiteral("0"))
            << name;
        EXPECT_EQ(conflictsOn(*d, kTask, id), QString()) << name;
    }
}

// Offline, each device adds a line to one transfer (A sugar, B more flour);
// then A ships it. The server and both devices end with the three lines, the
// source warehouse gives each line's quantity once (on the server, and on
// both devices once they pull the stock: no move of A's left waiting to count
// again), and nothing is left unsent or in conflict.
TEST_F(TwoDeviceTableMergeTest, ALineAddedOnEachDeviceOfflineIsKeptAndItsStockMovesOnce)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString order = QStringLiteral("5b0c1d2e-0000-4000-8000-00000000f001");
    const QString shop = QStringLiteral("5b0c1d2e-0000-4000-8000-00000000e001");
    const QString flour = QStringLiteral("5b0c1d2e-0000-4000-8000-00000000d005");
    const QString sugar = QStringLiteral("5b0c1d2e-0000-4000-8000-00000000d006");
    for (const QString& statement : QString::fromLatin1(kTransferOrder.insert).split(QStringLiteral("; ")))
        localExec(a, statement.toStdString());
    localExec(a, "INSERT INTO products (id, name, price, cost, updated_at, is_pushed) VALUES (?, 'Sugar', 2, 0, "
                 "strftime('%s','now') - 600, 0)",
              {sugar});
    const auto syncAll = [](const Device& d) {
        for (const char* step : {"warehouses", "products", "warehouse_stock", "transfer_orders", "warehouse_stock"})
            sync(d, step);
    };
    syncAll(a);
    syncAll(b);
    ASSERT_EQ(localText(b, "SELECT count(*) FROM transfer_order_lines WHERE transfer_order_id = ?", {order}),
              QStringLiteral("1"));
    const auto addLine = [&order](const Device& d, const QString& product, qint64 quantity) {
        d.run([&](AppDatabase& db) {
            auto line = db::TransferOrderLinesCompanion::insert(order, product, quantity);
            (void)TransferService(db).addTransferOrderLine(line);
        });
    };
    addLine(a, sugar, 5);
    addLine(b, flour, 7);
    for (int round = 0; round < 2; ++round) {
        syncAll(a);
        syncAll(b);
    }
    a.run([&](AppDatabase& db) { (void)TransferService(db).updateTransferOrderStatus(order, QStringLiteral("in_transit")); });
    for (int round = 0; round < 2; ++round) {
        syncAll(a);
        syncAll(b);
    }

    // Texts compared as they print: a failure shows both.
    const auto text = [](const QString& s) { return s.toStdString(); };
    EXPECT_EQ(text(remote("SELECT string_agg(product_id || ':' || quantity || '/' || quantity_shipped, ',' ORDER BY "
                          "quantity) FROM public.transfer_order_lines WHERE deleted_at IS NULL")),
              text(QStringLiteral("%1:4/4,%2:5/5,%1:7/7").arg(flour, sugar)));
    EXPECT_EQ(text(remote("SELECT string_agg(product_id || '=' || stock_quantity, ',' ORDER BY product_id) FROM "
                          "public.warehouse_stock WHERE warehouse_id = '" + shop.toStdString() + "'")),
              text(QStringLiteral("%1=-11,%2=-5").arg(flour, sugar)));
    for (const Device* d : {&a, &b}) {
        const char* name = d == &a ? "A" : "B";
        EXPECT_EQ(text(localText(*d, "SELECT group_concat(product_id || ':' || quantity_shipped, ',') FROM (SELECT * "
                                     "FROM transfer_order_lines WHERE transfer_order_id = ? ORDER BY quantity)",
                                 {order})),
                  text(QStringLiteral("%1:4,%2:5,%1:7").arg(flour, sugar)))
            << name;
        EXPECT_EQ(text(localText(*d, "SELECT group_concat(product_id || '=' || display_stock_quantity, ',') FROM "
                                     "(SELECT * FROM warehouse_stock WHERE warehouse_id = ? ORDER BY product_id)",
                                 {shop})),
                  text(QStringLiteral("%1=-11,%2=-5").arg(flour, sugar)))
            << name;
        EXPECT_EQ(localText(*d, "SELECT (SELECT count(*) FROM sync_unbooked_stock) + (SELECT count(*) FROM transfer_orders "
                                "WHERE is_pushed = 0) + (SELECT count(*) FROM transfer_order_lines WHERE is_pushed = 0)"),
                  QStringLiteral("0"))
            << name;
        EXPECT_EQ(conflictsOn(*d, kTransferOrder, order), QString()) << name;
    }
}

}  // namespace
}  // namespace orvo::test
