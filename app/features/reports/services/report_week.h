// Where a week begins for the business's figures: the first day of the week
// of the program's language, as the reports screen reads it. The assistant's
// "this week" uses the same rule, so both add up the same days.
#pragma once

#include <QDate>
#include <QString>

namespace orvo {

struct ReportWeek {
    // "en", "ar": the language's first day of the week.
    [[nodiscard]] static Qt::DayOfWeek firstDay(const QString& localeName);
    // The day this week began on, `today` included.
    [[nodiscard]] static QDate start(const QDate& today, Qt::DayOfWeek firstDay);
};

}  // namespace orvo
