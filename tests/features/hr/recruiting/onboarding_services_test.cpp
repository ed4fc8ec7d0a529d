// Onboarding checklists and tasks on a real business file: the lists' order
// and filters, blanks stored as none, a deleted checklist's tasks kept, and
// what a tick writes and keeps.
#include "app/features/hr/services/onboarding_service.h"
#include "tests/features/hr/recruiting/recruiting_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Checks the onboarding service against a real database: rows go in through the service or by
// plain SQL, and results come back from its lists or from a query. The service takes the time and
// the signed-in address from its context while it runs, so tests change the fixture's clock or
// address between calls and keep using the same service object. Plain SQL serves for rows the
// service would not write itself, such as a task with a synced note and someone already named as
// its finisher.
class OnboardingServices : public test::RecruitingFixture {
public:
    // A null role means none was given and is left unset. A text of blanks is not null, so it is
    // passed on and the service has to turn it into none.
    OnboardingChecklist checklist(const QString& name, bool active, const QString& role = {})
    {
        OnboardingChecklist c;
        c.name = name;
        c.isActive = active;
        if (!role.isNull()) c.role = role;
        return OnboardingService(context()).createChecklist(c);
    }
    // The id serves as the title too, and the checklist is fixed to 'c1', which a test inserts
    // first. The note and the finisher are filled in so that a test can see which of them a tick
    // keeps.
    void addTask(const QString& id, const QString& employee, int order, const QString& status = "pending")
    {
        db->connection().execute("INSERT INTO onboarding_tasks (id, employee_id, checklist_id, title, status, "
                                 "sort_order, notes, completed_by_id, created_at, updated_at) "
                                 "VALUES (?, ?, 'c1', ?, ?, ?, 'synced note', 'someone', ?, ?)",
                                 {id, employee, id, status, order, now, now});
    }
};

TEST_F(OnboardingServices, ChecklistsByNameWithTheirSwitchAndBlanksAsNone)
{
    OnboardingService service(context());
    // Created out of order, so that the sorted names below prove something, and with blanks around
    // the name that must be gone from the returned record.
    const auto zeta = checklist(" Zeta ", true, QStringLiteral("   "));
    const auto alpha = checklist("Alpha", false, QStringLiteral(" Sales "));
    checklist("Mid", true);
    EXPECT_EQ(zeta.name, "Zeta");
    EXPECT_FALSE(zeta.role.has_value());
    EXPECT_EQ(alpha.role.value_or(""), "Sales");
    QStringList names;
    for (const auto& c : service.getAllChecklists()) names << c.name;
    EXPECT_EQ(names, QStringList({"Alpha", "Mid", "Zeta"}));
    names.clear();
    for (const auto& c : service.getActiveChecklists()) names << c.name;
    EXPECT_EQ(names, QStringList({"Mid", "Zeta"}));
    // The argument picks one state of the switch: false leaves only "Alpha", while no argument
    // lists all three.
    ASSERT_EQ(service.getAllChecklists(false).size(), 1u);

    OnboardingChecklist edited = alpha;
    edited.isActive = true;
    edited.description = QStringLiteral("  ");
    // Moves the clock on an hour, so that an updated time can be told from the created one, which
    // must not change.
    now = sql::DateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch() + 3600000);
    ASSERT_TRUE(service.updateChecklist(edited));
    // "Alpha" sorts first among the active ones now that it has been switched on.
    const auto stored = service.getAllChecklists(true).front();
    EXPECT_EQ(stored.createdAt, alpha.createdAt);
    EXPECT_EQ(stored.updatedAt, now);
    EXPECT_FALSE(stored.description.has_value());
    edited.id = "gone";
    // An update that finds no row reports false and must not ask for a sync, as nothing changed.
    const int syncs = syncRequests;
    EXPECT_FALSE(service.updateChecklist(edited));
    EXPECT_EQ(syncRequests, syncs);

    ASSERT_TRUE(service.deleteChecklist(stored.id));
    EXPECT_EQ(service.getAllChecklists().size(), 2u);
}

TEST_F(OnboardingServices, TasksByEmployeeThenOrderAndKeptPastTheirChecklist)
{
    addEmployee("e1", "One");
    addEmployee("e2", "Two");
    db->connection().execute("INSERT INTO onboarding_checklists (id, name, updated_at) VALUES ('c1', 'Base', ?)",
                             {now});
    addTask("t-b2", "e2", 2);
    addTask("t-a1", "e1", 1);
    addTask("t-b0", "e2", 0);
    addTask("t-a0", "e1", 0);
    OnboardingService service(context());
    // Deleted before the tasks are read, so the list below shows that they outlive their
    // checklist.
    ASSERT_TRUE(service.deleteChecklist("c1"));
    QStringList ids;
    for (const auto& t : service.getAllTasks()) ids << t.id;
    // Grouped by employee first, so t-a1 with order 1 comes before t-b0 with order 0.
    EXPECT_EQ(ids, QStringList({"t-a0", "t-a1", "t-b0", "t-b2"}));
    ASSERT_TRUE(service.deleteTask("t-a1"));
    EXPECT_EQ(service.getAllTasks().size(), 3u);

    OnboardingTask made;
    made.employeeId = "e1";
    made.checklistId = "c1";
    made.title = " Laptop ";
    made.description = QStringLiteral(" ");
    made.status = "pending";
    const auto created = service.createTask(made);
    EXPECT_EQ(created.title, "Laptop");
    EXPECT_FALSE(created.description.has_value());
    // The order is not worked out from the tasks already there: t-a0 also has 0. The deleted
    // checklist does not stop the new task either.
    EXPECT_EQ(created.sortOrder, 0);
}

TEST_F(OnboardingServices, TickStampsTheActorAndKeepsNotes)
{
    addEmployee("e1", "One");
    setEmail("e1", "hr@example.com");
    db->connection().execute("INSERT INTO onboarding_checklists (id, name, updated_at) VALUES ('c1', 'Base', ?)",
                             {now});
    addTask("t1", "e1", 0, "in_progress");
    OnboardingService service(signedInContext());
    ASSERT_TRUE(service.updateTaskStatus("t1", "completed"));
    // Both times come from the same moment, so they can be compared for equality.
    EXPECT_EQ(text("SELECT completed_at = updated_at FROM onboarding_tasks WHERE id = 't1'"), "1");
    // Nobody is matched yet, so the finisher becomes NULL and the 'someone' from the insert does
    // not linger.
    EXPECT_EQ(text("SELECT completed_by_id FROM onboarding_tasks WHERE id = 't1'"), "<null>");
    EXPECT_EQ(text("SELECT notes FROM onboarding_tasks WHERE id = 't1'"), "synced note");
    signedInEmail = QStringLiteral("hr@example.com");
    // Completing a done task again stamps it anew, and the address now leads to e1.
    ASSERT_TRUE(service.updateTaskStatus("t1", "completed"));
    EXPECT_EQ(text("SELECT completed_by_id FROM onboarding_tasks WHERE id = 't1'"), "e1");
    ASSERT_TRUE(service.updateTaskStatus("t1", "pending"));
    // Going back to pending empties both the time and the finisher, while the synced note stays.
    EXPECT_EQ(text("SELECT COALESCE(completed_at, 'none') || COALESCE(completed_by_id, 'none') || status || notes "
                   "FROM onboarding_tasks WHERE id = 't1'"),
              "nonenonependingsynced note");
    EXPECT_FALSE(service.updateTaskStatus("gone", "completed"));
}

TEST_F(OnboardingServices, OverdueByCalendarDayOrStoredStatus)
{
    // Noon, so that a task due today at midnight is twelve hours past and still must not count as
    // overdue.
    const sql::DateTime noon = sql::DateTime::fromLocal(2026, 6, 15, 12, 0);
    struct Case {
        const char* status;
        std::optional<sql::DateTime> due;
        bool overdue;
    };
    // A stored "overdue" counts even without a date, and "completed" never becomes overdue, though
    // its day has passed. The open statuses go by the calendar day.
    const Case cases[] = {{"overdue", std::nullopt, true},
                          {"pending", std::nullopt, false},
                          {"pending", sql::DateTime::fromLocal(2026, 6, 15), false},
                          {"pending", sql::DateTime::fromLocal(2026, 6, 14), true},
                          {"in_progress", sql::DateTime::fromLocal(2026, 6, 14), true},
                          {"completed", sql::DateTime::fromLocal(2026, 6, 14), false}};
    for (const Case& c : cases) {
        OnboardingTask t;
        t.status = c.status;
        t.dueDate = c.due;
        EXPECT_EQ(t.isOverdue(noon), c.overdue) << c.status;
    }
    EXPECT_EQ(OnboardingTask::statusLabel("overdue"), "Overdue");
    // A status the program does not know is shown as "Pending" instead of its raw text.
    EXPECT_EQ(OnboardingTask::statusLabel("odd"), "Pending");
}

}  // namespace
