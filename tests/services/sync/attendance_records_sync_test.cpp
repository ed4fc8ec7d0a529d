// Attendance taken on the event attendance page between two devices of one
// account on the test cluster: check-in, check-out and absence written by
// the attendance engine reach the server and the other device after one run
// each, on a day whose midnight Beirut skips; two devices taking the same
// pupil's day meet in one server row, the later mark kept and the other in a
// conflict record; a record whose subject cannot come yet
// is parked and the cursor moves on.
#include "app/features/nursery/services/generic_attendance_service.h"
#include "app/services/sync/attendance_event_sync_services.h"
#include "app/services/sync/sync_conflict_store.h"
#include "tests/services/sync/school_test_support.h"
#include "tests/support/temp_env.h"
#include "tests/support/try_wait.h"

#include <ctime>

namespace orvo::test {
namespace {

// The process's local zone for the test; the C library's zone is read again at both ends.
class RecordZoneScope {
public:
    explicit RecordZoneScope(const char* zone) : env_("TZ", zone) { tzset(); }

private:
    struct Reread {
        ~Reread() { tzset(); }
    } reread_;
    ScopedEnv env_;
};

// The last Sunday of March 2025: Beirut's clocks go from 00:00 to 01:00.
const QDate kSkippedMidnight(2025, 3, 30);

class AttendanceRecordsSyncTest : public SchoolSyncTest {
protected:
    void SetUp() override
    {
        SchoolSyncTest::SetUp();
        remoteExec("TRUNCATE public.attendance_records, public.attendance_events, public.attendance_subjects, "
                   "public.event_subject_links CASCADE");
    }
    static qint64 insertRecordRow(const Device& d, const std::string& sql, const sql::Args& args)
    {
        qint64 id = 0;
        d.run([&](AppDatabase& db) {
            db.connection().execute(sql, args);
            id = db.connection().lastInsertRowId();
        });
        return id;
    }
    // An event of the day with one student subject linked per name; answers the subjects' local ids.
    std::vector<qint64> eventWithPupils(const Device& d, const QStringList& names)
    {
        event = insertRecordRow(d,
                                "INSERT INTO attendance_events (name, event_type, event_date, updated_at, is_pushed) "
                                "VALUES ('Morning circle', 'one_time', ?, ?, 0)",
                                {sql::SqlValue(kSkippedMidnight.startOfDay().toSecsSinceEpoch()), sql::SqlValue(nowSecs())});
        std::vector<qint64> subjects;
        for (const QString& name : names) {
            const qint64 student = addStudent(d, name);
            const qint64 subject = insertRecordRow(d,
                                                   "INSERT INTO attendance_subjects (subject_type, student_id, updated_at, "
                                                   "is_pushed) VALUES ('individual', ?, ?, 0)",
                                                   {sql::SqlValue(student), sql::SqlValue(nowSecs())});
            insertRecordRow(d, "INSERT INTO event_subject_links (event_id, subject_id, updated_at, is_pushed) VALUES (?, ?, ?, 0)",
                            {sql::SqlValue(event), sql::SqlValue(subject), sql::SqlValue(nowSecs())});
            subjects.push_back(subject);
        }
        return subjects;
    }
    static QDateTime at(int hour) { return QDateTime(kSkippedMidnight, QTime(hour, 0)); }
    // "<first name>:<status>:<checked out>:<day>" of every live record on the device, by name.
    static QString recordsOn(const Device& d)
    {
        QStringList out;
        d.run([&](AppDatabase& db) {
            const auto rows = db.connection().query(
                "SELECT st.first_name, r.status, r.check_out_time IS NOT NULL, r.attendance_date, r.is_pushed "
                "FROM attendance_records r JOIN attendance_subjects s ON s.id = r.subject_id JOIN students st ON "
                "st.id = s.student_id JOIN attendance_events e ON e.id = r.event_id WHERE r.deleted_at IS NULL "
                "ORDER BY st.first_name");
            for (const auto& r : rows)
                out << QStringLiteral("%1:%2:%3:%4:%5")
                           .arg(r.valueAt(0).text(), r.valueAt(1).text())
                           .arg(r.valueAt(2).integer())
                           .arg(QDateTime::fromSecsSinceEpoch(r.valueAt(3).integer()).date().toString(Qt::ISODate))
                           .arg(r.valueAt(4).integer());
        });
        return out.join(QLatin1Char(' '));
    }
    static constexpr const char* kOnServer =
        "SELECT coalesce(string_agg(st.first_name || ':' || r.status || ':' || (r.check_out_time IS NOT NULL)::text || "
        "':' || r.attendance_date::text, ' ' ORDER BY st.first_name), '') FROM public.attendance_records r JOIN "
        "public.attendance_subjects s ON s.id = r.subject_id JOIN public.students st ON st.id = s.student_id WHERE "
        "r.deleted_at IS NULL";

    qint64 event = 0;
};

TEST_F(AttendanceRecordsSyncTest, CheckInCheckOutAndAbsenceReachTheServerAndTheOtherDevice)
{
    const RecordZoneScope zone("Asia/Beirut");
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const auto subjects = eventWithPupils(a, {QStringLiteral("Lina"), QStringLiteral("Omar")});
    a.run([&](AppDatabase& db) {
        GenericAttendanceService attendance(db);
        (void)attendance.checkIn(event, subjects[0], at(8));
        (void)attendance.checkOut(event, subjects[0], at(12));
        (void)attendance.markAbsent(event, subjects[1], at(8));
    });

    sync(a, "attendance_events");
    EXPECT_EQ(remote(kOnServer), QStringLiteral("Lina:present:true:2025-03-30 Omar:absent:false:2025-03-30"));
    EXPECT_EQ(recordsOn(a), QStringLiteral("Lina:present:1:2025-03-30:1 Omar:absent:0:2025-03-30:1"));

    sync(b, "attendance_events");
    EXPECT_EQ(recordsOn(b), QStringLiteral("Lina:present:1:2025-03-30:1 Omar:absent:0:2025-03-30:1"));
    // The event's own day, whose midnight does not exist here, came along as that day.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(localText(b, "SELECT event_date FROM attendance_events").toLongLong()).date(),
              kSkippedMidnight);

    // Omar comes late after all, taken on B: A sees it after one run each, still one record of his day.
    const qint64 omarOnB = localText(b, "SELECT s.id FROM attendance_subjects s JOIN students st ON st.id = s.student_id "
                                        "WHERE st.first_name = 'Omar'")
                               .toLongLong();
    const qint64 eventOnB = localText(b, "SELECT id FROM attendance_events").toLongLong();
    b.run([&](AppDatabase& db) { (void)GenericAttendanceService(db).checkIn(eventOnB, omarOnB, at(10)); });
    sync(b, "attendance_events");
    sync(a, "attendance_events");
    EXPECT_EQ(recordsOn(a), QStringLiteral("Lina:present:1:2025-03-30:1 Omar:present:0:2025-03-30:1"));
    EXPECT_EQ(remote("SELECT count(*) FROM public.attendance_records"), QStringLiteral("2"));
}

TEST_F(AttendanceRecordsSyncTest, TwoDevicesTakingTheSameDayMeetInOneServerRow)
{
    const RecordZoneScope zone("Asia/Beirut");
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const auto subjects = eventWithPupils(a, {QStringLiteral("Lina")});
    sync(a, "attendance_events");
    sync(b, "attendance_events");
    const qint64 linaOnB = localText(b, "SELECT id FROM attendance_subjects").toLongLong();
    const qint64 eventOnB = localText(b, "SELECT id FROM attendance_events").toLongLong();
    a.run([&](AppDatabase& db) { (void)GenericAttendanceService(db).checkIn(event, subjects[0], at(8)); });
    // The file keeps an edit's time in whole seconds: B, a person at the other
    // device, marks Lina absent in a later second, so B's mark is the later edit.
    const qint64 markedOnA = QDateTime::currentSecsSinceEpoch();
    ORVO_TRY_VERIFY(QDateTime::currentSecsSinceEpoch() > markedOnA);
    b.run([&](AppDatabase& db) { (void)GenericAttendanceService(db).markAbsent(eventOnB, linaOnB, at(9)); });

    sync(a, "attendance_events");
    sync(b, "attendance_events");
    sync(a, "attendance_events");
    EXPECT_EQ(remote("SELECT count(*) FROM public.attendance_records"), QStringLiteral("1"));
    // Both devices hold the same one record, the later mark's.
    EXPECT_EQ(recordsOn(a), QLatin1String("Lina:absent:0:2025-03-30:1"));
    EXPECT_EQ(recordsOn(b), QLatin1String("Lina:absent:0:2025-03-30:1"));
    // The earlier mark is not lost without a trace: both devices keep it as
    // a conflict record on Lina's record, as for any field both changed.
    const auto statusConflicts = [](const Device& d) {
        QStringList out;
        d.run([&](AppDatabase& db) {
            const QString id = QString::number(db.connection().queryValue("SELECT id FROM attendance_records")->integer());
            for (const SyncConflict& c : SyncConflictStore(db.connection()).forRow(QStringLiteral("attendance_records"), id))
                if (c.column == QLatin1String("status")) out << c.keptValue + QLatin1Char('>') + c.lostValue;
        });
        return out.join(QLatin1Char(','));
    };
    EXPECT_EQ(statusConflicts(a) + QLatin1Char('|') + statusConflicts(b), QStringLiteral("absent>present|absent>present"))
        << "A: " << statusConflicts(a).toStdString() << " B: " << statusConflicts(b).toStdString();
}

TEST_F(AttendanceRecordsSyncTest, ARecordWhoseSubjectCannotComeIsParkedAndTheCursorMovesOn)
{
    const Device a = account_->newDevice();
    const auto subjects = eventWithPupils(a, {QStringLiteral("Lina")});
    sync(a, "attendance_events");
    // A subject naming a subscription the server does not hold (no key there checks it), with a record of its own.
    const QString subject = remote("INSERT INTO public.attendance_subjects (subject_type, subscription_id) VALUES "
                                   "('subscription', 987654) RETURNING id");
    remoteExec("INSERT INTO public.attendance_records (event_id, subject_id, attendance_date, status) SELECT id, " +
               subject.toStdString() + ", '2025-03-30', 'present' FROM public.attendance_events");
    const Device b = account_->newDevice();
    sync(b, "attendance_events");
    EXPECT_EQ(localText(b, "SELECT count(*) FROM attendance_records"), QStringLiteral("0"));
    EXPECT_EQ(localText(b, "SELECT count(*) FROM sync_parked_rows WHERE entity = 'attendance_records'"),
              QStringLiteral("1"));
    // Later records still arrive: the waiting one does not hold the cursor.
    a.run([&](AppDatabase& db) { (void)GenericAttendanceService(db).checkIn(event, subjects[0], at(9)); });
    sync(a, "attendance_events");
    sync(b, "attendance_events");
    EXPECT_EQ(localText(b, "SELECT count(*) FROM attendance_records"), QStringLiteral("1"));
}

}  // namespace
}  // namespace orvo::test
