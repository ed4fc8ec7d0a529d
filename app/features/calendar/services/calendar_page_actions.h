// The calendar page's own writes on single tasks (complete, cancel, postpone)
// and its list of overdue items. Each write reloads the page's items through
// the controller and answers the message to show once that load lands; the
// page asks and confirms before calling. UI thread; owned by the page.
#pragma once

#include "app/features/calendar/models/task.h"
#include "app/features/pos/services/order_event.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace orvo {

class AppDatabase;
class CalendarPageController;

struct CalendarActionOutcome {
    enum class Tone { success, warning, error, info };
    Tone tone = Tone::success;
    QString text;
    int reloadTag = 0;  // the load to wait for before showing the text; 0 when none was started
};

class CalendarPageActions {
public:
    CalendarPageActions(AppDatabase& db, CalendarPageController& controller, bool arabic = false)
        : db_(db), controller_(controller), arabic_(arabic)
    {}

    // The number after the first "TASK_"; anything that is not a number reads 0.
    [[nodiscard]] static qint64 taskIdOf(const QString& itemId);
    // The task of the last load; throws BusinessRuleError when it is not there.
    [[nodiscard]] Task findTask(const QString& itemId) const;

    CalendarActionOutcome complete(const QString& itemId);
    CalendarActionOutcome cancel(const QString& itemId, const QDateTime& now = QDateTime::currentDateTime());
    CalendarActionOutcome postpone(const QString& itemId, const QDateTime& when,
                                   const QDateTime& now = QDateTime::currentDateTime());

    // Pending items due before `now` (time of day counts), not completed or
    // cancelled: the loaded orders and occurrences, then the tasks as items.
    // A postponed order is never overdue; a postponed task is the live copy
    // of a moved one, so it is.
    [[nodiscard]] static std::vector<OrderEvent> overdueItems(const std::vector<OrderEvent>& orders,
                                                              const std::vector<Task>& tasks, const QDateTime& now);
    // How many overdueItems would answer, without making them.
    [[nodiscard]] static std::size_t overdueCount(const std::vector<OrderEvent>& orders, const std::vector<Task>& tasks,
                                                  const QDateTime& now);
    // "dd/MM/yyyy" and the locale's short time of day.
    [[nodiscard]] static QString dateText(const QDateTime& when);
    [[nodiscard]] static QString timeText(const QDateTime& when);

private:
    CalendarActionOutcome failed(const char* english, const char* arabic, const std::exception& error) const;

    AppDatabase& db_;
    CalendarPageController& controller_;
    bool arabic_;
};

}  // namespace orvo
