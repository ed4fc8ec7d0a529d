// Dates in the tasks' texts: LDML patterns ("MMM d, h:mm a") written with
// the English (United States) names whatever the user's language, and the
// lenient reader of the "[MMM d, h:mm a]" stamp that opens a history line.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvo {

class TaskDateFormat {
public:
    // LDML letters as Qt's formatter knows them except the AM/PM marker "a";
    // text in single quotes is copied.
    [[nodiscard]] static QString format(const QDateTime& moment, const QString& ldmlPattern);
    // The stamp of a change record "[Mar 5, 9:12 AM] ...": the text between
    // the first "[" and "]" read as "MMM d, h:mm a" (in the year 1970, so
    // year-less stamps order by month, day and time) or "MMM d, yyyy, h:mm a";
    // month names of three or more letters in any case, blanks and leading
    // zeros loose, text after the last field ignored. None when unreadable.
    [[nodiscard]] static std::optional<QDateTime> readHistoryStamp(const QString& line);
};

}  // namespace orvo
