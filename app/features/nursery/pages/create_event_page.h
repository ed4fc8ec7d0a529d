// The attendance event editor: name, description, colour, location,
// capacity, check-out, type and schedule (dates, hours, occurrence limit),
// written through AttendanceEventService on Create or Update. Shown embedded
// in a host screen (back and saved go to the host's callbacks) or pushed on
// the navigator, which it leaves with the saved event's id. Nothing is
// written before the save button. Hours are one start and end for every day:
// the event store keeps no per-day hours. UI thread; owned by its host.
#pragma once

#include "app/features/nursery/models/attendance_event.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/pages/unsaved_changes_page.h"

#include <QDate>
#include <QTime>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orvo {

class ChoiceRowKeys;
class ContactPrompts;
class PerDayTimeEditor;

namespace db {
class AppDatabaseBase;
}

class EventBadge;
class InlineCalendarPicker;
class TimePickerField;

struct CreateEventOptions {
    // The event to edit; one without an id is a template for a new event.
    std::optional<AttendanceEvent> event;
    bool isEmbedded = false;
    std::function<void()> onClose;
    std::function<void(qint64)> onSaved;
    // Asks before edits are left behind; the real dialogs unless set.
    std::shared_ptr<ContactPrompts> prompts;
};

class CreateEventPage : public QWidget, public UnsavedChangesPage {
public:
    CreateEventPage(db::AppDatabaseBase& db, CreateEventOptions options, QWidget* parent = nullptr);
    ~CreateEventPage() override;

    // The key an embedding host gives the page so another event starts afresh.
    [[nodiscard]] static QString embeddedKey(const std::optional<AttendanceEvent>& event);
    static constexpr int kWideWidth = 900;

    // Where "today" comes from (tests fix it).
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    [[nodiscard]] bool isEditing() const { return options_.event && options_.event->id; }
    [[nodiscard]] bool isSaving() const { return saving_; }
    [[nodiscard]] bool isWideLayout() const { return wide_; }
    // The width the schedule section may use: the form's, not its current
    // size, which the wider layout's own minimum would hold up.
    [[nodiscard]] int scheduleWidth() const;
    [[nodiscard]] EventType eventType() const { return eventType_; }
    [[nodiscard]] const std::optional<RecurrencePattern>& recurrencePattern() const { return pattern_; }
    [[nodiscard]] std::optional<QDate> eventDate() const { return eventDate_; }
    [[nodiscard]] std::optional<QDate> eventStartDate() const { return startDate_; }
    [[nodiscard]] std::optional<QDate> eventEndDate() const { return endDate_; }
    [[nodiscard]] std::optional<int> occurrences() const { return occurrences_; }
    [[nodiscard]] bool useOccurrences() const { return useOccurrences_; }
    [[nodiscard]] std::optional<QTime> startTime() const { return startTime_; }
    [[nodiscard]] std::optional<QTime> endTime() const { return endTime_; }
    [[nodiscard]] QString effectiveColor() const;
    // The index of the marked swatch, -1 while the default colour applies.
    [[nodiscard]] int markedSwatch() const;
    [[nodiscard]] QString nameError() const;
    [[nodiscard]] QString title() const;

    QLineEdit* nameField() const { return name_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    QComboBox* locationBox() const { return locationType_; }
    QLineEdit* locationNameField() const { return locationName_; }
    QToolButton* swatch(int index) const { return swatches_.at(index); }
    EventBadge* typeBadge() const { return typeBadge_; }
    EventBadge* checkoutBadge() const { return checkoutBadge_; }
    EventBadge* capacityBadge() const { return capacityBadge_; }
    QPushButton* saveButton() const { return save_; }
    QToolButton* backButton() const { return back_; }
    InlineCalendarPicker* eventDatePicker() const { return eventDatePicker_; }
    InlineCalendarPicker* startDatePicker() const { return startPicker_; }
    InlineCalendarPicker* endDatePicker() const { return endPicker_; }
    TimePickerField* startTimeField() const { return startField_; }
    TimePickerField* endTimeField() const { return endField_; }
    QCheckBox* openTimeSwitch() const { return openTime_; }
    QCheckBox* perDaySwitch() const { return perDaySwitch_; }
    PerDayTimeEditor* perDayEditor() const { return perDayEditor_; }
    QCheckBox* limitSwitch() const { return limit_; }
    QLineEdit* sessionsField() const { return sessions_; }
    QWidget* scheduleSection() const { return schedule_; }

    void showEventTypeDialog();
    void showCapacityDialog();
    void saveEvent();
    // The first failing rule of the schedule, in the active language.
    [[nodiscard]] std::optional<QString> validateEventFields() const;

    // UnsavedChangesPage: what would be written differs from what was loaded
    // or last saved. The back button and the main window ask first.
    [[nodiscard]] bool hasUnsavedChanges() const override;
    void saveChanges(std::function<void(bool saved)> done) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The user's first act is typing the name: the keys start there.
    void showEvent(QShowEvent* event) override;

private:
    // The capacity a typed text sets: a whole number of places from 0;
    // anything else (a negative number too, which would refuse everyone) is none.
    [[nodiscard]] static std::optional<qint64> capacityOf(const QString& text);

    void loadEventData(const AttendanceEvent& event);
    QWidget* buildHeader();
    QWidget* buildBadges();
    QWidget* buildBasicInformation();
    QWidget* buildColorPicker();
    QWidget* buildLocation();
    QWidget* buildSchedule();
    QWidget* buildDatesColumn();
    QWidget* buildTimesColumn();
    void refreshBadges();
    void refreshSwatches();
    void refreshLocation();
    void refreshSchedule();
    void setWide(bool wide);
    void chooseStartDate(const QDate& day);
    void setUseOccurrences(bool on);
    void goBack();
    void leave();
    void saveEnded(bool saved);
    // The values the save button would write.
    [[nodiscard]] AttendanceEventValues collectValues() const;
    [[nodiscard]] bool needsInfiniteWarning() const;
    // Per-day hours apply: a weekly event with "Different per day" on.
    [[nodiscard]] bool perDayTimesShown() const
    {
        return usePerDayTimes_ && eventType_ == EventType::recurring && pattern_ &&
               pattern_->frequency == RecurrenceFrequency::weekly;
    }
    void writeEvent();
    void finishSave(qint64 id);
    [[nodiscard]] QDate today() const;

    db::AppDatabaseBase& db_;
    CreateEventOptions options_;
    std::function<QDateTime()> clock_;

    EventType eventType_ = EventType::oneTime;
    bool openTimeOn_ = false;
    bool usePerDayTimes_ = false;
    std::map<int, DayTimeOverride> dayTimeOverrides_;
    std::optional<QTime> startTime_;
    std::optional<QTime> endTime_;
    bool requiresCheckout_ = false;
    std::optional<QDate> eventDate_;
    std::optional<QDate> startDate_;
    std::optional<QDate> endDate_;
    std::optional<RecurrencePattern> pattern_;
    bool useOccurrences_ = false;
    std::optional<int> occurrences_;
    bool saving_ = false;
    std::optional<QString> selectedColor_;
    QString capacityText_;
    bool wide_ = false;
    AttendanceEventValues saved_;
    std::function<void(bool)> saveDone_;

    QToolButton* back_ = nullptr;
    bool shownOnce_ = false;
    QLabel* title_ = nullptr;
    QPushButton* save_ = nullptr;
    EventBadge* typeBadge_ = nullptr;
    EventBadge* checkoutBadge_ = nullptr;
    EventBadge* capacityBadge_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* nameError_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    std::vector<QToolButton*> swatches_;
    ChoiceRowKeys* swatchKeys_ = nullptr;
    QComboBox* locationType_ = nullptr;
    QLineEdit* locationName_ = nullptr;
    QPlainTextEdit* locationAddress_ = nullptr;
    QLineEdit* locationUrl_ = nullptr;
    QWidget* locationNameRow_ = nullptr;
    QWidget* locationAddressRow_ = nullptr;
    QWidget* locationUrlRow_ = nullptr;
    QWidget* viewport_ = nullptr;
    QWidget* schedule_ = nullptr;
    QBoxLayout* scheduleBox_ = nullptr;
    QBoxLayout* rangeBox_ = nullptr;
    QCheckBox* perDaySwitch_ = nullptr;
    PerDayTimeEditor* perDayEditor_ = nullptr;
    QWidget* timesRow_ = nullptr;
    InlineCalendarPicker* eventDatePicker_ = nullptr;
    InlineCalendarPicker* startPicker_ = nullptr;
    InlineCalendarPicker* endPicker_ = nullptr;
    QCheckBox* limit_ = nullptr;
    QWidget* sessionsRow_ = nullptr;
    QLineEdit* sessions_ = nullptr;
    TimePickerField* startField_ = nullptr;
    TimePickerField* endField_ = nullptr;
    QCheckBox* openTime_ = nullptr;
};

}  // namespace orvo
