/*
 * Holds what the calendar page shows and refreshes it in the background. load() copies the current
 * choice, filters and search into a request, a worker reads and derives the rows, and the finished
 * handler on the UI thread swaps them in through land(), unless a newer load has started. Setters
 * change state and emit changed; those that alter which rows are read also start a load, while
 * filters and search only derive again from the rows held. Replaced rows go back to a worker to be
 * freed, and their emptied vector serves a later load.
 */
#include "app/features/calendar/services/calendar_page_controller.h"

#include "app/core/app_logger.h"
#include "app/core/preferences.h"
#include "app/data/app_database.h"
#include "app/features/calendar/services/calendar_choice.h"
#include "app/features/calendar/services/calendar_management_service.h"
#include "app/features/pos/services/calendar_service.h"
#include "app/features/calendar/services/task_assignees.h"
#include "app/features/calendar/services/task_service.h"
#include "base/workers/worker_pool.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>
#include <utility>
#include <stdexcept>

namespace orvo {

// Declared public in the class because the free functions below build it on the worker.
struct CalendarPageController::LoadResult {
    int tag = 0;
    // Built for these filters and this search.
    CalendarPageData data;
    TaskFilters filters;
    QString searchText;
    std::optional<std::vector<Contact>> contacts;
    std::optional<std::vector<db::Student>> students;
    bool nurseryEnabled = false;
    // The worker's failure, told here: an exception would reach the UI thread without its text.
    std::optional<QString> error;
};

namespace {

// What a load needs, gathered on the UI thread before the worker starts. The worker reads this and
// not the controller's members, which may change or go away while it runs.
struct LoadRequest {
    int tag = 0;
    std::shared_ptr<CalendarTaskStorage> storage;
    QString path;
    CalendarSelection selection;
    AttendanceRange range;
    std::vector<AttendanceEvent> events;
    OccurrenceGenerator occurrences;
    bool readPeople = false;
    TaskFilters filters;
    QString searchText;
};

// The error travels as text for the same reason as in LoadResult: readRows throws it again on its
// own thread.
struct PendingOrders {
    std::vector<OrderEvent> orders;
    std::optional<QString> error;
};

// Runs on a worker of its own with its own connection, beside the task read.
PendingOrders readPendingOrders(const QString& path)
{
    PendingOrders read;
    try {
        const auto db = AppDatabase::open(path);
        read.orders = CalendarService(*db).getAllOrderEvents();
        db->connection().close();
        std::erase_if(read.orders, [](const OrderEvent& o) { return !o.isPending(); });
    } catch (const std::exception& error) {
        read.error = QString::fromUtf8(error.what());
    }
    return read;
}

// Runs on the worker with its own connection to the file.
CalendarPageController::LoadResult readRows(const LoadRequest& request)
{
    // The orders are read on a second connection while this one reads the tasks.
    QFuture<PendingOrders> orders;
    // Left as an invalid future when the selection reads no orders; isValid() below tells the two
    // cases apart.
    if (request.selection.readsOrders()) orders = QtConcurrent::run(orvo::workerPool(), readPendingOrders, request.path);
    const auto db = AppDatabase::open(request.path);
    CalendarPageController::LoadResult result;
    result.tag = request.tag;
    CalendarPageData& data = result.data;
    if (request.selection.readsTasks()) {
        TaskService tasks(*db);
        // Taken only when tasks are read, so an orders-only load leaves the spare vector for a
        // later one. If another load took it first, this is an empty vector and simply grows.
        std::vector<Task> storage = request.storage->take();
        data.allTasks = request.selection.calendarId
                            ? tasks.getTasksByCalendar(*request.selection.calendarId, std::move(storage))
                            : tasks.getAllTasks(std::move(storage));
    }
    if (orders.isValid()) {
        PendingOrders read = orders.takeResult();  // runs it here if no worker took it yet
        if (read.error) throw std::runtime_error(read.error->toStdString());
        data.orderEvents = std::move(read.orders);
    }
    // Attendance occurrences are appended to the same list as the orders, so the derive calls must
    // come after this.
    if (request.selection.makesAttendance()) {
        for (const AttendanceEvent& event : request.events) {
            auto items = calendar_items::attendanceItems(event, request.range, request.occurrences);
            std::move(items.begin(), items.end(), std::back_inserter(data.orderEvents));
        }
    }
    // People are read until one load that carried them has landed. Students are skipped while the
    // nursery is off.
    if (request.readPeople) {
        TaskAssignees people(*db);
        result.contacts = people.allContacts();
        result.nurseryEnabled = people.nurseryEnabled();
        if (result.nurseryEnabled) result.students = people.activeStudents();
    }
    db->connection().close();
    result.filters = request.filters;
    result.searchText = request.searchText;
    // Derived here to keep the work off the UI thread; land() repeats it only if the filters or
    // search changed meanwhile.
    data.derive(request.filters, request.searchText);
    data.deriveDueTimes();
    return result;
}

// Turns a throw into a result that still carries its tag, so the finished handler can treat failed
// and good loads alike.
CalendarPageController::LoadResult readCalendar(const LoadRequest& request)
{
    try {
        return readRows(request);
    } catch (const std::exception& error) {
        CalendarPageController::LoadResult failed;
        failed.tag = request.tag;
        failed.error = QString::fromUtf8(error.what());
        return failed;
    }
}

// Freeing tens of thousands of rows takes milliseconds: a worker does it,
// and keeps the emptied task vector for the next load to fill.
void releaseOffThread(CalendarPageData&& data, std::shared_ptr<CalendarTaskStorage> storage)
{
    // The task owns the only reference, so the rows are freed there and nowhere else.
    auto held = std::make_shared<CalendarPageData>(std::move(data));
    orvo::workerPool()->start([held = std::move(held), storage = std::move(storage)]() mutable {
        // clear() destroys the rows but keeps the capacity, which is what the storage is after.
        // The remaining data is freed by the reset.
        held->allTasks.clear();
        storage->put(std::move(held->allTasks));
        held.reset();
    });
}

}  // namespace

// A vector that is not larger is not moved from; it stays with the caller and is freed there. The
// lock is needed because releases and loads can run on several workers at once.
void CalendarTaskStorage::put(std::vector<Task>&& tasks)
{
    const std::lock_guard lock(mutex_);
    if (tasks.capacity() > spare_.capacity()) spare_ = std::move(tasks);
}

std::vector<Task> CalendarTaskStorage::take()
{
    const std::lock_guard lock(mutex_);
    // Leaves an empty vector behind, so two loads can never fill the same one.
    return std::exchange(spare_, {});
}

CalendarPageController::CalendarPageController(AppDatabase& db, std::shared_ptr<CalendarAttendanceSource> attendance,
                                               QObject* parent)
    : QObject(parent), db_(db), attendance_(std::move(attendance))
{
    moreTimer_.setSingleShot(true);
    moreTimer_.setInterval(50);
    connect(&moreTimer_, &QTimer::timeout, this, [this] {
        // Grows 40, 60, 80 and so on. It is not capped at the number of rows, so a reader must
        // limit it to the list it shows.
        displayedTaskCount_ += kMoreRows;
        emit changed();
    });
}

void CalendarPageController::start(const QDateTime& now)
{
    // A highlight set before start() has already chosen the day, and that day must stay.
    if (!highlightDate_) {
        focusedDay_ = now;
        selectedDay_ = now.date();
    }
    grouping_ = calendar_filters::loadGrouping(grouping_);
    sortOrder_ = calendar_filters::loadSortOrder(sortOrder_);
    viewMode_ = TimeSlotSettingsService::getViewMode();
    loadCalendars();
    // Has to follow loadCalendars(), which overwrites the selection with the stored one.
    if (highlightOrdersOnly_) selection_ = CalendarSelection{std::nullopt, false, true};
    // Has to come before load(), which copies the events into its request.
    loadAttendanceEvents();
    emit changed();
    load();
}

void CalendarPageController::loadAttendanceEvents()
{
    attendanceEvents_.clear();
    if (!attendance_) return;
    try {
        for (AttendanceEvent& event : attendance_->allEvents())
            if (!event.deletedAt) attendanceEvents_.push_back(std::move(event));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading attendance events"), error);
        // Events gathered before the failure are dropped, so the page shows no partial list.
        attendanceEvents_.clear();
    }
}

// Tags count up from 1. If load 5 starts while load 4 is reading, 4 finds that it is no longer the
// last tag, and its rows are thrown away without a loaded signal. The loading flag stays set until
// 5 finishes.
int CalendarPageController::load()
{
    LoadRequest request;
    request.tag = ++lastTag_;
    request.storage = storage_;
    request.path = db_.connection().path();
    request.selection = selection_;
    request.range = calendar_items::attendanceRange(focusedDay_);
    request.events = attendanceEvents_;
    if (attendance_) request.occurrences = attendance_->occurrences();
    request.readPeople = !peopleLoaded_;
    request.filters = filters_;
    request.searchText = searchText_;
    // The flag starts out true, so the first load emits no extra changed here.
    if (!loading_) {
        loading_ = true;
        emit changed();
    }
    // As a child of the controller the watcher goes with it, and a result arriving after that is
    // not delivered.
    auto* watcher = new QFutureWatcher<LoadResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, tag = request.tag] {
        watcher->deleteLater();
        LoadResult result = watcher->future().takeResult();
        if (tag != lastTag_) {  // a newer load is on its way and will land instead
            releaseOffThread(std::move(result.data), storage_);
            return;
        }
        // A failed load keeps the rows already on show, but still ends the loading state and emits
        // loaded, so whoever waits for this tag is released.
        if (result.error) {
            AppLogger::e(QStringLiteral("Error loading events"), *result.error);
        } else {
            land(result);
            // After land() the result holds the previous rows, and those are what is released
            // here.
            releaseOffThread(std::move(result.data), storage_);
        }
        loading_ = false;
        emit changed();
        emit loaded(tag);
    });
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(), [request = std::move(request)] { return readCalendar(request); }));
    return lastTag_;
}

// Swaps instead of moving, so the old rows end up in `result` for the caller to free on a worker.
// Contacts and students are replaced only when this load read them.
void CalendarPageController::land(LoadResult& result)
{
    std::swap(data_, result.data);
    ++rowsVersion_;
    if (result.contacts) {
        peopleLoaded_ = true;
        contacts_ = std::move(*result.contacts);
        nurseryEnabled_ = result.nurseryEnabled;
        students_ = result.students.value_or(std::vector<db::Student>{});
    }
    // Filters or a search set while the load ran apply to its rows too.
    if (result.filters != filters_ || result.searchText != searchText_) data_.derive(filters_, searchText_);
    displayedTaskCount_ = kFirstPageRows;
}

// Derives filters and search together, since the search depends on the filters too, and puts the
// list back to its first page.
void CalendarPageController::refilter()
{
    data_.derive(filters_, searchText_);
    ++rowsVersion_;
    displayedTaskCount_ = kFirstPageRows;
}

void CalendarPageController::setFocusedDay(const QDateTime& day)
{
    focusedDay_ = day;
    emit changed();
}

void CalendarPageController::setSelectedDay(const QDate& day)
{
    selectedDay_ = day;
    emit changed();
}

void CalendarPageController::setSelection(const CalendarSelection& selection)
{
    if (selection == selection_) return;
    selection_ = selection;
    emit changed();
    load();
}

// Unlike setSelection() this does not compare first: picking the current choice again stores it
// and reloads.
void CalendarPageController::chooseSelection(const CalendarSelection& selection)
{
    selection_ = selection;
    emit changed();
    calendar_choice::save(selection);
    load();
}

void CalendarPageController::loadCalendars()
{
    try {
        calendars_ = CalendarManagementService(db_).getAllCalendars();
        emit changed();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading calendars"), error);
        // Returns before the restore, so the current choice is not judged against a list that
        // could not be read.
        return;
    }
    selection_ = calendar_choice::restore(calendars_);
    emit changed();
}

qint64 CalendarPageController::createCalendar(const QString& name, const std::optional<QString>& description,
                                              quint32 argb, std::optional<qint64> groupId)
{
    const qint64 id = CalendarManagementService(db_).createCalendar(name, description, argb, groupId);
    // Reading the list also restores the stored choice, so the new calendar must be chosen after
    // it or the old choice would win. If the insert throws, neither step runs.
    loadCalendars();
    chooseSelection(CalendarSelection{id, false, false});
    return id;
}

void CalendarPageController::loadGroupOffer(QObject* context, std::function<void(const CalendarGroupOffer&)> done)
{
    // The signed-in user's id as stored at sign-in.
    const QString stored = Preferences::getString(QStringLiteral("auth.stored_user_id")).value_or(QString());
    const std::optional<QString> userId = stored.isEmpty() ? std::nullopt : std::optional<QString>(stored);
    // The watcher belongs to `context`, which is also the receiver of the connection, so both end
    // with it and `done` is not called.
    auto* watcher = new QFutureWatcher<CalendarGroupOffer>(context);
    connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->future().result());
    });
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(),
        [path = db_.connection().path(), nursery = nurseryEnabled_, userId, check = mainUserCheck_] {
            return calendar_group_offer::read(path, nursery, userId, check);
        }));
}

QString CalendarPageController::selectionLabel() const
{
    return calendar_choice::label(selection_, calendars_);
}

std::optional<qint64> CalendarPageController::calendarForNewTask() const
{
    return calendar_choice::calendarForNewTask(selection_, calendars_);
}

void CalendarPageController::setViewMode(CalendarViewMode mode)
{
    TimeSlotSettingsService::setViewMode(mode);
    viewMode_ = mode;
    emit changed();
}

void CalendarPageController::setSortOrder(TaskSortOrder order)
{
    sortOrder_ = order;
    emit changed();
    calendar_filters::saveSortOrder(order);
}

void CalendarPageController::setGroupingType(TaskGroupingType grouping)
{
    grouping_ = grouping;
    emit changed();
    calendar_filters::saveGrouping(grouping);
}

void CalendarPageController::applyFilters(const TaskFilters& filters)
{
    filters_ = filters;
    refilter();
    emit changed();
}

void CalendarPageController::clearFilters()
{
    applyFilters({});
}

void CalendarPageController::setSearchText(const QString& text)
{
    searchText_ = text;
    displayedTaskCount_ = kFirstPageRows;
    // A text of spaces only does not count as an active search, though it is kept as typed.
    searchActive_ = !text.trimmed().isEmpty();
    // The filtered tasks have not changed, so only the search results are derived again.
    data_.deriveSearch(filters_, searchText_);
    ++rowsVersion_;
    emit changed();
}

void CalendarPageController::clearSearch()
{
    setSearchText(QString());
}

void CalendarPageController::loadMoreTasks()
{
    if (!moreTimer_.isActive()) moreTimer_.start();
}

void CalendarPageController::setHighlight(const std::optional<QString>& orderId, const std::optional<QDateTime>& date,
                                          bool ordersOnly)
{
    // The page can be handed the same request more than once; the id check keeps a repeat from
    // moving the user back to that day.
    if (!orderId || !date || orderId == highlightOrderId_) return;
    highlightOrderId_ = orderId;
    highlightDate_ = date;
    focusedDay_ = *date;
    selectedDay_ = date->date();
    highlightOrdersOnly_ = ordersOnly;
    if (ordersOnly) selection_ = CalendarSelection{std::nullopt, false, true};
    emit changed();
}

// Only the id and date go. The focused day and the selection stay where the highlight put them.
void CalendarPageController::clearHighlight()
{
    if (!highlightOrderId_) return;
    highlightOrderId_.reset();
    highlightDate_.reset();
    emit changed();
    emit highlightHandled();
}

}  // namespace orvo
