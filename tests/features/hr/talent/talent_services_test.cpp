// The performance and talent services on a real business file: progress and
// pace of goals (with the local calendar across a clock change), the reads in
// the order of the active employees, and the writes of sessions, pools,
// paths and plans, including what an edit must keep.
#include "app/features/hr/services/calibration_service.h"
#include "app/features/hr/services/career_path_service.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/feedback_service.h"
#include "app/features/hr/services/goal_service.h"
#include "app/features/hr/services/review_service.h"
#include "app/features/hr/services/succession_service.h"
#include "app/features/hr/services/skill_service.h"
#include "app/features/hr/services/talent_pool_service.h"
#include "app/features/hr/services/talent_profile_service.h"
#include "tests/features/hr/talent/talent_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_env.h"


#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

using namespace orvo;

namespace {

// Each test seeds rows through the fixture's add helpers, calls a service built from context(),
// and then checks the result through the service or straight from the tables in db. The fixture's
// clock, now, can be moved between a create and an edit, which is how the tests tell a kept
// creation time from a fresh update time. syncRequests counts the syncs the services ask for. The
// GoalRules tests stand apart from this and work on plain Goal values without a file.
class TalentServices : public test::TalentFixture {};

TEST(GoalRules, ProgressIsClampedShareOfTarget)
{
    struct Case {
        std::optional<double> target;
        double current;
        long shown;
    };
    // 50 of 200 is 25 %. 250 of 200 would be 125 % and is held at 100, and -5 is held at 0. A
    // missing or zero target shows 0, so neither reaches a division.
    for (const Case& c : {Case{200, 50, 25}, Case{200, 250, 100}, Case{200, -5, 0}, Case{std::nullopt, 50, 0},
                          Case{0, 50, 0}}) {
        Goal g;
        g.targetValue = c.target;
        g.currentValue = c.current;
        EXPECT_EQ(std::lround(g.progressPercentage()), c.shown) << c.current;
    }
}

TEST_F(TalentServices, GoalPaceAgainstItsPeriod)
{
    struct Case {
        const char* what;
        double startDays;  // from now
        double spanDays;
        double current;
        const char* status;
        bool onTrack;
    };
    // The bar is 80 % of the share of the period that has passed: ten days of a hundred expect 10
    // %, so 8 passes and 7.9 does not. In the third case 200 days have passed of 100, and the
    // expected share must stop at 100 %, or a current value of 80 would fall short. The completed
    // goal has full progress and is still not on track, because the status is checked too. The
    // last two cases pass with no progress at all.
    const Case cases[] = {
        {"8 % ten days into a hundred", -10, 100, 8, "active", true},
        {"7.9 % ten days into a hundred", -10, 100, 7.9, "active", false},
        {"80 % when the period is over", -200, 100, 80, "active", true},
        {"done but not active", -10, 100, 100, "completed", false},
        {"a span under a day", -5, 0.8, 0, "active", true},
        {"not begun", 5, 100, 0, "active", true},
    };
    for (const Case& c : cases) {
        Goal g;
        g.status = QString::fromLatin1(c.status);
        g.targetValue = 100;
        g.currentValue = c.current;
        g.startDate = daysFromNow(c.startDays);
        g.endDate = daysFromNow(c.startDays + c.spanDays);
        // The moment is passed in, so the outcome hangs on the fixture's clock and not on the
        // machine's.
        EXPECT_EQ(g.isOnTrack(now), c.onTrack) << c.what;
    }
}

TEST(GoalRules, DaysAreCalendarDaysAcrossAClockChange)
{
    // Berlin's clocks go forward on 29 March 2026, so local midnight on the 20th to local midnight
    // on the 30th is 239 hours, not 240.
    test::ScopedEnv zone("TZ", "Europe/Berlin");
    // The C library takes over the new zone here, so this must come before the first local date is
    // built.
    tzset();
    Goal g;
    g.targetValue = 100;
    g.startDate = sql::DateTime::fromLocal(2026, 3, 20);
    g.endDate = sql::DateTime::fromLocal(2026, 6, 28);
    const auto seen = sql::DateTime::fromLocal(2026, 3, 30);
    // Dividing 239 hours by 24 and cutting off would give 9. Counting calendar days gives 10.
    EXPECT_EQ(Goal::wholeDays(g.startDate, seen), 10);
    g.currentValue = 7.9;
    // The span from 20 March to 28 June is 100 days, so day ten asks for 8 %. Had the lost hour
    // made it nine days, the bar would drop to about 7.3 % and 7.9 would wrongly pass.
    EXPECT_FALSE(g.isOnTrack(seen));
    g.currentValue = 8.0;
    EXPECT_TRUE(g.isOnTrack(seen));
    qunsetenv("TZ");
}

TEST_F(TalentServices, PerformanceReadsFollowTheActiveEmployeesInOneRead)
{
    // Aaron is terminated and Able is deleted, and both names sort before Alpha. If either slipped
    // into a read, its rows would show up at the front of the list.
    addEmployee("e1", "Beta");
    addEmployee("e2", "Alpha");
    addEmployee("e3", "Aaron", "terminated");
    addEmployee("e4", "Able", "active", std::nullopt, true);
    addGoal("g1", "e1", "Beta old", daysFromNow(-20));
    addGoal("g2", "e1", "Beta new", daysFromNow(-2));
    addGoal("g3", "e2", "Alpha", daysFromNow(-5));
    addGoal("g4", "e3", "Inactive", daysFromNow(-5));
    addGoal("g5", "e4", "Deleted employee", daysFromNow(-5));
    addGoal("g6", "e2", "Deleted goal", daysFromNow(-1), "active", true);

    std::vector<QString> ids;
    for (const Goal& g : GoalService(context()).getActiveEmployeesGoals()) ids.push_back(g.id);
    // Employees come by name and, within one employee, the later date comes first: Alpha's g3,
    // then Beta's g2 (two days ago) before g1 (twenty days ago). g4 and g5 drop out with their
    // employees, and g6 because the goal itself is deleted.
    EXPECT_EQ(ids, (std::vector<QString>{"g3", "g2", "g1"}));

    // The same rows and order as one read per active employee.
    std::vector<QString> perEmployee;
    // The combined read must match this loop row for row, so a change to the sort order of either
    // the employee read or the goal read has to be made in the combined read as well.
    for (const Employee& e : EmployeeService(context()).getActiveEmployees())
        for (const Goal& g : GoalService(context()).getEmployeeGoals(e.id)) perEmployee.push_back(g.id);
    EXPECT_EQ(ids, perEmployee);

    addCycle("c1", "Spring", daysFromNow(-30));
    addReview("r1", "e1", "c1", daysFromNow(-3));
    addReview("r2", "e1", "c1", daysFromNow(-1));
    addReview("r3", "e2", "c1", daysFromNow(-9));
    addReview("r4", "e3", "c1", daysFromNow(-1));
    ids.clear();
    for (const Review& r : ReviewService(context()).getActiveEmployeesReviews()) ids.push_back(r.id);
    // r3 is the oldest review and still leads, since the employee's name outranks the date. r4
    // belongs to the terminated employee.
    EXPECT_EQ(ids, (std::vector<QString>{"r3", "r2", "r1"}));

    // The giver e3 is terminated. That must not hide the feedback: what counts is whether the
    // employee who receives it is active.
    addFeedback("f1", "e1", "e3", "public", daysFromNow(-3));
    addFeedback("f2", "e1", "e2", "private", daysFromNow(-1), false);
    addFeedback("f3", "e2", "e3", "anonymous", daysFromNow(-2), true, true);
    const auto feedback = FeedbackService(context()).getActiveEmployeesFeedback();
    // Of the three entries f2 is left out, the one added with its first flag false. ASSERT stops
    // the test here, because the lines below index both elements.
    ASSERT_EQ(feedback.size(), 2u);
    EXPECT_EQ(feedback[0].id, "f3");
    EXPECT_TRUE(feedback[0].giverId.isEmpty()) << "an anonymous giver is not carried";
    EXPECT_EQ(feedback[1].id, "f1");
    EXPECT_EQ(feedback[1].giverId, "e3");
    // The read for a single employee leaves f2 out as well, so e1 has just f1.
    EXPECT_EQ(FeedbackService(context()).getEmployeeFeedback("e1").size(), 1u);
}

TEST_F(TalentServices, CalibrationSessionsListEditCompleteAndDelete)
{
    addCycle("c1", "Spring", daysFromNow(-30));
    CalibrationService service(context());
    CalibrationSession march;
    march.reviewCycleId = "c1";
    march.name = "March";
    march.sessionDate = sql::DateTime::fromLocal(2026, 3, 1);
    march.participants = "P";
    march.calibrationRules = "R";
    march.outcomes = "O";
    // The session starts out cancelled so that completing it further down also proves that this
    // status does not block completion.
    march.status = "cancelled";
    const QString marchId = service.createCalibrationSession(march);
    CalibrationSession june = march;
    june.name = "June";
    june.sessionDate = sql::DateTime::fromLocal(2026, 6, 1);
    service.createCalibrationSession(june);
    // Each create asks for one sync.
    EXPECT_EQ(syncRequests, 2);

    auto sessions = service.getAllCalibrationSessions();
    ASSERT_EQ(sessions.size(), 2u);
    // June was stored second and is listed first: the later session date leads.
    EXPECT_EQ(sessions[0].name, "June");
    const auto createdAt = sessions[1].createdAt;
    // The test sets no creation time, so this value comes from the service, which takes it from
    // the fixture's clock.
    EXPECT_EQ(createdAt, now);

    // An edit as the dialog builds it: the free texts and creation time carried over.
    now = daysFromNow(1);
    // The clock now stands a day later. If the update stamped the creation time again, the
    // comparison with createdAt below would fail.
    CalibrationSession edited = sessions[1];
    edited.name = "March, moved";
    edited.deletedAt.reset();
    EXPECT_TRUE(service.updateCalibrationSession(edited));
    // The row is read by its key from the table, so the checks see what was stored and not what
    // the service's list makes of it.
    const auto stored = *db->calibrationSessions().findByKey(marchId);
    EXPECT_EQ(stored.name, "March, moved");
    EXPECT_EQ(stored.participants, std::optional<QString>("P"));
    EXPECT_EQ(stored.calibrationRules, std::optional<QString>("R"));
    EXPECT_EQ(stored.outcomes, std::optional<QString>("O"));
    EXPECT_EQ(stored.createdAt, *createdAt);
    EXPECT_EQ(stored.updatedAt, now);
    EXPECT_FALSE(stored.isPushed);

    CalibrationSession noId = edited;
    noId.id.reset();
    // The catch is written out because the message text is checked as well as the throw.
    // ADD_FAILURE reports the case where nothing is thrown.
    try {
        (void)service.updateCalibrationSession(noId);
        ADD_FAILURE() << "an update without id went through";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Calibration session ID is required");
    }

    // A cancelled session can be completed.
    EXPECT_TRUE(service.completeCalibrationSession(marchId));
    EXPECT_EQ(db->calibrationSessions().findByKey(marchId)->status, "completed");

    // An unknown id returns false instead of throwing, and it must not ask for a sync, since
    // nothing has changed.
    const int syncsBefore = syncRequests;
    EXPECT_FALSE(service.completeCalibrationSession("gone"));
    EXPECT_FALSE(service.deleteCalibrationSession("gone"));
    EXPECT_EQ(syncRequests, syncsBefore);

    EXPECT_TRUE(service.deleteCalibrationSession(marchId));
    EXPECT_EQ(service.getAllCalibrationSessions().size(), 1u);
}

TEST_F(TalentServices, PoolMembersAreReadNeverWritten)
{
    struct Case {
        std::optional<QString> stored;
        QStringList members;
    };
    const QString three = R"(["a1b2c3d4-0000-4000-8000-000000000001","a1b2c3d4-0000-4000-8000-000000000002",)"
                          R"("a1b2c3d4-0000-4000-8000-000000000003"])";
    // Text that is not a JSON array reads as no members instead of failing. Elements that are not
    // strings are kept as their text: null becomes "null", and 12345678901, too large for 32 bits,
    // must come through with all its digits and no exponent.
    for (const Case& c : {Case{std::nullopt, {}}, Case{"", {}}, Case{"[]", {}}, Case{"{}", {}},
                          Case{"not json", {}}, Case{"[1, null]", {"1", "null"}},
                          Case{"[0.1, 12345678901, -3]", {"0.1", "12345678901", "-3"}}}) {
        TalentPool pool;
        pool.employeeIds = c.stored;
        EXPECT_EQ(pool.employeeIdsList(), c.members) << c.stored.value_or("(absent)").toStdString();
    }
    TalentPool withThree;
    withThree.employeeIds = three;
    EXPECT_EQ(withThree.employeeCount(), 3);

    TalentPoolService service(context());
    TalentPool pool;
    pool.name = "Leaders";
    pool.employeeIds = three;
    const QString id = *service.createTalentPool(pool).id;
    // This copy stands for what an open dialog holds, and it goes stale with the direct write
    // below.
    const TalentPool read = service.getAllTalentPools().front();

    // Sync brings another member while the dialog is open.
    const QString synced = three.left(three.size() - 1) + R"(, "x"])";
    // The write goes around the service, as a sync from another device would, so the copy in read
    // still lists three members.
    db->connection().execute("UPDATE talent_pools SET employee_ids = ? WHERE id = ?", {synced, id});
    now = daysFromNow(2);
    TalentPool edited = read;
    edited.description = "Grown";
    // The edited pool still carries the old three members. The update must leave the member column
    // alone, or saving a new description would drop the fourth member.
    EXPECT_TRUE(service.updateTalentPool(edited));
    const auto stored = *db->talentPools().findByKey(id);
    EXPECT_EQ(stored.employeeIds, std::optional<QString>(synced));
    EXPECT_EQ(stored.description, std::optional<QString>("Grown"));
    EXPECT_EQ(stored.createdAt, *read.createdAt);
    EXPECT_EQ(stored.updatedAt, now);

    EXPECT_TRUE(service.deleteTalentPool(id));
    EXPECT_TRUE(service.getAllTalentPools().empty());
    // Deleting marks the row instead of removing it: the list is empty, but the key still finds
    // the pool with its members unchanged.
    EXPECT_EQ(db->talentPools().findByKey(id)->employeeIds, std::optional<QString>(synced));
}

TEST_F(TalentServices, CareerPathAndSuccessionPlanEditsKeepCreationTime)
{
    addJob("j1", "Cook");
    addJob("j2", "Chef");
    addPosition("p1", "j1");
    addPosition("p2", "j2");
    CareerPathService paths(context());
    CareerPath path;
    path.fromJobId = "j1";
    path.toJobId = "j2";
    path.pathType = "cross_functional";
    // The path's times are set before the create, so path.createdAt can serve as the expected
    // value after the clock has moved three days.
    path.createdAt = path.updatedAt = now;
    const CareerPath created = paths.createCareerPath(path);
    now = daysFromNow(3);
    CareerPath edited = created;
    edited.typicalTimeframe = "1-2 years";
    EXPECT_TRUE(paths.updateCareerPath(edited));
    const auto storedPath = *db->careerPaths().findByKey(*created.id);
    // The edit changes the update time and the timeframe, while the creation time stays at the
    // value from three days earlier.
    EXPECT_EQ(storedPath.createdAt, path.createdAt);
    EXPECT_EQ(storedPath.updatedAt, now);
    EXPECT_EQ(storedPath.typicalTimeframe, std::optional<QString>("1-2 years"));
    CareerPath noId = edited;
    noId.id.reset();
    EXPECT_THROW((void)paths.updateCareerPath(noId), HrRuleError);

    addEmployee("e1", "Candidate");
    SuccessionService plans(context());
    SuccessionPlan plan;
    plan.positionId = "p2";
    plan.candidateId = "e1";
    plan.readinessScore = 80;
    const SuccessionPlan first = plans.createSuccessionPlan(plan);
    plan.positionId = "p1";
    plans.createSuccessionPlan(plan);
    const auto all = plans.getAllSuccessionPlans();
    ASSERT_EQ(all.size(), 2u);
    // The plan for p1 was added second and is listed first, so all[1] is the plan kept in first.
    EXPECT_EQ(all[0].positionId, "p1");
    const auto createdAt = all[1].createdAt;
    now = daysFromNow(1);
    SuccessionPlan moved = all[1];
    moved.status = "ready";
    EXPECT_TRUE(plans.updateSuccessionPlan(moved));
    EXPECT_EQ(db->successionPlans().findByKey(*first.id)->createdAt, *createdAt);
    EXPECT_TRUE(plans.deleteSuccessionPlan(*first.id));
    // moved is a full copy taken before the delete. The update must look at the stored row and
    // return false, or saving from a dialog left open would revive the plan.
    EXPECT_FALSE(plans.updateSuccessionPlan(moved)) << "a deleted plan is not brought back";
    EXPECT_EQ(plans.getAllSuccessionPlans().size(), 1u);
}

// A plan names who could take the position over: never the employee who
// holds it now, whether the plan is added or edited to say so.
TEST_F(TalentServices, SuccessionPlansNeverNameThePositionsHolder)
{
    addJob("j1", "Cook");
    addPosition("p1", "j1");
    addPosition("p2", "j1");
    addEmployee("holder", "Holder");
    addEmployee("next", "Next");
    // The holder is set with plain SQL, so the rule has to be checked against the position row as
    // stored.
    db->connection().execute("UPDATE positions SET current_employee_id = 'holder' WHERE id = 'p1'");
    SuccessionService plans(context());
    SuccessionPlan plan;
    plan.positionId = "p1";
    plan.candidateId = "holder";
    EXPECT_THROW(plans.createSuccessionPlan(plan), HrRuleError);
    // The refusal must come before the insert, leaving no plan behind.
    EXPECT_TRUE(plans.getAllSuccessionPlans().empty());

    plan.candidateId = "next";
    SuccessionPlan stored = plans.createSuccessionPlan(plan);
    stored.candidateId = "holder";
    EXPECT_THROW(plans.updateSuccessionPlan(stored), HrRuleError);
    // The refused edit leaves the stored candidate as it was.
    EXPECT_EQ(db->successionPlans().findByKey(*stored.id)->candidateId, "next");

    // The holder of one position may stand on the bench of another.
    plan.positionId = "p2";
    plan.candidateId = "holder";
    // The rule compares the candidate with the holder of the plan's own position. The holder sits
    // on p1, so a plan for p2 goes through.
    EXPECT_NO_THROW(plans.createSuccessionPlan(plan));
    EXPECT_EQ(plans.getAllSuccessionPlans().size(), 2u);
}

// Ratings, feedback and scores are personal: every read and write, passing
// and failing, leaves them out of the log file.
TEST_F(TalentServices, PersonalValuesStayOutOfTheLog)
{
    // The capture starts before the first seed row, so the log lines of the writes are covered
    // too.
    const test::LogCapture logs;
    // With a capture that did not work, the checks for missing text would pass without proving
    // anything.
    ASSERT_TRUE(logs.isValid());

    addEmployee("e1", "Private");
    addCycle("c1", "Cycle", daysFromNow(-10));
    // The planted figures have many digits, so a match in the log cannot be chance.
    addReview("r1", "e1", "c1", daysFromNow(-1), 4.123456789);
    addFeedback("f1", "e1", "e1", "Zephyrine secret feedback", daysFromNow(-1));
    addProfile("p1", "e1", 3.987654321, QString("Quillfeather summary"), 2.876543219);
    addJob("j1", "Cook");
    addPosition("p1", "j1");
    (void)GoalService(context()).getActiveEmployeesGoals();
    (void)ReviewService(context()).getActiveEmployeesReviews();
    (void)FeedbackService(context()).getActiveEmployeesFeedback();
    (void)TalentProfileService(context()).getAllTalentProfiles();
    (void)SkillService(context()).getAllSkills();

    SuccessionService plans(context());
    SuccessionPlan plan;
    plan.positionId = "p1";
    plan.candidateId = "e1";
    plan.readinessScore = 87.654321;
    plan.notes = "Zephyrine notes";
    SuccessionPlan stored = plans.createSuccessionPlan(plan);
    EXPECT_TRUE(plans.updateSuccessionPlan(stored));
    // A refused write logs the database's words, not the row.
    db->connection().execute("CREATE TRIGGER refuse BEFORE INSERT ON succession_plans "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The trigger makes SQLite abort the insert, which sends the create down its failure path and
    // any error logging there.
    EXPECT_ANY_THROW(plans.createSuccessionPlan(plan));
    plan.candidateId = "missing";
    db->connection().execute("DROP TRIGGER refuse");
    // With the trigger gone, the candidate that does not exist is what makes this create fail, a
    // second route to an error.
    EXPECT_ANY_THROW(plans.createSuccessionPlan(plan));

    const QString log = logs.text();
    // This line has to be there. It shows that the log was really written and read, which gives
    // the checks for absent text their worth.
    EXPECT_TRUE(log.contains("Creating succession plan for position p1"));
    // Six significant digits turn 4.123456789 into 4.12346 and 87.654321 into 87.6543, so the list
    // looks for the shortened forms as well as one figure in full.
    for (const char* planted : {"4.12346", "4.123456789", "3.98765", "2.87654", "87.6543", "Zephyrine", "Quillfeather"})
        EXPECT_FALSE(log.contains(QLatin1String(planted))) << planted;
}

}  // namespace
