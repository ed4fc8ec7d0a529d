// One month of the date range dialog: its abbreviated name, the weekday
// letters and a painted 6 x 7 grid of its days (Monday first, no days of the
// neighbouring months). A tap on a day reports its date; the highlight of
// start, end and range days comes from the dialog. UI thread; a child of
// the dialog.
#pragma once

#include <QDate>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace orvo {

class MonthCalendar : public QWidget {
    Q_OBJECT
public:
    enum class DayMark { none, edge, inRange };
    using MarkOf = std::function<DayMark(const QDate&)>;

    MonthCalendar(int year, int month, MarkOf markOf, QWidget* parent = nullptr);

    // Cell k (0..41) holds day k - offset + 2, or 0 when it is empty; offset
    // is the weekday of the 1st, Monday 1 to Sunday 7.
    [[nodiscard]] static std::array<int, 42> grid(int year, int month);
    [[nodiscard]] int year() const { return year_; }
    [[nodiscard]] int month() const { return month_; }
    // Where cell k is drawn, in this widget.
    [[nodiscard]] QRect cellRect(int cell) const;
    [[nodiscard]] QPoint dayCentre(int day) const;
    void setYear(int year);

    [[nodiscard]] QSize sizeHint() const override { return {160, 176}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {120, 132}; }

signals:
    void dayTapped(const QDate& day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] QRect gridArea() const;

    int year_;
    int month_;
    MarkOf markOf_;
    std::array<int, 42> cells_;
};

}  // namespace orvo
