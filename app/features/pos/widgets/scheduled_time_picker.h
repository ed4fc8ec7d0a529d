// Picks the time an order is scheduled for: a day from today to a year
// ahead and an hour and minute, in one dialog. A time before now is refused
// in the dialog, so its answer is always in the future, or nothing when the
// cashier cancelled. Also words a scheduled time for the till's messages.
// UI thread.
#pragma once

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

class QCalendarWidget;
class QLabel;
class QTimeEdit;

namespace orvo {

class ScheduledTimePicker : public QDialog {
    Q_OBJECT
public:
    // `initial` when set and within the range, else now.
    explicit ScheduledTimePicker(const std::optional<QDateTime>& initial, QWidget* parent = nullptr,
                                 QDateTime now = QDateTime::currentDateTime());

    [[nodiscard]] std::optional<QDateTime> result() const { return result_; }
    void setChoice(const QDate& day, const QTime& time);
    void confirm();
    [[nodiscard]] QString errorText() const;

    // "Today at 3:05 PM", "Tomorrow at ...", "Mar 7 at ..." (Arabic alike).
    [[nodiscard]] static QString describe(const QDateTime& time, const QDateTime& now = QDateTime::currentDateTime());
    // "Today 2:05 PM", "Tomorrow ...", else "3/3/2026 12:30 AM": the checkout's wording.
    [[nodiscard]] static QString checkoutWording(const QDateTime& time,
                                                 const QDateTime& now = QDateTime::currentDateTime());

private:
    QCalendarWidget* calendar_ = nullptr;
    QTimeEdit* timeEdit_ = nullptr;
    QLabel* error_ = nullptr;
    std::optional<QDateTime> result_;
};

// Opens the picker over `context` without blocking; `onResult` gets the
// future time or nothing, once, while `context` still exists.
ScheduledTimePicker* showScheduledTimePicker(QWidget* context, const std::optional<QDateTime>& initial,
                                             std::function<void(std::optional<QDateTime>)> onResult);

}  // namespace orvo
