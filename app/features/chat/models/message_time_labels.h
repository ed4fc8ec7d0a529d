// The day and time labels of the conversation: the date separator between
// days, the time in each bubble and the floating date while scrolling back.
// One date order everywhere: day/month/year. Pure; `now` is passed in.
#pragma once

#include <QDateTime>
#include <QString>

namespace orvo {

class MessageTimeLabels {
public:
    // The floating date shows only beyond this offset from the bottom, and
    // guesses the message in view at 80 px a message.
    static constexpr double floatingLabelMinOffset = 100;
    static constexpr double estimatedRowHeight = 80;

    // "Today", "Yesterday", the weekday within a week, else "5/3/2024".
    [[nodiscard]] static QString dateSeparator(const QDateTime& when, const QDateTime& now);
    // "12:05 AM", "Yesterday 1:30 PM", "Mon 9:07 AM", "5/3/2024 9:07 AM".
    [[nodiscard]] static QString bubbleTime(const QDateTime& when, const QDateTime& now);
    [[nodiscard]] static QString clock(const QTime& time);
    // The index in the newest-first list whose date the floating label shows,
    // or -1 for no label.
    [[nodiscard]] static int floatingLabelIndex(double offsetFromBottom, int messageCount);
};

}  // namespace orvo
