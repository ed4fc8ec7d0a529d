// The geometry of the calendar page's month grid without painting: the 42
// days a month shows, the months either side, and the height and size factor
// of a cell's pills. Pure functions; any thread.
#pragma once

#include <QDate>

#include <vector>

namespace orvo::calendar_month {

inline constexpr int kRows = 6;
inline constexpr int kDays = 42;
inline constexpr double kFullPill = 28;
inline constexpr double kCompactPill = 18;
inline constexpr double kPillGap = 2;

// Six weeks from the Monday on or before the month's first day. Each cell is
// the next calendar day, so a day whose midnight moves still shows once.
[[nodiscard]] std::vector<QDate> gridDays(const QDate& inMonth);
[[nodiscard]] QDate previousMonth(const QDate& inMonth);
[[nodiscard]] QDate nextMonth(const QDate& inMonth);

struct PillLayout {
    double height = kFullPill;
    double factor = 1;  // 0 most compact, 1 full size
    bool scrolls = false;
};
// The pills of `count` entries in an area `available` high.
[[nodiscard]] PillLayout pillLayout(double available, int count);
// a + (b - a) * factor.
[[nodiscard]] inline double lerp(double a, double b, double factor) { return a + (b - a) * factor; }

}  // namespace orvo::calendar_month
