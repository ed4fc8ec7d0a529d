// "Event Type": chooses one-time, recurring (daily, weekly on chosen days,
// monthly on a day or the k-th weekday) or scheduled interval. Works on its
// own copies; only "Done" produces a result, which carries the editor's new
// type, pattern and, for a new event, the date that type needs. A weekly
// choice without weekdays keeps the dialog open with a message. UI thread;
// a child of the editor, opened with open().
#pragma once

#include "app/features/nursery/models/attendance_event.h"

#include <QDate>
#include <QDialog>

#include <optional>
#include <set>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace orvo {

// The editor's values the dialog reads and, on "Done", replaces.
struct EventTypeState {
    EventType type = EventType::oneTime;
    std::optional<RecurrencePattern> pattern;
    std::optional<QDate> startDate;
    std::optional<QDate> eventDate;
};

// What the type badge says: "Weekly" with "3 days", "Recurring" with "Set pattern".
struct EventTypeBadgeText {
    QString label;
    QString detail;
    [[nodiscard]] QString tooltip() const;
};

class EventTypeDialog : public QDialog {
public:
    // `creating`: a new event, whose dates the dialog fills in; `today` is the
    // local date the first occurrence is counted from.
    EventTypeDialog(EventTypeState page, bool creating, QDate today, QWidget* parent = nullptr);

    [[nodiscard]] static EventTypeBadgeText badgeText(EventType type, const std::optional<RecurrencePattern>& pattern);
    // The local date a new recurring event starts on when made at `reference`:
    // that day, or for weekly days the first listed weekday within a week.
    [[nodiscard]] static QDate calculateFirstOccurrence(const RecurrencePattern& pattern, const QDateTime& reference);

    // "Done": the result and accept(), or the weekday message.
    void applyAndClose();
    [[nodiscard]] const std::optional<EventTypeState>& result() const { return result_; }
    [[nodiscard]] QString errorText() const { return error_; }
    [[nodiscard]] int dayOfMonth() const { return dayOfMonth_; }

private:
    QWidget* buildTypeCard(EventType type, const QString& title, const QString& description);
    QWidget* buildRecurrencePanel();
    QWidget* buildMonthlyPanel();
    void chooseType(EventType type);
    void chooseFrequency(RecurrenceFrequency frequency);
    void toggleDay(int weekday);
    void redraw();
    [[nodiscard]] RecurrencePattern chosenPattern() const;
    [[nodiscard]] QColor accent(EventType type) const;

    EventTypeState page_;
    bool creating_;
    QDate today_;
    EventType type_;
    RecurrenceFrequency frequency_ = RecurrenceFrequency::weekly;
    std::set<int> weekdays_;
    QString monthlyKind_ = QStringLiteral("dayOfMonth");
    int dayOfMonth_ = 1;
    int weekOfMonth_ = 1;
    int weekdayInMonth_ = 1;
    QString error_;
    std::optional<EventTypeState> result_;

    std::vector<std::pair<EventType, QPushButton*>> cards_;
    std::vector<std::pair<RecurrenceFrequency, QPushButton*>> chips_;
    std::vector<QPushButton*> dayChips_;
    QWidget* recurrencePanel_ = nullptr;
    QWidget* daysPanel_ = nullptr;
    QWidget* monthlyPanel_ = nullptr;
    QRadioButton* dayOfMonthRadio_ = nullptr;
    QRadioButton* specialRadio_ = nullptr;
    QLineEdit* dayField_ = nullptr;
    QComboBox* weekOfMonthBox_ = nullptr;
    QComboBox* weekdayBox_ = nullptr;
    QLabel* errorLabel_ = nullptr;
};

}  // namespace orvo
