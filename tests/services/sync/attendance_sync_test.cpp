// Daily attendance between two devices of one account on the test cluster,
// west and east of UTC: the day as a calendar date and the check-in as an
// instant both ways, the student sent first, and a new record that takes
// over the server's live record of its student and day.
#include "app/services/sync/school_sync_services.h"
#include "tests/services/sync/school_test_support.h"
#include "tests/support/temp_env.h"

#include <ctime>

namespace orvo::test {
namespace {

using AttendanceSyncTest = SchoolSyncTest;

// The process's local zone for the scope; the C library's zone is read again at both ends.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) : env_("TZ", zone) { tzset(); }

private:
    struct Reread {
        ~Reread() { tzset(); }
    } reread_;
    ScopedEnv env_;
};

qint64 localSecs(const QDate& day, const QTime& time)
{
    return QDateTime(day, time, Qt::LocalTime).toSecsSinceEpoch();
}

qint64 addRecord(const Device& d, qint64 student, const QDate& day, const QString& status = QStringLiteral("present"))
{
    qint64 id = 0;
    d.run([&](AppDatabase& db) {
        db.connection().execute("INSERT INTO student_attendance (student_id, attendance_date, check_in_time, status, "
                                "updated_at, is_pushed) VALUES (?, ?, ?, ?, ?, 0)",
                                {sql::SqlValue(student), sql::SqlValue(localSecs(day, QTime(0, 0))),
                                 sql::SqlValue(localSecs(day, QTime(8, 15))), status, sql::SqlValue(nowSecs())});
        id = db.connection().lastInsertRowId();
    });
    return id;
}

// Checked in at 08:15 on a summer and a winter day, in two zones: the server has the
// day as it was and the instant in UTC; the other device reads 08:15 on that day.
TEST_F(AttendanceSyncTest, DaysAndCheckInTimesInTwoZones)
{
    struct Case {
        const char* zone;
        QDate day;
        const char* utcCheckIn;
    };
    const Case cases[] = {{"Asia/Beirut", QDate(2025, 7, 1), "05:15"},
                          {"Asia/Beirut", QDate(2025, 1, 15), "06:15"},
                          {"America/Los_Angeles", QDate(2025, 3, 5), "16:15"},
                          {"America/Los_Angeles", QDate(2025, 7, 1), "15:15"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.day.toString(Qt::ISODate).toStdString());
        const ZoneScope zone(c.zone);
        remoteExec("TRUNCATE public.student_attendance, public.students CASCADE");
        const Device a = account_->newDevice();
        const Device b = account_->newDevice();
        const qint64 student = addStudent(a, QStringLiteral("Lea"));
        addRecord(a, student, c.day);
        sync(a, "attendance");
        EXPECT_EQ(remote("SELECT attendance_date::text FROM public.student_attendance"), c.day.toString(Qt::ISODate));
        EXPECT_EQ(remote("SELECT to_char(check_in_time AT TIME ZONE 'UTC', 'HH24:MI') FROM public.student_attendance"),
                  QString::fromLatin1(c.utcCheckIn));
        EXPECT_EQ(localText(a, "SELECT remote_id FROM students"), remote("SELECT id FROM public.students"))
            << "the student went first";
        for (int round = 0; round < 2; ++round) {
            sync(b, "attendance");
            sync(a, "attendance");
        }
        const qint64 day = localText(b, "SELECT attendance_date FROM student_attendance").toLongLong();
        const qint64 checkIn = localText(b, "SELECT check_in_time FROM student_attendance").toLongLong();
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(day).date(), c.day);
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(checkIn).toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                  c.day.toString(Qt::ISODate) + QStringLiteral(" 08:15"));
        EXPECT_EQ(remote("SELECT attendance_date::text FROM public.student_attendance"), c.day.toString(Qt::ISODate))
            << "the day stays through the round trip";
    }
}

// A new record for a student and day the server already has live: that row is updated and its id kept here.
TEST_F(AttendanceSyncTest, NewRecordTakesOverTheLiveServerRecordOfItsDay)
{
    const ZoneScope zone("Asia/Beirut");
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const qint64 student = addStudent(a, QStringLiteral("Ziad"));
    sync(a);
    sync(b);
    const QDate day(2025, 3, 5);
    addRecord(b, localText(b, "SELECT id FROM students").toLongLong(), day, QStringLiteral("present"));
    sync(b, "attendance");
    const QString first = remote("SELECT id FROM public.student_attendance");
    addRecord(a, student, day, QStringLiteral("late"));
    localExec(a, "UPDATE student_attendance SET updated_at = ?", {sql::SqlValue(nowSecs() + 60)});
    sync(a, "attendance");
    EXPECT_EQ(remote("SELECT count(*) || ':' || min(id) || ':' || min(status) FROM public.student_attendance"),
              QStringLiteral("1:") + first + QStringLiteral(":late"));
    EXPECT_EQ(localText(a, "SELECT count(*) || ':' || min(remote_id) FROM student_attendance"),
              QStringLiteral("1:") + first);
    sync(b, "attendance");
    EXPECT_EQ(localText(b, "SELECT status FROM student_attendance"), QStringLiteral("late"));
}

TEST(AttendanceDays, DayTextKeepsFourDigitYears)
{
    const ZoneScope zone("America/Los_Angeles");
    const qint64 early = QDateTime(QDate(987, 3, 5), QTime(23, 30), Qt::LocalTime).toSecsSinceEpoch();
    EXPECT_EQ(AttendanceSyncService::dayText(QVariant::fromValue(early)).toString(), QStringLiteral("0987-03-05"));
    EXPECT_EQ(AttendanceSyncService::dayFromRemote(QStringLiteral("2024-03-05"))->date(), QDate(2024, 3, 5));
    EXPECT_FALSE(AttendanceSyncService::dayFromRemote(QStringLiteral("not a day")));
}

}  // namespace
}  // namespace orvo::test
