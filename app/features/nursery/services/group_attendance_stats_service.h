// A group's attendance on one day of an event, kept as one row per event,
// day and group for every group with a threshold at the event. A class
// counts its students' own subjects; a contact group its contacts' own
// subjects. Computing a row reads and writes in one transaction. Writes log
// and rethrow; reads log and give empty or zero. Used on the database's thread.
#pragma once

#include "app/features/nursery/services/event_group_settings_service.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace orvo {

class AppDatabase;

struct GroupAttendanceStat {
    qint64 id = 0;
    qint64 eventId = 0;
    QDateTime attendanceDate;
    std::optional<qint64> groupId;
    std::optional<qint64> studentGroupId;
    qint64 totalMembers = 0;
    qint64 presentCount = 0;
    qint64 absentCount = 0;
    qint64 lateCount = 0;
    qint64 excusedCount = 0;
    double presentPercentage = 0.0;
    QString groupStatus;
    std::optional<bool> meetsThreshold;
};

struct GroupDayCounts {
    qint64 present = 0;
    qint64 absent = 0;
    qint64 late = 0;  // also counted as present
    qint64 excused = 0;
};

class GroupAttendanceStatsService {
public:
    explicit GroupAttendanceStatsService(db::AppDatabaseBase& db) : db_(db) {}

    // Every group with settings at the event, for the day.
    void autoUpdateGroupStats(qint64 eventId, const QDateTime& date);
    // The id of the day's row written for the group.
    qint64 calculateGroupStats(const QDateTime& date, qint64 eventId, const GroupRef& group);
    [[nodiscard]] std::vector<GroupAttendanceStat> getGroupStatsForEvent(qint64 eventId, const QDateTime& date) const;

    [[nodiscard]] GroupDayCounts attendanceCounts(QDate day, qint64 eventId, const GroupRef& group) const;
    [[nodiscard]] qint64 memberCount(const GroupRef& group) const;

private:
    db::AppDatabaseBase& db_;
};

// The recomputations after attendance writes: an event's day asked for
// several times before the event loop runs again is computed once, and the
// writer never waits for it. A failure is logged and goes no further. Lives
// on the UI thread; the application makes one at start-up (current()) that
// follows the signed-in user's file and drops what was asked for another.
class GroupStatsQueue : public QObject {
public:
    explicit GroupStatsQueue(db::AppDatabaseBase& db, QObject* parent = nullptr) : QObject(parent), db_(&db) {}
    // Over the signed-in user's file, whichever it is when the work runs:
    // `signedInFile` throws NoOpenDatabaseError when nobody is signed in.
    explicit GroupStatsQueue(std::function<AppDatabase&()> signedInFile, QObject* parent = nullptr)
        : QObject(parent), signedInFile_(std::move(signedInFile))
    {
    }
    ~GroupStatsQueue() override;

    // The application's queue; none until set (and in tests that set none).
    [[nodiscard]] static GroupStatsQueue* current();
    static void setCurrent(GroupStatsQueue* queue);

    void enqueue(qint64 eventId, QDate day);
    [[nodiscard]] bool isIdle() const { return pending_.empty(); }
    // Computes what is pending now (also run from the event loop).
    void flush();

private:
    db::AppDatabaseBase* db_ = nullptr;
    std::function<AppDatabase&()> signedInFile_;
    std::optional<QString> user_;  // whose file the pending days belong to, when following
    std::set<std::pair<qint64, QDate>> pending_;
    bool posted_ = false;
};

}  // namespace orvo
