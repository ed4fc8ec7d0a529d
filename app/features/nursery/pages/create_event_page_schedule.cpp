// The "Schedule" section of the event editor: dates by type, the hours, the
// open-time and occurrence-limit switches, and the wide or narrow layout.
#include "app/features/nursery/pages/create_event_page.h"

#include "app/features/nursery/widgets/per_day_time_editor.h"

#include "app/features/nursery/widgets/inline_calendar_picker.h"
#include "app/features/nursery/widgets/time_picker_field.h"
#include "app/l10n/program_language.h"
#include "app/utils/search_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/text_look.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include <set>

namespace orvo {

// Builds the widgets without filling them. refreshSchedule touches widgets from both columns, so
// it may run only after this method has finished.
QWidget* CreateEventPage::buildSchedule()
{
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(inProgramLanguage("Schedule", "الجدول"), section);
    TextLook::apply(title, 16, QFont::Bold, appColors().textStrong);
    column->addWidget(title);
    schedule_ = new QWidget(section);
    schedule_->setObjectName(QStringLiteral("scheduleSection"));
    scheduleBox_ = new QBoxLayout(QBoxLayout::TopToBottom, schedule_);
    scheduleBox_->setContentsMargins(0, 0, 0, 0);
    scheduleBox_->setSpacing(24);
    scheduleBox_->addWidget(buildDatesColumn(), 0, Qt::AlignTop);
    scheduleBox_->addWidget(buildTimesColumn(), 0, Qt::AlignTop);
    column->addWidget(schedule_);
    return section;
}

// Holds the pickers for every event type at once; refreshSchedule shows those that fit the current
// type. The handlers write the member first and then refresh, so the members stay the source and
// the widgets follow them.
QWidget* CreateEventPage::buildDatesColumn()
{
    auto* dates = new QWidget(schedule_);
    auto* column = new QVBoxLayout(dates);
    column->setContentsMargins(0, 0, 0, 0);
    eventDatePicker_ = new InlineCalendarPicker(inProgramLanguage("Event Date", "تاريخ الفعالية"), false, [this](const QDate& day) {
        eventDate_ = day;
        refreshSchedule();
    }, dates);
    column->addWidget(eventDatePicker_);
    rangeBox_ = new QHBoxLayout;
    // The start date goes through chooseStartDate because it can invalidate the end date; the
    // other two pickers store their day directly.
    startPicker_ = new InlineCalendarPicker(inProgramLanguage("Start Date", "تاريخ البدء"), false,
                                            [this](const QDate& day) { chooseStartDate(day); }, dates);
    endPicker_ = new InlineCalendarPicker(inProgramLanguage("End Date", "تاريخ الانتهاء"), false, [this](const QDate& day) {
        endDate_ = day;
        refreshSchedule();
    }, dates);
    // With the occurrence limit on, the end date's place stays empty.
    QSizePolicy keep = endPicker_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    endPicker_->setSizePolicy(keep);
    rangeBox_->addWidget(startPicker_);
    rangeBox_->addWidget(endPicker_);
    column->addLayout(rangeBox_);
    limit_ = new QCheckBox(inProgramLanguage("Limit by occurrences", "التحديد بعدد المرات"), dates);
    limit_->setObjectName(QStringLiteral("limitSwitch"));
    connect(limit_, &QCheckBox::toggled, this, [this](bool on) { setUseOccurrences(on); });
    column->addWidget(limit_);
    sessionsRow_ = new QWidget(dates);
    auto* row = new QHBoxLayout(sessionsRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(inProgramLanguage("Sessions:", "الجلسات:"), sessionsRow_));
    sessions_ = new QLineEdit(sessionsRow_);
    sessions_->setObjectName(QStringLiteral("sessionsField"));
    sessions_->setFixedWidth(72);
    sessions_->setAlignment(Qt::AlignCenter);
    sessions_->setInputMethodHints(Qt::ImhDigitsOnly);
    // Only a whole number above 0 counts; the last valid count stays otherwise.
    connect(sessions_, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const int n = latinNumberText(text.trimmed()).toInt(&ok);
        if (ok && n > 0) occurrences_ = n;
    });
    row->addWidget(sessions_);
    row->addStretch();
    column->addWidget(sessionsRow_);
    return dates;
}

// Builds the general hours, the open-time switch and the hours per weekday. Switches that change
// what is visible call refreshSchedule.
QWidget* CreateEventPage::buildTimesColumn()
{
    auto* times = new QWidget(schedule_);
    auto* column = new QVBoxLayout(times);
    column->setContentsMargins(0, 0, 0, 0);
    timesRow_ = new QWidget(times);
    auto* row = new QHBoxLayout(timesRow_);
    row->setContentsMargins(0, 0, 0, 0);
    // No refresh is needed after a time is chosen: the visible parts of the section do not depend
    // on it.
    startField_ = new TimePickerField(inProgramLanguage("Start Time", "وقت البدء"), [this](const QDateTime& t) { startTime_ = t.time(); }, timesRow_);
    endField_ = new TimePickerField(inProgramLanguage("End Time", "وقت الانتهاء"), [this](const QDateTime& t) { endTime_ = t.time(); }, timesRow_);
    row->addWidget(startField_);
    row->addWidget(endField_);
    column->addWidget(timesRow_);
    // Only a flag: the times stay shown and are kept, though not saved while on.
    openTime_ = new QCheckBox(inProgramLanguage("Open Time", "وقت مفتوح"), times);
    openTime_->setObjectName(QStringLiteral("openTimeSwitch"));
    connect(openTime_, &QCheckBox::toggled, this, [this](bool on) {
        openTimeOn_ = on;
        refreshSchedule();
    });
    column->addWidget(openTime_);
    // A weekly event may keep its own hours for each chosen weekday.
    perDaySwitch_ = new QCheckBox(inProgramLanguage("Different per day", "مختلف لكل يوم"), times);
    perDaySwitch_->setObjectName(QStringLiteral("perDaySwitch"));
    connect(perDaySwitch_, &QCheckBox::toggled, this, [this](bool on) {
        usePerDayTimes_ = on;
        refreshSchedule();
    });
    column->addWidget(perDaySwitch_);
    // The editor hands over its whole map at an edit, and that map replaces dayTimeOverrides_
    // rather than being merged into it.
    perDayEditor_ = new PerDayTimeEditor(
        [this](const std::map<int, DayTimeOverride>& overrides) { dayTimeOverrides_ = overrides; }, times);
    column->addWidget(perDayEditor_);
    column->addStretch();
    return times;
}

// With an end on 10 March, a start on 12 March clears the end, while a start on 10 March keeps it
// as a one-day range.
void CreateEventPage::chooseStartDate(const QDate& day)
{
    startDate_ = day;
    // An end before the new start would be hidden by the calendar yet saved.
    if (endDate_ && *endDate_ < day) endDate_.reset();
    refreshSchedule();
}

// A count and an end date exclude each other, so turning the limit on drops the end date, and
// turning it off does not bring it back. The count survives being switched off and is offered
// again next time.
void CreateEventPage::setUseOccurrences(bool on)
{
    useOccurrences_ = on;
    if (on) {
        endDate_.reset();
        // The same 10 that refreshSchedule shows when no count is stored, so the field and the
        // saved value agree.
        if (!occurrences_) occurrences_ = 10;
    }
    refreshSchedule();
}

// Brings the section's widgets in line with the members. Call it after changing the event type,
// the pattern, a date or a switch; it can be repeated freely.
void CreateEventPage::refreshSchedule()
{
    const bool oneTime = eventType_ == EventType::oneTime;
    const bool recurring = eventType_ == EventType::recurring;
    eventDatePicker_->setVisible(oneTime);
    startPicker_->setVisible(!oneTime);
    endPicker_->setVisible(!oneTime && !(recurring && useOccurrences_));
    endPicker_->setOptional(recurring);
    eventDatePicker_->setDates(eventDate_, std::nullopt);
    startPicker_->setDates(startDate_, std::nullopt);
    // The start date goes along as the second date, so the end picker knows where the range
    // begins.
    endPicker_->setDates(endDate_, startDate_);
    limit_->setVisible(recurring);
    {
        // Without the blocker, setChecked could emit toggled, and setUseOccurrences would clear
        // the end date and call this method again.
        const QSignalBlocker block(limit_);
        limit_->setChecked(useOccurrences_);
    }
    sessionsRow_->setVisible(recurring && useOccurrences_);
    // While the user is typing, the field is left alone; otherwise a refresh could overwrite a
    // half-entered number.
    if (!sessions_->hasFocus()) sessions_->setText(QString::number(occurrences_.value_or(10)));
    startField_->setTime(startTime_);
    endField_->setTime(endTime_);
    // Hours per weekday need the weekdays, and mean nothing for open time;
    // the general hours stay shown, they are what the card and grid name.
    const bool weekly = recurring && pattern_ && pattern_->frequency == RecurrenceFrequency::weekly &&
                        !pattern_->daysOfWeek.value_or(std::vector<int>()).empty() && !openTimeOn_;
    const bool perDay = weekly && usePerDayTimes_;
    perDaySwitch_->setVisible(weekly);
    {
        // perDay can be false merely because the event is not weekly at the moment. Blocking the
        // signal keeps usePerDayTimes_ as the user set it, so the choice returns with a weekly
        // pattern.
        const QSignalBlocker blockPerDay(perDaySwitch_);
        perDaySwitch_->setChecked(perDay);
    }
    perDayEditor_->setVisible(perDay);
    if (perDay) {
        std::set<int> days;
        // The set puts the weekdays in ascending order and drops duplicates: 5, 1, 5 becomes 1, 5.
        for (const int d : pattern_->daysOfWeek.value_or(std::vector<int>())) days.insert(d);
        perDayEditor_->setDays(days, dayTimeOverrides_);
        // The rows show their starting hours at once, and those are what a save keeps.
        dayTimeOverrides_ = perDayEditor_->overrides();
    }
    // Blocked for the same reason: the toggled handler calls this method.
    const QSignalBlocker block(openTime_);
    openTime_->setChecked(openTimeOn_);
}

// Turns the one box layout around instead of rebuilding it, so the columns keep their widgets and
// contents.
void CreateEventPage::setWide(bool wide)
{
    wide_ = wide;
    scheduleBox_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Watches the viewport's size rather than the page's own. The result of the base class is
// returned, so the resize still reaches the viewport.
bool CreateEventPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport_ && event->type() == QEvent::Resize) {
        const bool wide = scheduleWidth() >= kWideWidth;
        // The direction is changed when the width crosses kWideWidth, not at each resize step; a
        // width equal to kWideWidth is already wide.
        if (wide != wide_) setWide(wide);
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orvo
