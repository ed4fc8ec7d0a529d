// The date arithmetic of the reports screen's filter menu and its month-grid
// picker: the quick ranges and which of them the chosen range matches, the
// last-N-days range, the age text of the cached-data chip. Pure functions of
// the day they are given, so they hold for any "today"; any thread.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

namespace orvo {

enum class QuickRange { today, thisWeek, lastWeek, thisMonth, lastMonth };

using DayRange = std::pair<QDate, QDate>;

class ReportDateRange {
public:
    static constexpr int kMaxLastDays = 3650;

    [[nodiscard]] static QDate startOfWeek(const QDate& today, Qt::DayOfWeek firstDay);
    [[nodiscard]] static DayRange quickRange(QuickRange range, const QDate& today, Qt::DayOfWeek firstDay);
    // The range of the N typed in the last-N-days field; none when the text is
    // not a whole number of at least 1. N above 3650 counts as 3650.
    [[nodiscard]] static std::optional<DayRange> lastNDays(const QString& text, const QDate& today);
    // Whether the pill of `range` shows selected for the chosen dates: by day,
    // the narrower pill winning ("Today" over "This week" over "This month").
    [[nodiscard]] static bool isSelected(QuickRange range, const std::optional<QDateTime>& start,
                                         const std::optional<QDateTime>& end, const QDate& today,
                                         Qt::DayOfWeek firstDay);
    // The last-N-days pill: the typed N matches the range and no other pill does.
    [[nodiscard]] static bool isLastNSelected(const QString& text, const std::optional<QDateTime>& start,
                                              const std::optional<QDateTime>& end, const QDate& today,
                                              Qt::DayOfWeek firstDay);
    // "2024-03-07"; the year unpadded.
    [[nodiscard]] static QString formatDate(const QDate& day);
    // "12s", "3m", "2h" for whole seconds since the last load.
    [[nodiscard]] static QString ageText(qint64 seconds);
};

// The three values of the month-grid picker and its moves: the chosen day
// follows a month or year change, cut to the days of the month reached.
class MonthGridSelection {
public:
    explicit MonthGridSelection(const QDateTime& initial);

    [[nodiscard]] static int daysIn(int year, int month);
    void changeMonth(int month);
    void changeYear(int step);
    void pickDay(const QDate& day);
    // The calendar's own navigation: the shown month follows, the choice stays.
    void showMonth(int year, int month);

    [[nodiscard]] QDateTime selected() const;
    [[nodiscard]] int shownYear() const { return shownYear_; }
    [[nodiscard]] int shownMonth() const { return shownMonth_; }

private:
    QDateTime initial_;
    QDate selected_;
    bool changed_ = false;
    int shownYear_;
    int shownMonth_;
};

}  // namespace orvo
