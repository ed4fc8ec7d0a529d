// An optional day in a people form's read-only box: "Select date" in grey
// until a day is picked from a calendar, then the day with a small clear
// button at the box's end. A click, Space or Enter opens the calendar at the
// chosen day (or at the box's own opening day); Delete or Backspace clears.
// UI thread; a child of the box it serves.
#pragma once

#include <QDate>
#include <QObject>

#include <functional>
#include <optional>

class QAction;
class QLineEdit;

namespace orvo {

class HrDayBox : public QObject {
    Q_OBJECT
public:
    // Asks for a day from `first` on, starting at `initial`; none when
    // dismissed. The day-picking dialog unless a test sets another.
    using PickDay = std::function<std::optional<QDate>(QWidget* parent, QDate initial, QDate first)>;

    struct Setup {
        QString title;     // the calendar's window title
        QString clearTip;  // the clear button's tooltip
        QDate first;       // the earliest day the calendar offers
        QDate opensAt;     // where it opens while no day is chosen
        std::function<QString(const QDate&)> show;  // a chosen day as the box shows it
    };
    // The box's hint (its "Select date") is the caller's.
    HrDayBox(QLineEdit* box, Setup setup);

    [[nodiscard]] std::optional<QDate> day() const { return day_; }
    void setDay(std::optional<QDate> day);
    void setPickDay(PickDay pick) { pick_ = std::move(pick); }
    // What a click on the box does: picks a day; dismissing keeps the old one.
    void select();
    void clear() { setDay(std::nullopt); }

signals:
    void dayChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* box_;
    QAction* clear_;
    Setup setup_;
    std::optional<QDate> day_;
    PickDay pick_;
};

}  // namespace orvo
