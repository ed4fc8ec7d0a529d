// Rows of the recruiting, onboarding, performance and talent tables: defaults
// of minimal inserts, whole-row and partial edits, joins with table prefixes,
// equality, text forms, boolean checks and alias copies.
#include "tests/data/tables/people_talent_fixture.h"

#include "base/sqlite/result_row.h"
#include "base/sqlite/sql_error.h"
#include "app/data/tables/people_performance_tables.h"
#include "app/data/tables/people_recruiting_tables.h"
#include "app/data/tables/people_talent_tables.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::test;

namespace {

using PeopleTalentTablesTest = PeopleTalentFixture;

// A JSON document has to have an array or an object at its top, so the single value is wrapped in
// a one-element array first. The status draft comes out as ["draft"] and a flag as [false], which
// keeps text, numbers and booleans apart in a failure message.
std::string jsonText(const QJsonValue& value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

// Every field that is not named below reads back null.
struct TalentRowsDefaultsCase {
    // Only labels failures; the row itself is reached through insertAndRead.
    const char* table;
    // Writes one row and returns it as JSON. It has to do both, because expectDefaults reads the
    // clock straight after the call and takes that as the upper bound for the row's time stamps.
    std::function<QJsonObject()> insertAndRead;
    // Keys are the JSON names, such as positionId, not the column names. A field with a value
    // belongs here even when the insert supplied it, since whatever is left out of both this
    // object and nowFields must be null.
    QJsonObject values;     // fields with their expected non-null values
    QStringList nowFields;  // fields that hold the time of the insert
};

// Checks a row from both sides: each expected value must be in the row, and each remaining field
// of the row must be a fresh time stamp or null. A new column with a default therefore fails here
// until the case lists it. The caller takes `before` ahead of the insert, in whole seconds.
void expectDefaults(const TalentRowsDefaultsCase& k, qint64 before)
{
    const QJsonObject row = k.insertAndRead();
    // Read after the insert has returned, so the database cannot have stamped the row later than
    // this unless the clock is set back.
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    // Goes by the expected keys rather than the row's, so a field that toJson leaves out is caught
    // too: looking it up gives an undefined value, which equals none of the expected ones.
    for (auto it = k.values.begin(); it != k.values.end(); ++it) {
        EXPECT_EQ(row.value(it.key()), it.value()) << k.table << "." << it.key().toStdString() << " is "
                                                   << jsonText(row.value(it.key())) << ", not " << jsonText(it.value());
    }
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (k.values.contains(it.key()))
            continue;
        // The time of the insert cannot be known exactly, so these fields are held to a window
        // instead of a value.
        if (k.nowFields.contains(it.key())) {
            const qint64 ms = qint64(it.value().toDouble());
            // JSON carries milliseconds while the columns hold whole seconds, so the last three
            // digits must be zero. A stamp of 1700000000 seconds reads as 1700000000000 here; one
            // taken with milliseconds would leave a remainder.
            EXPECT_EQ(ms % 1000, 0) << k.table << "." << it.key().toStdString();
            // Both bounds are inclusive, because the insert often falls in the same second as one
            // or both clock readings.
            EXPECT_GE(ms / 1000, before) << k.table << "." << it.key().toStdString();
            EXPECT_LE(ms / 1000, after) << k.table << "." << it.key().toStdString();
        } else {
            EXPECT_TRUE(it.value().isNull())
                << k.table << "." << it.key().toStdString() << " is " << jsonText(it.value());
        }
    }
}

// Each companion is built from its required arguments alone, so every other non-null value in the
// expected sets has to come from a default.
TEST_F(PeopleTalentTablesTest, CompanionsWithOnlyRequiredFieldsTakeTheDefaults)
{
    // These parents must be stored before the cases run, as the children's references are
    // enforced. They have ids of their own (r0, a0, c0) so that no case relies on a row that
    // another case inserts. The position p1, the employees e1 and e2 and the jobs j1 and j2 are
    // expected to be there already.
    addRequisition("r0");
    addApplication("a0", "r0");
    addCycle("rc1");
    addChecklist("c0");
    const QStringList stamps = {"createdAt", "updatedAt"};
    // Taken once for the whole list. Later cases get a slightly wider window, but the lower bound
    // still holds for each of them.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // The lambdas are only stored here; nothing is inserted until the loop at the end calls them
    // one by one. They capture by reference, which is fine because they do not outlive the test
    // body.
    const TalentRowsDefaultsCase cases[] = {
        {"job_requisitions",
         [&] {
             db().jobRequisitions().insert(db::JobRequisitionsCompanion::insert("r1", "p1", "e2"));
             return db().jobRequisitions().findByKey("r1")->toJson();
         },
         {{"id", "r1"}, {"positionId", "p1"}, {"hiringManagerId", "e2"}, {"status", "draft"}, {"isPushed", false}},
         stamps},
        {"applications",
         [&] {
             // Applications have a third stamped field: stageDate starts at the time of the insert
             // along with createdAt and updatedAt, so this case lists its own time fields instead
             // of using stamps.
             db().applications().insert(db::ApplicationsCompanion::insert("a1", "r0", "e1"));
             return db().applications().findByKey("a1")->toJson();
         },
         {{"id", "a1"}, {"requisitionId", "r0"}, {"candidateId", "e1"}, {"stage", "applied"}, {"isPushed", false}},
         {"stageDate", "createdAt", "updatedAt"}},
        {"interviews",
         [&] {
             // The date goes in as a DateTime built from kStart seconds and comes back in JSON as
             // milliseconds, hence kStart * 1000 in the expected values. The cast to double is
             // needed because JSON numbers are compared as doubles here.
             db().interviews().insert(db::InterviewsCompanion::insert("i1", "a0", at(kStart), "video", "e2"));
             return db().interviews().findByKey("i1")->toJson();
         },
         {{"id", "i1"},
          {"applicationId", "a0"},
          {"scheduledDate", double(kStart * 1000)},
          {"interviewType", "video"},
          {"interviewerId", "e2"},
          {"status", "scheduled"},
          {"isPushed", false}},
         stamps},
        {"offers",
         [&] {
             db().offers().insert(db::OffersCompanion::insert("o1", "a0"));
             return db().offers().findByKey("o1")->toJson();
         },
         {{"id", "o1"}, {"applicationId", "a0"}, {"status", "pending"}, {"isPushed", false}},
         stamps},
        {"onboarding_checklists",
         [&] {
             // isActive is the one flag in this test that defaults to true; isPushed starts false,
             // as in the other tables.
             db().onboardingChecklists().insert(db::OnboardingChecklistsCompanion::insert("c1", "Starters"));
             return db().onboardingChecklists().findByKey("c1")->toJson();
         },
         {{"id", "c1"}, {"name", "Starters"}, {"isActive", true}, {"isPushed", false}},
         stamps},
        {"onboarding_tasks",
         [&] {
             // Besides the status, sortOrder has a default of its own: a task that gives no
             // position reads back 0 rather than null.
             db().onboardingTasks().insert(db::OnboardingTasksCompanion::insert("t1", "e1", "c0", "Laptop"));
             return db().onboardingTasks().findByKey("t1")->toJson();
         },
         {{"id", "t1"},
          {"employeeId", "e1"},
          {"checklistId", "c0"},
          {"title", "Laptop"},
          {"status", "pending"},
          {"sortOrder", 0},
          {"isPushed", false}},
         stamps},
        {"calibration_sessions",
         [&] {
             // Uses kEnd where the interview uses kStart, so the two date checks do not rest on
             // the same number.
             db().calibrationSessions().insert(
                 db::CalibrationSessionsCompanion::insert("cs1", "rc1", "Q1 calibration", at(kEnd)));
             return db().calibrationSessions().findByKey("cs1")->toJson();
         },
         {{"id", "cs1"},
          {"reviewCycleId", "rc1"},
          {"name", "Q1 calibration"},
          {"sessionDate", double(kEnd * 1000)},
          {"status", "scheduled"},
          {"isPushed", false}},
         stamps},
        {"succession_plans",
         [&] {
             db().successionPlans().insert(db::SuccessionPlansCompanion::insert("sp1", "p1", "e1"));
             return db().successionPlans().findByKey("sp1")->toJson();
         },
         {{"id", "sp1"}, {"positionId", "p1"}, {"candidateId", "e1"}, {"status", "identified"}, {"isPushed", false}},
         stamps},
        {"career_paths",
         [&] {
             // Both ends of the path are references to jobs, so j1 and j2 must both exist. The
             // path type is required and has no default.
             db().careerPaths().insert(db::CareerPathsCompanion::insert("cp1", "j1", "j2", "promotion"));
             return db().careerPaths().findByKey("cp1")->toJson();
         },
         {{"id", "cp1"}, {"fromJobId", "j1"}, {"toJobId", "j2"}, {"pathType", "promotion"}, {"isPushed", false}},
         stamps},
        {"talent_pools",
         [&] {
             db().talentPools().insert(db::TalentPoolsCompanion::insert("tp1", "Leaders"));
             return db().talentPools().findByKey("tp1")->toJson();
         },
         {{"id", "tp1"}, {"name", "Leaders"}, {"isPushed", false}},
         stamps},
    };
    for (const auto& k : cases)
        expectDefaults(k, before);
}

// These rows are written with plain SQL, without a companion in between. The statuses, flags and
// time stamps that the statements leave out must therefore be filled in by the table definitions
// themselves.
TEST_F(PeopleTalentTablesTest, SyncRowsWithOnlyNotNullColumnsTakeTheDefaults)
{
    // Parents for the review, rating and skill cases. The ids rc0 and rv0 leave rc1 and rv1 free
    // for the cases that insert a cycle and a review of their own.
    addCycle("rc0");
    addReview("rv0", "rc0");
    addSkill("s0");
    const QStringList stamps = {"createdAt", "updatedAt"};
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const TalentRowsDefaultsCase cases[] = {
        {"goals",
         [&] {
             // The dates are bound as raw seconds, the form the column stores, and the mapping
             // turns them into milliseconds for JSON. currentValue defaults to 0.0 while
             // targetValue is not listed and so must be null: a goal without a target is not a
             // goal with target zero.
             c().execute(
                 "INSERT INTO goals (id, employee_id, title, start_date, end_date) "
                 "VALUES ('g1', 'e1', 'Ship', ?, ?)",
                 {kStart, kEnd});
             return db().goals().findByKey("g1")->toJson();
         },
         {{"id", "g1"},
          {"employeeId", "e1"},
          {"title", "Ship"},
          {"status", "active"},
          {"currentValue", 0.0},
          {"startDate", double(kStart * 1000)},
          {"endDate", double(kEnd * 1000)},
          {"isPushed", false}},
         stamps},
        {"review_cycles",
         [&] {
             // The helper supplies the name, type and dates, so the expected values follow what it
             // writes. Changing the helper's row means changing this list as well.
             addCycle("rc1");
             return db().reviewCycles().findByKey("rc1")->toJson();
         },
         {{"id", "rc1"},
          {"name", "H1"},
          {"cycleType", "annual"},
          {"startDate", double(kStart * 1000)},
          {"endDate", double(kEnd * 1000)},
          {"reviewPeriodStart", double(kStart * 1000)},
          {"reviewPeriodEnd", double(kEnd * 1000)},
          {"status", "draft"},
          {"isPushed", false}},
         stamps},
        {"reviews",
         [&] {
             addReview("rv1", "rc0");
             return db().reviews().findByKey("rv1")->toJson();
         },
         {{"id", "rv1"},
          {"employeeId", "e1"},
          {"reviewCycleId", "rc0"},
          {"reviewerId", "e2"},
          {"reviewType", "annual"},
          {"status", "draft"},
          {"isPushed", false}},
         stamps},
        {"review_ratings",
         [&] {
             // A rating of 4.5 has an exact binary form, so the comparison can be exact and needs
             // no tolerance.
             c().execute(
                 "INSERT INTO review_ratings (id, review_id, competency, rating) "
                 "VALUES ('rr1', 'rv0', 'Focus', 4.5)");
             return db().reviewRatings().findByKey("rr1")->toJson();
         },
         {{"id", "rr1"}, {"reviewId", "rv0"}, {"competency", "Focus"}, {"rating", 4.5}, {"isPushed", false}},
         stamps},
        {"feedback",
         [&] {
             c().execute(
                 "INSERT INTO feedback (id, employee_id, giver_id, feedback_type, content) "
                 "VALUES ('f1', 'e1', 'e2', 'praise', 'Great demo')");
             return db().feedback().findByKey("f1")->toJson();
         },
         {{"id", "f1"},
          {"employeeId", "e1"},
          {"giverId", "e2"},
          {"feedbackType", "praise"},
          {"content", "Great demo"},
          {"isAnonymous", false},
          {"isPublic", false},
          {"isPushed", false}},
         stamps},
        {"onboarding_documents",
         [&] {
             c().execute(
                 "INSERT INTO onboarding_documents (id, employee_id, document_type, name) "
                 "VALUES ('d1', 'e1', 'passport', 'Passport')");
             return db().onboardingDocuments().findByKey("d1")->toJson();
         },
         {{"id", "d1"},
          {"employeeId", "e1"},
          {"documentType", "passport"},
          {"name", "Passport"},
          {"status", "pending"},
          {"isPushed", false}},
         stamps},
        {"employee_skills",
         [&] {
             // proficiency_score is optional; it is given here to show that a fractional value
             // survives the round trip. The level is the column that must be present.
             c().execute(
                 "INSERT INTO employee_skills (id, employee_id, skill_id, proficiency_level, "
                 "proficiency_score) VALUES ('es1', 'e1', 's0', 'expert', 3.5)");
             return db().employeeSkills().findByKey("es1")->toJson();
         },
         {{"id", "es1"},
          {"employeeId", "e1"},
          {"skillId", "s0"},
          {"proficiencyLevel", "expert"},
          {"proficiencyScore", 3.5},
          {"isPushed", false}},
         stamps},
        {"talent_profiles",
         [&] {
             // The smallest row of the list: a profile needs only its id and its employee, and all
             // descriptive fields stay null.
             c().execute("INSERT INTO talent_profiles (id, employee_id) VALUES ('tp1', 'e1')");
             return db().talentProfiles().findByKey("tp1")->toJson();
         },
         {{"id", "tp1"}, {"employeeId", "e1"}, {"isPushed", false}},
         stamps},
    };
    for (const auto& k : cases)
        expectDefaults(k, before);
}

// An upsert on an existing key has to change the row in place. If it deleted and reinserted the
// checklist, the reference from the task would block the write or the task could be lost, and
// createdAt would start afresh.
TEST_F(PeopleTalentTablesTest, WholeRowEditOfAChecklistKeepsItsTasks)
{
    addChecklist("c1");
    db().onboardingTasks().insert(db::OnboardingTasksCompanion::insert("t1", "e1", "c1", "Badge"));
    // A copy taken before the edit; without it the kept createdAt could not be told from a newly
    // stamped one.
    const db::OnboardingChecklist stored = *db().onboardingChecklists().findByKey("c1");

    // The factory fills only id and name. The four assignments below add the other edited fields,
    // while createdAt stays absent on purpose.
    auto edit = db::OnboardingChecklistsCompanion::insert("c1", "Engineers");
    edit.role = QStringLiteral("engineering");
    edit.isActive = false;
    edit.updatedAt = at(kEnd);
    edit.isPushed = false;
    db().onboardingChecklists().upsert(edit);

    const db::OnboardingChecklist now = *db().onboardingChecklists().findByKey("c1");
    EXPECT_EQ(now.name, QStringLiteral("Engineers"));
    EXPECT_EQ(now.role, QStringLiteral("engineering"));
    EXPECT_FALSE(now.isActive);
    EXPECT_EQ(now.updatedAt, at(kEnd));
    EXPECT_EQ(now.createdAt, stored.createdAt);  // absent from the edit, so kept
    EXPECT_EQ(count("onboarding_tasks"), 1);
}

TEST_F(PeopleTalentTablesTest, PartialUpdatesWriteOnlyTheirSlots)
{
    addRequisition("r1");
    addApplication("a1", "r1");
    db().offers().insert(db::OffersCompanion::insert("o1", "a1"));
    // The whole row is copied so that the final comparison covers the fields the edit does not
    // mention.
    const db::Offer before = *db().offers().findByKey("o1");

    // A default-constructed companion has every slot absent. Only the slots assigned below take
    // part in the update, and id serves as the key that updateByKey looks for.
    db::OffersCompanion move;
    move.id = QStringLiteral("o1");
    move.status = QStringLiteral("extended");
    move.updatedAt = at(kEnd);
    move.isPushed = false;
    // With false for inserting, the missing applicationId is no failure, although an insert would
    // need it.
    EXPECT_TRUE(db().offers().validateIntegrity(move, false).isEmpty());
    QStringList written;
    // toColumns skips absent slots and gives the SQL names, so updatedAt appears as updated_at.
    // The exact list shows that no absent slot slips through as a NULL that would wipe stored
    // data.
    for (const auto& column : move.toColumns())
        written << column.name;
    EXPECT_EQ(written, QStringList({"id", "status", "updated_at", "is_pushed"}));
    EXPECT_EQ(db().offers().updateByKey(move), 1);

    // isPushed is written too, but it was already false by default, so only status and updatedAt
    // differ from the copy.
    db::Offer expected = before;
    expected.status = QStringLiteral("extended");
    expected.updatedAt = at(kEnd);
    EXPECT_EQ(*db().offers().findByKey("o1"), expected);

    // An update with nothing present changes nothing.
    EXPECT_EQ(db().offers().update(db::OffersCompanion{}, "id = ?", {"o1"}), 0);
}

TEST_F(PeopleTalentTablesTest, RecruitingChainReadsBackThroughAJoinWithPrefixes)
{
    auto requisition = db::JobRequisitionsCompanion::insert("r1", "p1", "e2");
    requisition.requisitionNumber = QStringLiteral("REQ-250101-0007");
    db().jobRequisitions().insert(requisition);
    addApplication("a1", "r1");
    // The scheduled time carries 750 extra milliseconds. The column keeps whole seconds, so kStart
    // * 1000 + 750 must read back as plain kStart, cut down and not rounded up.
    auto interview = db::InterviewsCompanion::insert(
        "i1", "a1", sql::DateTime::fromMSecsSinceEpoch(kStart * 1000 + 750), "panel", "e2");
    interview.rating = qint64(4);
    db().interviews().insert(interview);

    // Both tables have columns such as id and is_pushed, so the selected names need a table prefix
    // to stay apart in one result row. Passing both texts to a single arg call replaces %1 and %2
    // together, so nothing in the first text is taken for a placeholder.
    const QString joinSql = QStringLiteral(
                                "SELECT %1, %2 FROM interviews JOIN applications ON applications.id = "
                                "interviews.application_id WHERE interviews.id = ?")
                                .arg(db().interviews().selectColumnsSql(), db().applications().selectColumnsSql());
    const auto rows = c().query(joinSql.toStdString(), {"i1"});
    // Has to be an ASSERT: the next lines read rows[0], which does not exist in an empty result.
    ASSERT_EQ(rows.size(), 1u);
    // The prefix must be the name used by selectColumnsSql, here the plain table name. Two maps
    // over the same row then pick out two different entities.
    const db::Interview readInterview = db().interviews().map(rows[0], "interviews");
    const db::Application readApplication = db().applications().map(rows[0], "applications");
    EXPECT_EQ(readInterview, *db().interviews().findByKey("i1"));
    EXPECT_EQ(readApplication, *db().applications().findByKey("a1"));
    EXPECT_EQ(readApplication.requisitionId, QStringLiteral("r1"));
    // Stored as whole seconds, read back as local time; the rating stays an integer.
    EXPECT_EQ(readInterview.scheduledDate, at(kStart));
    EXPECT_EQ(readInterview.toJson().value("rating").toVariant().toLongLong(), 4);

    // Without the prefix the keys are not found, and the first non-null column fails.
    EXPECT_THROW((void)db().interviews().map(rows[0]), sql::MappingError);
}

TEST_F(PeopleTalentTablesTest, RowEqualityAndTextForms)
{
    addCycle("rc1");
    c().execute(
        "INSERT INTO goals (id, employee_id, review_cycle_id, title, start_date, end_date) "
        "VALUES ('g1', 'e1', 'rc1', 'Ship', ?, ?)",
        {kStart, kEnd});
    // Two separate reads give two independent objects, so the equality below compares contents and
    // not identity.
    const db::Goal first = *db().goals().findByKey("g1");
    const db::Goal second = *db().goals().findByKey("g1");
    EXPECT_EQ(first, second);
    // Equal rows must hash alike, or containers that look rows up by hash would miss them.
    EXPECT_EQ(first.hashCode(), second.hashCode());

    // Pairs that a loose comparison would treat as equal. Null must differ from 0.0 and from empty
    // text, and a date must differ when only its UTC or local form changes, even though the
    // instant is the same.
    const struct {
        const char* what;
        std::function<void(db::Goal&)> change;
    } differences[] = {
        {"only isPushed", [](db::Goal& g) { g.isPushed = true; }},
        {"null target against 0.0", [](db::Goal& g) { g.targetValue = 0.0; }},
        {"same instant in UTC", [](db::Goal& g) { g.startDate = g.startDate.toUtc(); }},
        {"empty text against null", [](db::Goal& g) { g.description = QString(""); }},
    };
    for (const auto& d : differences) {
        // Each round starts from a fresh copy, so every difference is tested alone.
        db::Goal changed = first;
        d.change(changed);
        EXPECT_NE(changed, first) << d.what;
    }
    // NaN is unequal to itself, and row equality follows that: a row holding one does not equal
    // even its own copy.
    db::Goal nan = first;
    nan.currentValue = std::numeric_limits<double>::quiet_NaN();
    const db::Goal nanCopy = nan;
    EXPECT_NE(nan, nanCopy);

    db::FeedbackData feedback;
    feedback.id = QStringLiteral("f1");
    feedback.employeeId = QStringLiteral("e1");
    feedback.giverId = QStringLiteral("e2");
    feedback.feedbackType = QStringLiteral("praise");
    feedback.content = QStringLiteral("Thanks");
    EXPECT_TRUE(feedback.toString().startsWith(QLatin1String("FeedbackData(id: f1, remoteId: null, employeeId: e1, ")));
    // The two stamps are taken from the object itself because their default values are not fixed
    // numbers. The text lists the fields in column order and writes a missing value as null.
    EXPECT_TRUE(feedback.toString().endsWith(QLatin1String("isAnonymous: false, isPublic: false, createdAt: ") +
                                             feedback.createdAt.toString() + QLatin1String(", updatedAt: ") +
                                             feedback.updatedAt.toString() +
                                             QLatin1String(", deletedAt: null, isPushed: false)")));

    // Companions: present null differs from absent; the text form ends with rowid.
    db::TalentPoolsCompanion withNull;
    // The assigned value is an empty optional, which makes the slot present with a null inside. It
    // means "write NULL to this column", whereas an untouched slot means "leave the column alone".
    withNull.description = std::optional<QString>();
    EXPECT_NE(withNull, db::TalentPoolsCompanion{});
    // One present slot gives one column, even though its value is null.
    EXPECT_EQ(withNull.toColumns().size(), 1u);
    EXPECT_TRUE(withNull.toColumns()[0].value.isNull());
    db::OnboardingTasksCompanion onlyId;
    onlyId.id = QStringLiteral("t1");
    const QString text = onlyId.toString();
    EXPECT_TRUE(text.startsWith(QLatin1String("OnboardingTasksCompanion(id: Value(t1), remoteId: Value.absent(), ")));
    EXPECT_TRUE(text.endsWith(QLatin1String("isPushed: Value.absent(), rowid: Value.absent())")));
    // All slots but id are absent, rowid included, so the companion has 19 slots in all. A new
    // column in onboarding_tasks raises this number.
    EXPECT_EQ(text.count(QLatin1String("Value.absent()")), 18);
}

TEST_F(PeopleTalentTablesTest, BooleanColumnsHoldOnlyZeroOrOne)
{
    addChecklist("c1");
    // Column types in SQLite do not refuse a 2, so a constraint on each flag has to. The other
    // values in each statement are valid, with e1 and e2 as known employees, which leaves the flag
    // as the one reason for a refusal.
    const char* writes[] = {
        "UPDATE onboarding_checklists SET is_active = 2 WHERE id = 'c1'",
        "UPDATE onboarding_checklists SET is_pushed = -1 WHERE id = 'c1'",
        "INSERT INTO feedback (id, employee_id, giver_id, feedback_type, content, is_public) "
        "VALUES ('f1', 'e1', 'e2', 'x', 'y', 2)",
        "INSERT INTO feedback (id, employee_id, giver_id, feedback_type, content, is_anonymous) "
        "VALUES ('f2', 'e1', 'e2', 'x', 'y', 2)",
    };
    for (const char* write : writes)
        EXPECT_TRUE(refusedByConstraint([&] { c().execute(write); })) << write;
    // The checklist still has its default of true, so a refused update left the stored flag alone.
    EXPECT_TRUE(db().onboardingChecklists().findByKey("c1")->isActive);
    EXPECT_EQ(count("feedback"), 0);
}

TEST_F(PeopleTalentTablesTest, AliasCopiesNameExcludedAndKeepTheEntityName)
{
    db::CalibrationSessionsTable& table = db().calibrationSessions();
    // SQLite uses the name excluded for the incoming row inside ON CONFLICT DO UPDATE. An alias
    // with that name lets the same table description refer to the new values.
    const db::CalibrationSessionsTable excluded = table.createAlias(QStringLiteral("excluded"));
    EXPECT_EQ(excluded.aliasedName(), QStringLiteral("excluded"));
    EXPECT_EQ(excluded.entityName(), QStringLiteral("calibration_sessions"));
    // Making the alias must not rename the shared table object, which other callers get from db()
    // as well.
    EXPECT_EQ(table.aliasedName(), QStringLiteral("calibration_sessions"));
    // Equality takes the alias into account: the same entity under another name is a different
    // table, while two separately made copies with the same alias are equal.
    EXPECT_FALSE(excluded == table);
    EXPECT_TRUE(excluded == table.createAlias(QStringLiteral("excluded")));
    // The database hands out one table object per table.
    EXPECT_EQ(&db().calibrationSessions(), &table);
}

}  // namespace
