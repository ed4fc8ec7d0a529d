// The server's rule that a scheduled order is completed once, on a live
// account database: a second new document under the order's number and time
// is refused naming the number (also when two pushes meet at once), a
// re-sent document, a cancelled one or another time passes, and a completed
// order keeps the number it was completed as.
#include "app/services/remote/remote_schema.h"
#include "tests/services/remote/remote_test_env.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <pqxx/pqxx>

#include <future>
#include <thread>

using orvo::test::RemoteTestEnv;

namespace {

// The tests share one account database and one connection, held in static pointers that
// SetUpTestSuite fills and TearDownTestSuite deletes. The schema is created once; what keeps the
// tests independent is the emptying of the two tables in SetUp.
class ScheduledCompletionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        env = new RemoteTestEnv();
        // Leaving here keeps connection null, so the assertion in SetUp fails the test instead of
        // a query running through a null pointer.
        if (!env->ready()) return;
        database = new QString(env->newDatabaseName(QStringLiteral("completion")));
        env->createEmptyDatabase(*database);
        // release() passes ownership to the raw static pointer, so the delete in TearDownTestSuite
        // is what closes the connection.
        connection = env->connect(*database).release();
        orvo::RemoteSchema::create(*connection);
    }
    static void TearDownTestSuite()
    {
        // The connection closes before the environment that made its database is destroyed. After
        // an early return in SetUpTestSuite the first two pointers are null, and deleting null
        // does nothing.
        delete connection;
        delete database;
        delete env;
    }
    void SetUp() override
    {
        ASSERT_TRUE(connection);
        // Emptying both tables lets the tests use fixed ids such as 1 and count whole tables
        // without a filter.
        run("TRUNCATE public.invoices, public.order_events CASCADE");
    }
    static std::string value(const std::string& sql) { return orvo::test::queryText(*connection, sql).toStdString(); }
    static void run(const std::string& sql) { orvo::test::execute(*connection, sql); }
    // A document of the order "0EBB-006" due at `when`, as a push writes it.
    static std::string document(const std::string& id, const std::string& when = "2027-01-03 10:00:00+00",
                                const std::string& type = "posOrder")
    {
        // The conflict clause covers the id alone. Sending id 1 twice turns into an update of its
        // notes, while id 2 with the same number and time is a real insert and meets the server's
        // rule. The id is pasted in unquoted, so it must be a number.
        return "INSERT INTO public.invoices (id, order_type, order_number, scheduled_date) VALUES (" + id + ", '" + type +
               "', '0EBB-006', '" + when + "') ON CONFLICT (id) DO UPDATE SET notes = 'sent again'";
    }
    // Turns the outcome into text: an empty string means the server accepted the statement,
    // otherwise it is the error message. Callers test both whether it is empty and what it says.
    static std::string refusal(const std::string& sql)
    {
        try {
            run(sql);
            return {};
        } catch (const std::exception& error) {
            return error.what();
        }
    }

    static RemoteTestEnv* env;
    static QString* database;
    static pqxx::connection* connection;
};

RemoteTestEnv* ScheduledCompletionTest::env = nullptr;
QString* ScheduledCompletionTest::database = nullptr;
pqxx::connection* ScheduledCompletionTest::connection = nullptr;

TEST_F(ScheduledCompletionTest, ASecondDocumentOfOneOrderIsRefusedNamingItsNumber)
{
    ASSERT_EQ(refusal(document("1")), "");
    const struct Case {
        const char* what;
        std::string sql;
        bool refused;
    } cases[] = {
        {"another till's document of the order", document("2"), true},
        {"the first document sent again", document("1"), false},
        {"another time under the number (an order moved, or another day's)", document("3", "2027-01-04 10:00:00+00"), false},
        {"a cancelled document of the order", document("4", "2027-01-03 10:00:00+00", "posOrder_CANCELLED"), false},
    };
    // The cases run in order over the same rows, with document 1 already stored by the assertion
    // above, so each one is judged against what the earlier ones left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = refusal(c.sql);
        EXPECT_EQ(!error.empty(), c.refused) << error;
        if (c.refused) EXPECT_NE(error.find("This scheduled order was already completed as 0EBB-006"), std::string::npos);
    }
    // Documents 1, 3 and 4 are stored by now. Document 3 has another time and document 4 another
    // order type, so only document 1 is counted.
    EXPECT_EQ(value("SELECT count(*) FROM public.invoices WHERE order_type = 'posOrder' AND scheduled_date = "
                    "'2027-01-03 10:00:00+00'"),
              "1");
    // The first one removed, the order may be completed again.
    run("UPDATE public.invoices SET deleted_at = now() WHERE id = 1");
    // Number and time equal those of document 1, whose row still exists but is marked deleted, so
    // acceptance shows that removed rows do not count.
    EXPECT_EQ(refusal(document("5")), "");
}

// Two pushes at once: the second waits for the first and is refused once it committed.
TEST_F(ScheduledCompletionTest, TwoPushesAtOnceLeaveOneDocument)
{
    auto first = env->connect(*database);
    auto second = env->connect(*database);
    pqxx::work open(*first);
    // The insert stays uncommitted, so the other connection cannot see the row yet but can be made
    // to wait for it.
    open.exec0(document("11"));
    // Read before the thread starts, because from then on the second connection belongs to that
    // thread and a pqxx connection must not be used by two threads at once.
    const int waiter = second->backendpid();
    auto pushed = std::async(std::launch::async, [&] {
        try {
            pqxx::work tx(*second);
            tx.exec0(document("12"));
            tx.commit();
            return std::string();
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
    });
    // Until the second push waits for the first one's lock.
    const QDeadlineTimer deadline(30000);
    bool waiting = false;
    // The polling goes over the fixture's own connection, since the other two are busy. A lock not
    // granted to the second backend proves that its insert has reached the server and is blocked.
    while (!waiting && !deadline.hasExpired()) {
        waiting = value("SELECT count(*) FROM pg_locks WHERE pid = " + std::to_string(waiter) + " AND NOT granted") != "0";
        if (!waiting) std::this_thread::yield();
    }
    ASSERT_TRUE(waiting) << "the second push never waited";
    // Committing before the wait was seen could let the second push start afterwards, which would
    // test only two pushes in a row.
    open.commit();
    const std::string error = pushed.get();
    EXPECT_NE(error.find("already completed as 0EBB-006"), std::string::npos) << error;
    EXPECT_EQ(value("SELECT count(*) FROM public.invoices"), "1");
}

TEST_F(ScheduledCompletionTest, ACompletedOrderKeepsTheNumberItWasCompletedAs)
{
    run("INSERT INTO public.order_events (id, title, event_date_time, total, items, is_completed, order_number) "
        "VALUES (1, 'POS Order #0EBB-006', now(), 3.3, '[]', true, '0EBB-006')");
    const struct Case {
        const char* what;
        const char* sql;
        bool refused;
    } cases[] = {
        {"another till's number", "UPDATE public.order_events SET order_number = '0EBC-002'", true},
        {"taken back to open", "UPDATE public.order_events SET is_completed = false", true},
        {"cancelled after", "UPDATE public.order_events SET is_cancelled = true", true},
        {"the same completion sent again", "UPDATE public.order_events SET is_completed = true, order_number = '0EBB-006'", false},
        {"a note", "UPDATE public.order_events SET notes = 'call first'", false},
    };
    // The updates need no WHERE because the table holds a single row. A refused one leaves it
    // unchanged, so every case starts from the completed order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = refusal(c.sql);
        EXPECT_EQ(!error.empty(), c.refused) << error;
    }
    // The refused updates tried to change all three values, so reading them together shows that
    // nothing of them was kept.
    EXPECT_EQ(value("SELECT is_completed::text || ' ' || is_cancelled::text || ' ' || order_number FROM public.order_events"),
              "true false 0EBB-006");
}

}  // namespace
