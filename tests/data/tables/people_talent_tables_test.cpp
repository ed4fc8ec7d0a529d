// The recruiting, onboarding, performance and talent tables against a real
// SQLite file holding the whole business schema: their indexes, required
// fields, the unique requisition number and the reference chains.
#include "tests/data/tables/people_talent_fixture.h"

#include "base/sqlite/sql_error.h"
#include "app/data/tables/people_performance_tables.h"
#include "app/data/tables/people_recruiting_tables.h"
#include "app/data/tables/people_talent_tables.h"

#include <QStringList>

#include <functional>
#include <type_traits>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::test;

namespace {

using PeopleTalentTablesTest = PeopleTalentFixture;

// Compares the names and also their order, since the lists are matched against sqlite_master
// sorted by rowid. Moving an index in the schema fails here just as dropping one does.
TEST_F(PeopleTalentTablesTest, IndexesStandInTheirListOrder)
{
    // Only the suffixes are listed. They need not match a column: date, type and number are
    // shortened names, and sync_updated covers two columns.
    const struct {
        const char* table;
        QStringList indexes;
    } cases[] = {
        {"job_requisitions", {"remote_id", "number", "position_id", "status", "is_pushed"}},
        {"applications", {"remote_id", "requisition_id", "candidate_id", "stage", "is_pushed"}},
        {"interviews", {"remote_id", "application_id", "date", "is_pushed"}},
        {"offers", {"remote_id", "application_id", "status", "is_pushed"}},
        {"onboarding_checklists", {"remote_id", "role", "is_pushed"}},
        {"onboarding_tasks", {"remote_id", "employee_id", "checklist_id", "status", "is_pushed"}},
        {"onboarding_documents", {"remote_id", "employee_id", "type", "is_pushed"}},
        {"goals", {"remote_id", "employee_id", "review_cycle_id", "status", "is_pushed", "sync_updated"}},
        {"review_cycles", {"remote_id", "name", "status", "is_pushed", "sync_updated"}},
        {"reviews",
         {"remote_id", "employee_id", "review_cycle_id", "reviewer_id", "status", "is_pushed", "sync_updated"}},
        {"review_ratings", {"remote_id", "review_id", "is_pushed", "sync_updated"}},
        {"feedback", {"remote_id", "employee_id", "giver_id", "type", "is_pushed", "sync_updated"}},
        {"calibration_sessions", {"remote_id", "review_cycle_id", "status", "is_pushed", "sync_updated"}},
        {"skills", {"remote_id", "name", "category", "is_pushed", "sync_updated"}},
        {"employee_skills", {"remote_id", "employee_id", "skill_id", "is_pushed", "sync_updated"}},
        {"talent_profiles", {"remote_id", "employee_id", "is_pushed", "sync_updated"}},
        {"succession_plans", {"remote_id", "position_id", "status", "is_pushed", "sync_updated"}},
        {"career_paths", {"remote_id", "from_job_id", "to_job_id", "is_pushed", "sync_updated"}},
        {"talent_pools", {"remote_id", "name", "is_pushed", "sync_updated"}},
    };
    int total = 0;
    for (const auto& k : cases) {
        QStringList expected;
        // Builds the full name from table and suffix, so job_requisitions with number becomes
        // idx_job_requisitions_number.
        for (const QString& suffix : k.indexes)
            expected << QStringLiteral("idx_%1_%2").arg(k.table, suffix);
        QStringList found;
        // The name filter leaves out the indexes that SQLite makes by itself for primary keys and
        // unique constraints, whose names start with sqlite_autoindex_.
        for (const auto& row : c().query("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                         "AND name LIKE 'idx_%' ORDER BY rowid",
                                         {k.table})) {
            found << row.valueAt(0).text();
        }
        EXPECT_EQ(found, expected) << k.table;
        total += int(found.size());
    }
    // The sum of the lists above over 19 tables, from 5 for job_requisitions to 4 for
    // talent_pools. Adding an index to any of them means changing both its list and this number.
    EXPECT_EQ(total, 91);
    // The two-column index covers the pair the sync reads by.
    EXPECT_EQ(c().queryValue("SELECT sql FROM sqlite_master WHERE name = 'idx_goals_sync_updated'")->text(),
              QStringLiteral("CREATE INDEX idx_goals_sync_updated ON goals (updated_at, deleted_at)"));
}

TEST_F(PeopleTalentTablesTest, EmptyCompanionsNameEveryRequiredField)
{
    using Check = std::function<QStringList(bool inserting)>;
    // Turns tables of different types into one common function type, so that they fit in a single
    // array. The table is captured by reference and must outlive the check, which holds because
    // db() keeps the table objects.
    auto checkOf = [](auto& table) -> Check {
        return [&table](bool inserting) {
            // A reference parameter makes decltype(table) a reference type, and CompanionType
            // cannot be looked up through that; hence remove_reference_t. The companion made here
            // has all slots absent, so every required field should be reported.
            return fieldsOf(
                table.validateIntegrity(typename std::remove_reference_t<decltype(table)>::CompanionType{}, inserting));
        };
    };
    const struct {
        const char* table;
        Check check;
        // In the order of the columns, and in the names of the companion fields rather than those
        // of the SQL columns. Fields with a default, such as status, are not listed because an
        // insert may leave them out.
        QStringList required;
    } cases[] = {
        {"job_requisitions", checkOf(db().jobRequisitions()), {"id", "positionId", "hiringManagerId"}},
        {"applications", checkOf(db().applications()), {"id", "requisitionId", "candidateId"}},
        {"interviews",
         checkOf(db().interviews()),
         {"id", "applicationId", "scheduledDate", "interviewType", "interviewerId"}},
        {"offers", checkOf(db().offers()), {"id", "applicationId"}},
        {"onboarding_checklists", checkOf(db().onboardingChecklists()), {"id", "name"}},
        {"onboarding_tasks", checkOf(db().onboardingTasks()), {"id", "employeeId", "checklistId", "title"}},
        {"calibration_sessions", checkOf(db().calibrationSessions()), {"id", "reviewCycleId", "name", "sessionDate"}},
        {"succession_plans", checkOf(db().successionPlans()), {"id", "positionId", "candidateId"}},
        {"career_paths", checkOf(db().careerPaths()), {"id", "fromJobId", "toJobId", "pathType"}},
        {"talent_pools", checkOf(db().talentPools()), {"id", "name"}},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(k.check(true), k.required) << k.table;
        // A partial update requires nothing.
        EXPECT_TRUE(k.check(false).isEmpty()) << k.table;
    }

    // The insert itself is refused before any SQL, naming the same fields.
    try {
        // Goes through the real insert, so the test also shows that insert runs the same check and
        // turns its result into an exception.
        db().interviews().insert(db::InterviewsCompanion{});
        FAIL() << "an empty interview was inserted";
    } catch (const sql::InvalidDataError& error) {
        // The names are picked out of the message text, so this also depends on how the error is
        // worded.
        EXPECT_EQ(missingIn(QString::fromUtf8(error.what())),
                  QStringList({"id", "applicationId", "scheduledDate", "interviewType", "interviewerId"}));
    }
    EXPECT_EQ(count("interviews"), 0);
}

// The counterpart to the empty companions: with everything else filled in, the error must name the
// one missing field and no other.
TEST_F(PeopleTalentTablesTest, OneMissingRequiredFieldIsNamedAlone)
{
    addRequisition("r1");
    addApplication("a1", "r1");
    addCycle("rc1");

    auto interview = db::InterviewsCompanion::insert("i1", "a1", at(kStart), "phone", "e2");
    // Assigning empty braces puts the slot back to absent. That is not the same as a present null,
    // which would be reported with a different reason.
    interview.scheduledDate = {};
    auto path = db::CareerPathsCompanion::insert("cp1", "j1", "j2", "promotion");
    path.pathType = {};
    auto session = db::CalibrationSessionsCompanion::insert("cs1", "rc1", "Q1 calibration", at(kStart));
    session.sessionDate = {};
    // No checklist c1 is stored in this test. That does not matter, because the missing title is
    // found before any SQL runs and the reference is never checked.
    auto task = db::OnboardingTasksCompanion::insert("t1", "e1", "c1", "Laptop");
    task.title = {};

    const struct {
        const char* table;
        std::function<void()> insert;
        const char* field;
    } cases[] = {
        {"interviews", [&] { db().interviews().insert(interview); }, "scheduledDate"},
        {"career_paths", [&] { db().careerPaths().insert(path); }, "pathType"},
        {"calibration_sessions", [&] { db().calibrationSessions().insert(session); }, "sessionDate"},
        {"onboarding_tasks", [&] { db().onboardingTasks().insert(task); }, "title"},
    };
    for (const auto& k : cases) {
        try {
            k.insert();
            // ADD_FAILURE records the problem and lets the loop go on to the next table, where
            // FAIL would leave the test at once.
            ADD_FAILURE() << k.table << " inserted without " << k.field;
        } catch (const sql::InvalidDataError& error) {
            EXPECT_EQ(missingIn(QString::fromUtf8(error.what())), QStringList({k.field})) << k.table;
        }
        EXPECT_EQ(count(k.table), 0) << k.table;
    }
}

TEST_F(PeopleTalentTablesTest, TablesWrittenOnlyBySyncRefuseRowsMissingNotNullColumns)
{
    // The parents used below are real, so a refusal cannot come from an unknown reference and must
    // come from the column left out.
    addCycle("rc1");
    addReview("rv1", "rc1");
    addSkill("s1");
    // Each statement leaves out exactly one required column: end_date for the goal,
    // review_period_end for the cycle, review_cycle_id for the review, rating for the rating, and
    // so on down to employee_id for the talent profile.
    const struct {
        const char* table;
        const char* sql;
    } cases[] = {
        {"goals", "INSERT INTO goals (id, employee_id, title, start_date) VALUES ('g1', 'e1', 'Ship', 0)"},
        {"review_cycles",
         "INSERT INTO review_cycles (id, name, cycle_type, start_date, end_date, review_period_start) "
         "VALUES ('rc2', 'H2', 'annual', 0, 1, 0)"},
        {"reviews", "INSERT INTO reviews (id, employee_id, reviewer_id, review_type) VALUES ('rv2', 'e1', 'e2', 'x')"},
        {"review_ratings", "INSERT INTO review_ratings (id, review_id, competency) VALUES ('rr1', 'rv1', 'Focus')"},
        {"feedback", "INSERT INTO feedback (id, employee_id, giver_id, feedback_type) VALUES ('f1', 'e1', 'e2', 'x')"},
        {"onboarding_documents", "INSERT INTO onboarding_documents (id, employee_id, name) VALUES ('d1', 'e1', 'ID')"},
        {"skills", "INSERT INTO skills (id, category) VALUES ('s2', 'Data')"},
        {"employee_skills", "INSERT INTO employee_skills (id, employee_id, skill_id) VALUES ('es1', 'e1', 's1')"},
        {"talent_profiles", "INSERT INTO talent_profiles (id, summary) VALUES ('tp1', 'Steady')"},
    };
    for (const auto& k : cases) {
        // The count is compared with its earlier value and not with zero, because review_cycles,
        // reviews and skills already hold the row added above.
        const qint64 before = count(k.table);
        EXPECT_TRUE(refusedByConstraint([&] { c().execute(k.sql); })) << k.table;
        EXPECT_EQ(count(k.table), before) << k.table;
    }
    // NULL is refused in a NOT NULL column that has a default, too.
    EXPECT_TRUE(refusedByConstraint([&] { c().execute("UPDATE review_cycles SET status = NULL WHERE id = 'rc1'"); }));
}

TEST_F(PeopleTalentTablesTest, RequisitionNumberIsOptionalButUnique)
{
    // Any number of requisitions may have no number.
    addRequisition("r1");
    // The second insert without a number is the point here: a unique index in SQLite treats NULLs
    // as different from one another, so r1 and r2 do not clash.
    addRequisition("r2");
    auto numbered = db::JobRequisitionsCompanion::insert("r3", "p1", "e2");
    numbered.requisitionNumber = QStringLiteral("REQ-250101-0001");
    db().jobRequisitions().insert(numbered);

    // The id r4 is new, so the only conflict is the number already held by r3.
    auto clash = db::JobRequisitionsCompanion::insert("r4", "p1", "e2");
    clash.requisitionNumber = QStringLiteral("REQ-250101-0001");
    EXPECT_TRUE(refusedByConstraint([&] { db().jobRequisitions().insert(clash); }));

    // Editing a requisition onto a number that another one holds is refused and
    // leaves both rows as they were.
    addApplication("a1", "r1");
    // Sets a new status together with the clashing number. If the refused update were applied in
    // part, the status would show it.
    db::JobRequisitionsCompanion edit;
    edit.id = QStringLiteral("r1");
    edit.requisitionNumber = QStringLiteral("REQ-250101-0001");
    edit.status = QStringLiteral("open");
    EXPECT_TRUE(refusedByConstraint([&] { db().jobRequisitions().updateByKey(edit); }));
    // The same edit as a whole row. Its id matches r1 while its number matches r3, so two
    // different rows are in conflict. An upsert that replaced every conflicting row would delete
    // r3; this one may only update on the key and must fail on the number.
    auto whole = db::JobRequisitionsCompanion::insert("r1", "p1", "e2");
    whole.requisitionNumber = edit.requisitionNumber;
    whole.status = edit.status;
    EXPECT_TRUE(refusedByConstraint([&] { db().jobRequisitions().upsert(whole); }));
    // Still the default status, so neither the partial nor the whole-row edit left a trace on r1.
    EXPECT_EQ(db().jobRequisitions().findByKey("r1")->status, QStringLiteral("draft"));
    EXPECT_EQ(db().jobRequisitions().findByKey("r3")->requisitionNumber, QStringLiteral("REQ-250101-0001"));
    // r1, r2 and r3 remain: r4 was refused, and the upsert removed nothing.
    EXPECT_EQ(count("job_requisitions"), 3);
    // The application on r1 would be gone, or would have blocked the write, if the upsert had
    // deleted and reinserted its requisition.
    EXPECT_EQ(count("applications"), 1);
}

// SQLite checks foreign keys only on connections where they are switched on, so this test covers
// that setting as well as the declarations in the schema.
TEST_F(PeopleTalentTablesTest, DeclaredReferencesRefuseUnknownParents)
{
    // One valid parent of each kind that the cases refer to.
    addRequisition("r1");
    addApplication("a1", "r1");
    addCycle("rc1");
    addReview("rv1", "rc1");
    addSkill("s1");
    addChecklist("c1");
    // Ids ending in 9 do not exist. Each write points at exactly one such parent and at real rows
    // elsewhere, so a passing case proves that one reference: a9 with r9 and e1 tests the
    // requisition, a9 with r1 and e9 the candidate.
    const struct {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"requisition position",
         [&] { db().jobRequisitions().insert(db::JobRequisitionsCompanion::insert("r9", "p9", "e1")); }},
        {"requisition manager",
         [&] { db().jobRequisitions().insert(db::JobRequisitionsCompanion::insert("r9", "p1", "e9")); }},
        {"application requisition",
         [&] { db().applications().insert(db::ApplicationsCompanion::insert("a9", "r9", "e1")); }},
        {"application candidate",
         [&] { db().applications().insert(db::ApplicationsCompanion::insert("a9", "r1", "e9")); }},
        {"interview application",
         [&] { db().interviews().insert(db::InterviewsCompanion::insert("i9", "a9", at(kStart), "phone", "e2")); }},
        {"interviewer",
         [&] { db().interviews().insert(db::InterviewsCompanion::insert("i9", "a1", at(kStart), "phone", "e9")); }},
        {"offer application", [&] { db().offers().insert(db::OffersCompanion::insert("o9", "a9")); }},
        {"task checklist",
         [&] { db().onboardingTasks().insert(db::OnboardingTasksCompanion::insert("t9", "e1", "c9", "Desk")); }},
        {"task employee",
         [&] { db().onboardingTasks().insert(db::OnboardingTasksCompanion::insert("t9", "e9", "c1", "Desk")); }},
        {"document employee",
         [&] {
             c().execute(
                 "INSERT INTO onboarding_documents (id, employee_id, document_type, name) VALUES ('d9', 'e9', 'x', "
                 "'y')");
         }},
        {"goal employee",
         [&] {
             c().execute(
                 "INSERT INTO goals (id, employee_id, title, start_date, end_date) VALUES ('g9', 'e9', 't', 0, 1)");
         }},
        {"review cycle", [&] { addReview("rv9", "rc9"); }},
        {"rating review",
         [&] {
             c().execute(
                 "INSERT INTO review_ratings (id, review_id, competency, rating) VALUES ('rr9', 'rv9', 'x', 1.0)");
         }},
        {"feedback giver",
         [&] {
             c().execute(
                 "INSERT INTO feedback (id, employee_id, giver_id, feedback_type, content) VALUES ('f9', 'e1', 'e9', "
                 "'x', 'y')");
         }},
        {"calibration cycle",
         [&] {
             db().calibrationSessions().insert(db::CalibrationSessionsCompanion::insert("cs9", "rc9", "n", at(kStart)));
         }},
        {"employee skill",
         [&] {
             c().execute(
                 "INSERT INTO employee_skills (id, employee_id, skill_id, proficiency_level) VALUES ('es9', 'e1', "
                 "'s9', 'x')");
         }},
        {"talent profile employee",
         [&] { c().execute("INSERT INTO talent_profiles (id, employee_id) VALUES ('tp9', 'e9')"); }},
        {"succession position",
         [&] { db().successionPlans().insert(db::SuccessionPlansCompanion::insert("sp9", "p9", "e1")); }},
        {"succession candidate",
         [&] { db().successionPlans().insert(db::SuccessionPlansCompanion::insert("sp9", "p1", "e9")); }},
        {"career path from",
         [&] { db().careerPaths().insert(db::CareerPathsCompanion::insert("cp9", "j9", "j2", "lateral")); }},
        {"career path to",
         [&] { db().careerPaths().insert(db::CareerPathsCompanion::insert("cp9", "j1", "j9", "lateral")); }},
    };
    // A refused write stores nothing, so the same new id can be used in several cases, as r9 is
    // for the position and the manager.
    for (const auto& k : cases)
        EXPECT_TRUE(refusedByConstraint(k.write)) << k.what;

    // Ids that the tables keep without a declared reference may name rows that are not stored here.
    auto offer = db::OffersCompanion::insert("o1", "a1");
    // extendedById has no declared reference, so an offer can name an employee whose row has not
    // arrived. Adding a foreign key here would make this insert fail.
    offer.extendedById = QStringLiteral("e-remote");
    db().offers().insert(offer);
    auto pool = db::TalentPoolsCompanion::insert("tp1", "Leaders");
    // The list of employees is kept as JSON text in one column, so the database cannot check the
    // ids inside it. The text must come back exactly as it was written.
    pool.employeeIds = QStringLiteral(R"(["e-remote","e1"])");
    db().talentPools().insert(pool);
    // The employee must exist, but the review cycle and the parent goal need not. Goals can thus
    // be stored before the rows they point to.
    c().execute(
        "INSERT INTO goals (id, employee_id, review_cycle_id, parent_goal_id, title, start_date, end_date) "
        "VALUES ('g1', 'e1', 'rc-remote', 'g-remote', 'Grow', 0, 1)");
    // verified_by is free of a reference too, while skill_id in the same row is checked.
    c().execute(
        "INSERT INTO employee_skills (id, employee_id, skill_id, proficiency_level, verified_by) "
        "VALUES ('es1', 'e1', 's1', 'basic', 'e-remote')");
    EXPECT_EQ(db().goals().findByKey("g1")->parentGoalId, QStringLiteral("g-remote"));
    EXPECT_EQ(db().talentPools().findByKey("tp1")->employeeIds, QStringLiteral(R"(["e-remote","e1"])"));
}

TEST_F(PeopleTalentTablesTest, ReferencedRowsCannotBeRemovedButCanBeSoftDeleted)
{
    // Builds a child for every parent tested below, since a delete is refused only while some row
    // still points at the parent.
    addRequisition("r1");
    addApplication("a1", "r1");
    db().interviews().insert(db::InterviewsCompanion::insert("i1", "a1", at(kStart), "onsite", "e2"));
    addChecklist("c1");
    db().onboardingTasks().insert(db::OnboardingTasksCompanion::insert("t1", "e1", "c1", "Badge"));
    addCycle("rc1");
    addReview("rv1", "rc1");
    c().execute("INSERT INTO review_ratings (id, review_id, competency, rating) VALUES ('rr1', 'rv1', 'x', 3.0)");
    addSkill("s1");
    c().execute(
        "INSERT INTO employee_skills (id, employee_id, skill_id, proficiency_level) "
        "VALUES ('es1', 'e1', 's1', 'basic')");
    db().careerPaths().insert(db::CareerPathsCompanion::insert("cp1", "j1", "j2", "promotion"));

    // The job j2 is held by the career path, and the employee e2 by the interview, the review and
    // the requisition. The other six are held by the rows added above.
    const struct {
        const char* table;
        const char* id;
    } parents[] = {
        {"job_requisitions", "r1"},
        {"applications", "a1"},
        {"onboarding_checklists", "c1"},
        {"review_cycles", "rc1"},
        {"reviews", "rv1"},
        {"skills", "s1"},
        {"jobs", "j2"},
        {"employees", "e2"},
    };
    for (const auto& p : parents) {
        // A table name cannot be bound as a parameter, so it is joined into the statement from the
        // fixed list; the id is bound as usual.
        const std::string table = p.table;
        EXPECT_TRUE(refusedByConstraint([&] { c().execute("DELETE FROM " + table + " WHERE id = ?", {p.id}); }))
            << p.table;
        // Setting deleted_at leaves the row and its key in place, so no reference breaks and
        // exactly one row changes. This is how a referenced row can be retired.
        EXPECT_EQ(c().execute("UPDATE " + table + " SET deleted_at = 1 WHERE id = ?", {p.id}), 1) << p.table;
    }
    // One row in each of the five child tables: neither the refused deletes nor the soft deletes
    // cascaded.
    EXPECT_EQ(count("interviews") + count("onboarding_tasks") + count("review_ratings") + count("employee_skills") +
                  count("career_paths"),
              5);

    // Removed from the leaves up, the chain goes.
    EXPECT_EQ(db().interviews().deleteByKey("i1"), 1);
    // Works only after the interview is gone, and the requisition only after the application. The
    // order also shows that deleteByKey finds rows whose deleted_at is already set.
    EXPECT_EQ(db().applications().deleteByKey("a1"), 1);
    EXPECT_EQ(db().jobRequisitions().deleteByKey("r1"), 1);
}

// A refused write names the value set and every failing field with its reason,
// in column order; NULL in a NOT NULL column fails even where the column has a
// default, on inserts and updates alike, and before any SQL runs.
TEST_F(PeopleTalentTablesTest, RefusedWritesNameTheValueSetAndEachFailure)
{
    // The two reasons are matched word for word. This one is for a required field that is absent;
    // the next is for a field that is present but null.
    const QString required = QStringLiteral("This value was required, but isn't present");
    const QString notNull = QStringLiteral(
        "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");

    // One optional field is set so that the message has something to show: the text form of the
    // companion is part of the error.
    db::TalentPoolsCompanion pool;
    pool.description = std::optional<QString>(QStringLiteral("Leaders"));
    try {
        db().talentPools().insert(pool);
        FAIL() << "a talent pool without id and name was inserted";
    } catch (const sql::InvalidDataError& error) {
        // The message has a heading line with the companion's text, then one bullet line per
        // failure. Each line ends with a line break, the last one included.
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("Sorry, ") + pool.toString() + QStringLiteral(" cannot be used for that because: \n") +
                      QStringLiteral("\u2022 id: ") + required + QLatin1Char('\n') + QStringLiteral("\u2022 name: ") +
                      required + QLatin1Char('\n'));
    }
    EXPECT_EQ(count("talent_pools"), 0);
    // The same failures without the exception, as one "field: reason" text each and without
    // bullets.
    EXPECT_EQ(db().talentPools().validateIntegrity(pool, true),
              QStringList({QStringLiteral("id: ") + required, QStringLiteral("name: ") + required}));

    // A default-constructed value stands for SQL NULL.
    const sql::SqlValue null;
    const struct {
        const char* what;
        // Keys here are SQL column names, while the failures come back with field names: a missing
        // candidate_id is reported as candidateId.
        sql::ColumnValues values;
        // Decides whether absent columns matter. An absent required column fails only on an
        // insert, whereas a NULL in a NOT NULL column fails either way.
        bool inserting;
        // Empty means the write is accepted. In the insert with a NULL id and no candidate, two
        // failures are expected: status is absent as well, but its default covers it, and
        // position_id is given.
        QStringList failures;  // "field: reason" in column order
    } cases[] = {
        {"update with NULL status", {{"status", null}}, false, {QStringLiteral("status: ") + notNull}},
        {"insert with NULL status",
         {{"id", QStringLiteral("sp1")}, {"position_id", QStringLiteral("p1")}, {"candidate_id", QStringLiteral("e1")},
          {"status", null}},
         true,
         {QStringLiteral("status: ") + notNull}},
        {"insert with NULL id and no candidate",
         {{"id", null}, {"position_id", QStringLiteral("p1")}},
         true,
         {QStringLiteral("id: ") + notNull, QStringLiteral("candidateId: ") + required}},
        {"update of the sync columns only", {{"updated_at", qint64(kEnd)}, {"is_pushed", qint64(0)}}, false, {}},
        {"NULL in a nullable column", {{"notes", null}}, false, {}},
    };
    for (const auto& k : cases) {
        QStringList got;
        // integrityFailures gives field and reason as a pair; they are joined here so that a
        // mismatch prints as readable text.
        for (const auto& [field, reason] : db::SuccessionPlansTable::integrityFailures(k.values, k.inserting))
            got << field + QStringLiteral(": ") + reason;
        EXPECT_EQ(got, k.failures) << k.what;
    }

    // Tables without a companion check their writes as well.
    const auto feedback = db::FeedbackTable::integrityFailures({{"is_pushed", null}}, false);
    // The size must hold before feedback[0] is read. A single failure also shows that the update
    // does not ask for the absent required columns.
    ASSERT_EQ(feedback.size(), 1u);
    EXPECT_EQ(feedback[0].first, QStringLiteral("isPushed"));
}

}  // namespace
