// The state behind a person's attendance history (a student, or a contact's
// own attendance): the shown view and date, the period it covers, the
// person's events, records and counts of the period, and the pending
// sessions (occurrences on or after the person's start without a record).
// Periods move by calendar dates. Loads run on a worker with its own
// database; each carries a number and only the newest lands, never after the
// controller is gone. Marking writes on the UI thread. Lives on the UI thread,
// owned by the dialog that shows it.
#pragma once

#include "app/features/nursery/models/attendance_event.h"
#include "app/features/nursery/services/generic_attendance_service.h"

#include <QDate>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

enum class CalendarView { day, week, month, year };

struct PendingSession {
    AttendanceEvent event;
    QDate date;
};

struct AttendancePeriod {
    QDate start;
    QDate end;  // included
};

// Whose history: a student (studentId), or a contact's own (isContact).
struct AttendanceHistoryPerson {
    qint64 studentId = 0;
    bool isContact = false;
    std::optional<QString> contactId;
    [[nodiscard]] bool contactMode() const { return isContact && contactId.has_value(); }
};

class AttendanceHistoryController : public QObject {
    Q_OBJECT
public:
    // Opens the worker's own database; by default the signed-in user's file.
    using WorkerDatabase = std::function<std::unique_ptr<AppDatabase>()>;

    AttendanceHistoryController(AppDatabase& db, AttendanceHistoryPerson person, QDate today,
                                WorkerDatabase workerDatabase = {}, QObject* parent = nullptr);
    ~AttendanceHistoryController() override;

    // The automatic absences of the person's events, then the events, the
    // links' starting dates and the first period; loading() until it lands.
    void start();
    [[nodiscard]] bool loading() const { return loading_; }
    // A period load not yet landed (or dropped as stale).
    [[nodiscard]] bool busy() const { return inFlight_ > 0; }

    [[nodiscard]] CalendarView view() const { return view_; }
    [[nodiscard]] QDate selectedDate() const { return selected_; }
    [[nodiscard]] AttendancePeriod period() const { return periodOf(view_, selected_); }
    [[nodiscard]] QString navigationLabel() const { return navigationLabelOf(view_, selected_); }
    void setView(CalendarView view);
    void setSelectedDate(QDate date);
    // A month of the year view, or a day of the month or week view.
    void openMonth(QDate firstOfMonth);
    void openDay(QDate day);
    void navigateNext();
    void navigatePrevious();

    [[nodiscard]] std::optional<qint64> selectedEventId() const { return selectedEventId_; }
    // None: every event; the same event again clears the filter.
    void selectEvent(std::optional<qint64> eventId);

    [[nodiscard]] const std::vector<qint64>& subjectIds() const { return subjectIds_; }
    [[nodiscard]] const std::vector<AttendanceEvent>& events() const { return events_; }
    [[nodiscard]] const std::vector<AttendanceRecord>& records() const { return records_; }
    [[nodiscard]] const std::vector<PendingSession>& pendingSessions() const { return pending_; }
    [[nodiscard]] const QMap<QString, int>& stats() const { return stats_; }
    [[nodiscard]] const AttendanceEvent* eventById(qint64 id) const;
    [[nodiscard]] std::vector<PendingSession> dayPendingSessions() const;

    // "present" or "absent" for the session's day on the person's own
    // subject (a student's made when missing). An error text, or none.
    [[nodiscard]] std::optional<QString> markAttendance(const PendingSession& session, const QString& status);

    [[nodiscard]] static AttendancePeriod periodOf(CalendarView view, QDate date);
    [[nodiscard]] static QDate nextDate(CalendarView view, QDate date);
    [[nodiscard]] static QDate previousDate(CalendarView view, QDate date);
    [[nodiscard]] static QString navigationLabelOf(CalendarView view, QDate date);
    // Occurrences of the events in the period, from each one's starting
    // date, without a record of the event that day; earliest first.
    // Archived events give none.
    [[nodiscard]] static std::vector<PendingSession> pendingSessionsOf(
        const std::vector<AttendanceEvent>& events, const std::vector<AttendanceRecord>& records,
        const std::function<std::optional<QDate>(qint64)>& startingDate, AttendancePeriod period);

signals:
    // State changed: loaded, a new period landed, or the view or date moved.
    void changed();

private:
    struct PeriodData;
    void loadViewData();
    // Fills a `Result` on a worker with its own database (a failure logged as `failure`, what was filled kept),
    // then hands it to `landed` here with the load's serial, unless this controller is gone by then.
    template <typename Result, typename Fill, typename Landed>
    void loadOnWorker(const QString& failure, Fill fill, Landed landed);
    void land(int serial, std::shared_ptr<PeriodData> data);
    [[nodiscard]] std::optional<QDate> startingDateFor(qint64 eventId) const;
    [[nodiscard]] static PeriodData readPeriod(AppDatabase& db, const AttendanceHistoryPerson& person,
                                               AttendancePeriod period);

    AppDatabase& db_;
    AttendanceHistoryPerson person_;
    WorkerDatabase workerDatabase_;
    CalendarView view_ = CalendarView::month;
    QDate selected_;
    bool loading_ = true;
    int serial_ = 0;
    int inFlight_ = 0;
    std::vector<qint64> subjectIds_;
    std::vector<AttendanceEvent> events_;
    QMap<QPair<qint64, qint64>, QDateTime> startingDates_;
    std::optional<qint64> selectedEventId_;
    std::vector<AttendanceRecord> allRecords_;  // the period's, before the filter
    std::vector<AttendanceRecord> records_;
    std::vector<PendingSession> pending_;
    QMap<QString, int> stats_;
};

}  // namespace orvo
