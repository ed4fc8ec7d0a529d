// Group figures on a real business file: a class counts its students' own
// records (not a parent's or a sibling's), and the figures asked for by many
// writes to one event's day are computed once, after the writes returned;
// the application's queue serves the signed-in user's file only.
#include "app/data/app_database.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/services/generic_attendance_service.h"
#include "app/features/nursery/services/group_attendance_stats_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "base/sqlite/connection.h"
#include "tests/support/temp_env.h"

#include <QTemporaryDir>
#include <functional>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Computes group attendance figures from records written through the attendance service, both by
// direct calls to the stats service and through a queue that runs after the writes have returned.
// The fixture gives its tests a new file with one event on a fixed day, while the last test works
// on the signed-in user's file through the shared instance. The tests build their data in one
// order: subjects, the group's settings, the records, and then the figures read back for the
// event's day.
class GroupAttendanceStatsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = AppDatabase::open(dir.filePath(QStringLiteral("app_test.db")));
        AutoSyncService::instance().resetForTesting();
        // Students here point at a contact "P" that is not inserted, so foreign keys must be off
        // on this connection.
        db->connection().exec("PRAGMA foreign_keys = OFF");
        AttendanceEventValues v;
        v.name = QStringLiteral("Class day");
        v.eventDate = today.startOfDay();
        eventId = AttendanceEventService(*db).createEvent(v);
    }
    void TearDown() override { AutoSyncService::instance().resetForTesting(); }

    // A student of the class (none: of no class) whose parent is "P", and its subject.
    qint64 studentSubject(qint64 id, std::optional<qint64> classId)
    {
        // Only the id and the class differ between students; the rest fills required columns. An
        // empty class is bound as NULL, and the shared parent contact is what makes the students
        // siblings.
        db->connection().execute(
            "INSERT INTO students (id, first_name, last_name, date_of_birth, parent_name, parent_phone, "
            "emergency_contact_name, emergency_contact_phone, parent_contact_id, class_group_id) VALUES (?, 'S', 'T', "
            "0, 'P', '1', 'P', '1', 'P', ?)",
            {id, classId ? sql::SqlValue(*classId) : sql::SqlValue()});
        // This subject carries the contact and the student together, so a parent's own subject,
        // made from the contact alone, shares its contact id with the children's subjects.
        return AttendanceSubjectService(*db).createIndividualSubject(QStringLiteral("P"), id);
    }

    // Contact group 9's figures of the event's day, once `mark` has written
    // the day's records at 10:00.
    std::vector<GroupAttendanceStat> contactGroupFigures(
        const std::function<void(GenericAttendanceService&, const QDateTime&)>& mark)
    {
        EventGroupSettingsService(*db).createGroupSettings(eventId, QStringLiteral("none"), {}, {}, false, {9, {}});
        const QDateTime at(today, QTime(10, 0));
        // The clock is fixed at 10:00 of the event's day, so the result does not depend on when
        // the test runs.
        GenericAttendanceService records(*db, [at] { return at; });
        mark(records, at);
        GroupAttendanceStatsService stats(*db);
        // The writer above was given no queue, so the figures come from this direct call and can
        // be read as soon as it returns.
        stats.autoUpdateGroupStats(eventId, at);
        return stats.getGroupStatsForEvent(eventId, at);
    }

    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    QDate today{2025, 3, 5};
    qint64 eventId = 0;
};

TEST_F(GroupAttendanceStatsTest, AClassCountsOnlyItsStudentsOwnRecords)
{
    const qint64 first = studentSubject(1, 5);
    // This student gets no record, yet still belongs to the class and counts in its total.
    studentSubject(2, 5);
    const qint64 sibling = studentSubject(3, std::nullopt);
    const qint64 parent = AttendanceSubjectService(*db).createIndividualSubject(QStringLiteral("P"));
    // With 1 of 2 students present the class stands at exactly 50 %, which meets the threshold of
    // 50.
    EventGroupSettingsService(*db).createGroupSettings(eventId, QStringLiteral("percentage"), 50.0, {}, false, {{}, 5});
    const QDateTime at(today, QTime(10, 0));
    GenericAttendanceService records(*db, [at] { return at; });
    // Three check-ins share one parent contact, but only the first belongs to a student of class
    // 5. Counting by contact would give the class records that are not its own.
    for (const qint64 s : {first, sibling, parent}) records.checkIn(eventId, s, at);

    GroupAttendanceStatsService stats(*db);
    // Asked for at midnight and again at 10:00 of one day. The single row below shows that the
    // time is cut to the day and that a second run does not add a row.
    stats.autoUpdateGroupStats(eventId, today.startOfDay());
    stats.autoUpdateGroupStats(eventId, at);
    const auto rows = stats.getGroupStatsForEvent(eventId, at);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].studentGroupId, 5);
    EXPECT_EQ(rows[0].totalMembers, 2);
    EXPECT_EQ(rows[0].presentCount, 1);
    EXPECT_DOUBLE_EQ(rows[0].presentPercentage, 50.0);
    EXPECT_EQ(rows[0].groupStatus, "present");
    EXPECT_EQ(rows[0].meetsThreshold, true);
    EXPECT_EQ(rows[0].attendanceDate, today.startOfDay());
}

// A member with two subjects of the event's day (in person and by a
// subscription) is one member present, not two: never over 100 %.
TEST_F(GroupAttendanceStatsTest, AContactWithTwoSubjectsCountsOnce)
{
    auto& c = db->connection();
    c.execute("INSERT INTO contacts (id, name, group_id) VALUES ('ann', 'Ann', 9), ('bob', 'Bob', 9)");
    c.execute("INSERT INTO subscriptions (id, customer_id, product_id, start_date) VALUES (4, 'ann', 'p', 0)");
    AttendanceSubjectService subjects(*db);
    const qint64 annInPerson = subjects.createIndividualSubject(QStringLiteral("ann"));
    const qint64 annSubscribed = subjects.createIndividualSubject(QStringLiteral("ann"), std::nullopt, 4);
    const qint64 bob = subjects.createIndividualSubject(QStringLiteral("bob"));
    ASSERT_NE(annInPerson, annSubscribed);
    const auto rows = contactGroupFigures([&](GenericAttendanceService& records, const QDateTime& at) {
        records.checkIn(eventId, annInPerson, at);
        // Ann has a check-in on one subject and an absence on the other. The check-in wins, so the
        // figures are 1 present and 1 absent (Bob), not 1 and 2.
        records.markAbsent(eventId, annSubscribed, at);
        records.markAbsent(eventId, bob, at);
    });
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].totalMembers, 2);
    EXPECT_EQ(rows[0].presentCount, 1);
    EXPECT_EQ(rows[0].absentCount, 1);
    EXPECT_DOUBLE_EQ(rows[0].presentPercentage, 50.0);
    EXPECT_EQ(rows[0].groupStatus, "partial");
}

// A contact deleted while in the group neither counts as a member nor adds
// its records: the group of two live members, one present, is at 50 %.
TEST_F(GroupAttendanceStatsTest, ADeletedMemberCountsNowhere)
{
    auto& c = db->connection();
    c.execute("INSERT INTO contacts (id, name, group_id, deleted_at) VALUES ('ann', 'Ann', 9, NULL), "
              "('bob', 'Bob', 9, NULL), ('gone', 'Gone', 9, 1)");
    AttendanceSubjectService subjects(*db);
    const qint64 ann = subjects.createIndividualSubject(QStringLiteral("ann"));
    const qint64 gone = subjects.createIndividualSubject(QStringLiteral("gone"));
    const auto rows = contactGroupFigures([&](GenericAttendanceService& records, const QDateTime& at) {
        records.checkIn(eventId, ann, at);
        // Counting this record would show 2 present of 2 live members, 100 % instead of 50 %. Bob
        // has no record and still counts as a member.
        records.checkIn(eventId, gone, at);
    });
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].totalMembers, 2);
    EXPECT_EQ(rows[0].presentCount, 1);
    EXPECT_DOUBLE_EQ(rows[0].presentPercentage, 50.0);
}

TEST_F(GroupAttendanceStatsTest, ManyWritesToOneDayGiveOneFiguresRowAfterwards)
{
    const qint64 a = studentSubject(1, 5);
    const qint64 b = studentSubject(2, 5);
    EventGroupSettingsService(*db).createGroupSettings(eventId, QStringLiteral("none"), {}, {}, false, {{}, 5});
    GroupStatsQueue queue(*db);
    const QDateTime at(today, QTime(10, 0));
    GenericAttendanceService records(*db, [at] { return at; }, &queue);
    // Ten writes touch two subjects. The counts of 1 and 1 below show that repeated marks do not
    // add up to 5 and 5.
    for (int i = 0; i < 5; ++i) {
        records.checkIn(eventId, a, at);
        records.markAbsent(eventId, b, at);
    }
    // The writes returned before any figure was computed.
    EXPECT_FALSE(queue.isIdle());
    EXPECT_TRUE(GroupAttendanceStatsService(*db).getGroupStatsForEvent(eventId, at).empty());
    // The wait keeps processing events for up to 10 seconds, which gives the queue its chance to
    // finish.
    EXPECT_TRUE(QTest::qWaitFor([&] { return queue.isIdle(); }, 10000));
    const auto rows = GroupAttendanceStatsService(*db).getGroupStatsForEvent(eventId, at);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].presentCount, 1);
    EXPECT_EQ(rows[0].absentCount, 1);
    EXPECT_EQ(rows[0].groupStatus, "partial");
    EXPECT_EQ(rows[0].meetsThreshold, true);
}

// The signed-in user's file with a class of two and its figures asked for.
struct SignedInClass {
    explicit SignedInClass(const QString& user)
    {
        // Must come first: the calls below reach the file through getInstance(), which from here
        // on is this user's.
        AppDatabase::reinitializeForUser(user);
        auto& c = AppDatabase::getInstance().connection();
        // The setting belongs to one connection, so it is made again for each user's file.
        c.exec("PRAGMA foreign_keys = OFF");
        AttendanceEventValues v;
        v.name = QStringLiteral("Class day");
        v.eventDate = QDate(2025, 3, 5).startOfDay();
        eventId = AttendanceEventService(AppDatabase::getInstance()).createEvent(v);
        c.execute("INSERT INTO students (id, first_name, last_name, date_of_birth, parent_name, parent_phone, "
                  "emergency_contact_name, emergency_contact_phone, class_group_id) VALUES (1, 'S', 'T', 0, 'P', '1', "
                  "'P', '1', 5)");
        // A subject of the student alone, without a contact.
        subject = AttendanceSubjectService(AppDatabase::getInstance()).createIndividualSubject(std::nullopt, 1);
        EventGroupSettingsService(AppDatabase::getInstance())
            .createGroupSettings(eventId, QStringLiteral("none"), {}, {}, false, {{}, 5});
    }
    qint64 eventId = 0;
    qint64 subject = 0;
};

TEST(ApplicationGroupStatsQueueTest, WritersFindItAndItServesTheSignedInFileOnly)
{
    QTemporaryDir dir;
    test::ScopedEnv appData("LOCALAPPDATA", dir.path().toUtf8());
    AutoSyncService::instance().resetForTesting();
    // The queue gets a function instead of a database, because the signed-in file changes while
    // the queue lives.
    GroupStatsQueue queue([]() -> AppDatabase& { return AppDatabase::getInstance(); });
    // Makes the queue known to writers built without a queue argument, such as the check-in below.
    GroupStatsQueue::setCurrent(&queue);
    const QDateTime at(QDate(2025, 3, 5), QTime(10, 0));
    const auto figures = [&](qint64 eventId) {
        return GroupAttendanceStatsService(AppDatabase::getInstance()).getGroupStatsForEvent(eventId, at).size();
    };

    const SignedInClass amy(QStringLiteral("amy"));
    GenericAttendanceService(AppDatabase::getInstance(), [at] { return at; }).checkIn(amy.eventId, amy.subject, at);
    EXPECT_FALSE(queue.isIdle());
    EXPECT_TRUE(QTest::qWaitFor([&] { return queue.isIdle(); }, 10000));
    EXPECT_EQ(figures(amy.eventId), 1U);

    // Asked for in amy's file, run after bob signed in: not written into bob's.
    AppDatabase::getInstance().connection().execute("DELETE FROM group_attendance_stats");
    // The request is left waiting in the queue while bob signs in on the next line; the events are
    // processed only after that.
    GenericAttendanceService(AppDatabase::getInstance(), [at] { return at; }).markAbsent(amy.eventId, amy.subject, at);
    const SignedInClass bob(QStringLiteral("bob"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return queue.isIdle(); }, 10000));
    // Bob's file also has an event and a class 5 with settings, so figures written into the wrong
    // file would have a place to land.
    EXPECT_EQ(figures(bob.eventId), 0U);

    // The queue is a local object, so the shared pointer is cleared before it goes out of scope; a
    // later writer would otherwise reach a destroyed queue.
    GroupStatsQueue::setCurrent(nullptr);
    // Closes the file before the temporary folder that holds it is removed at the end of the
    // scope.
    AppDatabase::closeDatabase();
    AutoSyncService::instance().resetForTesting();
}

}  // namespace
}  // namespace orvo
