/*
 * Builds the schema and a small set of employees, jobs and a position before a test runs, then
 * offers helpers that add one dependent row each. The helpers refer to those seeded ids by literal
 * value, so SetUp and the helpers must change together. Rows that depend on other helpers' rows
 * take the parent id as an argument, so the parent is added first: a cycle before its review, a
 * requisition before its application.
 */
#include "tests/data/tables/people_talent_fixture.h"

#include "base/sqlite/sql_error.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/people_core_tables.h"
#include "app/data/tables/people_recruiting_tables.h"

#include <string>

namespace orvo::test {

QStringList missingIn(const QString& message)
{
    QStringList fields;
    for (const QString& line : message.split(QLatin1Char('\n'))) {
        // For "• name: This value was required, but isn't present", mid(2) drops the bullet and
        // space, and section keeps the text before the first colon, giving "name". Other lines are
        // skipped, so a message without such lines yields an empty list.
        if (line.startsWith(QStringLiteral("\u2022 ")) && line.endsWith(QLatin1String(": This value was required, but isn't present")))
            fields << line.mid(2).section(QLatin1Char(':'), 0, 0);
    }
    return fields;
}

void PeopleTalentFixture::SetUp()
{
    // A failure here returns from SetUp with db_ still null, and GoogleTest then skips the test
    // body.
    ASSERT_TRUE(dir_.isValid());
    db_ = std::make_unique<db::AppDatabaseBase>(
        std::make_unique<sql::Connection>(dir_.filePath(QStringLiteral("people.db"))));
    sql::Transaction tx(c());
    for (const auto& entity : db::AppDatabaseBase::allSchemaEntities())
        c().exec(entity.sql);
    tx.commit();

    // Parents from the core people tables.
    db().employees().insert(db::EmployeesCompanion::insert("e1", "Amal", "Haddad"));
    db().employees().insert(db::EmployeesCompanion::insert("e2", "Omar", "Saleh"));
    db().jobs().insert(db::JobsCompanion::insert("j1", "Clerk"));
    db().jobs().insert(db::JobsCompanion::insert("j2", "Supervisor"));
    db().positions().insert(db::PositionsCompanion::insert("p1"));
}

void PeopleTalentFixture::addCycle(const QString& id)
{
    c().execute(
        "INSERT INTO review_cycles (id, name, cycle_type, start_date, end_date, review_period_start, "
        "review_period_end) VALUES (?, 'H1', 'annual', ?, ?, ?, ?)",
        {id, kStart, kEnd, kStart, kEnd});
}

void PeopleTalentFixture::addReview(const QString& id, const QString& cycleId)
{
    c().execute(
        "INSERT INTO reviews (id, employee_id, review_cycle_id, reviewer_id, review_type) "
        "VALUES (?, 'e1', ?, 'e2', 'annual')",
        {id, cycleId});
}

void PeopleTalentFixture::addSkill(const QString& id)
{
    c().execute("INSERT INTO skills (id, name) VALUES (?, 'SQL')", {id});
}

void PeopleTalentFixture::addRequisition(const QString& id)
{
    db().jobRequisitions().insert(db::JobRequisitionsCompanion::insert(id, "p1", "e2"));
}

void PeopleTalentFixture::addApplication(const QString& id, const QString& requisitionId)
{
    db().applications().insert(db::ApplicationsCompanion::insert(id, requisitionId, "e1"));
}

void PeopleTalentFixture::addChecklist(const QString& id)
{
    db().onboardingChecklists().insert(db::OnboardingChecklistsCompanion::insert(id, "Starters"));
}

qint64 PeopleTalentFixture::count(const char* table)
{
    // SQL cannot bind a table name as a parameter, so it is joined into the statement verbatim.
    return c().queryValue(std::string("SELECT COUNT(*) FROM ") + table)->integer();
}

bool PeopleTalentFixture::refusedByConstraint(const std::function<void()>& write)
{
    try {
        write();
    } catch (const sql::SqlError& error) {
        return error.isConstraint();
    }
    // Reached only when the write succeeds. An SqlError of another kind also gives false, while
    // other exception types pass through to the test.
    return false;
}

}  // namespace orvo::test
