// The month grid of the Leave tab: weeks from Sunday, 2020 to 2030, a small
// orange dot under each day someone is on approved leave, today on a violet
// disc (with an orange ring on a leave day) unless it is the selected day,
// and no days of the neighbouring months; day names in the language shown
// when it is made. UI thread; owned by its page.
#pragma once

#include <QCalendarWidget>

#include <set>
#include <vector>

class QTableView;

namespace orvo {

class LeaveCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit LeaveCalendar(QWidget* parent = nullptr);

    void setLeaveDays(std::set<QDate> days);
    void setToday(const QDate& today);
    [[nodiscard]] const std::set<QDate>& leaveDays() const { return leaveDays_; }
    // The weeks the grid shows for its month, each by its Sunday.
    [[nodiscard]] std::vector<QDate> shownWeeks() const;

signals:
    // The wheel over the grid asks for the month before (-1) or after (+1):
    // one a notch, so the owner moves its title and its leave with it (the
    // grid turning its own page left the title on another month).
    void monthStepRequested(int step);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
    // A change of locale makes the grid start its weeks as that locale does;
    // this one keeps Sunday.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The grid always has six weeks and begins a month that starts on a
    // Sunday with the week before: weeks with no day of the month, blank
    // here, are hidden.
    [[nodiscard]] QDate firstShownDay() const;
    void hideEmptyWeeks();

    QTableView* view_ = nullptr;
    std::set<QDate> leaveDays_;
    QDate today_;
    int wheelAngle_ = 0;  // what the wheel turned short of a notch
};

}  // namespace orvo
