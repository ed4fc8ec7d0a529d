// Group figures on a real business file: a class counts its students' own
// records (not a parent's or a sibling's), and the figures asked for by many
// writes to one event's day are computed once, after the writes returned.
#include "app/data/app_database.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/services/generic_attendance_service.h"
#include "app/features/nursery/services/group_attendance_stats_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "base/sqlite/connection.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo {
namespace {

class GroupAttendanceStatsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = AppDatabase::open(dir.filePath(QStringLiteral("app_test.db")));
        AutoSyncService::instance().resetForTesting();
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
        db->connection().execute(
            "INSERT INTO students (id, first_name, last_name, date_of_birth, parent_name, parent_phone, "
            "emergency_contact_name, emergency_contact_phone, parent_contact_id, class_group_id) VALUES (?, 'S', 'T', "
            "0, 'P', '1', 'P', '1', 'P', ?)",
            {id, classId ? sql::SqlValue(*classId) : sql::SqlValue()});
        return AttendanceSubjectService(*db).createIndividualSubject(QStringLiteral("P"), id);
    }

    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    QDate today{2025, 3, 5};
    qint64 eventId = 0;
};

TEST_F(GroupAttendanceStatsTest, AClassCountsOnlyItsStudentsOwnRecords)
{
    const qint64 first = studentSubject(1, 5);
    studentSubject(2, 5);
    const qint64 sibling = studentSubject(3, std::nullopt);
    const qint64 parent = AttendanceSubjectService(*db).createIndividualSubject(QStringLiteral("P"));
    EventGroupSettingsService(*db).createGroupSettings(eventId, QStringLiteral("percentage"), 50.0, {}, false, {{}, 5});
    const QDateTime at(today, QTime(10, 0));
    attendance::GenericAttendanceService records(*db, [at] { return at; });
    for (const qint64 s : {first, sibling, parent}) records.checkIn(eventId, s, at);

    GroupAttendanceStatsService stats(*db);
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

TEST_F(GroupAttendanceStatsTest, ManyWritesToOneDayGiveOneFiguresRowAfterwards)
{
    const qint64 a = studentSubject(1, 5);
    const qint64 b = studentSubject(2, 5);
    EventGroupSettingsService(*db).createGroupSettings(eventId, QStringLiteral("none"), {}, {}, false, {{}, 5});
    GroupStatsQueue queue(*db);
    const QDateTime at(today, QTime(10, 0));
    attendance::GenericAttendanceService records(*db, [at] { return at; }, &queue);
    for (int i = 0; i < 5; ++i) {
        records.checkIn(eventId, a, at);
        records.markAbsent(eventId, b, at);
    }
    // The writes returned before any figure was computed.
    EXPECT_FALSE(queue.isIdle());
    EXPECT_TRUE(GroupAttendanceStatsService(*db).getGroupStatsForEvent(eventId, at).empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return queue.isIdle(); }, 10000));
    const auto rows = GroupAttendanceStatsService(*db).getGroupStatsForEvent(eventId, at);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].presentCount, 1);
    EXPECT_EQ(rows[0].absentCount, 1);
    EXPECT_EQ(rows[0].groupStatus, "partial");
    EXPECT_EQ(rows[0].meetsThreshold, true);
}

}  // namespace
}  // namespace orvo
