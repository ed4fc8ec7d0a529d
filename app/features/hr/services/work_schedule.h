// An employee's free-text work schedule ("Mon-Fri 9:00-17:00", "Sun-Thu
// 8:00-16:00", "9:00 AM - 5:00 PM") read as weekdays and one start and end
// time. Pure; any thread.
#pragma once

#include <QString>
#include <QTime>

#include <optional>
#include <vector>

namespace orvo {

struct WorkSchedule {
    // 1 = Monday ... 7 = Sunday, ascending, each once.
    std::vector<int> days;
    QTime start;
    QTime end;

    // Days: ranges ("Sun-Thu" wraps over the weekend, blanks allowed around
    // the dash), lists and single names; none named: Monday to Friday.
    [[nodiscard]] static std::vector<int> parseDays(const QString& text);
    // The first two times in the text ("9:00", "09:30", "5 PM", "5:00 pm");
    // missing ones are 08:00 and 16:00. An hour or minute out of range, or
    // an end not after the start, gives none with the reason in `problem`.
    [[nodiscard]] static std::optional<WorkSchedule> parse(const QString& text, QString* problem = nullptr);
};

}  // namespace orvo
