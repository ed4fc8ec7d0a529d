// Checking and saving the event editor's values.
#include "app/features/nursery/widgets/nearest_navigator.h"
#include "app/features/nursery/pages/create_event_page.h"

#include "app/core/app_logger.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/widgets/event_editor_texts.h"
#include "app/features/nursery/widgets/infinite_recurrence_dialog.h"
#include "app/l10n/program_language.h"
#include "app/utils/search_text.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/navigator.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <stdexcept>
#include <utility>

namespace orvo {

namespace {

// Spaces count as text here: an empty string gives none, while a single space is kept as it
// stands.
std::optional<QString> textOrNone(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The day's first moment: where the clocks skip midnight (Beirut's last
// Sunday of March) local midnight does not exist and would be stored as none.
std::optional<QDateTime> dayStart(const std::optional<QDate>& date)
{
    return date ? std::optional<QDateTime>(date->startOfDay()) : std::nullopt;
}

}  // namespace

// None stands both for an empty field and for text that is no whole number from 0 up, so a caller
// cannot tell the two apart: "" and "-4" give none, "0" gives 0 and " 30 " gives 30.
std::optional<qint64> CreateEventPage::capacityOf(const QString& text)
{
    bool whole = false;
    // Typed on an Arabic or Persian keyboard, "٣٠" is the same thirty places.
    const qint64 capacity = latinNumberText(text.trimmed()).toLongLong(&whole);
    if (!whole || capacity < 0) return std::nullopt;
    return capacity;
}

// The label doubles as the error's state: saveEvent shows or hides it, and a hidden label reads as
// no error even though its old text is still set.
QString CreateEventPage::nameError() const { return nameError_->isVisible() ? nameError_->text() : QString(); }

// Gives the message for the first choice still missing, or none when the event can be saved. The
// name is not looked at here; saveEvent checks it before calling.
std::optional<QString> CreateEventPage::validateEventFields() const
{
    const EventEditorTexts t(this);
    if (eventType_ == EventType::oneTime && !eventDate_) return t.needEventDate();
    // From here on the checks concern the recurrence pattern alone, so an event that is neither
    // one-time nor recurring passes.
    if (eventType_ != EventType::recurring) return std::nullopt;
    if (!pattern_) return t.needPattern();
    // The checks below dereference pattern_, so they must stay after the test for a missing
    // pattern. A list of weekdays that exists but is empty counts as missing too.
    if (pattern_->frequency == RecurrenceFrequency::weekly && (!pattern_->daysOfWeek || pattern_->daysOfWeek->empty()))
        return t.needWeekday();
    if (pattern_->frequency == RecurrenceFrequency::monthly &&
        (!pattern_->customPattern || !pattern_->customPattern->contains(QStringLiteral("monthlyType"))))
        return t.needMonthlyRule();
    return std::nullopt;
}

// True for a daily event with neither an end date nor a count. The limit switch alone does not end
// the series: with useOccurrences_ on but no count stored, the warning is still due.
bool CreateEventPage::needsInfiniteWarning() const
{
    return eventType_ == EventType::recurring && pattern_ && pattern_->frequency == RecurrenceFrequency::daily &&
           !endDate_ && !(useOccurrences_ && occurrences_);
}

// Runs the checks in order, name, fields, endless series, and goes on to writeEvent when they
// pass. A path that stops the save reports it through saveEnded(false), so that a callback left by
// saveChanges gets its answer.
void CreateEventPage::saveEvent()
{
    if (saving_) return;
    if (name_->text().trimmed().isEmpty()) {
        nameError_->setText(inProgramLanguage("Please enter event name", "يرجى إدخال اسم الفعالية"));
        nameError_->show();
        saveEnded(false);
        return;
    }
    nameError_->hide();
    if (const auto message = validateEventFields()) {
        EnhancedSnackBar::showError(this, *message);
        saveEnded(false);
        return;
    }
    if (needsInfiniteWarning()) {
        auto* warning = new InfiniteRecurrenceDialog(this);
        warning->setAttribute(Qt::WA_DeleteOnClose);
        connect(warning, &QDialog::accepted, this, [this] { writeEvent(); });
        connect(warning, &QDialog::rejected, this, [this] { saveEnded(false); });
        // open() returns at once, so saveEvent ends before the user has answered. The callback
        // stays in saveDone_ until the accepted or rejected handler leads to an answer.
        warning->open();
        return;
    }
    writeEvent();
}

// Builds the record from the widgets and members without changing either. Both writeEvent and
// hasUnsavedChanges rely on it, so a value left out here is neither saved nor noticed as a change.
AttendanceEventValues CreateEventPage::collectValues() const
{
    AttendanceEventValues v;
    v.name = name_->text();
    v.description = textOrNone(description_->toPlainText());
    v.eventType = eventType_;
    // Index 0, or -1 when nothing is selected, means no location. Index 1 is physical and a higher
    // one virtual.
    if (const int type = locationType_->currentIndex(); type > 0)
        v.location = Location{type == 1 ? LocationType::physical : LocationType::virtual_, textOrNone(locationName_->text()),
                              textOrNone(locationAddress_->toPlainText()), textOrNone(locationUrl_->text())};
    // Open time wins over the hours: with 08:00 and 12:00 still in the fields, the record carries
    // the flag and no times.
    if (openTimeOn_) {
        TimeConstraint open;
        open.isOpenTime = true;
        v.timeConstraint = open;
    } else if (startTime_ || endTime_ || perDayTimesShown()) {
        TimeConstraint hours;
        if (startTime_) hours.startTime = TimeConstraint::timeOfDay(*startTime_);
        if (endTime_) hours.endTime = TimeConstraint::timeOfDay(*endTime_);
        hours.usePerDayTimes = perDayTimesShown();
        if (hours.usePerDayTimes && !dayTimeOverrides_.empty()) hours.dayTimeOverrides = dayTimeOverrides_;
        v.timeConstraint = hours;
    }
    v.capacity = capacityOf(capacityText_);
    v.requiresCheckout = requiresCheckout_;
    // The pattern gets one limit, never both: the count without an end date, or the end date
    // without a count. With neither set, the second form passes an empty end date and true for
    // !endDate_.
    if (eventType_ == EventType::recurring && pattern_) {
        v.recurrencePattern = useOccurrences_ && occurrences_
                                  ? pattern_->copyWith(std::nullopt, occurrences_, true, false)
                                  : pattern_->copyWith(dayStart(endDate_), std::nullopt, !endDate_, true);
    }
    if (eventType_ == EventType::oneTime) {
        v.eventDate = dayStart(eventDate_);
    } else {
        v.recurrenceStartDate = dayStart(startDate_);
        v.recurrenceEndDate = dayStart(endDate_);
    }
    v.color = effectiveColor();
    return v;
}

// Also reached from the warning dialog's accepted signal, after saveEvent has returned, so it
// tests saving_ again itself.
void CreateEventPage::writeEvent()
{
    if (saving_) return;
    saving_ = true;
    save_->setEnabled(false);
    const AttendanceEventValues v = collectValues();
    AppLogger::i(QStringLiteral("=== SAVING EVENT DATA ==="));
    // The page may be gone once the service call returns, so alive is tested before a member is
    // touched again.
    QPointer<CreateEventPage> alive(this);
    try {
        AttendanceEventService service(db_);
        qint64 id = 0;
        if (isEditing()) {
            // Relies on isEditing() being true only when the event and its id are present; both
            // are dereferenced unchecked.
            id = *options_.event->id;
            AppLogger::i(QStringLiteral("Updating existing event ID: ") + QString::number(id));
            // An event removed meanwhile is not reported as saved.
            if (!service.updateEvent(id, v)) throw std::runtime_error("The event no longer exists");
            AppLogger::i(QStringLiteral("✅ Event updated successfully. ID: ") + QString::number(id));
        } else {
            AppLogger::i(QStringLiteral("Creating new event"));
            id = service.createEvent(v);
            AppLogger::i(QStringLiteral("✅ Event created successfully. ID: ") + QString::number(id));
        }
        AppLogger::i(QStringLiteral("=== SAVE COMPLETE ==="));
        if (!alive) return;
        saved_ = v;
        // The callback moves into a local first because finishSave may close the page. Calling
        // done afterwards needs no member.
        auto done = std::exchange(saveDone_, {});
        finishSave(id);
        if (done) done(true);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error saving event"), error);
        if (!alive) return;
        // A failed write unlocks the page again, so the user can correct the values and retry.
        saving_ = false;
        save_->setEnabled(true);
        EnhancedSnackBar::showError(this, inProgramLanguage("Error saving event: ", "خطأ في حفظ الفعالية: ") + QString::fromUtf8(error.what()));
        saveEnded(false);
    }
}

// Compares against the values of the last successful write held in saved_, so changing a field and
// changing it back counts as no change.
bool CreateEventPage::hasUnsavedChanges() const { return !(collectValues() == saved_); }

// The callback must be stored before saveEvent runs, since a failed check answers it within that
// same call.
void CreateEventPage::saveChanges(std::function<void(bool saved)> done)
{
    saveDone_ = std::move(done);
    saveEvent();
}

// Empties saveDone_ before calling it, so one request is answered once and the callback may itself
// start a new saveChanges.
void CreateEventPage::saveEnded(bool saved)
{
    if (auto done = std::exchange(saveDone_, {})) done(saved);
}

// An embedded editor hands the id to its host and stays where it is; otherwise the page is popped
// with the id as its result. Without a navigator above it, nothing happens.
void CreateEventPage::finishSave(qint64 id)
{
    if (options_.isEmbedded && options_.onSaved) {
        options_.onSaved(id);
        return;
    }
    if (auto* navigator = nearestNavigator(parentWidget())) navigator->pop(QVariant::fromValue(id));
}

}  // namespace orvo
