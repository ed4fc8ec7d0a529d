// The calendar page's state without its widgets: the loaded orders, tasks and
// attendance occurrences, the calendar choice, filters, search, view mode,
// list paging and the highlight handed over by the till. Loads read on a
// worker thread with its own connection; each is tagged and only the newest
// started lands. Lives on the UI thread; owned by the page.
#pragma once

#include "app/data/tables/planning_tables.h"
#include "app/data/tables/school_tables.h"
#include "app/features/calendar/services/calendar_group_offer.h"
#include "app/features/calendar/services/calendar_page_data.h"
#include "app/features/calendar/services/calendar_page_filters.h"
#include "app/features/calendar/services/calendar_page_items.h"
#include "app/features/calendar/services/time_slot_settings_service.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

// The school module's attendance events as the calendar reads them.
class CalendarAttendanceSource {
public:
    virtual ~CalendarAttendanceSource() = default;
    // Every stored event, deleted ones too. UI thread; may throw.
    virtual std::vector<AttendanceEvent> allEvents() = 0;
    // Called on the worker thread of a load.
    [[nodiscard]] virtual OccurrenceGenerator occurrences() const = 0;
};

// The task vector of a load that was freed, emptied with its capacity kept,
// for the next load to fill: a fresh one of tens of thousands of rows made
// its first writes fault in every page. Any thread.
class CalendarTaskStorage {
public:
    // Keeps the larger of the held and the given capacity.
    void put(std::vector<Task>&& tasks);
    [[nodiscard]] std::vector<Task> take();

private:
    std::mutex mutex_;
    std::vector<Task> spare_;
};

class CalendarPageController : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstPageRows = 40;
    static constexpr int kMoreRows = 20;

    CalendarPageController(AppDatabase& db, std::shared_ptr<CalendarAttendanceSource> attendance,
                           QObject* parent = nullptr);

    // Reads the calendars with the stored choice (an orders-only highlight
    // keeps orders only), the stored list choices and the attendance events,
    // then starts the first load, so the load sees them.
    void start(const QDateTime& now = QDateTime::currentDateTime());
    // Starts a load and answers its tag; a load started later supersedes it.
    int load();

    [[nodiscard]] bool isLoading() const { return loading_; }
    // Moves on whenever the rows or what is derived from them change (a load
    // landed, a filter or search applied), so views can tell a real change
    // from a `changed` about something else.
    [[nodiscard]] quint64 rowsVersion() const { return rowsVersion_; }
    [[nodiscard]] const std::vector<OrderEvent>& orderEvents() const { return data_.orderEvents; }
    [[nodiscard]] const std::vector<Task>& allTasks() const { return data_.allTasks; }
    // The tasks that pass the filters (all of them without a filter).
    [[nodiscard]] const std::vector<Task>& filteredTasks() const
    {
        return filters_.any() ? data_.filteredTasks : data_.allTasks;
    }
    // Search results while a search is active, else the filtered tasks when a filter is set, else all.
    [[nodiscard]] const std::vector<Task>& visibleTasks() const { return data_.visibleTasks(filters_, searchText_); }
    [[nodiscard]] std::vector<OrderEvent> eventsForDay(const QDate& day) const { return data_.eventsFor(day); }
    [[nodiscard]] int countForDay(const QDate& day) const { return data_.dayIndex.countFor(day); }
    // Open orders and tasks due before `now`.
    [[nodiscard]] std::size_t overdueCount(const QDateTime& now) const { return data_.overdueCount(now); }
    [[nodiscard]] std::optional<qint64> nextDueAfter(const QDateTime& now) const { return data_.nextDueAfter(now); }
    [[nodiscard]] const std::vector<AttendanceEvent>& attendanceEvents() const { return attendanceEvents_; }
    [[nodiscard]] const std::vector<Contact>& contacts() const { return contacts_; }
    [[nodiscard]] const std::vector<db::Student>& students() const { return students_; }
    [[nodiscard]] bool isNurseryEnabled() const { return nurseryEnabled_; }

    [[nodiscard]] QDateTime focusedDay() const { return focusedDay_; }
    [[nodiscard]] QDate selectedDay() const { return selectedDay_; }
    void setFocusedDay(const QDateTime& day);
    void setSelectedDay(const QDate& day);

    [[nodiscard]] const CalendarSelection& selection() const { return selection_; }
    // Takes the new choice and loads again when it differs.
    void setSelection(const CalendarSelection& selection);
    // A choice from the selector: taken, stored in the preferences, then loaded.
    void chooseSelection(const CalendarSelection& selection);

    // The calendars on offer, read at start and after a creation.
    [[nodiscard]] const std::vector<db::Calendar>& calendars() const { return calendars_; }
    // Reads the list, then restores the stored choice against it (no load).
    // A failed read is logged and keeps the list held.
    void loadCalendars();
    // Creates a calendar, reads the list again and chooses the new one (stored
    // and loaded). Throws what the write throws.
    qint64 createCalendar(const QString& name, const std::optional<QString>& description, quint32 argb,
                          std::optional<qint64> groupId);
    // The groups the create dialog offers, read on a worker (the main-user
    // check asks the remote server); `done` runs on the UI thread, and not at
    // all once `context` is gone.
    void loadGroupOffer(QObject* context, std::function<void(const CalendarGroupOffer&)> done);
    // The remote server's answer unless a test sets another.
    void setMainUserCheck(MainUserCheck check) { mainUserCheck_ = std::move(check); }
    [[nodiscard]] QString selectionLabel() const;
    [[nodiscard]] std::optional<qint64> calendarForNewTask() const;

    [[nodiscard]] CalendarViewMode viewMode() const { return viewMode_; }
    void setViewMode(CalendarViewMode mode);
    [[nodiscard]] TaskSortOrder sortOrder() const { return sortOrder_; }
    void setSortOrder(TaskSortOrder order);
    [[nodiscard]] TaskGroupingType groupingType() const { return grouping_; }
    void setGroupingType(TaskGroupingType grouping);

    [[nodiscard]] const TaskFilters& filters() const { return filters_; }
    // The filter dialog edits a copy and hands it here on Apply only, so
    // Cancel leaves the filters as they were.
    void applyFilters(const TaskFilters& filters);
    void clearFilters();

    [[nodiscard]] bool isSearchActive() const { return searchActive_; }
    [[nodiscard]] const std::vector<Task>& searchResults() const { return data_.searchResults; }
    [[nodiscard]] const QString& searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    void clearSearch();

    [[nodiscard]] int displayedTaskCount() const { return displayedTaskCount_; }
    // Raises the count by 20 after 50 ms; asks while one is pending are ignored.
    void loadMoreTasks();

    [[nodiscard]] const std::optional<QString>& highlightOrderId() const { return highlightOrderId_; }
    [[nodiscard]] const std::optional<QDateTime>& highlightDate() const { return highlightDate_; }
    // Ignored without both an id and a date, or with the id already held.
    // With `ordersOnly` the choice becomes orders only (loaded by the caller's next load).
    void setHighlight(const std::optional<QString>& orderId, const std::optional<QDateTime>& date, bool ordersOnly);
    // Ends a highlight and emits highlightHandled; nothing without one.
    void clearHighlight();

signals:
    void changed();
    void loaded(int tag);
    void highlightHandled();

public:
    // What a load read on its worker.
    struct LoadResult;

private:
    void loadAttendanceEvents();
    void land(LoadResult& result);
    void refilter();

    AppDatabase& db_;
    std::shared_ptr<CalendarAttendanceSource> attendance_;
    std::shared_ptr<CalendarTaskStorage> storage_ = std::make_shared<CalendarTaskStorage>();
    QDateTime focusedDay_ = QDateTime::currentDateTime();
    QDate selectedDay_ = QDate::currentDate();
    CalendarSelection selection_;
    std::vector<db::Calendar> calendars_;
    bool highlightOrdersOnly_ = false;
    CalendarPageData data_;
    quint64 rowsVersion_ = 0;
    std::vector<AttendanceEvent> attendanceEvents_;
    std::vector<Contact> contacts_;
    std::vector<db::Student> students_;
    bool nurseryEnabled_ = false;
    bool peopleLoaded_ = false;
    CalendarViewMode viewMode_ = CalendarViewMode::month;
    TaskSortOrder sortOrder_ = TaskSortOrder::ascending;
    TaskGroupingType grouping_ = TaskGroupingType::none;
    TaskFilters filters_;
    QString searchText_;
    bool searchActive_ = false;
    int displayedTaskCount_ = kFirstPageRows;
    QTimer moreTimer_;
    std::optional<QString> highlightOrderId_;
    std::optional<QDateTime> highlightDate_;
    MainUserCheck mainUserCheck_;  // none: not the main user
    int lastTag_ = 0;
    bool loading_ = true;  // from the start until the first load lands
};

}  // namespace orvo
