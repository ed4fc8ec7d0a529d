// Tasks and students: soft deletes that keep rows readable by id and mark
// them for sync, every write marked for push moving updated_at, and the
// student search over joined names.
#include "tests/data/data_service/data_service_fixture.h"

#include "app/data/queries/planning_queries.h"
#include "app/data/queries/school_queries.h"
#include "app/data/tables/attendance_tables.h"
#include "app/data/tables/planning_tables.h"
#include "app/data/tables/sales_tables.h"
#include "app/data/tables/school_tables.h"

#include <functional>

using namespace orvo;
using orvo::test::DataServiceFixture;

// Exercises tasks, order events, task contacts, students and attendance through PlanningQueries
// and SchoolQueries. The tests create rows with the query classes, overwrite sync columns with raw
// SQL where a change has to be visible, call a writer, and then compare what the readers return
// with what the table holds. Deleted rows matter throughout: they drop out of task and link lists
// but stay in their tables, where they can be read by id, pushed, revived or restored.
TEST_F(DataServiceFixture, DeletedTasksLeaveListsButNotTheirId)
{
    PlanningQueries planning(*db);
    const qint64 id = planning.addTask(db::TasksCompanion::insert(QStringLiteral("Call"), QString(),
                                                                  sql::DateTime::currentDateTime(), 1));
    db->connection().exec("UPDATE tasks SET is_pushed = 1, is_pushed_to_supabase = 1");
    EXPECT_EQ(planning.deleteTask(id), 1);
    EXPECT_TRUE(planning.getAllTasks().empty());
    ASSERT_TRUE(planning.getTaskById(id));
    EXPECT_FALSE(planning.getTaskById(id)->isPushed);
    EXPECT_FALSE(planning.getTaskById(id)->isPushedToSupabase);
}

// A newer-wins sync would bring back an edit whose updated_at did not move.
TEST_F(DataServiceFixture, EveryWriteMarkedForPushMovesUpdatedAt)
{
    PlanningQueries planning(*db);
    SchoolQueries school(*db);
    const sql::DateTime now = sql::DateTime::currentDateTime();
    // The student is created first because the task and the attendance row below both carry its
    // id.
    const qint64 student = school.addStudent(db::StudentsCompanion::insert(
        QStringLiteral("Maya"), QStringLiteral("Haddad"), now, QStringLiteral("P"), QStringLiteral("1"),
        QStringLiteral("E"), QStringLiteral("2")));
    auto task = db::TasksCompanion::insert(QStringLiteral("Call"), QString(), now, 1);
    task.assignedStudentId = student;
    const qint64 taskId = planning.addTask(task);
    const qint64 event = planning.addOrderEvent(db::OrderEventsCompanion::insert(QStringLiteral("Cake"), now, 5, "[]"));
    const qint64 attendance = school.createAttendance(db::StudentAttendanceCompanion::insert(student, now));
    auto attendanceEvent = db::AttendanceEventsCompanion::insert(QStringLiteral("Class"));
    const qint64 eventId = db->attendanceEvents().insert(attendanceEvent);
    const qint64 subjectId = db->attendanceSubjects().insert(db::AttendanceSubjectsCompanion::insert());
    const qint64 record = school.createAttendanceRecord(db::AttendanceRecordsCompanion::insert(eventId, subjectId, now));

    // Clears the push flag and leaves updatedAt unset, so a new time has to come from the writer.
    // Being generic, it serves each companion type in the table below.
    const auto markOnly = [](auto companion) {
        companion.isPushed = false;
        return companion;
    };
    // Each entry pairs a row with a write that runs later, in the loop. The entries share rows and
    // run in order, so the order matters: the student must be deleted before it is restored, and
    // the task is already deleted when the last update of this test reaches it.
    const struct {
        const char* table;
        qint64 id;
        std::function<void()> write;
    } writes[] = {
        {"tasks", taskId, [&] { planning.clearTaskStudentId(taskId); }},
        {"tasks", taskId, [&] {
             db::TasksCompanion c;
             c.title = QStringLiteral("Call back");
             planning.updateTask(taskId, markOnly(c));
         }},
        {"tasks", taskId, [&] { planning.deleteTask(taskId); }},
        {"order_events", event, [&] {
             db::OrderEventsCompanion c;
             c.title = QStringLiteral("Big cake");
             planning.updateOrderEvent(event, markOnly(c));
         }},
        {"students", student, [&] {
             db::StudentsCompanion c;
             // The student and attendance writers find their row by the id inside the companion,
             // while updateTask and updateOrderEvent take it as an argument.
             c.id = student;
             c.firstName = QStringLiteral("Maia");
             school.updateStudent(markOnly(c));
         }},
        {"students", student, [&] { school.deleteStudent(student); }},
        {"students", student, [&] {
             // The loop resets only is_pushed, so this second flag is raised here, just before the
             // restore that has to clear it. The check after the loop relies on it.
             db->connection().exec("UPDATE students SET is_pushed_to_supabase = 1");
             school.restoreStudent(student);
         }},
        {"student_attendance", attendance, [&] {
             db::StudentAttendanceCompanion c;
             c.id = attendance;
             c.status = QStringLiteral("absent");
             school.updateAttendance(markOnly(c));
         }},
        {"attendance_records", record, [&] {
             db::AttendanceRecordsCompanion c;
             c.id = record;
             c.status = QStringLiteral("late");
             school.updateAttendanceRecord(markOnly(c));
         }},
    };
    for (const auto& w : writes) {
        const std::string table = w.table;
        // Without this reset the time set at creation, or by an earlier entry on the same row,
        // would already pass the check for a value above 0. The table name is joined into the text
        // because SQL placeholders can stand for values but not for table names.
        db->connection().execute("UPDATE " + table + " SET updated_at = 0, is_pushed = 1 WHERE id = ?", {w.id});
        w.write();
        EXPECT_GT(scalar(("SELECT updated_at FROM " + table + " WHERE id = ?").c_str(), {w.id}), 0) << table;
        EXPECT_EQ(scalar(("SELECT is_pushed FROM " + table + " WHERE id = ?").c_str(), {w.id}), 0) << table;
    }
    // A restore travels over both syncs, as the delete does.
    EXPECT_EQ(scalar("SELECT is_pushed_to_supabase FROM students WHERE id = ?", {student}), 0);

    // A time given by the writer (a pulled row) is kept.
    db::TasksCompanion pulled;
    // Even with the push flag cleared, a time already present in the companion must win over the
    // current one.
    pulled.updatedAt = sql::DateTime::fromLocal(2020, 1, 1);
    pulled.isPushed = false;
    planning.updateTask(taskId, pulled);
    EXPECT_EQ(planning.getTaskById(taskId)->updatedAt, sql::DateTime::fromLocal(2020, 1, 1));
}

// Removed links stay as soft-deleted rows marked for push, so the removal
// reaches the other devices; a save keeps the links of contacts still listed.
TEST_F(DataServiceFixture, TaskContactRemovalsAreSoftAndSavesKeepLinks)
{
    PlanningQueries planning(*db);
    // Only c1, c2 and c3 exist as contacts, which makes "ghost" an unknown id in the calls below.
    for (const char* id : {"c1", "c2", "c3"})
        db->connection().execute("INSERT INTO contacts (id, name) VALUES (?, 'x')", {QString::fromLatin1(id)});
    const qint64 task = planning.addTask(db::TasksCompanion::insert(QStringLiteral("Visit"), QString(),
                                                                    sql::DateTime::currentDateTime(), 1));
    // Sorted, so the comparisons do not depend on the order in which links are returned.
    const auto linked = [&] {
        QStringList ids;
        for (const auto& l : planning.getTaskContacts(task)) ids.push_back(l.contactId);
        ids.sort();
        return ids;
    };
    // Reads the table without filtering on deleted_at, so it also finds the link of a removed
    // contact, as needed for c2 further down.
    const auto linkId = [&](const char* contact) {
        return scalar("SELECT id FROM task_contacts WHERE task_id = ? AND contact_id = ?",
                      {task, QString::fromLatin1(contact)});
    };

    // The result lists the contacts actually linked, in the order given: c2, ghost, c1 comes back
    // as c2, c1.
    EXPECT_EQ(planning.setTaskContacts(task, {QStringLiteral("c2"), QStringLiteral("ghost"), QStringLiteral("c1")}),
              QStringList({QStringLiteral("c2"), QStringLiteral("c1")}));
    const qint64 c1 = linkId("c1");
    // Gives both links a known state, so a rewritten row can be told from one left alone.
    db->connection().exec("UPDATE task_contacts SET is_pushed = 1, updated_at = 0");

    // c1 kept untouched, c2 removed softly, c3 added, the unknown one skipped.
    planning.setTaskContacts(task, {QStringLiteral("c1"), QStringLiteral("c3"), QStringLiteral("ghost")});
    EXPECT_EQ(linked(), QStringList({QStringLiteral("c1"), QStringLiteral("c3")}));
    EXPECT_EQ(linkId("c1"), c1);
    // An untouched link gives 1 + 0 = 1. A rewritten one would have its flag cleared and a current
    // time, giving a far larger sum.
    EXPECT_EQ(scalar("SELECT is_pushed + updated_at FROM task_contacts WHERE id = ?", {c1}), 1);
    // One count covers the whole rule for a soft removal: the row still exists, is marked deleted,
    // has a new time and waits for push.
    EXPECT_EQ(scalar("SELECT count(*) FROM task_contacts WHERE contact_id = 'c2' AND deleted_at IS NOT NULL "
                     "AND updated_at > 0 AND is_pushed = 0"),
              1);
    EXPECT_TRUE(planning.getContactTasks(QStringLiteral("c2")).empty());

    // Linking a removed contact again revives its row instead of breaking the one-link rule.
    const qint64 c2 = linkId("c2");
    // The returned id is that of the old row, so the contact keeps a single link row through
    // removal and return.
    EXPECT_EQ(planning.addTaskContact(db::TaskContactsCompanion::insert(task, QStringLiteral("c2"))), c2);
    EXPECT_EQ(planning.getContactTasks(QStringLiteral("c2")).size(), 1u);

    db->connection().exec("UPDATE task_contacts SET is_pushed = 1");
    // c1, c2 and c3 are all linked at this point. Removing c1 changes one row, and removing the
    // rest then changes only c2 and c3, because links already removed are not counted again.
    EXPECT_EQ(planning.deleteTaskContact(task, QStringLiteral("c1")), 1);
    EXPECT_EQ(planning.deleteAllTaskContacts(task), 2);
    EXPECT_TRUE(linked().isEmpty());
    // With every flag raised to 1 beforehand, three cleared flags show that both ways of removing
    // a link mark it for push.
    EXPECT_EQ(scalar("SELECT count(*) FROM task_contacts WHERE is_pushed = 0 AND deleted_at IS NOT NULL"), 3);
}

TEST_F(DataServiceFixture, StudentsAreFoundByTheirJoinedNames)
{
    SchoolQueries school(*db);
    const sql::DateTime born = sql::DateTime::fromLocal(2018, 5, 1);
    const qint64 id = school.addStudent(db::StudentsCompanion::insert(
        QStringLiteral("Maya"), QStringLiteral("Haddad"), born, QStringLiteral("P"), QStringLiteral("1"),
        QStringLiteral("E"), QStringLiteral("2")));
    (void)school.addStudent(db::StudentsCompanion::insert(QStringLiteral("Omar"), QStringLiteral("Khoury"), born,
                                                          QStringLiteral("P"), QStringLiteral("1"),
                                                          QStringLiteral("E"), QStringLiteral("2")));
    // The text runs across the space between first and last name and differs in case: "maya had"
    // matches "Maya Haddad", though neither name alone contains it.
    EXPECT_EQ(school.searchStudents(QStringLiteral("maya had")).size(), 1u);
    // An empty search text does not filter, so both students come back.
    EXPECT_EQ(school.searchStudents(QString()).size(), 2u);
    EXPECT_TRUE(school.deleteStudent(id));
    EXPECT_EQ(scalar("SELECT is_pushed FROM students WHERE id = ?", {id}), 0);
    EXPECT_EQ(school.getAllStudents().size(), 2u);
    EXPECT_TRUE(school.restoreStudent(id));
    // Restoring clears the deletion time on the same row, which keeps its id.
    EXPECT_FALSE(school.getStudentById(id)->deletedAt);
}
