// The task chip alone: its layouts by width, the resize by pointer travel
// with its tooltip, the tap, attendance items and the highlight pulse.
#include "app/features/calendar/widgets/interactive_task_chip.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orvo;

namespace {

// Records what a chip reports, keeping each value in order so a repeated or missing call shows up.
// The callbacks hold a pointer to this object: it has to outlive the chip and must not be moved,
// which is why the tests declare it first.
struct ChipRecorder {
    int taps = 0;
    std::vector<int> updates;
    std::vector<int> ends;
    TaskChipCallbacks callbacks()
    {
        TaskChipCallbacks c;
        c.onTap = [this] { ++taps; };
        c.onResizeUpdate = [this](int m) { updates.push_back(m); };
        c.onResizeEnd = [this](int m) { ends.push_back(m); };
        return c;
    }
};

// The 30-minute length is the base of the resize figures in this file: a drag of 40 pixels adds 20
// and gives 50. An empty category leaves the task's default in place.
TaskChipConfig chipConfig(const QString& category = {}, bool endsInView = true)
{
    TaskChipConfig c;
    c.task.id = 1;
    c.task.title = QStringLiteral("Call the supplier");
    c.task.dateTime = QDateTime::currentDateTime().addDays(1);
    c.task.durationMinutes = 30;
    if (!category.isEmpty()) c.task.category = category;
    c.endsInView = endsInView;
    return c;
}

// Delivers one mouse event directly, so the chip's callbacks have run by the time it returns.
// `held` is the state after the event: left while pressed or dragging, none on release.
void send(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButtons held)
{
    // Qt reports no causing button for a move; the button being dragged with appears only in
    // `held`.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

}  // namespace

// Checks both sides of each limit: the grip bar appears from 60 pixels on the normal chip and from
// 70 on the compact one, and below that a drag on the chip takes its place. A task whose end is
// out of view, or an attendance item, gets neither, however wide it is.
TEST(InteractiveTaskChipTest, GripFromItsWidthAndOnlyWhenTheEndIsInView)
{
    ChipRecorder r;
    struct Case {
        bool compact;
        int width;
        bool endsInView;
        const char* category;
        bool grip, gesture;
    };
    const Case cases[] = {{false, 70, true, "", true, false},   {false, 60, true, "", true, false},
                          {false, 59, true, "", false, true},   {true, 70, true, "", true, false},
                          {true, 69, true, "", false, true},    {false, 200, false, "", false, false},
                          {false, 200, true, "attendance", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.compact ? " compact" : " day"));
        std::unique_ptr<InteractiveTaskChip> chip;
        if (c.compact)
            chip = std::make_unique<CompactInteractiveTaskChip>(chipConfig(c.category, c.endsInView), r.callbacks());
        else
            chip = std::make_unique<InteractiveTaskChip>(chipConfig(c.category, c.endsInView), r.callbacks());
        // The size is set after construction, so the mode has to follow the current width.
        chip->resize(c.width, 70);
        EXPECT_EQ(chip->showsGripBar(), c.grip);
        EXPECT_EQ(chip->usesGestureMode(), c.gesture);
    }
    InteractiveTaskChip sized(chipConfig(), r.callbacks());
    sized.resize(120, 70);
    EXPECT_DOUBLE_EQ(sized.titleFontSize(), 12.6);
}

// The new length is 30 plus half the travel, rounded and held between 5 and 480 minutes.
TEST(InteractiveTaskChipTest, ResizeCountsAMinutePerTwoPixelsWithinItsLimits)
{
    struct Case {
        double travel;
        int minutes;
    };
    // 40 pixels give 30 + 20 = 50; 3 give 31.5, rounded to 32; -100 would give -20 and stops at 5;
    // 4000 would give 2030 and stops at 480.
    for (const Case& c : {Case{40, 50}, Case{-100, 5}, Case{3, 32}, Case{4000, 480}}) {
        SCOPED_TRACE(c.travel);
        ChipRecorder r;
        InteractiveTaskChip chip(chipConfig(), r.callbacks());
        chip.resize(120, 80);
        // Starts away from zero, so a chip that used the position itself instead of the travel
        // would fail.
        chip.handleResizeStart(500);
        EXPECT_TRUE(chip.isResizing());
        chip.handleResizeUpdate(500 + c.travel);
        chip.handleResizeUpdate(500 + c.travel);  // unchanged: nothing more
        chip.handleResizeEnd();
        EXPECT_EQ(r.updates, std::vector<int>{c.minutes});
        EXPECT_EQ(r.ends, std::vector<int>{c.minutes});
        EXPECT_FALSE(chip.isResizing());
    }
    // Back where it started: no end reported; an update without a resize is ignored.
    ChipRecorder r;
    InteractiveTaskChip chip(chipConfig(), r.callbacks());
    chip.handleResizeUpdate(900);
    chip.handleResizeStart(100);
    chip.handleResizeUpdate(120);
    chip.handleResizeUpdate(100);
    chip.handleResizeEnd();
    // The way back is still reported as an update: 20 pixels down give 40, and the return to 100
    // gives 30. Only the end is left out, because the length did not change.
    EXPECT_EQ(r.updates, (std::vector<int>{40, 30}));
    EXPECT_TRUE(r.ends.empty());
}

// Positions are measured from the start of the drag, not added up: 120 means 60 minutes more, 1h
// 30m in all. Zero parts are left out, as in "1h", and the text is empty once the drag ends.
TEST(InteractiveTaskChipTest, TooltipFollowsTheLengthWhileResizing)
{
    ChipRecorder r;
    InteractiveTaskChip chip(chipConfig(), r.callbacks());
    chip.resize(120, 80);
    chip.show();
    chip.handleResizeStart(0);
    EXPECT_EQ(chip.tooltipText(), "30m");
    chip.handleResizeUpdate(30);
    EXPECT_EQ(chip.tooltipText(), "45m");
    chip.handleResizeUpdate(60);
    EXPECT_EQ(chip.tooltipText(), "1h");
    chip.handleResizeUpdate(120);
    EXPECT_EQ(chip.tooltipText(), "1h 30m");
    chip.handleResizeEnd();
    EXPECT_EQ(chip.tooltipText(), "");
}

// Sends real mouse events, so the chip itself must decide between resize and tap from where the
// press lands and how far it travels.
TEST(InteractiveTaskChipTest, MouseOnTheGripResizesAndATapOpens)
{
    ChipRecorder r;
    InteractiveTaskChip chip(chipConfig(), r.callbacks());
    chip.resize(160, 80);
    chip.show();
    // Read after the resize, since the grip's place depends on the chip's size.
    const QPoint grip = chip.gripRect().center();
    send(&chip, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(&chip, QEvent::MouseMove, grip + QPoint(0, 40), Qt::LeftButton);
    send(&chip, QEvent::MouseButtonRelease, grip + QPoint(0, 40), Qt::NoButton);
    // 40 pixels down add 20 minutes. The release must not count as a tap as well, or each resize
    // would also open the task.
    EXPECT_EQ(r.ends, std::vector<int>{50});
    EXPECT_EQ(r.taps, 0);

    send(&chip, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
    send(&chip, QEvent::MouseButtonRelease, QPoint(20, 20), Qt::NoButton);
    EXPECT_EQ(r.taps, 1);

    // A narrow chip resizes by a vertical drag anywhere on it.
    ChipRecorder narrow;
    InteractiveTaskChip small(chipConfig(), narrow.callbacks());
    // 50 pixels is under the 60 limit, so there is no grip to aim at; 20 pixels of drag give 40
    // minutes.
    small.resize(50, 80);
    small.show();
    send(&small, QEvent::MouseButtonPress, QPoint(25, 30), Qt::LeftButton);
    send(&small, QEvent::MouseMove, QPoint(25, 50), Qt::LeftButton);
    send(&small, QEvent::MouseButtonRelease, QPoint(25, 50), Qt::NoButton);
    EXPECT_EQ(narrow.ends, std::vector<int>{40});

    // An attendance item is only tapped.
    ChipRecorder attendance;
    InteractiveTaskChip visit(chipConfig(QStringLiteral("attendance")), attendance.callbacks());
    visit.resize(160, 80);
    visit.show();
    send(&visit, QEvent::MouseButtonPress, QPoint(150, 40), Qt::LeftButton);
    send(&visit, QEvent::MouseMove, QPoint(150, 80), Qt::LeftButton);
    // Released where it was pressed, after a 40-pixel excursion that would have resized an
    // ordinary task: it still counts as one tap.
    send(&visit, QEvent::MouseButtonRelease, QPoint(150, 40), Qt::NoButton);
    EXPECT_TRUE(attendance.ends.empty());
    EXPECT_EQ(attendance.taps, 1);
}

TEST(InteractiveTaskChipTest, ColourPayloadAndPulse)
{
    ChipRecorder r;
    TaskChipConfig config = chipConfig(QStringLiteral("order"));
    config.task.isCancelled = true;
    InteractiveTaskChip chip(config, r.callbacks());
    EXPECT_EQ(chip.chipColor(), QColor(0xFFD32F2F));
    const auto mime = chip.makeDragData();
    ASSERT_NE(TaskDragMimeData::from(mime.get()), nullptr);
    EXPECT_EQ(TaskDragMimeData::from(mime.get())->task.id, 1);
    // The payload carries the task itself and also a plain text form, category and id joined by a
    // colon.
    EXPECT_EQ(mime->data(TaskDragMimeData::kFormat), QByteArray("order:1"));

    EXPECT_FALSE(chip.isPulsing());
    // The pulse follows the configuration on a living chip: `setConfig` has to start it when the
    // highlight comes on and stop it when it goes off, without the chip being rebuilt.
    config.isHighlighted = true;
    chip.setConfig(config);
    EXPECT_TRUE(chip.isPulsing());
    config.isHighlighted = false;
    chip.setConfig(config);
    EXPECT_FALSE(chip.isPulsing());
}
