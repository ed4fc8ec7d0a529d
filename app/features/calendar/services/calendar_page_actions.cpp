/*
 * Carries out a single-task action in three steps: find the task from its item id, write the
 * change through a task service, then start a reload and answer its tag with the message.
 * Exceptions from any step are turned into an error outcome by failed(), so the page gets an
 * answer rather than a throw. The overdue and text helpers are static and work only on what they
 * are given.
 */
#include "app/features/calendar/services/calendar_page_actions.h"

#include "app/core/app_logger.h"
#include "app/features/calendar/services/calendar_page_controller.h"
#include "app/features/calendar/services/calendar_page_items.h"
#include "app/features/calendar/services/task_actions.h"
#include "app/features/calendar/services/task_service.h"
#include "app/models/business_rule_error.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace orvo {

// "TASK_42" gives 42; "TASK_" and "42x" give 0, as neither leaves a whole number.
qint64 CalendarPageActions::taskIdOf(const QString& itemId)
{
    QString rest = itemId;
    const int at = rest.indexOf(QLatin1String(calendar_items::kTaskPrefix));
    // The size of the prefix array counts its closing NUL, hence the minus one.
    if (at >= 0) rest.remove(at, int(std::size(calendar_items::kTaskPrefix)) - 1);
    bool ok = false;
    const qint64 id = rest.toLongLong(&ok);
    return ok ? id : 0;
}

// The loaded list only decides whether the task may be acted on. With a selection that reads no
// tasks that list is empty, so the call throws even for a stored id.
Task CalendarPageActions::findTask(const QString& itemId) const
{
    const qint64 id = taskIdOf(itemId);
    const std::vector<Task>& tasks = controller_.allTasks();
    const auto it = std::find_if(tasks.begin(), tasks.end(), [&](const Task& t) { return t.id == id; });
    if (it == tasks.end()) throw BusinessRuleError(QStringLiteral("Task not found: %1").arg(id));
    // The actions write the task back whole: from the file, not from what the
    // page last loaded, or an edit stored since (another device's, another
    // window's) would be written over.
    return TaskService(db_).currentTask(id);
}

// The English text up to its first colon becomes the log title: "Error completing task: %1" logs
// as "Error completing task". A null Arabic text falls back to English. The tag is 0 because no
// load was started, so the page can show the message at once.
CalendarActionOutcome CalendarPageActions::failed(const char* english, const char* arabic,
                                                  const std::exception& error) const
{
    const QString text = QString::fromUtf8(error.what());
    AppLogger::e(QString::fromUtf8(english).section(QLatin1Char(':'), 0, 0), error);
    return {CalendarActionOutcome::Tone::error, QString::fromUtf8(arabic_ && arabic ? arabic : english).arg(text), 0};
}

CalendarActionOutcome CalendarPageActions::complete(const QString& itemId)
{
    try {
        const Task task = findTask(itemId);
        // Refused before the write, so nothing is stored or reloaded.
        if (task.isCancelled)
            return {CalendarActionOutcome::Tone::warning, QStringLiteral("Cannot complete a cancelled task"), 0};
        TaskService(db_).updateTask(task.copyWith({.isCompleted = true}));
        // The load starts after the write has returned, so its worker reads the changed row.
        return {CalendarActionOutcome::Tone::success,
                QStringLiteral("Task \"%1\" marked as completed").arg(task.title), controller_.load()};
    } catch (const std::exception& error) {
        return failed("Error completing task: %1", nullptr, error);
    }
}

CalendarActionOutcome CalendarPageActions::cancel(const QString& itemId, const QDateTime& now)
{
    try {
        const Task task = findTask(itemId);
        TaskActions(db_).cancel(task, now);
        // A successful cancellation carries the error tone too. The reload tag tells them apart:
        // real tags start at 1, a failure answers 0.
        return {CalendarActionOutcome::Tone::error, QStringLiteral("Task \"%1\" cancelled").arg(task.title),
                controller_.load()};
    } catch (const std::exception& error) {
        return failed("Error cancelling task: %1", nullptr, error);
    }
}

CalendarActionOutcome CalendarPageActions::postpone(const QString& itemId, const QDateTime& when, const QDateTime& now)
{
    try {
        const Task task = findTask(itemId);
        // Seconds are dropped, so 14:35:50 is stored as 14:35:00, the same minute the message
        // shows.
        const QDateTime target(when.date(), QTime(when.time().hour(), when.time().minute()));
        (void)TaskService(db_).postponeTask(task.id, target, now);
        const QString text = arabic_ ? QStringLiteral("تم تأجيل المهمة \"%1\" إلى %2 في %3")
                                     : QStringLiteral("Task \"%1\" postponed to %2 at %3");
        // The three values go in with one arg() call, so a "%2" inside a task title is left as it
        // is and not filled with the date.
        return {CalendarActionOutcome::Tone::info, text.arg(task.title, dateText(target), timeText(target)),
                controller_.load()};
    } catch (const std::exception& error) {
        return failed("Error postponing task: %1", "خطأ في تأجيل المهمة: %1", error);
    }
}

namespace {

// Strictly before now: an order due at this very moment is not overdue yet.
bool orderOverdue(const OrderEvent& order, const QDateTime& now)
{
    return order.dateTime < now && !order.isCompleted && !order.isCancelled && !order.isPostponed;
}

bool taskOverdue(const Task& task, const QDateTime& now)
{
    return task.dateTime < now && !task.isCompleted && !task.isCancelled;
}

}  // namespace

// Shares its two tests with overdueItems, so the count and the list agree. A new condition belongs
// in orderOverdue or taskOverdue, not here.
std::size_t CalendarPageActions::overdueCount(const std::vector<OrderEvent>& orders, const std::vector<Task>& tasks,
                                              const QDateTime& now)
{
    return std::size_t(std::count_if(orders.begin(), orders.end(), [&](const OrderEvent& o) { return orderOverdue(o, now); }) +
                       std::count_if(tasks.begin(), tasks.end(), [&](const Task& t) { return taskOverdue(t, now); }));
}

// Orders keep their given order and the tasks follow in theirs; the result is not sorted by time
// across the two.
std::vector<OrderEvent> CalendarPageActions::overdueItems(const std::vector<OrderEvent>& orders,
                                                          const std::vector<Task>& tasks, const QDateTime& now)
{
    std::vector<OrderEvent> overdue;
    for (const OrderEvent& order : orders)
        if (orderOverdue(order, now)) overdue.push_back(order);
    for (const Task& task : tasks)
        if (taskOverdue(task, now)) overdue.push_back(calendar_items::taskItem(task));
    return overdue;
}

QString CalendarPageActions::dateText(const QDateTime& when)
{
    return when.toString(QStringLiteral("dd/MM/yyyy"));
}

QString CalendarPageActions::timeText(const QDateTime& when)
{
    // The locale's clock without seconds (some short forms carry them).
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // Takes the seconds out together with the separator before them: "h:mm:ss AP" becomes "h:mm
    // AP".
    format.remove(QRegularExpression(QStringLiteral("[.:]s+")));
    QString text = QLocale().toString(when.time(), format);
    // Western digits, as the date beside it and the rest of the page: the Arabic locale wrote "١:٠٠ ص"
    // after "03/01/2027".
    for (QChar& c : text) {
        // Covers both the Arabic-Indic and the extended (Persian) digits. For example U+0665 is 5
        // past U+0660 and becomes '5'; other characters stay.
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669) c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9) c = QChar(u'0' + (u - 0x06F0));
    }
    return text;
}

}  // namespace orvo
