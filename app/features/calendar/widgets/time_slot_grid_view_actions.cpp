// The four item actions of the time-slot views: move by drop, resize end,
// create at a slot, open. Each stores through the task or the scheduled-order
// store, asks the page to reload and tells the user in a notification.
#include "app/features/pos/services/calendar_service.h"
#include "app/features/calendar/services/task_date_format.h"
#include "app/features/calendar/services/task_service.h"
#include "app/features/calendar/widgets/order_details_dialog.h"
#include "app/features/calendar/widgets/task_creation_dialog.h"
#include "app/features/calendar/widgets/task_details_dialog.h"
#include "app/features/calendar/widgets/time_slot_grid_view.h"
#include "app/core/app_logger.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QIcon>
#include <QTimer>

#include <algorithm>

namespace orvo {

namespace {

QString noticeDate(const QDateTime& moment)
{
    return TaskDateFormat::format(moment, QStringLiteral("MMM d, HH:mm"));
}

// The new line goes on top, so the description reads newest first and the older text is kept whole
// below it. With an empty description the result still ends in the line break.
QString withHistory(const QString& line, const QString& description)
{
    return line + QLatin1Char('\n') + description;
}

}  // namespace

// The colour also selects the icon: it is compared with the current theme's error and success
// colours, and any other value gets the info icon. Callers therefore pass a colour of the theme,
// not a shade of their own. The text is kept in lastMessage_ as well, where lastMessage() reads
// it.
void TimeSlotGridView::notify(const QString& text, const QColor& colour, int ms)
{
    lastMessage_ = text;
    // The notice's icon, as the program's other notices carry: without one its place stood empty before the text.
    const ThemeData& theme = AppTheme::current();
    const char16_t glyph = colour == theme.colors.error     ? MaterialIcons::error
                           : colour == theme.colors.success ? MaterialIcons::checkCircle
                                                            : MaterialIcons::info;
    EnhancedSnackBar::showCustom(this, colour, MaterialIcons::icon(glyph, Qt::white, 24), text, {}, {},
                                 std::chrono::milliseconds(ms));
}

void TimeSlotGridView::handleTaskDrop(const TaskDragData& payload, const QDate& day, const TimeSlot& slot)
{
    const Task& item = payload.task;
    const bool isOrder = item.category == QStringLiteral("order");
    // Attendance items are not moved here (their ids are not task ids).
    if (item.category == QStringLiteral("attendance")) return;
    const ThemeData& theme = AppTheme::current();
    // The page's reload callback may destroy this view, so every notice after it first checks
    // self.
    QPointer<TimeSlotGridView> self(this);
    try {
        const QDateTime old = item.dateTime;
        const QDateTime next = TimeSlot::atClock(day, slot.startMinutes);
        // Tested before the past check, so letting an item go on its own start time does nothing,
        // even when that time has already passed.
        if (next == old) return;
        // The slot's start is what counts: at 10:10 a drop on a slot starting at 10:00 is refused,
        // although that slot may still be running. A start exactly equal to the present is
        // accepted.
        if (next < now()) {
            notify(t("Cannot move task to a time that has already passed", "لا يمكن نقل المهمة إلى وقت قد مضى بالفعل"),
                   theme.colors.error, 3000);
            return;
        }
        if (isOrder) {
            // An order only gets its new date and time; the postponed flag and the history line
            // below are for tasks.
            CalendarService(db_).updateOrderEventDateTime(item.id, next);
            if (callbacks_.onTasksChanged) callbacks_.onTasksChanged();
            if (self)
                notify(QStringLiteral("Scheduled order \"%1\" moved to %2").arg(item.title, noticeDate(next)),
                       theme.colors.info, 2000);
            return;
        }
        // Written back whole from the file: the view's copy is of its last load.
        const Task current = TaskService(db_).currentTask(item.id);
        // Compared with the stored start, not the dragged copy's. If the copy says 09:00 but the
        // store already says 11:00, a drop on 10:00 counts as a move back.
        const bool later = next > current.dateTime;
        Task::Changes changes;
        changes.dateTime = next;
        // A later start sets the flag; moving back keeps whatever was stored, so a task once
        // postponed stays marked.
        changes.isPostponed = later ? true : current.isPostponed;
        changes.description =
            withHistory(TimeSlotLayout::moveHistoryLine(current.dateTime, next, now()), current.description);
        TaskService(db_).updateTask(current.copyWith(changes));
        if (callbacks_.onTasksChanged) callbacks_.onTasksChanged();
        if (!self) return;
        const QString when = noticeDate(next);
        if (later)
            notify(arabic() ? QStringLiteral("تم تأجيل المهمة \"%1\" إلى %2").arg(item.title, when)
                            : QStringLiteral("Task \"%1\" postponed to %2").arg(item.title, when),
                   theme.colors.info, 2000);
        else
            notify(arabic() ? QStringLiteral("تم نقل المهمة \"%1\" إلى %2").arg(item.title, when)
                            : QStringLiteral("Task \"%1\" moved back to %2").arg(item.title, when),
                   theme.colors.info, 2000);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error moving an item of the time-slot view"), error);
        if (self)
            notify(QStringLiteral("Error moving %1: %2")
                       .arg(isOrder ? QStringLiteral("scheduled order") : QStringLiteral("task"), QString::fromUtf8(error.what())),
                   theme.colors.error, 3000);
    }
}

void TimeSlotGridView::handleTaskResizeEnd(const Task& item, int minutes)
{
    // Ends the live resize: with the resize state emptied, the relayout no longer draws from it.
    // Any override must be recorded before this runs, or the redraw would miss it.
    const auto clearResize = [this] {
        resizingTask_.reset();
        resizeMinutes_ = 0;
        relayout();
    };
    // The baseline is the length on screen, which can differ from the item's own. With 30 minutes
    // in the item and an override of 45, ending at 45 changes nothing, while ending at 30 is a
    // real change.
    const int shown = resizeOverride(item).value_or(item.durationMinutes);
    if (minutes == shown) return clearResize();
    if (item.category == QStringLiteral("attendance")) return clearResize();
    if (item.category == QStringLiteral("order")) {
        // The order store keeps no length: shown here until the view leaves the day.
        orderDurationOverrides_[item.id] = minutes;
        return clearResize();
    }
    const ThemeData& theme = AppTheme::current();
    QPointer<TimeSlotGridView> self(this);
    try {
        Task::Changes changes;
        changes.durationMinutes = minutes;
        const Task current = TaskService(db_).currentTask(item.id);
        // The history line starts from the length the user saw, while the description it is put
        // before comes fresh from the store, so text saved since the last load is kept.
        changes.description = withHistory(TimeSlotLayout::durationHistoryLine(shown, minutes, now()), current.description);
        TaskService(db_).updateTask(current.copyWith(changes));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating task duration"), error);
        // No override has been recorded at this point, so the chip falls back to its earlier
        // length.
        clearResize();
        notify(QStringLiteral("Error updating task duration: %1").arg(QString::fromUtf8(error.what())), theme.colors.error,
               3000);
        return;
    }
    // Recorded only once the store has accepted the length, and before the redraw, so the chip
    // keeps its new size until the page delivers reloaded data.
    durationOverrides_[item.id] = minutes;
    clearResize();
    if (callbacks_.onTasksChanged) callbacks_.onTasksChanged();
    if (self)
        notify(QStringLiteral("Task \"%1\" duration changed to %2m").arg(item.title).arg(minutes), theme.colors.success,
               2000);
}

void TimeSlotGridView::createTaskAtSlot(const QDate& day, const TimeSlot& slot)
{
    const QDateTime at = TimeSlot::atClock(day, slot.startMinutes);
    QPointer<TimeSlotGridView> self(this);
    // Holds its own copy of the page's callback, so it does not need the view's members when the
    // answer arrives. A cancelled form reloads nothing.
    auto done = [self, onChanged = callbacks_.onTasksChanged](bool created) {
        if (created && onChanged) onChanged();
    };
    if (dialogs_.createTask) return dialogs_.createTask(at, inputs_.calendarIdForNewTasks, std::move(done));
    auto* dialog = new TaskCreationDialog(db_, at, inputs_.calendarIdForNewTasks, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // This signal also comes on cancel, so the dialog's optional result decides whether a task was
    // created. Deletion on close is deferred to the event loop, which keeps the dialog readable
    // here.
    connect(dialog, &QDialog::finished, this, [dialog, done](int) { done(dialog->result().has_value()); });
    // Returns at once, without waiting for the user; the outcome arrives through the connection
    // above.
    dialog->open();
}

void TimeSlotGridView::showTaskDetails(const Task& item)
{
    // Opening the highlighted item ends the highlight. The flag is cleared before the page is
    // told, so a call back into the view already finds it off.
    if (TimeSlotLayout::shouldHighlight(item, highlightActive_, inputs_.highlightDate)) {
        highlightActive_ = false;
        if (callbacks_.onHighlightHandled) callbacks_.onHighlightHandled();
        // Runs from the event loop after this call has returned, and is dropped if the view is
        // destroyed first.
        QTimer::singleShot(0, this, [this] { relayout(); });
    }
    if (item.category == QStringLiteral("attendance")) {
        if (callbacks_.onOpenAttendanceEvent) callbacks_.onOpenAttendanceEvent(item.id);
        return;
    }
    const auto onChanged = [onChanged = callbacks_.onTasksChanged] {
        if (onChanged) onChanged();
    };
    if (item.category == QStringLiteral("order")) {
        const QString id = QString::number(item.id);
        const auto found = std::find_if(inputs_.orders.begin(), inputs_.orders.end(), [&](const OrderEvent& o) {
            // An order's id is text, either the bare number or a prefix ending in an underscore
            // and the number. For 42, both "42" and "order_42" match but "order_142" does not; the
            // first match wins.
            return o.id == id || o.id.endsWith(QLatin1Char('_') + id);
        });
        if (found == inputs_.orders.end()) {
            const QString error = QStringLiteral("Order event not found for task id: %1").arg(id);
            AppLogger::e(error);
            notify(error, AppTheme::current().colors.error, 3000);
            return;
        }
        if (dialogs_.openOrderDetails) return dialogs_.openOrderDetails(*found, onChanged);
        auto* dialog = new OrderDetailsDialog(db_, *found, onChanged, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return;
    }
    // Every category other than attendance and order is opened as a task.
    if (dialogs_.openTaskDetails) return dialogs_.openTaskDetails(item, onChanged);
    auto* dialog = new TaskDetailsDialog(db_, item, onChanged, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

}  // namespace orvo
