// The texts of the task details: status, duration, category, the series
// summary, and the description arranged as free lines followed by the
// change records ("[Mar 5, 9:12 AM] ...") newest first. In English whatever
// the language; plain functions, no widgets.
#pragma once

#include "app/features/calendar/models/task.h"

#include <QDateTime>
#include <QString>

namespace orvo {

class TaskDetailsFormat {
public:
    enum class Status { cancelled, completed, overdue, pending };

    [[nodiscard]] static Status status(const Task& task, const QDateTime& now = QDateTime::currentDateTime());
    [[nodiscard]] static QString statusText(Status status);
    // "45 minutes", "1 minutes", "1 hour", "1 hour 30 minutes", "2 hours 5 minutes".
    [[nodiscard]] static QString duration(int minutes);
    // First letter in upper case ("work": "Work").
    [[nodiscard]] static QString category(const QString& category);
    // "Every Mon, Fri (10 occurrences)", "Part of a series (until Jun 30, 2025)".
    [[nodiscard]] static QString recurringInfo(const Task& task);
    // "MMM dd, yyyy - hh:mm a".
    [[nodiscard]] static QString dateTime(const QDateTime& when);
    // Free lines first, then the change records newest first. A stamp the
    // program wrote has no year: it is taken as the latest such day not after
    // `now`, so records on both sides of a new year keep their order.
    [[nodiscard]] static QString sortDescriptionRecords(const QString& description,
                                                        const QDateTime& now = QDateTime::currentDateTime());
    // A change record's stamp; the epoch when it has none that reads.
    [[nodiscard]] static QDateTime extractTimestamp(const QString& line);

    static constexpr const char16_t* kSeparator = u"─────────────────────";
};

}  // namespace orvo
