// Every hand-written sync (and the declared tables' mark, through contacts)
// against an edit that lands between a push's read of a row and its mark,
// keeping the row's stamp: the mark must refuse, and the next run sends the
// edit and then marks the row. The rows are stamped a few seconds back, so the
// server's copy of the push (restamped on its clock) is always newer than
// the edit's stamp: an echo of the push must never win over the edit.
#include "app/services/sync/schema_features_sync_service.h"
#include "app/services/sync/push_mark.h"
#include "app/services/sync/sync_sql.h"
#include "tests/services/sync/stock_test_support.h"

#include <atomic>

namespace orvo::test {
namespace {

// One row of the table at the end of the file, and one test. The step and the table can differ:
// the invoice_line case runs the "invoices" step but races the mark of invoice_lines. The name
// also becomes the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct SameSecondCase {
    const char* name;
    const char* step;       // the registered step; "schema_features" runs its service directly
    const char* table;      // the local table whose mark the edit races
    const char* edit;       // UPDATE of that row by id (`?`), as a page would write it
    const char* remoteSql;  // what the server holds of the edit afterwards
    const char* expected;
};

// Each case gets a new fixture object with its own ids, while the account is shared by the whole
// suite. A test calls prepare for the rows that count as already synced, then addRows for the
// unsent ones, then run for the step it examines.
class SameSecondEditTest : public ::testing::TestWithParam<SameSecondCase> {
protected:
    static void SetUpTestSuite() { account_ = new StockAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override
    {
        account_->resetCatalogue();
        account_->resetStock();
        // Most cases read their result with no WHERE clause, so a row left by an earlier case
        // would be read in place of this one's. CASCADE also empties the tables that refer to
        // those listed.
        account_->remoteExec("TRUNCATE public.invoices, public.invoice_lines, public.delivery_orders, public.calendars, "
                             "public.order_events, public.tasks, public.task_contacts, public.subscriptions, "
                             "public.schema_features, public.student_notes, public.students, public.student_groups CASCADE");
        account_->remoteExec("INSERT INTO public.warehouses (id, name, code) VALUES (" + q(warehouse_) + ", 'Main', 'M')");
        account_->remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(product_) + ", 'Box')");
        // Stamped a minute back so that the device's copy is the newer one, both as prepare writes
        // it and after addRows stamps it five seconds back.
        account_->remoteExec("INSERT INTO public.contacts (id, name, updated_at) VALUES (" + q(customer_) +
                             ", 'Customer', now() - interval '1 minute')");
    }
    // The hook captures locals of the test body by reference, so it must be gone before the next
    // test. Clearing it here also covers a test that an ASSERT ended early.
    void TearDown() override { push_mark::setBeforeMarkForTesting({}); }

    // Brings the device level with the server for the product, customer and warehouse that the
    // later rows name. It must run before addRows, whose contact change is an UPDATE and would
    // touch nothing without the customer's row.
    void prepare(const Device& d) const
    {
        addLocalProduct(d, product_, QStringLiteral("Box"));
        localExec(d, "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Customer', ?, 1)",
                  {customer_, sql::SqlValue(nowSecs())});
        runStep(d, "warehouses");
    }
    // One unsent row of each kind, made as the pages make them.
    void addRows(const Device& d) const
    {
        // Shared by all the rows as their updated_at. The edits leave that column alone, so after
        // the race the row still carries this stamp and only its content and is_pushed tell that
        // it changed.
        const sql::SqlValue at(nowSecs() - 5);
        d.run([&](AppDatabase& db) {
            auto& c = db.connection();
            c.execute("INSERT INTO invoices (date, subtotal, tax, total, order_type, warehouse_id, customer_id, notes, "
                      "updated_at, is_pushed) VALUES (?, 10, 0, 10, 'salesOrder', ?, ?, 'first', ?, 0)",
                      {at, warehouse_, customer_, at});
            // Kept in a variable because both the line and the delivery order need it, and the
            // line's own insert would replace the connection's last row id.
            const qint64 invoice = c.lastInsertRowId();
            // No is_pushed is given here or for the transfer line below, so the column's default
            // decides how the row starts.
            c.execute("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, received_quantity, price, "
                      "taxes, line_total, updated_at) VALUES (?, ?, 'Box', 1, 0, 1, 0, 1, ?)",
                      {sql::SqlValue(invoice), product_, at});
            c.execute("INSERT INTO delivery_orders (invoice_id, address2, delivery_status, updated_at, is_pushed) VALUES "
                      "(?, 'Gate 4', 'packed', ?, 0)",
                      {sql::SqlValue(invoice), at});
            c.execute("INSERT INTO calendars (name, color, updated_at, is_pushed) VALUES ('Rota', 7, ?, 0)", {at});
            c.execute("INSERT INTO order_events (title, event_date_time, total, items, is_postponed, updated_at, is_pushed) "
                      "VALUES ('Cake', ?, 12.5, '[]', 0, ?, 0)",
                      {sql::SqlValue(nowSecs() + 86400), at});
            c.execute("INSERT INTO tasks (title, description, task_date_time, color, updated_at, is_pushed) "
                      "VALUES ('Call', 'd', ?, 1, ?, 0)",
                      {sql::SqlValue(nowSecs() + 3600), at});
            // The last row id is still the task's, because nothing is inserted between the two
            // statements. Another insert put between them would link the contact to the wrong row.
            c.execute("INSERT INTO task_contacts (task_id, contact_id, updated_at, is_pushed) VALUES (?, ?, ?, 0)",
                      {sql::SqlValue(c.lastInsertRowId()), customer_, at});
            c.execute("INSERT INTO subscriptions (customer_id, product_id, start_date, quantity, notes, created_at, "
                      "updated_at, is_pushed) VALUES (?, ?, ?, 1, 'weekly', ?, ?, 0)",
                      {customer_, product_, at, at, at});
            // A second warehouse beside the one prepare brought. Its code B2 is what the warehouse
            // case selects by on the server, where the other has code M.
            c.execute("INSERT INTO warehouses (id, name, code, is_default, created_at, updated_at, is_pushed) "
                      "VALUES (?, 'Back', 'B2', 0, ?, ?, 0)",
                      {newUuid(), at, at});
            // The id comes from the fixture, so the line below can name its order without asking
            // for a last row id.
            c.execute("INSERT INTO transfer_orders (id, transfer_number, source_warehouse_id, destination_warehouse_id, "
                      "status, notes, created_at, updated_at, is_pushed) VALUES (?, 'T-1', ?, ?, 'pending', 'first', ?, ?, 0)",
                      {transfer_, warehouse_, warehouse_, at, at});
            c.execute("INSERT INTO transfer_order_lines (transfer_order_id, product_id, quantity, quantity_shipped, notes, "
                      "updated_at) VALUES (?, ?, 2, 0, 'first', ?)",
                      {transfer_, product_, at});
            c.execute("INSERT INTO \"groups\" (name, description, updated_at, is_pushed) VALUES ('Club', 'first', ?, 0)",
                      {at});
            // Settings live in the row with id 1, which may exist already. The upsert gives the
            // same result either way: the name 'First', the shared stamp and is_pushed 0.
            c.execute("INSERT INTO settings (id, company_name, updated_at, is_pushed) VALUES (1, 'First', ?, 0) ON CONFLICT (id) "
                      "DO UPDATE SET company_name = 'First', updated_at = excluded.updated_at, is_pushed = 0",
                      {at});
            c.execute("INSERT INTO schema_features (feature_name, is_enabled, updated_at, is_pushed) "
                      "VALUES ('same_second', 1, ?, 0)",
                      {at});
            // The customer is already here and marked pushed, so this case covers an update of a
            // row the server knows. Its stamp, five seconds back, is still newer than the
            // server's, a minute back.
            c.execute("UPDATE contacts SET name = 'Customer B', updated_at = ?, is_pushed = 0 WHERE id = ?", {at, customer_});
            c.execute("INSERT INTO student_groups (name, capacity, updated_at, is_pushed) VALUES ('Reds', 12, ?, 0)", {at});
            c.execute("INSERT INTO students (first_name, last_name, date_of_birth, parent_name, parent_phone, "
                      "emergency_contact_name, emergency_contact_phone, updated_at, is_pushed) "
                      "VALUES ('Sam', 'Haddad', 1420070400, 'Rima', '555', 'Sami', '556', ?, 0)",
                      {at});
            // Must directly follow the student's insert, whose row id it takes as student_id.
            c.execute("INSERT INTO student_notes (student_id, note, created_at, updated_at, created_by, is_pushed) "
                      "VALUES (?, 'first', ?, ?, 'teacher', 0)",
                      {sql::SqlValue(c.lastInsertRowId()), at, at});
        });
    }
    static void run(const Device& d, const char* step)
    {
        // Made a std::string first, because comparing two const char pointers would compare
        // addresses and not the text.
        if (std::string(step) != "schema_features") {
            runStep(d, step);
            return;
        }
        d.run([](AppDatabase& db) {
            // The run is a named object so that it lasts until the lambda returns and so spans the
            // whole pullThenPush; an unnamed temporary would end at its own semicolon.
            const SyncRun run(&db, {});
            SchemaFeaturesSyncService(db, [] {}).pullThenPush();
        });
    }

    QString warehouse_ = newUuid();
    QString product_ = newUuid();
    QString customer_ = newUuid();
    QString transfer_ = newUuid();
    static StockAccount* account_;
};

StockAccount* SameSecondEditTest::account_ = nullptr;

// GoogleTest finds this by the argument's namespace, so it must stay beside SameSecondCase.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const SameSecondCase& c, std::ostream* out)
{
    *out << c.name;
}

// Two runs of one step. In the first, the hook edits the row just before its mark, so the mark
// meets a row that differs from what was sent. The second run has no new edit and must send the
// changed row and mark it.
TEST_P(SameSecondEditTest, AnEditBetweenThePushAndItsMarkReachesTheServerWithTheNextRun)
{
    const SameSecondCase& param = GetParam();
    const Device d = account_->newDevice();
    prepare(d);
    addRows(d);
    // Limits the race to a single edit. If the hook edited at each mark, the second run would be
    // raced as well and the row could never settle as pushed.
    std::atomic<bool> edited{false};
    push_mark::setBeforeMarkForTesting([&](sql::Connection& c, const QString& table, const QVariant& id) {
        // Marks of other tables pass by without using up the edit: in the invoice_line case, a
        // mark on invoices leaves it waiting for one on invoice_lines.
        if (table != QLatin1String(param.table) || edited.load()) return;
        // Only an edit that changed one row counts. The calendar case also asks for the name
        // 'Rota', so a mark on another calendar changes 0 rows and the hook tries again at the
        // next mark.
        if (c.execute(param.edit, {sync_sql::localId(id)}) == 1) edited = true;
    });
    run(d, param.step);
    // Stops here if the edit never landed, since the checks below would then say nothing about the
    // race.
    ASSERT_TRUE(edited.load()) << "the push never marked the row of " << param.table;
    // Counts over the whole table, not just the edited row. The name is quoted because one of the
    // tables is called groups, an SQLite keyword.
    const std::string unsent = std::string("SELECT count(*) FROM \"") + param.table + "\" WHERE is_pushed = 0";
    // A row another table's push needs first (a link's task) may go again in the same run, edit and all.
    const bool sentAlready = account_->remote(param.remoteSql).toStdString() == param.expected;
    // For the invoice case, a refused mark leaves a count of at least 1 and passes. A mark that
    // went through would give 0 while the server still holds 'first', and fail.
    EXPECT_TRUE(localText(d, unsent).toStdString() != "0" || sentAlready) << "the edit was marked pushed unsent";
    // The hook is still installed but returns at once, as edited is now true.
    run(d, param.step);
    EXPECT_EQ(account_->remote(param.remoteSql).toStdString(), param.expected);
    // Reaching the server is not enough: a row that stayed at is_pushed 0 would be sent again on
    // later runs.
    EXPECT_EQ(localText(d, unsent).toStdString(), "0") << "the row is never marked once sent";
}

// Each edit keeps the row's stamp, as one made between the push's read and its send would.
INSTANTIATE_TEST_SUITE_P(
    EveryHandWrittenSync, SameSecondEditTest,
    ::testing::Values(
        SameSecondCase{"invoice", "invoices", "invoices", "UPDATE invoices SET notes = 'edited', is_pushed = 0 WHERE id = ?",
                       "SELECT notes FROM public.invoices", "edited"},
        SameSecondCase{"invoice_line", "invoices", "invoice_lines",
                       "UPDATE invoice_lines SET product_name = 'Big box', is_pushed = 0 WHERE id = ?",
                       "SELECT product_name FROM public.invoice_lines", "Big box"},
        SameSecondCase{"delivery_order", "delivery_orders", "delivery_orders",
                       "UPDATE delivery_orders SET address2 = 'Gate 9', is_pushed = 0 WHERE id = ?",
                       "SELECT address2 FROM public.delivery_orders", "Gate 9"},
        SameSecondCase{"calendar", "calendars", "calendars",
                       "UPDATE calendars SET name = 'Rota 2', is_pushed = 0 WHERE id = ? AND name = 'Rota'",
                       "SELECT string_agg(name, ',' ORDER BY name) FROM public.calendars WHERE name LIKE 'Rota%'", "Rota 2"},
        SameSecondCase{"order_event", "order_events", "order_events",
                       "UPDATE order_events SET title = 'Big cake', is_pushed = 0 WHERE id = ?",
                       "SELECT title FROM public.order_events", "Big cake"},
        SameSecondCase{"task", "tasks", "tasks", "UPDATE tasks SET title = 'Call back', is_pushed = 0 WHERE id = ?",
                       "SELECT title FROM public.tasks", "Call back"},
        SameSecondCase{"task_contact", "tasks", "task_contacts",
                       "UPDATE task_contacts SET deleted_at = updated_at, is_pushed = 0 WHERE id = ?",
                       "SELECT (deleted_at IS NOT NULL)::text FROM public.task_contacts", "true"},
        SameSecondCase{"subscription", "subscriptions", "subscriptions",
                       "UPDATE subscriptions SET notes = 'monthly', is_pushed = 0 WHERE id = ?",
                       "SELECT notes FROM public.subscriptions", "monthly"},
        SameSecondCase{"warehouse", "warehouses", "warehouses",
                       "UPDATE warehouses SET name = 'Back room', is_pushed = 0 WHERE id = ?",
                       "SELECT name FROM public.warehouses WHERE code = 'B2'", "Back room"},
        SameSecondCase{"transfer_order", "transfer_orders", "transfer_orders",
                       "UPDATE transfer_orders SET notes = 'edited', is_pushed = 0 WHERE id = ?",
                       "SELECT notes FROM public.transfer_orders", "edited"},
        SameSecondCase{"transfer_order_line", "transfer_orders", "transfer_order_lines",
                       "UPDATE transfer_order_lines SET notes = 'edited', is_pushed = 0 WHERE id = ?",
                       "SELECT notes FROM public.transfer_order_lines", "edited"},
        SameSecondCase{"group", "groups", "groups",
                       "UPDATE \"groups\" SET description = 'edited', is_pushed = 0 WHERE id = ?",
                       "SELECT description FROM public.groups WHERE name = 'Club'", "edited"},
        SameSecondCase{"settings", "settings", "settings",
                       "UPDATE settings SET company_name = 'Edited', is_pushed = 0 WHERE id = ?",
                       "SELECT company_name FROM public.settings", "Edited"},
        SameSecondCase{"schema_feature", "schema_features", "schema_features",
                       "UPDATE schema_features SET is_enabled = 0, is_pushed = 0 WHERE id = ?",
                       "SELECT is_enabled::text FROM public.schema_features WHERE feature_name = 'same_second'", "false"},
        SameSecondCase{"student_group", "student_groups", "student_groups",
                       "UPDATE student_groups SET name = 'Blues', is_pushed = 0 WHERE id = ?",
                       "SELECT name FROM public.student_groups", "Blues"},
        SameSecondCase{"student", "students", "students",
                       "UPDATE students SET first_name = 'Samir', is_pushed = 0 WHERE id = ?",
                       "SELECT first_name FROM public.students", "Samir"},
        SameSecondCase{"contact", "contacts", "contacts",
                       "UPDATE contacts SET name = 'Customer C', is_pushed = 0 WHERE id = ?",
                       "SELECT name FROM public.contacts", "Customer C"},
        SameSecondCase{"student_note", "student_notes", "student_notes",
                       "UPDATE student_notes SET note = 'edited', is_pushed = 0 WHERE id = ?",
                       "SELECT note FROM public.student_notes", "edited"}),
    [](const ::testing::TestParamInfo<SameSecondCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo::test
