// The rows a run's rows name, here and on the server: one found is not asked
// about again, a missing one is fetched or sent at most once a run (a
// thousand documents naming a customer the server refuses cost one attempt,
// not a thousand), and a new pull looks again for rows found here before.
#include "app/services/sync/run_references.h"

#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "tests/services/sync/sync_test_env.h"

#include <QDateTime>
#include <QUuid>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// The suite shares one SyncAccount, made before its first test and deleted after its last. SetUp
// resets it before each test, so a test may reuse the account but not count on rows another test
// left.
class RunReferencesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { account_ = new SyncAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override { account_->reset(); }

    static SyncAccount* account_;
};

SyncAccount* RunReferencesTest::account_ = nullptr;

// The same string keys the remote row, the local row and the question asked about them. Braces are
// left off so that the text stored here matches the text PostgreSQL prints for a uuid.
QString newReferenceId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The id is joined into the SQL text, not bound, so pass only ids from newReferenceId, which hold
// nothing but hex digits and hyphens.
void insertRemote(pqxx::connection& c, const QString& id)
{
    execute(c, "INSERT INTO public.expenses (id, title, description, color, amount, category, date_time) VALUES ('" +
                   id.toStdString() + "', 't', 'd', 1, 1, 'c', now())");
}

void insertLocal(AppDatabase& db, const QString& id)
{
    db.connection().execute("INSERT INTO expenses (id, title, description, amount, category, expense_date_time, color, "
                            "updated_at) VALUES (?, 't', 'd', 1, 'c', 1700000000, 1, 1700000000)",
                            {id});
}

TEST_F(RunReferencesTest, AFoundRowIsNotAskedAgainAndAMissingOneIsBroughtAtMostOnceARun)
{
    // Picks both the store that receives the row and the question asked, so the two must agree:
    // `here` is the device's SQLite file, `there` the account's server.
    enum class Side { here, there };
    struct Case {
        const char* name;
        Side side;
        bool presentBefore;
        bool bringStoresIt;
        bool found;
        int brings;  // over two questions of one run
    };
    const Case cases[] = {
        {"a row here", Side::here, true, false, true, 0},
        {"a row fetched", Side::here, false, true, true, 1},
        {"a row the fetch cannot bring", Side::here, false, false, false, 1},
        {"a row on the server", Side::there, true, false, true, 0},
        {"a row sent", Side::there, false, true, true, 1},
        {"a row the push cannot send", Side::there, false, false, false, 1},
    };
    // One device serves all six cases; the fresh id in each keeps a row stored by one case from
    // answering another.
    const Device device = account_->newDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = newReferenceId();
        const auto remote = account_->connect();
        device.run([&](AppDatabase& db) {
            const auto store = [&] {
                if (c.side == Side::there) insertRemote(*remote, id);
                else insertLocal(db, id);
            };
            if (c.presentBefore) store();
            // One object stands for one run. Built inside the loop, it carries no answer from one
            // case into the next.
            RunReferences references;
            int brings = 0;
            // Counts the attempt before trying to store, so a bring that stores nothing still
            // counts. For "a row the fetch cannot bring", question 0 calls it and gets false,
            // question 1 gets false without calling it, and brings ends at 1.
            const auto bring = [&] {
                ++brings;
                if (c.bringStoresIt) store();
            };
            for (int question = 0; question < 2; ++question) {
                const bool found = c.side == Side::here
                                       ? references.here(db.connection(), QStringLiteral("expenses"), id, bring)
                                       : references.there(*remote, QStringLiteral("public.expenses"), id,
                                                          QStringLiteral("uuid"), bring);
                EXPECT_EQ(found, c.found) << "question " << question;
            }
            EXPECT_EQ(brings, c.brings);
        });
    }
}

TEST_F(RunReferencesTest, ARowFoundHereIsLookedForAgainOnceANewPullBegins)
{
    const Device device = account_->newDevice();
    const QString id = newReferenceId();
    device.putExpense(id, QStringLiteral("t"), QDateTime::currentSecsSinceEpoch());
    device.run([&](AppDatabase& db) {
        RunReferences references;
        // No bring is passed here, so the answer can come only from the table or from what the
        // object remembers.
        EXPECT_TRUE(references.here(db.connection(), QStringLiteral("expenses"), id));
        db.connection().execute("DELETE FROM expenses WHERE id = ?", {id});
        EXPECT_TRUE(references.here(db.connection(), QStringLiteral("expenses"), id)) << "known found this pull";
        // Drops the remembered answer, so the next question reads the table, where the row is
        // already deleted, and gets false.
        references.forgetFoundHere();
        EXPECT_FALSE(references.here(db.connection(), QStringLiteral("expenses"), id));
    });
}

}  // namespace
}  // namespace orvo::test
