// A business file with the time-slot views over it: tasks and scheduled
// orders stored for real, the page's part played by the fixture (it reloads
// the lists when a view asks), a fixed present moment and the dialogs
// answered in place.
#pragma once

#include "app/features/pos/services/calendar_service.h"
#include "app/features/calendar/services/task_date_format.h"
#include "app/features/calendar/services/task_service.h"
#include "app/features/calendar/widgets/day_time_slot_view.h"
#include "app/features/calendar/widgets/weekly_time_slot_view.h"
#include "app/l10n/app_localizations.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/temp_preferences.h"

#include <QTest>

#include <memory>

namespace orvo::test {

// Opens a day or week view over stored tasks and orders and stands in for the page around it. A
// test adds items, calls open, and acts on the view; the view's callbacks and dialogs then land in
// the fixture's counters and lists, which the test reads. A change reported by the view is
// answered with freshly read lists unless reloadOnChange is off.
inline QDateTime at(const QDate& d, int h, int m = 0)
{
    return QDateTime(d, QTime(h, m));
}

class TimeSlotViewFixture : public DataServiceFixture {
protected:
    void TearDown() override
    {
        // The view was built over *db and its callbacks point at this fixture, so it goes before
        // the base is torn down.
        view.reset();
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        DataServiceFixture::TearDown();
    }

    qint64 addTask(const QDateTime& at, int minutes = 30, const QString& title = QStringLiteral("Task"))
    {
        Task t;
        t.title = title;
        t.dateTime = at;
        t.durationMinutes = minutes;
        return TaskService(*db).addTask(t);
    }
    CalendarService::Stored addOrder(const QDateTime& at, const QString& title = QStringLiteral("POS Order"))
    {
        OrderEvent o;
        o.title = title;
        o.dateTime = at;
        return CalendarService(*db).addOrderEvent(o);
    }

    TimeSlotViewInputs inputs(const QDateTime& selected) const
    {
        TimeSlotViewInputs in;
        in.selectedDate = selected;
        in.tasks = TaskService(*db).getAllTasks();
        in.orders = CalendarService(*db).getAllOrderEvents();
        in.calendarIdForNewTasks = 1;
        return in;
    }

    TimeSlotViewCallbacks callbacks()
    {
        TimeSlotViewCallbacks c;
        c.onTasksChanged = [this] {
            // Counted before the early return, so reloads tells how often the view asked, even
            // when no reload follows.
            ++reloads;
            if (!reloadOnChange) return;
            auto next = inputs(view->inputs().selectedDate);
            // inputs() leaves the highlight unset; without these copies a reload would drop it.
            next.highlightOrderId = view->inputs().highlightOrderId;
            next.highlightDate = view->inputs().highlightDate;
            view->setInputs(next);
        };
        // Only recorded: the view keeps its date until the test passes the new one through
        // setInputs.
        c.onDateChanged = [this](const QDateTime& d) { requestedDates.push_back(d); };
        c.onOpenAttendanceEvent = [this](qint64 id) { openedAttendance.push_back(id); };
        c.onHighlightHandled = [this] { ++highlightsHandled; };
        return c;
    }

    template <typename View>
    View& open(const QDateTime& selected, const QDateTime& now, TimeSlotViewInputs in = {})
    {
        // An invalid date means no inputs were given. Inputs with a valid date are used as they
        // are, and `selected` is then ignored.
        if (!in.selectedDate.isValid()) in = inputs(selected);
        auto made = std::make_unique<View>(*db, in, callbacks());
        View& v = *made;
        // Destroys the view of an earlier open, ending references to it. The callbacks reach the
        // view through this member, so it is set before the view is shown.
        view = std::move(made);
        v.setClock([now] { return now; });
        TimeSlotViewDialogs dialogs;
        dialogs.createTask = [this](const QDateTime& at, qint64, std::function<void(bool)> done) {
            createdAt.push_back(at);
            // Answers at once that nothing was created, so a tap leaves only its time in
            // createdAt.
            done(false);
        };
        dialogs.openTaskDetails = [this](const Task& t, std::function<void()>) { openedTasks.push_back(t.id); };
        dialogs.openOrderDetails = [this](const OrderEvent& o, std::function<void()>) { openedOrders.push_back(o.id); };
        v.setDialogs(dialogs);
        v.setLayoutDirection(direction);
        v.resize(1100, 760);
        v.show();
        // Waits for the settings to load, so that tests don't look up slots too early.
        EXPECT_TRUE(QTest::qWaitFor([&] { return v.settingsLoaded(); }));
        return v;
    }

    // Waits for the animated scroll to reach `offset`.
    [[nodiscard]] bool scrolledTo(int offset) const
    {
        return QTest::qWaitFor([&] { return view->scrollOffset() == offset; }, 3000);
    }

    TempPreferences prefs;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    std::unique_ptr<TimeSlotGridView> view;
    int reloads = 0;
    bool reloadOnChange = true;
    int highlightsHandled = 0;
    std::vector<QDateTime> requestedDates;
    std::vector<qint64> openedAttendance;
    std::vector<QDateTime> createdAt;
    std::vector<qint64> openedTasks;
    std::vector<QString> openedOrders;
};

}  // namespace orvo::test
