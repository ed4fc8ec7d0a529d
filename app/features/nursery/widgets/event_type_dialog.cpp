/*
 * Lets the user pick an event's type and, for a recurring one, its frequency and weekday or
 * monthly rule. The constructor copies the editor's values into plain members and builds the
 * widgets, and each button writes its choice into those members and calls redraw(), which paints
 * the state back. The two monthly boxes and the day field only store what was entered, without a
 * redraw. "Done" runs applyAndClose(), which checks the weekly choice, assembles the pattern
 * through chosenPattern(), fills in dates and stores the result before accepting. The page's own
 * copy stays untouched throughout, so a cancelled dialog leaves no result.
 */
#include "app/features/nursery/widgets/event_type_dialog.h"
#include "app/features/nursery/widgets/dialog_parts.h"

#include "app/features/nursery/widgets/event_editor_texts.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/utils/search_text.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Reads one number of a stored rule. A missing pattern, a missing key, or a value stored as text
// or null all give nullopt, so the constructor can chain its defaults with value_or().
std::optional<int> customInt(const std::optional<RecurrencePattern>& pattern, const char* key)
{
    if (!pattern || !pattern->customPattern) return std::nullopt;
    const QJsonValue v = pattern->customPattern->value(QLatin1String(key));
    return v.isDouble() ? std::optional<int>(v.toInt()) : std::nullopt;
}

// Return on a chip the keys reached (Tab, arrows) chooses it, as Space does:
// the chips are no default buttons (a focused one would look chosen), so the
// key went on to "Done" and closed the dialog with the old choice. After a
// click Return still means "Done".
class ChipReturnKeys : public QObject {
public:
    // The chip is the parent and deletes the filter with itself, so callers can drop the pointer
    // that new returns.
    explicit ChipReturnKeys(QAbstractButton* chip) : QObject(chip), chip_(chip) { chip->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The reason for the focus is known only at the moment it arrives, so it is remembered
        // here for the key presses that follow. Every reason other than the mouse counts as
        // reached by keys.
        if (event->type() == QEvent::FocusIn)
            keyed_ = static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason;
        if (event->type() != QEvent::KeyPress || !keyed_) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries KeypadModifier, so that one is masked out. Return with
        // Ctrl, Shift or Alt is passed on as usual.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier))
            return QObject::eventFilter(watched, event);
        // A held key sends repeats. They are swallowed without a click, or a weekday chip would
        // flicker on and off; returning true also keeps the press from reaching the dialog's
        // default button.
        if (!key->isAutoRepeat()) chip_->click();
        return true;
    }

private:
    QAbstractButton* chip_;
    bool keyed_ = false;
};

QString tintCss(const QColor& color, double alpha)
{
    // The HexArgb form is needed because plain name() drops the alpha and the tint would come out
    // opaque.
    QColor c = color;
    c.setAlphaF(alpha);
    return c.name(QColor::HexArgb);
}

}  // namespace

// With the label "Weekly" and the detail "3 days" this gives "Event Type: Weekly (3 days)"; an
// empty detail leaves the brackets out too.
QString EventTypeBadgeText::tooltip() const
{
    return inProgramLanguage("Event Type: ", "نوع الفعالية: ") + label + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')'));
}

// A recurring type without a pattern gets a prompt as its detail. Otherwise only a weekly pattern
// has one, the number of its weekdays, and a missing or empty weekday list leaves it blank. The
// custom frequency leaves the switch for the last return.
EventTypeBadgeText EventTypeDialog::badgeText(EventType type, const std::optional<RecurrencePattern>& pattern)
{
    if (type == EventType::oneTime) return {inProgramLanguage("One-time", "مرة واحدة"), {}};
    if (type == EventType::scheduledInterval) return {inProgramLanguage("Interval", "فاصل زمني"), {}};
    if (!pattern) return {inProgramLanguage("Recurring", "متكرر"), inProgramLanguage("Set pattern", "حدد النمط")};
    switch (pattern->frequency) {
    case RecurrenceFrequency::daily: return {inProgramLanguage("Daily", "يومياً"), {}};
    case RecurrenceFrequency::weekly: {
        const auto count = pattern->daysOfWeek ? pattern->daysOfWeek->size() : 0;
        return {inProgramLanguage("Weekly", "أسبوعياً"), count ? QString::number(count) + inProgramLanguage(" days", " أيام") : QString()};
    }
    case RecurrenceFrequency::monthly: return {inProgramLanguage("Monthly", "شهرياً"), {}};
    case RecurrenceFrequency::custom: break;
    }
    return {inProgramLanguage("Custom", "مخصص"), {}};
}

QDate EventTypeDialog::calculateFirstOccurrence(const RecurrencePattern& pattern, const QDateTime& reference)
{
    // The local date decides: 22:30 UTC is already the next day at UTC+3, and the weekday search
    // has to start from there.
    const QDate base = reference.toLocalTime().date();
    if (pattern.frequency != RecurrenceFrequency::weekly || !pattern.daysOfWeek || pattern.daysOfWeek->empty())
        return base;
    // By calendar date: a 24-hour step from midnight lands on the wrong day
    // where a clock change makes a day 23 or 25 hours long.
    for (int i = 0; i < 7; ++i) {
        // Stored weekdays are compared directly with dayOfWeek(), so they use its numbering, 1 for
        // Monday to 7 for Sunday. From a Thursday (4) with {1, 3} the steps give 4, 5, 6, 7, 1,
        // and the Monday four days later is returned. Step 0 is included, so a listed weekday that
        // is today wins.
        const QDate day = base.addDays(i);
        if (std::find(pattern.daysOfWeek->begin(), pattern.daysOfWeek->end(), day.dayOfWeek()) !=
            pattern.daysOfWeek->end())
            return day;
    }
    // Seven steps cover every weekday, so a valid date gets here only when the list holds no
    // number from 1 to 7.
    return base;
}

// type_ is read from page_, not from the moved-from parameter, which relies on page_ being
// declared before type_. The stored rule is read first, then the widgets are built, and redraw()
// comes after them all because it uses every one without a null check.
EventTypeDialog::EventTypeDialog(EventTypeState page, bool creating, QDate today, QWidget* parent)
    : QDialog(parent), page_(std::move(page)), creating_(creating), today_(today), type_(page_.type)
{
    const auto& pattern = page_.pattern;
    if (pattern) {
        frequency_ = pattern->frequency;
        // The set sorts and drops duplicates: a stored {5, 1, 5} becomes {1, 5}.
        if (pattern->daysOfWeek) weekdays_.insert(pattern->daysOfWeek->begin(), pattern->daysOfWeek->end());
        if (pattern->customPattern) {
            const QJsonValue kind = pattern->customPattern->value(QStringLiteral("monthlyType"));
            if (kind.isString()) monthlyKind_ = kind.toString();
        }
    }
    // The stored day comes first, then the day of the start date, then today's. An event starting
    // on the 17th without a stored rule therefore offers day 17.
    dayOfMonth_ = customInt(pattern, "dayOfMonth").value_or(page_.startDate ? page_.startDate->day() : today_.day());
    weekOfMonth_ = customInt(pattern, "weekOfMonth").value_or(1);
    // A new rule starts on the weekday of its start (today for a new event).
    const int startWeekday = (page_.startDate ? *page_.startDate : today_).dayOfWeek();
    weekdayInMonth_ = customInt(pattern, "dayOfWeek").value_or(startWeekday);
    // Only a missing pattern gets a preselected weekday; a stored pattern is shown with the days
    // it has. As weekly is the default frequency, choosing "Recurring" and then "Done" passes the
    // weekday check at once. dayOfWeek() is 0 for an invalid date, which must not enter the set.
    if (!pattern && startWeekday > 0) weekdays_.insert(startWeekday);

    setWindowTitle(QStringLiteral("Event Type"));
    setMaximumWidth(450);
    setMinimumWidth(420);
    const AppColors& colors = appColors();
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addLayout(titledDialogHeader(this, QStringLiteral("Event Type"),
                                         QStringLiteral("Choose how the event is scheduled")));

    column->addWidget(buildTypeCard(EventType::oneTime, QStringLiteral("One-time Event"),
                                    QStringLiteral("A single event on a specific date")));
    column->addWidget(buildTypeCard(EventType::recurring, QStringLiteral("Recurring Event"),
                                    QStringLiteral("Repeats on a schedule (daily, weekly, etc.)")));
    // Added between the recurring and interval cards so that its options open directly beneath the
    // card they belong to.
    column->addWidget(buildRecurrencePanel());
    column->addWidget(buildTypeCard(EventType::scheduledInterval, QStringLiteral("Scheduled Interval"),
                                    QStringLiteral("Runs continuously between two dates")));

    errorLabel_ = new QLabel(this);
    errorLabel_->setObjectName(QStringLiteral("errorText"));
    errorLabel_->setWordWrap(true);
    errorLabel_->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %1; "
                                              "border-radius: 8px; padding: 8px; }")
                                   .arg(colors.error.name(), colors.errorBackground.name()));
    column->addWidget(errorLabel_);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("doneButton"));
    done->setMinimumHeight(40);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &EventTypeDialog::applyAndClose);
    column->addWidget(done);
    redraw();
    // The keys start on the chosen type, the dialog's first choice, not on its close cross.
    for (const auto& [type, card] : cards_)
        if (type == type_) card->setFocus(Qt::OtherFocusReason);
}

// Gives redraw() the colour of each card; the recurring one also tints the frequency and weekday
// chips.
QColor EventTypeDialog::accent(EventType type) const
{
    switch (type) {
    case EventType::oneTime: return appColors().info;
    case EventType::recurring: return AppTheme::current().scheme.secondary;
    case EventType::scheduledInterval: break;
    }
    return appColors().accentPurple;
}

QWidget* EventTypeDialog::buildTypeCard(EventType type, const QString& title, const QString& description)
{
    // The line break separates title from description. redraw() splits the text at the first one
    // to place the tick, so a title must not contain a line break itself.
    auto* card = new QPushButton(title + QLatin1Char('\n') + description, this);
    card->setObjectName(QStringLiteral("typeOption_") + eventTypeName(type));
    card->setMinimumHeight(56);
    connect(card, &QPushButton::clicked, this, [this, type] { chooseType(type); });
    // redraw() and the constructor's initial focus find the cards through this list, so a card
    // left out would never be styled or marked as chosen.
    cards_.emplace_back(type, card);
    return card;
}

// Must run after the base class has its parent, since the texts are picked by parentWidget(), and
// before the first redraw(), which uses the chips and panels made here.
QWidget* EventTypeDialog::buildRecurrencePanel()
{
    const EventEditorTexts t(parentWidget());
    recurrencePanel_ = new QWidget(this);
    auto* column = new QVBoxLayout(recurrencePanel_);
    column->setContentsMargins(24, 0, 0, 0);
    auto* heading = new QLabel(t.pick("Frequency", "التكرار"), recurrencePanel_);
    TextLook::apply(heading, 12, QFont::DemiBold, appColors().textStrong);
    column->addWidget(heading);
    auto* chipRow = new QHBoxLayout;
    // There is no chip for the custom frequency. An event stored with it shows no chip as chosen,
    // and once another chip is clicked only closing without "Done" keeps the custom rule.
    const std::pair<RecurrenceFrequency, QString> chips[] = {
        {RecurrenceFrequency::daily, t.pick("Daily", "يومياً")},
        {RecurrenceFrequency::weekly, t.pick("Weekly", "أسبوعياً")},
        {RecurrenceFrequency::monthly, t.pick("Monthly", "شهرياً")}};
    for (const auto& [frequency, label] : chips) {
        auto* chip = new QPushButton(label, recurrencePanel_);
        chip->setObjectName(QStringLiteral("frequency_") + recurrenceFrequencyName(frequency));
        chip->setAutoDefault(false);
        new ChipReturnKeys(chip);
        // A plain copy for the lambda to capture, because a structured binding cannot be captured
        // before C++20.
        const RecurrenceFrequency f = frequency;
        connect(chip, &QPushButton::clicked, this, [this, f] { chooseFrequency(f); });
        chips_.emplace_back(frequency, chip);
        chipRow->addWidget(chip);
    }
    chipRow->addStretch();
    column->addLayout(chipRow);

    daysPanel_ = new QWidget(recurrencePanel_);
    auto* days = new QVBoxLayout(daysPanel_);
    days->setContentsMargins(0, 0, 0, 0);
    auto* daysHeading = new QLabel(t.pick("Days of Week", "أيام الأسبوع") +
                                       QStringLiteral(" <span style='color:%1'>*</span>").arg(appColors().error.name()),
                                   daysPanel_);
    days->addWidget(daysHeading);
    auto* dayRow = new QHBoxLayout;
    dayRow->setSpacing(4);
    const char* names[][2] = {{"Mon", "إثنين"}, {"Tue", "ثلاثاء"}, {"Wed", "أربعاء"}, {"Thu", "خميس"},
                              {"Fri", "جمعة"}, {"Sat", "سبت"}, {"Sun", "أحد"}};
    // Days run 1 to 7 from Monday, as in QDate, while the arrays start at 0. redraw() looks up
    // dayChips_[day - 1], so the chips must be appended in exactly this order.
    for (int day = 1; day <= 7; ++day) {
        auto* chip = new QPushButton(t.pick(names[day - 1][0], names[day - 1][1]), daysPanel_);
        chip->setObjectName(QStringLiteral("day_%1").arg(day));
        chip->setMinimumWidth(44);
        chip->setAutoDefault(false);
        new ChipReturnKeys(chip);
        connect(chip, &QPushButton::clicked, this, [this, day] { toggleDay(day); });
        dayChips_.push_back(chip);
        dayRow->addWidget(chip);
    }
    days->addLayout(dayRow);
    column->addWidget(daysPanel_);
    column->addWidget(buildMonthlyPanel());
    return recurrencePanel_;
}

// Called from buildRecurrencePanel() once recurrencePanel_ exists, because that is the parent
// here. Hiding the recurrence panel then hides this one as well.
QWidget* EventTypeDialog::buildMonthlyPanel()
{
    const EventEditorTexts t(parentWidget());
    monthlyPanel_ = new QWidget(recurrencePanel_);
    auto* column = titledColumn(monthlyPanel_, t.pick("Monthly Pattern", "النمط الشهري"));
    auto* group = new QButtonGroup(monthlyPanel_);
    auto* dayRow = new QHBoxLayout;
    dayOfMonthRadio_ = new QRadioButton(t.pick("Day of Month", "يوم من الشهر"), monthlyPanel_);
    dayField_ = new QLineEdit(monthlyPanel_);
    dayField_->setObjectName(QStringLiteral("dayOfMonthField"));
    dayField_->setFixedWidth(56);
    dayField_->setAlignment(Qt::AlignCenter);
    dayField_->setInputMethodHints(Qt::ImhDigitsOnly);
    // Anything but 1..31 is ignored; the field shows the kept day at the next redraw.
    connect(dayField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited comes from typing only, not from the setText() in redraw(), so a refresh
        // cannot feed back into dayOfMonth_. Each keystroke counts: typing "31" stores 3 and then
        // 31, while typing "45" stores 4 and ignores 45, leaving 4.
        bool ok = false;
        const int n = latinNumberText(text.trimmed()).toInt(&ok);
        if (ok && n >= 1 && n <= 31) dayOfMonth_ = n;
    });
    dayRow->addWidget(dayOfMonthRadio_);
    dayRow->addStretch();
    dayRow->addWidget(dayField_);
    column->addLayout(dayRow);

    auto* specialRow = new QHBoxLayout;
    specialRadio_ = new QRadioButton(t.pick("Special Pattern", "نمط خاص"), monthlyPanel_);
    weekOfMonthBox_ = new QComboBox(monthlyPanel_);
    weekOfMonthBox_->setObjectName(QStringLiteral("weekOfMonth"));
    const char* weeks[][2] = {{"First", "الأول"}, {"Second", "الثاني"}, {"Third", "الثالث"}, {"Fourth", "الرابع"},
                              {"Last", "الأخير"}};
    // The item data is the stored number, 1 to 5 with 5 for "Last", and always one more than the
    // index. redraw() depends on that when it turns the number back into an index.
    for (int i = 0; i < 5; ++i) weekOfMonthBox_->addItem(t.pick(weeks[i][0], weeks[i][1]), i + 1);
    weekdayBox_ = new QComboBox(monthlyPanel_);
    weekdayBox_->setObjectName(QStringLiteral("weekdayInMonth"));
    const char* days[][2] = {{"Mon", "إثنين"}, {"Tue", "ثلاثاء"}, {"Wed", "أربعاء"}, {"Thu", "خميس"},
                             {"Fri", "جمعة"}, {"Sat", "سبت"}, {"Sun", "أحد"}};
    for (int i = 0; i < 7; ++i) weekdayBox_->addItem(t.pick(days[i][0], days[i][1]), i + 1);
    // activated reports only the user's choice, so setCurrentIndex() in redraw() does not write
    // into the members through these two handlers.
    connect(weekOfMonthBox_, &QComboBox::activated, this,
            [this](int index) { weekOfMonth_ = weekOfMonthBox_->itemData(index).toInt(); });
    connect(weekdayBox_, &QComboBox::activated, this,
            [this](int index) { weekdayInMonth_ = weekdayBox_->itemData(index).toInt(); });
    specialRow->addWidget(specialRadio_);
    specialRow->addStretch();
    specialRow->addWidget(weekOfMonthBox_);
    specialRow->addWidget(weekdayBox_);
    column->addLayout(specialRow);
    group->addButton(dayOfMonthRadio_);
    group->addButton(specialRadio_);
    // clicked is not sent by setChecked(), which redraw() uses on both radios; a toggled handler
    // here would call redraw() from within itself.
    connect(dayOfMonthRadio_, &QRadioButton::clicked, this, [this] { monthlyKind_ = QStringLiteral("dayOfMonth"); redraw(); });
    connect(specialRadio_, &QRadioButton::clicked, this, [this] { monthlyKind_ = QStringLiteral("special"); redraw(); });
    return monthlyPanel_;
}

// Frequency, weekdays and monthly values are left alone, so going to another type and back to
// "Recurring" finds them as they were. An old weekday message is dropped, since it may no longer
// apply.
void EventTypeDialog::chooseType(EventType type)
{
    type_ = type;
    error_.clear();
    redraw();
}

// Daily and monthly discard the chosen weekdays. Going from weekly on Monday and Wednesday to
// daily and back to weekly therefore leaves only the weekday of the start date, or of today
// without one.
void EventTypeDialog::chooseFrequency(RecurrenceFrequency frequency)
{
    frequency_ = frequency;
    error_.clear();
    if (frequency == RecurrenceFrequency::daily) weekdays_.clear();
    // Filled only when empty, so clicking "Weekly" again keeps the days already chosen.
    if (frequency == RecurrenceFrequency::weekly && weekdays_.empty()) {
        const int weekday = (page_.startDate ? *page_.startDate : today_).dayOfWeek();
        if (weekday > 0) weekdays_.insert(weekday);
    }
    if (frequency == RecurrenceFrequency::monthly) {
        weekdays_.clear();
        // Each click on "Monthly" puts the day back to that of the start date or today, replacing
        // a day typed or stored before.
        dayOfMonth_ = page_.startDate ? page_.startDate->day() : today_.day();
    }
    redraw();
}

void EventTypeDialog::toggleDay(int weekday)
{
    // erase() returns how many entries it removed, so 0 means the day was off and is now switched
    // on. The last day may be switched off too; applyAndClose() is what refuses an empty set.
    if (!weekdays_.erase(weekday)) weekdays_.insert(weekday);
    if (!weekdays_.empty()) error_.clear();
    redraw();
}

// The one place where the members reach the widgets. Code that changes a choice shown here has to
// call it afterwards, and it may run any number of times with the same outcome.
void EventTypeDialog::redraw()
{
    const AppColors& colors = appColors();
    for (auto [type, card] : cards_) {
        const QColor a = accent(type);
        const bool on = type == type_;
        // The card's own text is the source, so the old tick is removed before a new one is added;
        // otherwise ticks would pile up with each redraw. Everything after the first line break is
        // put back as it was.
        card->setText(card->text().section(QLatin1Char('\n'), 0, 0).remove(QStringLiteral("  ✓")) +
                      (on ? QStringLiteral("  ✓") : QString()) + QLatin1Char('\n') +
                      card->text().section(QLatin1Char('\n'), 1));
        card->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; border-radius: 10px; "
                                           "border: %1px solid %2; background: %3; color: %4; }")
                                .arg(on ? 2 : 1)
                                .arg((on ? a : colors.border).name(), on ? tintCss(a, 0.1) : QStringLiteral("transparent"),
                                     (on ? a : colors.textStrong).name()));
        // Each kind under its own symbol, in its accent.
        const char16_t symbol = type == EventType::oneTime ? 0xe878 : type == EventType::recurring ? 0xe040 : 0xe916;
        card->setIcon(MaterialIcons::icon(symbol, a, 24));
        card->setIconSize(QSize(24, 24));
    }
    const QColor recurring = accent(EventType::recurring);
    // The text colour is set too: the application's button style writes white,
    // which left the unchosen chips white on white.
    const auto chipCss = [&](bool on) {
        return QStringLiteral("QPushButton { padding: 6px 10px; border-radius: 14px; border: %1px solid %2; "
                              "background: %3; color: %4; }")
            .arg(on ? 2 : 1)
            .arg((on ? recurring : colors.border).name(), on ? tintCss(recurring, 0.15) : colors.surfaceVariant.name(),
                 (on ? recurring : colors.textStrong).name());
    };
    for (auto [frequency, chip] : chips_) chip->setStyleSheet(chipCss(frequency == frequency_));
    for (int day = 1; day <= 7; ++day) dayChips_[day - 1]->setStyleSheet(chipCss(weekdays_.count(day) > 0));
    // The panels below are children of this one, so they need to test only the frequency: while
    // the parent is hidden they stay hidden whatever their own flag says.
    recurrencePanel_->setVisible(type_ == EventType::recurring);
    daysPanel_->setVisible(frequency_ == RecurrenceFrequency::weekly);
    monthlyPanel_->setVisible(frequency_ == RecurrenceFrequency::monthly);
    const bool special = monthlyKind_ == QLatin1String("special");
    // The checked radio of an exclusive group ignores setChecked(false), so when the kind becomes
    // special it is the next line that moves the mark. Setting both covers either direction.
    dayOfMonthRadio_->setChecked(!special);
    specialRadio_->setChecked(special);
    dayField_->setVisible(!special);
    // Replaces rejected typing with the day that was kept, so a field reading "45" turns back into
    // "4".
    dayField_->setText(QString::number(dayOfMonth_));
    weekOfMonthBox_->setVisible(special);
    weekdayBox_->setVisible(special);
    // Numbers from a stored rule arrive without a range check, and clamping keeps the index inside
    // the box. Week 5 gives index 4, "Last".
    weekOfMonthBox_->setCurrentIndex(std::clamp(weekOfMonth_, 1, 5) - 1);
    weekdayBox_->setCurrentIndex(std::clamp(weekdayInMonth_, 1, 7) - 1);
    errorLabel_->setText(error_);
    errorLabel_->setVisible(!error_.isEmpty());
    // Panels and the message come and go with the choice, so the dialog is fitted to its contents
    // last.
    adjustSize();
}

// Starts from an empty pattern and fills only what the chosen frequency uses, so weekdays do not
// linger in a monthly rule or a monthly rule in a weekly one.
RecurrencePattern EventTypeDialog::chosenPattern() const
{
    RecurrencePattern pattern;
    pattern.frequency = frequency_;
    // Copied from the set, the days are ascending whatever the click order: Wednesday, then
    // Monday, gives {1, 3}.
    if (frequency_ == RecurrenceFrequency::weekly) pattern.daysOfWeek = std::vector<int>(weekdays_.begin(), weekdays_.end());
    if (frequency_ == RecurrenceFrequency::monthly) {
        // The keys are the ones the constructor reads back. The second Friday is stored as
        // monthlyType "special", weekOfMonth 2 and dayOfWeek 5; the 17th as monthlyType
        // "dayOfMonth" and dayOfMonth 17.
        QJsonObject custom{{QStringLiteral("monthlyType"), monthlyKind_}};
        if (monthlyKind_ == QLatin1String("special")) {
            custom.insert(QStringLiteral("weekOfMonth"), weekOfMonth_);
            custom.insert(QStringLiteral("dayOfWeek"), weekdayInMonth_);
        } else {
            custom.insert(QStringLiteral("dayOfMonth"), dayOfMonth_);
        }
        pattern.customPattern = custom;
    }
    // No control here for a stored custom rule's interval and unit: keep them.
    if (frequency_ == RecurrenceFrequency::custom && page_.pattern) pattern.customPattern = page_.pattern->customPattern;
    return pattern;
}

void EventTypeDialog::applyAndClose()
{
    // An empty weekday set matters only for a weekly recurring event, so other choices pass. The
    // early return leaves result_ unset and the dialog open.
    if (type_ == EventType::recurring && frequency_ == RecurrenceFrequency::weekly && weekdays_.empty()) {
        error_ = EventEditorTexts(parentWidget()).needWeekday();
        redraw();
        return;
    }
    // Starting from the editor's values carries over whatever the chosen type does not touch, such
    // as the pattern of an event switched to one-time.
    EventTypeState next = page_;
    next.type = type_;
    if (type_ == EventType::recurring) {
        next.pattern = chosenPattern();
        // A new event always gets its start counted afresh from today, even if it had one; an
        // existing event keeps its start and gets one only if it had none.
        if (!next.startDate || creating_)
            next.startDate = calculateFirstOccurrence(*next.pattern, today_.startOfDay());
    }
    // A recurring event has its start by now, so this serves the interval type. Both date defaults
    // apply to new events only; an existing event without the date keeps it empty.
    if (type_ != EventType::oneTime && !next.startDate && creating_) next.startDate = today_;
    if (type_ == EventType::oneTime && !next.eventDate && creating_) next.eventDate = today_;
    // Set before accept(), because accept() emits the signals whose handlers may read result().
    result_ = next;
    accept();
}

}  // namespace orvo
