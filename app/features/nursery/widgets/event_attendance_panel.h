// The event panel of the attendance page: a month calendar that marks the
// event's days and picks the day, and the event's details as labelled rows.
// Dates are written with English month and day names in both languages.
// UI thread; children of the page.
#pragma once

#include "app/features/nursery/models/attendance_event.h"

#include <QCalendarWidget>

#include <functional>

class QVBoxLayout;

namespace orvo {

// Each day's number in a circle: today tinted with a primary ring and bold
// primary digits, the chosen day filled in the primary colour, and the day
// under the pointer with a light tint; a dot under the event's days.
class EventMonthCalendar : public QCalendarWidget {
public:
    using Marked = std::function<bool(QDate)>;
    explicit EventMonthCalendar(Marked marked, QWidget* parent = nullptr, QDate today = QDate::currentDate());

    [[nodiscard]] QDate today() const { return today_; }
    // The day last drawn under the pointer; invalid when the pointer is elsewhere.
    [[nodiscard]] QDate hoveredDate() const { return hovered_; }
    // What the day's circle is filled with.
    [[nodiscard]] QColor dayFill(QDate date, bool hovered) const;

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The month arrows as chevrons in the header's foreground colour (the
    // stock arrows are green on the primary-coloured header).
    void paintArrows();

    Marked marked_;
    QDate today_;
    QPoint pointer_{-1, -1};
    mutable QDate hovered_;
};

// The icons of the panel's heading and detail rows (Material Icons).
namespace EventPanelIcons {
inline constexpr char16_t event = 0xe878;
inline constexpr char16_t description = 0xe873;
inline constexpr char16_t repeat = 0xe040;
inline constexpr char16_t clock = 0xe8b5;
inline constexpr char16_t place = 0xe55f;
inline constexpr char16_t day = 0xe8df;
inline constexpr char16_t dateRange = 0xe916;
inline constexpr char16_t people = 0xe7fb;
inline constexpr char16_t logIn = 0xea77;
inline constexpr char16_t logOut = 0xe9ba;
inline constexpr char16_t history = 0xe889;
}  // namespace EventPanelIcons

// "Daily", the weekday names in stored order, "Monthly (22nd)", "Custom...".
[[nodiscard]] QString formatRecurrencePattern(const RecurrencePattern& pattern, const std::optional<QDateTime>& start,
                                              bool english);
[[nodiscard]] QString englishOrdinal(int day);
// The colour at the given alpha (0-255) as a style sheet value.
[[nodiscard]] QString tintOf(const QColor& color, int alpha);
// Appends the heading and the detail rows of the event to the column.
void fillEventDetails(QVBoxLayout* column, QWidget* owner, const AttendanceEvent& event, bool english);

}  // namespace orvo
