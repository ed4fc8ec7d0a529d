// Who a student's or a contact's attendance belongs to, and their records and
// counts over a period, on a real business file: a student's class subject
// counts for the student (also once the student is deleted), a parent's
// children's subjects never count for the parent, and a duplicate record of
// a day, or the class's record of a session the student has one of, counts
// once.
#include "app/data/app_database.h"
#include "app/features/nursery/services/generic_attendance_service.h"
#include "base/sqlite/connection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Rows are mostly written with plain SQL so that a test can create states directly, such as two
// records of one day. Days are turned into moments with startOfDay both when stored and when
// queried, so the two sides agree in whatever zone the machine runs.
class AttendanceQueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = AppDatabase::open(dir.filePath(QStringLiteral("app_test.db")));
        auto& c = db->connection();
        c.execute("INSERT INTO contacts (id, name) VALUES ('parent', 'Mary'), ('other', 'Sam')");
        // An id and a name are enough here: the queries under test follow links and records and do
        // not work out when an event takes place.
        c.execute("INSERT INTO attendance_events (id, name) VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd')");
        c.execute("INSERT INTO student_groups (id, name) VALUES (7, 'Bees')");
    }

    // Without a class group an empty SqlValue is bound, which stores NULL. The parent is the
    // contact 'parent' in either case, so that contact must already exist.
    qint64 student(std::optional<qint64> classGroup)
    {
        db->connection().execute(
            "INSERT INTO students (first_name, last_name, date_of_birth, parent_contact_id, parent_name, parent_phone, "
            "emergency_contact_name, emergency_contact_phone, class_group_id) VALUES ('Ann', 'Lee', 0, 'parent', "
            "'Mary', '1', 'Mary', '1', ?)",
            {classGroup ? sql::SqlValue(*classGroup) : sql::SqlValue()});
        return db->connection().lastInsertRowId();
    }
    // The column list is pasted into the statement, and the number of placeholders follows the
    // number of values. It handles one or two columns, and the values must be in the same order as
    // the names.
    qint64 subject(const char* columns, const sql::Args& values)
    {
        db->connection().execute(std::string("INSERT INTO attendance_subjects (") + columns + ") VALUES (" +
                                     (values.size() == 1 ? "?" : "?, ?") + ")",
                                 values);
        return db->connection().lastInsertRowId();
    }
    void link(qint64 eventId, qint64 subjectId)
    {
        db->connection().execute("INSERT INTO event_subject_links (event_id, subject_id) VALUES (?, ?)",
                                 {eventId, subjectId});
    }
    void record(qint64 eventId, qint64 subjectId, QDate day, const char* status)
    {
        db->connection().execute(
            "INSERT INTO attendance_records (event_id, subject_id, attendance_date, status) VALUES (?, ?, ?, ?)",
            {eventId, subjectId, day.startOfDay().toSecsSinceEpoch(), QString::fromLatin1(status)});
    }
    [[nodiscard]] GenericAttendanceService service() const { return GenericAttendanceService(*db); }

    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    const QDate first{2026, 3, 1};
    const QDate last{2026, 3, 31};
};

TEST_F(AttendanceQueriesTest, AStudentCountsItsOwnAndItsClassSubjects)
{
    const qint64 ann = student(7);
    // The student's own subject also names the parent as its contact. The contact test below
    // relies on the same shape to show that such a subject counts for the child alone.
    const qint64 own = subject("individual_contact_id, student_id", {QStringLiteral("parent"), ann});
    const qint64 cls = subject("student_group_id", {qint64(7)});
    const qint64 archived = subject("student_id", {ann});
    db->connection().execute("UPDATE attendance_subjects SET deleted_at = 1 WHERE id = ?", {archived});
    link(1, own);
    link(2, cls);
    // Event 1 is now reached through both the student's own subject and the class's, yet the event
    // list below holds it once. Event 3 hangs only on the archived subject, so its link and its
    // record must both stay out.
    link(1, cls);
    link(3, archived);
    record(1, own, QDate(2026, 3, 2), "present");
    record(2, cls, QDate(2026, 3, 3), "late");
    record(3, archived, QDate(2026, 3, 3), "present");

    // The same expectations run before and after the student is marked deleted. The deletion
    // changes only the student's row and leaves the class group in place, so the class subject can
    // still be found through it.
    const auto expectStudent = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(service().getSubjectIdsForStudent(ann), (std::vector<qint64>{own, cls}));
        EXPECT_EQ(service().getEventIdsForStudent(ann), (std::vector<qint64>{1, 2}));
        const auto records = service().getAttendanceForStudent(ann, first.startOfDay(), last.startOfDay());
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].subjectId, cls);  // newest day first
        const auto stats = service().getAttendanceStatsForStudent(ann, first.startOfDay(), last.startOfDay());
        EXPECT_EQ(stats.value("present"), 1);
        EXPECT_EQ(stats.value("late"), 1);
        EXPECT_EQ(stats.value("total"), 2);
    };
    expectStudent("live student");
    db->connection().execute("UPDATE students SET deleted_at = 1 WHERE id = ?", {ann});
    expectStudent("deleted student");

    const qint64 lone = student(std::nullopt);
    EXPECT_TRUE(service().getSubjectIdsForStudent(lone).empty());
    EXPECT_TRUE(service().getEventIdsForStudent(lone).empty());
    const auto none = service().getAttendanceStatsForStudent(lone, first.startOfDay(), last.startOfDay());
    // The size is checked because value() gives 0 for an absent key as well. Five keys are there
    // even without a subject, so a caller can show zeros without special handling.
    EXPECT_EQ(none.size(), 5);
    EXPECT_EQ(none.value("total"), 0);
}

TEST_F(AttendanceQueriesTest, AContactCountsOnlyItsOwnSubjectsInThePeriod)
{
    // This subject names the contact, but the student on it makes it the child's. If it were
    // counted for the parent, the present count at the end of this test would be 2 instead of 1.
    const qint64 child = subject("individual_contact_id, student_id", {QStringLiteral("parent"), student(7)});
    link(1, child);
    record(1, child, QDate(2026, 3, 4), "present");
    EXPECT_TRUE(service().getSubjectIdsForContact(QStringLiteral("parent")).empty());
    EXPECT_TRUE(service().getEventIdsForContact(QStringLiteral("parent")).empty());
    EXPECT_EQ(service().getAttendanceStatsForContact(QStringLiteral("parent"), first.startOfDay(),
                                                     last.startOfDay())
                  .value("total"),
              0);

    const qint64 own = subject("individual_contact_id", {QStringLiteral("parent")});
    const qint64 second = subject("individual_contact_id", {QStringLiteral("parent")});
    link(2, own);
    link(1, own);
    // Event 2 is linked through both of the contact's subjects and event 3 only through a link
    // deleted below. The result {2, 1} therefore shows three rules: no repeats, no deleted links,
    // and the order in which the links were made rather than the order of ids.
    link(2, second);
    link(3, second);
    db->connection().execute("UPDATE event_subject_links SET deleted_at = 1 WHERE event_id = 3");
    EXPECT_EQ(service().getEventIdsForContact(QStringLiteral("parent")), (std::vector<qint64>{2, 1}));
    EXPECT_TRUE(service().getEventIdsForContact(QStringLiteral("none")).empty());

    int day = 5;
    // These fall on 5 to 9 March, one status a day. "Late" and "late" are counted together, while
    // sick and half_day get keys of their own.
    for (const char* status : {"present", "Late", "late", "sick", "half_day"}) record(1, own, QDate(2026, 3, day++), status);
    record(1, own, last, "absent");              // the end day's midnight is in
    record(1, own, last.addDays(1), "absent");   // the next day is not
    record(1, own, first.addDays(-1), "absent");  // nor the day before
    const auto stats =
        service().getAttendanceStatsForContact(QStringLiteral("parent"), first.startOfDay(), last.startOfDay());
    // The whole map is compared, so an unexpected key would fail too. The total of 6 is the five
    // statuses plus the absence on 31 March; excused is present with 0 although no record has it.
    const QMap<QString, int> expected{{"present", 1}, {"absent", 1},   {"late", 2}, {"excused", 0},
                                      {"sick", 1},    {"half_day", 1}, {"total", 6}};
    EXPECT_EQ(stats, expected);
}

TEST_F(AttendanceQueriesTest, ADuplicateRecordOfADayCountsOnceAsTheNewest)
{
    // No link is made in this test: records are found through the subject and not through a link
    // to the event.
    const qint64 own = subject("individual_contact_id", {QStringLiteral("other")});
    record(1, own, QDate(2026, 3, 9), "absent");
    record(1, own, QDate(2026, 3, 9), "present");
    // Another event on the same day is a session of its own. Event 1 counts as present from its
    // newer row and event 2 as absent, so three rows give a total of 2.
    record(2, own, QDate(2026, 3, 9), "absent");
    const auto records =
        service().getAttendanceForContact(QStringLiteral("other"), first.startOfDay(), last.startOfDay());
    ASSERT_EQ(records.size(), 2u);
    const auto stats =
        service().getAttendanceStatsForContact(QStringLiteral("other"), first.startOfDay(), last.startOfDay());
    EXPECT_EQ(stats.value("present"), 1);
    EXPECT_EQ(stats.value("absent"), 1);
    EXPECT_EQ(stats.value("total"), 2);
}

// One session of one event is one record for the student: the student's own
// record of the day stands, the class's record of that day is not added.
TEST_F(AttendanceQueriesTest, AStudentsOwnAndClassRecordsOfOneSessionCountOnce)
{
    const qint64 ann = student(7);
    const qint64 cls = subject("student_group_id", {qint64(7)});
    const qint64 own = subject("individual_contact_id, student_id", {QStringLiteral("parent"), ann});
    link(1, own);
    link(1, cls);
    record(1, cls, QDate(2026, 3, 9), "absent");
    record(1, own, QDate(2026, 3, 9), "present");
    // On this day the student has no record of its own, so the class's record does count. That
    // gives two present days, the 9th from the student's subject and the 10th from the class's,
    // and the class's absence of the 9th disappears from the figures.
    record(1, cls, QDate(2026, 3, 10), "present");
    const auto records = service().getAttendanceForStudent(ann, first.startOfDay(), last.startOfDay());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].attendanceDate.date(), QDate(2026, 3, 10));
    EXPECT_EQ(records[1].subjectId, own);
    EXPECT_EQ(records[1].status, "present");
    const auto stats = service().getAttendanceStatsForStudent(ann, first.startOfDay(), last.startOfDay());
    EXPECT_EQ(stats.value("present"), 2);
    EXPECT_EQ(stats.value("absent"), 0);
    EXPECT_EQ(stats.value("total"), 2);
}

}  // namespace
}  // namespace orvo
