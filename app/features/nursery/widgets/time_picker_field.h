// "Start Time" or "End Time" of the event editor: a header with the held
// time (or "--:--") over an hour wheel and a minute wheel, each with arrows
// around a typed two-digit input. A change of either wheel reports the whole
// time on the fixed date of TimeConstraint::timeOfDay, never on today, so a
// time that a day's clock change skips still reads back as typed. UI thread.
#pragma once

#include <QFrame>
#include <QTime>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace orvo {

class InlineTimeInput;

class TimePickerField : public QFrame {
public:
    TimePickerField(const QString& label, std::function<void(const QDateTime&)> onChanged, QWidget* parent = nullptr);

    void setTime(std::optional<QTime> time);
    [[nodiscard]] std::optional<QTime> time() const { return time_; }
    [[nodiscard]] QString headerText() const;

    [[nodiscard]] InlineTimeInput* hourInput() const { return hour_; }
    [[nodiscard]] InlineTimeInput* minuteInput() const { return minute_; }
    // Up and down arrows of the hour (0) and minute (1) wheels.
    [[nodiscard]] QToolButton* upButton(int wheel) const { return up_[wheel]; }
    [[nodiscard]] QToolButton* downButton(int wheel) const { return down_[wheel]; }

private:
    QWidget* buildWheel(int wheel, int bound);
    void report(int hour, int minute);
    void refresh();

    std::function<void(const QDateTime&)> onChanged_;
    std::optional<QTime> time_;
    QLabel* shown_ = nullptr;
    InlineTimeInput* hour_ = nullptr;
    InlineTimeInput* minute_ = nullptr;
    QToolButton* up_[2] = {};
    QToolButton* down_[2] = {};
};

}  // namespace orvo
