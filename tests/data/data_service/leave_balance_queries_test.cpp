// Leave balances keyed by employee and leave type: the writer keeps a pair's
// id and makes new ids itself, and a pulled row lands on its pair.
#include "tests/data/data_service/data_service_fixture.h"

#include "app/data/queries/leave_balance_queries.h"
#include "app/data/tables/people_core_tables.h"
#include "app/data/tables/people_time_tables.h"

#include <set>

using namespace orvo;
using orvo::test::DataServiceFixture;

namespace {

// Runs leave-balance saves and pulls against the fixture's database, seeded with two employees and
// two leave types. A test builds a row with values(), hands it to saveBalance as a local edit or
// to storePulled as a server row, and reads it back with balanceOf or raw SQL. Direct UPDATE
// statements between those steps put the sync columns into a known state, so that a later change
// to them can be traced to the call under test.
class LeaveBalanceQueriesTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        db->employees().insert(db::EmployeesCompanion::insert("e1", "Grace", "Hopper"));
        db->employees().insert(db::EmployeesCompanion::insert("e2", "Alan", "Turing"));
        db->connection().exec("INSERT INTO leave_types (id, code, name) VALUES ('annual', 'ANNUAL', 'Annual'), "
                              "('sick', 'SICK', 'Sick')");
    }
    // Sets no sync fields, so remoteId, isPushed and updatedAt stay at their defaults unless a
    // test fills them in.
    static db::LeaveBalance values(const char* employee, const char* type, double balance,
                                   const char* id = "caller-id")
    {
        db::LeaveBalance b;
        b.id = QString::fromLatin1(id);
        b.employeeId = QString::fromLatin1(employee);
        b.leaveTypeId = QString::fromLatin1(type);
        b.balance = balance;
        return b;
    }
    LeaveBalanceQueries balances() { return LeaveBalanceQueries(*db); }
};

}  // namespace

TEST_F(LeaveBalanceQueriesTest, EveryPairGetsAnIdOfItsOwnAndKeepsIt)
{
    // The caller's id is the same for every pair: the writer never takes it.
    std::set<QString> ids;
    // Two pairs share an employee and two share a leave type, so a writer that matched on only one
    // of the columns would end up with two ids instead of three.
    for (const auto& [employee, type] : {std::pair{"e1", "annual"}, {"e1", "sick"}, {"e2", "annual"}}) {
        ids.insert(balances().saveBalance(values(employee, type, 10)));
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_FALSE(ids.count(QStringLiteral("caller-id")));
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT id) FROM leave_balances"), 3);

    const QString id = balances().balanceOf("e1", "annual")->id;
    // Makes the rows look synced long ago; a cleared push flag and a time above 0 can then only
    // come from the save below.
    db->connection().exec("UPDATE leave_balances SET is_pushed = 1, updated_at = 0, remote_id = 7");
    auto changed = values("e1", "annual", 8, "other-id");
    changed.used = 2;
    EXPECT_EQ(balances().saveBalance(changed), id);
    const auto stored = *balances().balanceOf("e1", "annual");
    EXPECT_EQ(stored.id, id);
    EXPECT_EQ(stored.balance, 8.0);
    EXPECT_EQ(stored.used, 2.0);
    // The row passed in carried no remoteId, so the 7 shows that a save keeps the stored one.
    EXPECT_EQ(stored.remoteId, std::optional<qint64>(7));
    EXPECT_FALSE(stored.isPushed);
    EXPECT_GT(stored.updatedAt.toSecsSinceEpoch(), 0);

    // A deleted balance saved again comes back under its id.
    db->connection().exec("UPDATE leave_balances SET deleted_at = 5 WHERE employee_id = 'e2'");
    EXPECT_FALSE(balances().balanceOf("e2", "annual"));
    const QString revived = balances().saveBalance(values("e2", "annual", 3));
    // ids still holds the three ids from the first saves, so finding this one there rules out a
    // newly made id.
    EXPECT_TRUE(ids.count(revived));
    EXPECT_TRUE(balances().balanceOf("e2", "annual"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM leave_balances"), 3);
}

TEST_F(LeaveBalanceQueriesTest, APulledBalanceLandsOnItsPairAndTakesTheServersId)
{
    const QString local = balances().saveBalance(values("e1", "annual", 10));
    db->connection().exec("UPDATE leave_balances SET remote_id = 7");

    // Another device made this pair's balance first; the server keeps its id.
    auto pulled = values("e1", "annual", 12, "server-id");
    pulled.updatedAt = sql::DateTime::fromLocal(2025, 3, 1);
    balances().storePulled(pulled);
    auto fresh = values("e2", "sick", 4, "server-id-2");
    fresh.updatedAt = sql::DateTime::fromLocal(2025, 3, 1);
    // This pair has no local row yet and arrives already deleted, so it is stored as a deleted
    // row.
    fresh.deletedAt = sql::DateTime::fromLocal(2025, 3, 2);
    balances().storePulled(fresh);

    EXPECT_EQ(scalar("SELECT COUNT(*) FROM leave_balances"), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM leave_balances WHERE id = ?", {local}), 0);
    const auto stored = *balances().balanceOf("e1", "annual");
    EXPECT_EQ(stored.id, QStringLiteral("server-id"));
    EXPECT_EQ(stored.balance, 12.0);
    EXPECT_TRUE(stored.isPushed);
    EXPECT_EQ(stored.remoteId, std::optional<qint64>(7));
    EXPECT_EQ(stored.updatedAt, sql::DateTime::fromLocal(2025, 3, 1));
    EXPECT_FALSE(balances().balanceOf("e2", "sick"));  // deleted on the server
    // Reading the table by key still finds the deleted row that balanceOf hides.
    EXPECT_EQ(db->leaveBalances().findByKey("e2", "sick")->id, QStringLiteral("server-id-2"));

    // A local edit afterwards keeps the server's id.
    EXPECT_EQ(balances().saveBalance(values("e1", "annual", 11)), QStringLiteral("server-id"));
}
