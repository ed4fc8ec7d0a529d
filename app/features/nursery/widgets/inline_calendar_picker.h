// A labelled month calendar bound to one date of the event editor ("Event
// Date", "Start Date", "End Date"). Dates before the first selectable one
// (1 January 2020 unless given) and after 1 January 2100 cannot be chosen; a
// held date before the first selectable one is shown as no date. The month
// calendar is made afresh when the first selectable date changes. UI thread.
#pragma once

#include <QDate>
#include <QFrame>

#include <functional>
#include <optional>

class QCalendarWidget;
class QLabel;
class QVBoxLayout;

namespace orvo {

class InlineCalendarPicker : public QFrame {
public:
    InlineCalendarPicker(const QString& label, bool optional, std::function<void(const QDate&)> onChosen,
                         QWidget* parent = nullptr);

    // The date held and the first day that may be chosen (none: 1 January 2020).
    void setDates(std::optional<QDate> held, std::optional<QDate> firstDate);
    // What the header shows: "MMM dd, yyyy", or empty when no date is shown.
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] QDate firstSelectable() const { return first_; }
    [[nodiscard]] QCalendarWidget* calendar() const { return calendar_; }
    // Whether the header says " (optional)".
    void setOptional(bool optional);
    // A day chosen in the calendar.
    void choose(const QDate& day);

protected:
    // A wheel over the month that has not been clicked scrolls the page
    // holding it, as over any field, instead of turning the month.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildCalendar();
    // The held day is filled in the month; without one no day is.
    void showChoice();
    [[nodiscard]] std::optional<QDate> shownDate() const;

    std::function<void(const QDate&)> onChosen_;
    std::optional<QDate> held_;
    QDate first_{2020, 1, 1};
    QLabel* optional_ = nullptr;
    QLabel* value_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
};

}  // namespace orvo
