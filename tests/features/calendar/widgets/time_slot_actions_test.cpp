// The item actions of the day and week views on a real business file: moves
// by drop (tasks and scheduled orders), refusals, resize ends and creating
// at a slot.
#include "tests/features/calendar/widgets/time_slot_view_fixture.h"

#include "app/features/calendar/widgets/interactive_task_chip.h"
#include "app/widgets/notification_card.h"

#include <QLabel>
#include <QTest>

using namespace orvo;
using orvo::test::at;

namespace {

// Drives the drop, resize and tap entry points of the day and week views, then checks the stored
// rows, the view's last message, the chip heights and the count of reload requests. Each test
// stores its items, opens a view on them at a fixed present moment, calls a handler or sends a
// mouse event, and reads the result back through a fresh service. Items have to be stored before
// the view opens or reloads, since it draws the lists handed to it.
QDate aheadMonday()
{
    // Two weeks on, then back to that week's Monday, which lands 8 to 14 days ahead. From a
    // Wednesday, day 14 is a Wednesday (3), so 1 - 3 steps back two days to day 12.
    QDate d = QDate::currentDate().addDays(14);
    return d.addDays(1 - d.dayOfWeek());
}

const TimeSlot& slotAt(const TimeSlotGridView& v, int h, int m = 0)
{
    // Matches the exact start minute, with no rounding: 13:30 looks for 810. A time inside a slot,
    // such as 9:10, matches none of the half-hour slots and throws.
    for (const TimeSlot& s : v.timeSlots())
        if (s.startMinutes == h * 60 + m) return s;
    throw std::logic_error("no such slot");
}

}  // namespace

class TimeSlotActionsTest : public test::TimeSlotViewFixture {
protected:
    // Read from the database on each call, so it shows what was written and not what the view
    // holds. The id must exist, as the result is dereferenced unchecked.
    Task stored(qint64 id) const { return *TaskService(*db).getTask(id); }
    // The drag carries the task as stored at the moment of the call, so successive drops in a test
    // start from the last result.
    TaskDragData dragOf(qint64 id) const { return TaskDragData{stored(id)}; }
};

TEST_F(TimeSlotActionsTest, DropMovesATaskWithAHistoryLine)
{
    const QDate day = aheadMonday();
    const qint64 id = addTask(at(day, 9, 10), 30, QStringLiteral("Call"));
    auto& v = open<DayTimeSlotView>(at(day, 9), at(day, 8));
    // 9:10 lies inside the 9:00 slot. The drop sets the slot's start, so the task moves back ten
    // minutes instead of counting as unmoved.
    v.handleTaskDrop(dragOf(id), day, slotAt(v, 9));
    Task moved = stored(id);
    EXPECT_EQ(moved.dateTime, at(day, 9));
    EXPECT_FALSE(moved.isPostponed);
    EXPECT_TRUE(moved.description.startsWith("[")) << moved.description.toStdString();
    EXPECT_TRUE(moved.description.contains("] Rescheduled from 9:10 AM to 9:00 AM\n"));
    EXPECT_TRUE(v.lastMessage().startsWith("Task \"Call\" moved back to ")) << v.lastMessage().toStdString();
    EXPECT_EQ(reloads, 1);

    // Later: postponed; earlier again: it stays postponed.
    v.handleTaskDrop(dragOf(id), day, slotAt(v, 11));
    EXPECT_TRUE(stored(id).isPostponed);
    EXPECT_TRUE(v.lastMessage().startsWith("Task \"Call\" postponed to "));
    v.handleTaskDrop(dragOf(id), day, slotAt(v, 10));
    EXPECT_TRUE(stored(id).isPostponed);

    // Its own slot: nothing, not even a message.
    const QString before = stored(id).description;
    const int reloadsBefore = reloads;
    // The previous drop left the task at 10:00, so this target equals its own time.
    v.handleTaskDrop(dragOf(id), day, slotAt(v, 10));
    EXPECT_EQ(stored(id).description, before);
    EXPECT_EQ(reloads, reloadsBefore);
}

// The view holds the tasks of its last load; a move or a new length keeps
// what was stored since (another device's edit, another window's).
TEST_F(TimeSlotActionsTest, AMoveOrNewLengthKeepsWhatWasStoredSinceTheViewLoaded)
{
    const QDate day = aheadMonday();
    const qint64 id = addTask(at(day, 9, 10), 30, QStringLiteral("Call"));
    auto& v = open<DayTimeSlotView>(at(day, 9), at(day, 8));
    // This copy, taken before the edit below, plays the task as the view still knows it.
    const Task shown = stored(id);
    db->connection().execute("INSERT INTO contacts (id, name) VALUES ('c1', 'Rana')");
    Task edited = shown;
    edited.title = QStringLiteral("Call Rana");
    edited.description = QStringLiteral("New note");
    Contact rana;
    rana.id = QStringLiteral("c1");
    edited.assignedContacts = {rana};
    // Written through the service and not the view, so the view's callback asks for no reload
    // here.
    TaskService(*db).updateTask(edited);

    // Both handlers get the old copy. The second still says 9:10 and 30 minutes after the first
    // has stored 11:00, so a handler that wrote its argument back whole would undo the move as
    // well as the edit.
    v.handleTaskDrop(TaskDragData{shown}, day, slotAt(v, 11));
    v.handleTaskResizeEnd(shown, 45);
    const Task now = stored(id);
    EXPECT_EQ(now.dateTime, at(day, 11));
    EXPECT_EQ(now.durationMinutes, 45);
    EXPECT_EQ(now.title, QStringLiteral("Call Rana"));
    // History lines go in front of the description, so the note written elsewhere stays last.
    EXPECT_TRUE(now.description.endsWith(QStringLiteral("\nNew note"))) << now.description.toStdString();
    EXPECT_TRUE(now.description.contains(QStringLiteral("Rescheduled from"))) << now.description.toStdString();
    ASSERT_EQ(now.assignedContacts.size(), 1u);
    EXPECT_EQ(now.assignedContacts.front().id, QStringLiteral("c1"));
}

TEST_F(TimeSlotActionsTest, DropsOnPassedTimesAreRefused)
{
    const QDate day = aheadMonday();
    const qint64 id = addTask(at(day, 11));
    auto& v = open<DayTimeSlotView>(at(day, 9), at(day, 10, 10));
    // At 10:10 the 10:00 slot is still running, but its start has passed, and the start decides.
    // The real date is over a week off, so the refusal can come only from the fixed clock.
    v.handleTaskDrop(dragOf(id), day, slotAt(v, 10));
    EXPECT_EQ(stored(id).dateTime, at(day, 11));
    EXPECT_EQ(v.lastMessage(), "Cannot move task to a time that has already passed");
    EXPECT_EQ(reloads, 0);

    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    v.handleTaskDrop(dragOf(id), day, slotAt(v, 9, 30));
    EXPECT_EQ(v.lastMessage(), QStringLiteral("لا يمكن نقل المهمة إلى وقت قد مضى بالفعل"));
}

// Each notice of the views carries its icon (information for a move, a tick
// for a new length, the error mark for a refusal); the icon's place stood empty.
TEST_F(TimeSlotActionsTest, EveryNoticeCarriesItsIcon)
{
    const QDate day = aheadMonday();
    const qint64 id = addTask(at(day, 9, 10), 30, QStringLiteral("Call"));
    auto& v = open<DayTimeSlotView>(at(day, 9), at(day, 8));
    // Searches the whole window for cards and takes the last one found. The icon's label is told
    // from the card's other labels by its 24 by 24 size, and a null image means no card or no such
    // label yet.
    const auto lastIcon = [&v]() -> QImage {
        const QList<NotificationCard*> cards = v.window()->findChildren<NotificationCard*>();
        if (cards.isEmpty()) return {};
        for (QLabel* label : cards.back()->findChildren<QLabel*>())
            if (label->size() == QSize(24, 24)) return label->pixmap().toImage();
        return {};
    };
    // Run in order on the same task: a move to 11:00, a new length, then a drop a week before the
    // fixed present. The lambdas read the task when run, so each starts from what the last one
    // stored.
    const struct {
        const char* what;
        std::function<void()> act;
    } notices[] = {{"move", [&] { v.handleTaskDrop(dragOf(id), day, slotAt(v, 11)); }},
                   {"length", [&] { v.handleTaskResizeEnd(stored(id), 45); }},
                   {"refusal", [&] { v.handleTaskDrop(dragOf(id), day.addDays(-7), slotAt(v, 9)); }}};
    std::vector<QImage> icons;
    for (const auto& n : notices) {
        SCOPED_TRACE(n.what);
        n.act();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !lastIcon().isNull(); }, 3000)) << v.lastMessage().toStdString();
        const QImage icon = lastIcon();
        // A pixmap can exist and still be fully transparent, so one nearly opaque pixel is
        // required.
        bool inked = false;
        for (int y = 0; y < icon.height() && !inked; ++y)
            for (int x = 0; x < icon.width() && !inked; ++x) inked = qAlpha(icon.pixel(x, y)) > 200;
        EXPECT_TRUE(inked);
        icons.push_back(icon);
    }
    EXPECT_NE(icons[0], icons[1]);
    EXPECT_NE(icons[1], icons[2]);
}

TEST_F(TimeSlotActionsTest, DroppedOrderIsRescheduledInPlace)
{
    const QDate day = aheadMonday();
    const auto order = addOrder(at(day, 9), QStringLiteral("POS Order"));
    auto& v = open<DayTimeSlotView>(at(day, 9), at(day, 8));
    auto* chip = v.chipOf("order", order.id);
    ASSERT_NE(chip, nullptr);
    // The order has no row among the tasks, so the drag is built from the task its chip holds.
    // 13:30 is slot 13 * 2 + 1 = 27, which gives the chip's expected top of 27 * 80.
    v.handleTaskDrop(TaskDragData{chip->config().task}, day, slotAt(v, 13, 30));
    const auto after = CalendarService(*db).getOrderEvent(order.id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->dateTime, at(day, 13, 30));
    EXPECT_EQ(after->orderNumber, order.orderNumber);
    // Still one event: the order was changed under its own id, not added again at the new time.
    EXPECT_EQ(CalendarService(*db).getAllOrderEvents().size(), 1u);
    EXPECT_TRUE(v.lastMessage().startsWith("Scheduled order \"POS Order\" moved to ")) << v.lastMessage().toStdString();
    // The reload put the chip on its new slot.
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.chipOf("order", order.id) && v.chipOf("order", order.id)->y() == 27 * 80; }));
}

TEST_F(TimeSlotActionsTest, WeekDropsWriteDatesTimesOrBoth)
{
    const QDate monday = aheadMonday();
    const QDate thursday = monday.addDays(3);
    struct Case {
        QDate day;
        int hour;
        const char* history;
    };
    const QString d1 = TaskDateFormat::format(at(monday, 9), QStringLiteral("MMM d"));
    const QString d4 = TaskDateFormat::format(at(thursday, 9), QStringLiteral("MMM d"));
    const Case cases[] = {{thursday, 9, "dates"}, {thursday, 14, "both"}, {monday, 14, "times"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.history);
        const qint64 id = addTask(at(monday, 9));
        // Opening replaces the view of the previous case, so the reference is good for one round
        // only.
        auto& v = open<WeeklyTimeSlotView>(at(monday, 9), at(monday, 8));
        v.handleTaskDrop(dragOf(id), c.day, slotAt(v, c.hour));
        const Task moved = stored(id);
        EXPECT_EQ(moved.dateTime, at(c.day, c.hour));
        EXPECT_TRUE(moved.isPostponed);
        // Takes the newest history line and drops its bracketed stamp: "[...] Rescheduled from
        // 9:00 AM to 2:00 PM" leaves the words after "] ".
        const QString line = moved.description.section(QLatin1Char('\n'), 0, 0).section(QStringLiteral("] "), 1);
        if (QString::fromLatin1(c.history) == "dates")
            EXPECT_EQ(line, QStringLiteral("Rescheduled from %1 to %2").arg(d1, d4));
        else if (QString::fromLatin1(c.history) == "both")
            EXPECT_EQ(line, QStringLiteral("Rescheduled from %1, 9:00 AM to %2, 2:00 PM").arg(d1, d4));
        else
            EXPECT_EQ(line, QStringLiteral("Rescheduled from 9:00 AM to 2:00 PM"));
        // Removed so that the next case starts with its own task alone at Monday 9:00.
        TaskService(*db).deleteTask(id);
    }
}

TEST_F(TimeSlotActionsTest, ResizeShowsTheNewLengthAtOnceAndStoresIt)
{
    const QDate day = aheadMonday();
    const qint64 id = addTask(at(day, 9), 30, QStringLiteral("Review"));
    const auto order = addOrder(at(day, 13));
    auto& v = open<DayTimeSlotView>(at(day, 9), at(day, 8));
    // The page has not reloaded yet: the override carries the new height.
    reloadOnChange = false;
    auto* chip = v.chipOf("task", id);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->height(), 80);
    // A half hour is 80 pixels high, so dragging 30 pixels adds 11.25 minutes to 30. The result
    // settles at 45 minutes, which is 120 pixels.
    chip->handleResizeStart(200);
    chip->handleResizeUpdate(230);
    EXPECT_EQ(v.chipOf("task", id)->height(), 120);  // live, while resizing
    chip->handleResizeEnd();
    EXPECT_EQ(stored(id).durationMinutes, 45);
    EXPECT_TRUE(stored(id).description.contains("Duration changed from 30m to 45m"));
    EXPECT_EQ(v.lastMessage(), "Task \"Review\" duration changed to 45m");
    // One request for the whole gesture: the live updates before the end ask for none.
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(v.chipOf("task", id)->height(), 120);
    // The override stays although the store already says 45, because the view's own list still
    // says 30 until the next inputs.
    EXPECT_EQ(v.resizeOverride(stored(id)), 45);
    // The reload brings 45 minutes: the override is gone, the height stays.
    v.setInputs(inputs(at(day, 9)));
    reloadOnChange = true;
    EXPECT_EQ(v.resizeOverride(stored(id)), std::nullopt);
    EXPECT_EQ(v.chipOf("task", id)->height(), 120);

    // Ending at the stored length stores nothing and says nothing.
    const QString history = stored(id).description;
    v.handleTaskResizeEnd(stored(id), 45);
    EXPECT_EQ(stored(id).description, history);

    // An order's length is shown only: the task store is not touched.
    const int tasksBefore = int(TaskService(*db).getAllTasks().size());
    auto* orderChip = v.chipOf("order", order.id);
    ASSERT_NE(orderChip, nullptr);
    // Orders come through the same handler as tasks. 60 minutes are two slots, hence 160 pixels.
    v.handleTaskResizeEnd(orderChip->config().task, 60);
    EXPECT_EQ(v.chipOf("order", order.id)->height(), 160);
    EXPECT_EQ(int(TaskService(*db).getAllTasks().size()), tasksBefore);
    EXPECT_EQ(stored(id).durationMinutes, 45);
}

// A chip outlives reloads: a second resize of it starts from what the reload
// brought, so the first history line and length are kept, not written over
// with the task as it was when the chip was made.
TEST_F(TimeSlotActionsTest, ASecondResizeAfterAReloadKeepsTheFirst)
{
    const QDate day = aheadMonday();
    const qint64 id = addTask(at(day, 9), 30, QStringLiteral("Review"));
    auto& v = open<DayTimeSlotView>(at(day, 9), at(day, 8));
    const auto resize = [&](int from, int to) {
        auto* chip = v.chipOf("task", id);
        // A failed ASSERT returns from this lambda only, not from the test, and needs the lambda
        // to return void.
        ASSERT_NE(chip, nullptr);
        chip->handleResizeStart(from);
        chip->handleResizeUpdate(to);
        chip->handleResizeEnd();
    };
    resize(200, 230);  // 30 -> 45 minutes
    ASSERT_EQ(stored(id).durationMinutes, 45);
    v.setInputs(inputs(at(day, 9)));
    // The same 30 pixel drag again. Starting from the reloaded 45 it reaches 60; starting from the
    // chip's first 30 it would end at 45 once more.
    resize(200, 230);  // 45 -> 60 minutes
    const Task twice = stored(id);
    EXPECT_EQ(twice.durationMinutes, 60);
    EXPECT_TRUE(twice.description.contains("Duration changed from 45m to 60m")) << twice.description.toStdString();
    EXPECT_TRUE(twice.description.contains("Duration changed from 30m to 45m")) << twice.description.toStdString();

    // A tap opens the task as stored now, not as the chip first met it.
    std::optional<Task> opened;
    // An optional, so that a tap which opens nothing fails the check below instead of reading a
    // default task.
    v.setDialogs({.openTaskDetails = [&](const Task& t, std::function<void()>) { opened = t; }});
    v.setInputs(inputs(at(day, 9)));
    QTest::mouseClick(v.chipOf("task", id), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->durationMinutes, 60);
}

TEST_F(TimeSlotActionsTest, TappingACellCreatesAtItsDayAndSlot)
{
    const QDate monday = aheadMonday();
    auto& w = open<WeeklyTimeSlotView>(at(monday, 9), at(monday, 8));
    // Column 2 of a week that starts on Monday is Wednesday, hence the two days added.
    w.createTaskAtSlot(monday.addDays(2), slotAt(w, 14));
    ASSERT_EQ(createdAt.size(), 1u);
    EXPECT_EQ(createdAt.back(), at(monday.addDays(2), 14));

    // A click on the cell itself.
    const QRect cell = w.cellRect(2, 14 * 2);
    // The cell is column 2, slot 28, which is 14:00 in half hours. The click is given in the
    // canvas's own coordinates, so it lands there wherever the view is scrolled.
    QTest::mouseClick(w.canvas(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(createdAt.size(), 2u);
    EXPECT_EQ(createdAt.back(), at(monday.addDays(2), 14));
}
