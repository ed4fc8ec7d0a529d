// The state behind taking attendance for one event on one day: the day's
// subjects (started and not yet started), records, group figures and whether
// the day is an occurrence, the search and status filters, the figures, the
// card look-ups (names, session usage, limit) made once per load, and every
// action. Loads run on a worker with its own database; each carries a number
// and only the newest lands, never after the controller is gone. Actions
// write on the UI thread and report through notify(). Lives on the UI
// thread, owned by the page that shows it.
#pragma once

#include "app/features/nursery/models/attendance_event.h"
#include "app/features/nursery/services/attendance_subject.h"
#include "app/features/nursery/services/generic_attendance_service.h"
#include "app/features/nursery/services/group_attendance_stats_service.h"
#include "app/features/recurring/services/session_usage_service.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

namespace sql {
class ChangeSubscription;
}

// What a card shows besides the subject and its record, read once per load.
struct SubjectCardInfo {
    std::optional<QString> studentName;         // the subject's own student
    std::optional<QString> studentOfContact;    // a pure contact's child
    std::optional<SessionUsageInfo> usage;      // an active, unpaused subscription with a limit
    bool limitReached = false;                  // the same, while not checked in
};

struct EventAttendanceDay {
    QDate day;
    bool isValidDate = true;
    std::vector<AttendanceSubject> subjects;
    std::vector<AttendanceSubject> futureSubjects;
    std::vector<AttendanceRecord> records;
    std::vector<GroupAttendanceStat> groupStats;
    QMap<qint64, QDateTime> startingDates;
    QHash<qint64, SubjectCardInfo> cards;
};

struct AttendanceStats {
    int total = 0;
    int present = 0;
    int absent = 0;
    int notCheckedIn = 0;
    int capacityUsed = 0;
    int capacityTotal = 0;
    int capacityStatus = 0;
};

enum class NoticeKind { success, info, warning, error };

// The shown event as the file holds it now: another window or a sync may
// archive or delete it while its page is open.
enum class EventState { live, archived, deleted };

// What a single check-in asks of the page.
struct CheckInOutcome {
    // The subscription has used its sessions: the page asks what to do.
    std::optional<SessionUsageInfo> limitUsage;
    std::optional<qint64> subscriptionId;
};

class EventAttendanceController : public QObject {
    Q_OBJECT
public:
    using WorkerDatabase = std::function<std::unique_ptr<AppDatabase>()>;
    // Reads one day on the worker's database; tests slow it down.
    using DayReader = std::function<EventAttendanceDay(AppDatabase&, const AttendanceEvent&, QDate)>;

    struct Options {
        std::vector<AttendanceEvent> events;
        int currentIndex = -1;
        QDate today;
        bool english = true;
        WorkerDatabase workerDatabase;
        DayReader dayReader;
    };

    EventAttendanceController(AppDatabase& db, AttendanceEvent event, Options options, QObject* parent = nullptr);
    ~EventAttendanceController() override;

    // Starts a load of the selected day; a load started earlier is dropped
    // when it lands.
    void load();
    [[nodiscard]] bool loading() const { return loading_; }
    // Loads started and not yet landed.
    [[nodiscard]] int inFlight() const { return inFlight_; }

    [[nodiscard]] const AttendanceEvent& currentEvent() const { return event_; }
    // Only a live event takes marks; an archived one takes them again once restored.
    [[nodiscard]] EventState eventState() const { return eventState_; }
    // What the page says while the event takes no marks, or empty.
    [[nodiscard]] QString eventGoneText() const;
    [[nodiscard]] qint64 eventId() const { return event_.id.value_or(0); }
    [[nodiscard]] int currentIndex() const { return currentIndex_; }
    [[nodiscard]] const std::vector<AttendanceEvent>& events() const { return events_; }
    [[nodiscard]] QDate selectedDate() const { return selected_; }
    [[nodiscard]] QDate focusedDay() const { return focused_; }
    void selectDay(QDate day);
    void setFocusedDay(QDate day) { focused_ = day; }

    [[nodiscard]] const EventAttendanceDay& day() const { return day_; }
    [[nodiscard]] bool isValidDate() const { return day_.isValidDate; }
    [[nodiscard]] const std::vector<AttendanceSubject>& subjects() const { return day_.subjects; }
    [[nodiscard]] const std::vector<AttendanceSubject>& futureSubjects() const { return day_.futureSubjects; }
    [[nodiscard]] const std::vector<AttendanceSubject>& filteredSubjects() const { return filtered_; }
    [[nodiscard]] const std::vector<AttendanceRecord>& records() const { return day_.records; }
    [[nodiscard]] const std::vector<GroupAttendanceStat>& groupStats() const { return day_.groupStats; }
    [[nodiscard]] const AttendanceRecord* recordFor(qint64 subjectId) const;
    [[nodiscard]] SubjectCardInfo cardInfo(qint64 subjectId) const { return day_.cards.value(subjectId); }
    // The name the card shows: a student subject's pupil, else the subject's own name.
    [[nodiscard]] QString shownName(const AttendanceSubject& subject) const
    {
        return day_.cards.value(subject.id).studentName.value_or(subject.displayName());
    }
    [[nodiscard]] std::optional<QDateTime> startingDateOf(qint64 subjectId) const;

    [[nodiscard]] QString searchQuery() const { return search_; }
    [[nodiscard]] QString statusFilter() const { return statusFilter_; }
    void setSearchQuery(const QString& query);
    // "all", "present", "absent" or "not_checked_in" (no record at all).
    void setStatusFilter(const QString& filter);

    [[nodiscard]] AttendanceStats stats() const;
    // Days of the month holding `day` on which the event occurs; one
    // expansion per month, kept until the event changes.
    [[nodiscard]] const QSet<QDate>& occurrencesInMonthOf(QDate day);

    // A limit reached gives the usage for the dialog and writes nothing.
    CheckInOutcome checkIn(const AttendanceSubject& subject);
    void checkOut(const AttendanceSubject& subject);
    void markAbsent(const AttendanceSubject& subject);
    // Typed times of the selected day: the check-in first (a new arrival or
    // a correction), then the check-out; none of either leaves it as it is.
    void setTimes(const AttendanceSubject& subject, std::optional<QTime> checkIn, std::optional<QTime> checkOut);
    void bulkCheckIn();
    void bulkMarkAbsent();
    void removeSubject(const AttendanceSubject& subject);
    // True when the day is before the live link's enrolment moment, so the
    // page asks first.
    [[nodiscard]] bool startingDateBeforeEnrolment(const AttendanceSubject& subject, QDate day) const;
    void updateStartingDate(const AttendanceSubject& subject, QDate day);
    // Archives a live event (true: the page closes) or restores an archived one.
    bool archiveOrRestore();
    // After the editor saved: the event read again and the day reloaded.
    void reloadEvent();
    // Moves to the neighbouring event of the list; no load here, since the
    // page is replaced by one for the new event.
    std::optional<AttendanceEvent> navigatePrevious();
    std::optional<AttendanceEvent> navigateNext();
    [[nodiscard]] bool hasNavigation() const { return events_.size() > 1; }
    [[nodiscard]] bool canGoPrevious() const { return currentIndex_ > 0; }
    [[nodiscard]] bool canGoNext() const { return currentIndex_ < static_cast<int>(events_.size()) - 1; }

    [[nodiscard]] bool english() const { return english_; }
    // The program's language changed: the texts made from now on follow it.
    void setEnglish(bool english) { english_ = english; }
    [[nodiscard]] QString pick(const char* english, const char* arabic) const
    {
        return english_ ? QString::fromUtf8(english) : QString::fromUtf8(arabic);
    }

    // The day as the page's loads read it.
    [[nodiscard]] static EventAttendanceDay readDay(AppDatabase& db, const AttendanceEvent& event, QDate day);

signals:
    void changed();
    void notify(orvo::NoticeKind kind, const QString& text);

private:
    void land(int serial, std::shared_ptr<EventAttendanceDay> day, const QString& error);
    void applyFilters();
    // Why a subject may not be checked in today, or none.
    [[nodiscard]] std::optional<QString> checkInBlocked(const AttendanceSubject& subject) const;
    [[nodiscard]] QString errorText(const std::exception& error) const;
    // False, with the error notice, when the selected day is not one of the event's occurrences.
    [[nodiscard]] bool dayIsScheduled();
    // Re-reads the event's state now; false, with the notice, unless it is live.
    [[nodiscard]] bool eventTakesMarks();
    void watchEvent();
    // Reads whether the event is live, archived or deleted; a change is taken
    // over (the event read again, the day reloaded when it came back) and shown.
    void refreshEventState();
    // A write of one subject's record on the selected day.
    using DayWrite =
        std::function<void(GenericAttendanceService&, qint64 eventId, qint64 subjectId, const QDateTime& day)>;
    // One subject's write: a failure is logged and shown and answers false; a success reloads the day and tells
    // it (the subject's name after `englishDone`'s words, before `arabicDone`'s).
    bool writeAndTell(const AttendanceSubject& subject, const QString& failure, const DayWrite& write, NoticeKind done,
                      const char* englishDone, const char* arabicDone);
    // The bulk actions' walk over the shown subjects whose record on the day is not yet `status`: none, or a day
    // that is not an occurrence, is told and answers none; a blocked subject is skipped by name, a failing one
    // listed by name.
    struct BulkOutcome {
        int count = 0;
        QStringList skipped;
        QStringList failed;
        QString firstFailure;
    };
    std::optional<BulkOutcome> writeEach(
        const char* status, const QString& nothingToDo, const QString& failure,
        const std::function<std::optional<QString>(const AttendanceSubject&)>& blocked,
        const DayWrite& write);
    std::optional<AttendanceEvent> moveTo(int index);

    AppDatabase& db_;
    AttendanceEvent event_;
    std::vector<AttendanceEvent> events_;
    int currentIndex_ = -1;
    QDate selected_;
    QDate focused_;
    bool english_ = true;
    WorkerDatabase workerDatabase_;
    DayReader dayReader_;
    bool loading_ = true;
    bool replaced_ = false;
    int serial_ = 0;
    int inFlight_ = 0;
    EventAttendanceDay day_;
    std::vector<AttendanceSubject> filtered_;
    QString search_;
    QString statusFilter_ = QStringLiteral("all");
    QHash<qint64, QSet<QDate>> months_;
    EventState eventState_ = EventState::live;
    std::unique_ptr<sql::ChangeSubscription> eventChanges_;
};

}  // namespace orvo
