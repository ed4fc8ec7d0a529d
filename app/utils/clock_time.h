// How a typed clock time is read, wherever a time is typed: "8", "08",
// "8:00", "08:00", "8.00", "800", "0800" and "13:00" (24-hour), Arabic-Indic
// digits too, blanks around ignored. Anything else ("25:00", "8:60", "8:5",
// "abc", an empty text) is no time, and the form that asked refuses it with
// its own word rather than storing midnight. Pure functions; any thread.
#pragma once

#include <QString>
#include <QTime>

#include <optional>

namespace orvo {

class ClockTime {
public:
    [[nodiscard]] static std::optional<QTime> read(const QString& typed);
    // What a time typed so far means while typing goes on ("8:3" shows
    // 08:30, "080" 08:00); a whole time reads as `read` does; none when the
    // text can no longer become a time.
    [[nodiscard]] static std::optional<QTime> readTyping(const QString& typed);
    // Whether nothing more can be added to `typed` (four digits, or two after the separator).
    [[nodiscard]] static bool isComplete(const QString& typed);
    // What a form says when `read` gave none, in English and Arabic.
    static const char* const kUnreadable;
    static const char* const kUnreadableArabic;
};

}  // namespace orvo
