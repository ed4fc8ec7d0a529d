// The task creation form's schedule: the start card (date and time parts),
// the duration list, the Repeat tile, the custom duration box and the
// repetition box with its end date card.
#include "app/features/calendar/widgets/task_creation_dialog.h"

#include "app/features/calendar/services/task_schedule.h"
#include "app/features/calendar/widgets/task_creation_dialog_parts.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/toggle_switch.h"
#include "app/widgets/typed_sections.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QAbstractItemView>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTimeEdit>
#include <QToolButton>

namespace orvo {

namespace {

constexpr char16_t kCalendarGlyph = 0xe935;
constexpr char16_t kClockGlyph = 0xe192;
constexpr char16_t kTimerGlyph = 0xe425;
constexpr char16_t kRepeatGlyph = 0xe040;
constexpr char16_t kEditGlyph = 0xe3c9;

// The first text is the length in minutes, which buildSchedule parses into the entry's data: "90"
// becomes 90 under "1.5 hours". The order counts too, since buildSchedule preselects row 1, the 30
// minute entry.
constexpr task_form::Choice kDurationTexts[] = {{"15", "15 min", "15 دقيقة"},     {"30", "30 min", "30 دقيقة"},
                                                {"45", "45 min", "45 دقيقة"},     {"60", "1 hour", "ساعة"},
                                                {"90", "1.5 hours", "ساعة ونصف"}, {"120", "2 hours", "ساعتان"},
                                                {"180", "3 hours", "3 ساعات"},    {"240", "4 hours", "4 ساعات"}};
// The first text becomes the entry's data and then frequency_, so it stays the same word in either
// language while only the shown name changes.
constexpr task_form::Choice kFrequencies[] = {{"daily", "Daily", "يومياً"},
                                              {"weekly", "Weekly", "أسبوعياً"},
                                              {"monthly", "Monthly", "شهرياً"},
                                              {"custom_days", "Custom Days", "أيام مخصصة"}};
// Days count from 1 for Monday to 7 for Sunday, the numbering of Qt::DayOfWeek. buildDayChips puts
// these numbers into days_, so a changed value changes what a chosen day means.
constexpr task_form::Choice kDays[] = {{"1", "Mon", "إثنين"}, {"2", "Tue", "ثلاثاء"}, {"3", "Wed", "أربعاء"},
                                       {"4", "Thu", "خميس"},  {"5", "Fri", "جمعة"},   {"6", "Sat", "سبت"},
                                       {"7", "Sun", "أحد"}};

// The duration list's entries drawn without their mark: the timer belongs
// to the closed field, and on the highlighted row it was grey on blue.
class UnmarkedEntries : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call fills the option from the model, icon included, so the clearing has to come
    // after it. Only the popup's rows lose the icon: the model keeps it, and the closed combo box
    // reads it from there.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features &= ~QStyleOptionViewItem::HasDecoration;
        option->icon = QIcon();
    }
};

// A framed box in the theme's field fill and border, as the description's.
QFrame* card(const char* name)
{
    // The style rule is bound to the object name because a QLabel is itself a QFrame: a bare
    // QFrame rule would put a border round each label in the card. The colours are written into
    // the style sheet here, so a later theme change does not reach a finished card by itself.
    auto* box = new QFrame;
    box->setObjectName(QString::fromLatin1(name));
    const AppColors& colors = AppTheme::current().colors;
    box->setStyleSheet(QStringLiteral("QFrame#%1{border:1px solid %2;border-radius:12px;background:%3;}")
                           .arg(box->objectName(), colors.border.name(), colors.surfaceVariant.name()));
    return box;
}

QLabel* glyph(char16_t icon, const QColor& colour, int size = 18)
{
    auto* label = new QLabel;
    label->setPixmap(MaterialIcons::pixmap(icon, colour, size));
    return label;
}

// A date or time box drawn inside its card: no frame of its own, Western
// digits read left to right (Arabic-Indic digits showed the minutes first).
// Right to left its text stands by the card's icon and its arrow at the far end.
template <typename Box>
Box* cardBox(Box* box, const QString& format, bool rightToLeft)
{
    box->setLocale(QLocale(QLocale::English));
    box->setLayoutDirection(Qt::LeftToRight);
    box->setDisplayFormat(format);
    box->setFrame(false);
    // The box was just forced left to right, so AlignRight is not mirrored here and means the
    // physical right.
    box->setAlignment((rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    const QString arrow = AppTheme::current().isDark() ? QStringLiteral("dark") : QStringLiteral("light");
    // %1 picks the arrow image for the dark or light theme and %2 the side it stands on. Since the
    // drop-down is restyled, the style sheet has to supply the arrow's image as well.
    box->setStyleSheet(QStringLiteral("QDateTimeEdit{border:none;background:transparent;padding:2px;}"
                                      "QDateTimeEdit::drop-down{border:none;width:24px;subcontrol-origin:padding;"
                                      "subcontrol-position:center %2;}"
                                      "QDateTimeEdit::down-arrow{image:url(:/theme/arrow_down_%1.png);width:12px;height:12px;}")
                           .arg(arrow, rightToLeft ? QStringLiteral("left") : QStringLiteral("right")));
    return box;
}

}  // namespace

// Hands back the layout for the caller to fill, and the widget through holder, a reference to the
// caller's pointer. The dialog filters the holder's events, which is how a change of width can
// turn the row; the direction given here is only the starting one.
QBoxLayout* TaskCreationDialog::widthFollowingRow(QWidget*& holder, const char* name, QBoxLayout::Direction direction)
{
    holder = new QWidget;
    holder->setObjectName(QString::fromLatin1(name));
    auto* row = new QBoxLayout(direction, holder);
    row->setContentsMargins(0, 0, 0, 0);
    holder->installEventFilter(this);
    return row;
}

QWidget* TaskCreationDialog::buildSchedule()
{
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    // From 400 pixels the two-row start card on one side and the duration
    // above the Repeat tile on the other; narrower, the one-row card, the
    // duration and the tile stacked (eventFilter).
    QBoxLayout* row = widthFollowingRow(scheduleRow_, "scheduleRow", QBoxLayout::TopToBottom);
    row->setSpacing(12);
    row->addWidget(buildStartCard());
    auto* side = new QVBoxLayout;
    side->setSpacing(8);
    auto* durationColumn = new QVBoxLayout;
    durationColumn->setSpacing(2);
    durationColumn->addWidget(task_form::caption(t("Duration", "المدة")));
    duration_ = new QComboBox;
    duration_->setObjectName(QStringLiteral("duration"));
    const QIcon timer = MaterialIcons::icon(kTimerGlyph, task_form::kMuted);
    for (const task_form::Choice& d : kDurationTexts)
        duration_->addItem(timer, t(d.en, d.ar), QString::fromLatin1(d.value).toInt());
    // -1 is no possible length, which sets this entry apart from the minute values above.
    duration_->addItem(timer, t("Custom...", "مخصص..."), -1);
    // Row 1 is 30 minutes. Setting it in code does not emit activated, so the choice handler does
    // not run while the form is still being built.
    duration_->setCurrentIndex(1);
    // setItemDelegate does not take ownership, so the view is made the delegate's parent and
    // deletes it.
    duration_->view()->setItemDelegate(new UnmarkedEntries(duration_->view()));
    // activated comes only from the user's choice, and picking the row already shown emits it too,
    // which currentIndexChanged would not.
    connect(duration_, &QComboBox::activated, this, &TaskCreationDialog::chooseDuration);
    durationColumn->addWidget(duration_);
    side->addLayout(durationColumn);
    side->addWidget(buildRepeatTile());
    // Takes up the spare height when the start card is taller, so the list and the tile keep their
    // size at the top.
    side->addStretch(1);
    row->addLayout(side);
    v->addWidget(scheduleRow_);
    v->addWidget(buildCustomDuration());
    return box;
}

// The date and the time are two boxes over one value: both start from start_, and a finished edit
// in either sends the pair back through setStart.
QWidget* TaskCreationDialog::buildStartCard()
{
    startCard_ = card("start");
    // Fixed keeps the card at its own height instead of letting the row stretch it to the height
    // of the other column.
    startCard_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    startCardLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, startCard_);
    startCardLayout_->setContentsMargins(10, 4, 10, 4);
    startCardLayout_->setSpacing(6);
    const QColor primary = AppTheme::current().scheme.primary;
    const auto part = [&](char16_t icon, QWidget* field) {
        auto* h = new QHBoxLayout;
        h->setSpacing(6);
        h->addWidget(glyph(icon, primary));
        h->addWidget(field, 1);
        return h;
    };
    startDate_ = cardBox(new QDateEdit(start_.date()), QStringLiteral("d/M/yyyy"), arabic_);
    startDate_->setObjectName(QStringLiteral("startDate"));
    startDate_->setAccessibleName(t("Start date", "تاريخ البداية"));
    startDate_->setCalendarPopup(true);
    startDate_->setMaximumDate(QDate(2030, 1, 1));
    TypedSections::install(startDate_);
    startTime_ = cardBox(new QTimeEdit(start_.time()), QStringLiteral("HH:mm"), arabic_);
    startTime_->setObjectName(QStringLiteral("startTime"));
    startTime_->setAccessibleName(t("Start time", "وقت البداية"));
    startTime_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    TypedSections::installTime(startTime_);  // its hours take a time typed whole ("8:00", "13:00")
    startDivider_ = new QFrame;
    startDivider_->setObjectName(QStringLiteral("startDivider"));
    startDivider_->setStyleSheet(
        QStringLiteral("background:%1;border:none;").arg(AppTheme::current().colors.divider.name()));
    startCardLayout_->addLayout(part(kCalendarGlyph, startDate_), 1);
    startCardLayout_->addWidget(startDivider_);
    startCardLayout_->addLayout(part(kClockGlyph, startTime_), 1);
    // Reads both boxes, so a new date keeps the time shown and a new time keeps the date.
    const auto chosen = [this] { setStart(QDateTime(startDate_->date(), startTime_->time())); };
    // editingFinished waits for Enter or for the focus to leave, so a half typed value such as the
    // 1 of 13:00 does not reach setStart.
    connect(startDate_, &QDateEdit::editingFinished, this, chosen);
    connect(startTime_, &QTimeEdit::editingFinished, this, chosen);
    layStartCard(false);
    return startCard_;
}

// Turns the card without rebuilding it: only the layout's direction and the divider's fixed side
// change. It can be called again with the same value, as each branch sets its sizes outright.
void TaskCreationDialog::layStartCard(bool twoRows)
{
    startCardLayout_->setDirection(twoRows ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // A thin line between the parts: across under the date, or upright between them.
    if (twoRows) {
        // setFixedWidth(1) from the upright shape pins both the least and the greatest width at 1.
        // Unless they are opened again first, the line would shrink to a dot of 1 by 1 pixel.
        startDivider_->setMinimumWidth(0);
        startDivider_->setMaximumWidth(QWIDGETSIZE_MAX);
        startDivider_->setFixedHeight(1);
    } else {
        startDivider_->setMinimumHeight(0);
        startDivider_->setMaximumHeight(QWIDGETSIZE_MAX);
        startDivider_->setFixedWidth(1);
    }
}

QWidget* TaskCreationDialog::buildRepeatTile()
{
    auto* tile = card("repeatTile");
    tile->setCursor(Qt::PointingHandCursor);
    auto* h = new QHBoxLayout(tile);
    h->setContentsMargins(10, 4, 10, 4);
    h->setSpacing(8);
    repeatIcon_ = glyph(kRepeatGlyph, task_form::kMuted);
    h->addWidget(repeatIcon_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* word = new QLabel(t("Repeat", "تكرار"));
    word->setStyleSheet(QStringLiteral("font-weight:600;"));
    texts->addWidget(word);
    repeatState_ = new QLabel;
    repeatState_->setObjectName(QStringLiteral("repeatState"));
    texts->addWidget(repeatState_);
    h->addLayout(texts, 1);
    repeat_ = new ToggleSwitch;
    repeat_->setObjectName(QStringLiteral("repeat"));
    repeat_->setAccessibleName(t("Repeat", "تكرار"));
    // toggled also fires when code turns the switch, as a click on the tile does, so periodic_
    // follows in either case. It is set before refresh() so that the refresh works from the new
    // value.
    connect(repeat_, &QCheckBox::toggled, this, [this](bool on) {
        periodic_ = on;
        refresh();
    });
    h->addWidget(repeat_);
    // A click anywhere on the tile turns the switch (eventFilter).
    tile->installEventFilter(this);
    repeatTile_ = tile;
    return tile;
}

// Returns true only when it has used the event. Clicks on the icon and the words count too, since
// a QLabel leaves mouse events to its parent; the switch takes its own clicks, so one click does
// not toggle twice.
bool TaskCreationDialog::repeatTileClicked(QObject* watched, QEvent* event)
{
    if (watched != repeatTile_ || event->type() != QEvent::MouseButtonRelease) return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    repeat_->toggle();
    return true;
}

QWidget* TaskCreationDialog::buildCustomDuration()
{
    auto* box = card("customDuration");
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(12, 8, 12, 8);
    v->addWidget(task_form::caption(t("Custom Duration", "مدة مخصصة")));
    auto* fields = new QHBoxLayout;
    fields->setSpacing(12);
    hours_ = new QLineEdit;
    hours_->setObjectName(QStringLiteral("hours"));
    minutes_ = new QLineEdit;
    minutes_->setObjectName(QStringLiteral("minutes"));
    // Both line edits exist before this loop connects either, because the handler reads the two of
    // them. The label serves twice, as the placeholder and as the caption above the field.
    for (auto [edit, label] : {std::pair{hours_, t("Hours", "ساعات")}, std::pair{minutes_, t("Minutes", "دقائق")}}) {
        edit->setPlaceholderText(label);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        auto* caption = new QLabel(label);
        caption->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(AppTheme::current().colors.textSecondary.name()));
        column->addWidget(caption);
        column->addWidget(edit);
        fields->addLayout(column, 1);
        // Either field recomputes the whole length from both texts, so 1 hour and 30 minutes are
        // joined whichever was typed last. This runs on each change of text, so a half typed
        // number passes through boundedDuration() too.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            durationMinutes_ = TaskSchedule::boundedDuration(TaskSchedule::customDuration(hours_->text(), minutes_->text()));
            refresh();
        });
    }
    v->addLayout(fields);
    total_ = new QLabel;
    total_->setObjectName(QStringLiteral("customTotal"));
    v->addWidget(total_);
    customBox_ = box;
    return box;
}

// The parts are all built at once. The handlers store one value each and call refresh(), apart
// from the count's, which only stores.
QWidget* TaskCreationDialog::buildRepeat()
{
    repeatBox_ = card("repeatSettings");
    auto* v = new QVBoxLayout(repeatBox_);
    v->setContentsMargins(12, 8, 12, 8);
    v->addWidget(task_form::caption(t("Repeat Settings", "إعدادات التكرار")));
    frequencyBox_ = new QComboBox;
    frequencyBox_->setObjectName(QStringLiteral("frequency"));
    // The first entry added becomes the current one, so the box opens on "daily". That does not
    // emit activated, so frequency_ keeps its own starting value until the user chooses.
    for (const task_form::Choice& f : kFrequencies) frequencyBox_->addItem(t(f.en, f.ar), QString::fromLatin1(f.value));
    connect(frequencyBox_, &QComboBox::activated, this, [this](int i) {
        frequency_ = frequencyBox_->itemData(i).toString();
        refresh();
    });
    v->addWidget(task_form::caption(t("Frequency", "التكرار")));
    v->addWidget(frequencyBox_);
    v->addWidget(buildDayChips());
    auto* modes = new QHBoxLayout;
    countMode_ = new QRadioButton(t("Count", "العدد"));
    rangeMode_ = new QRadioButton(t("Date Range", "نطاق التاريخ"));
    rangeMode_->setObjectName(QStringLiteral("dateRange"));
    countMode_->setChecked(true);
    auto* group = new QButtonGroup(repeatBox_);
    group->addButton(countMode_);
    group->addButton(rangeMode_);
    // One connection covers both buttons: choosing Count unchecks this one, which fires toggled
    // with false and clears useEndDate_.
    connect(rangeMode_, &QRadioButton::toggled, this, [this](bool on) {
        useEndDate_ = on;
        refresh();
    });
    modes->addWidget(countMode_);
    modes->addWidget(rangeMode_);
    modes->addStretch(1);
    v->addLayout(modes);
    auto* countBox = new QWidget;
    auto* countColumn = new QVBoxLayout(countBox);
    countColumn->setContentsMargins(0, 0, 0, 0);
    countColumn->setSpacing(2);
    countColumn->addWidget(task_form::caption(t("Number of Occurrences", "عدد التكرارات")));
    // The starting text goes in through the constructor, before textChanged is connected, so
    // occurrenceCount_ is shown without being parsed back.
    count_ = new QLineEdit(QString::number(occurrenceCount_));
    count_->setObjectName(QStringLiteral("count"));
    count_->setPlaceholderText(QStringLiteral("e.g. 5"));
    count_->addAction(MaterialIcons::icon(0xe242, task_form::kMuted), QLineEdit::LeadingPosition);
    countColumn->addWidget(count_);
    // The bound stated where the number is typed, not only when it is refused.
    seriesLimit_ = new QLabel(arabic_ ? QStringLiteral("حتى %1 مهمة في السلسلة الواحدة").arg(TaskSchedule::kMaxSeriesTasks)
                                      : QStringLiteral("Up to %1 tasks in one series").arg(TaskSchedule::kMaxSeriesTasks));
    seriesLimit_->setObjectName(QStringLiteral("seriesLimit"));
    seriesLimit_->setStyleSheet(
        QStringLiteral("font-size:12px;color:%1;").arg(AppTheme::current().colors.textStrong.name()));
    countColumn->addWidget(seriesLimit_);
    connect(count_, &QLineEdit::textChanged, this,
            [this](const QString& text) { occurrenceCount_ = TaskSchedule::occurrenceCount(text); });
    v->addWidget(countBox);
    v->addWidget(buildEndDate());
    return repeatBox_;
}

QWidget* TaskCreationDialog::buildDayChips()
{
    dayRow_ = new QWidget;
    auto* dayColumn = new QVBoxLayout(dayRow_);
    dayColumn->setContentsMargins(0, 0, 0, 0);
    dayColumn->addWidget(task_form::caption(t("Select Days", "اختر الأيام")));
    auto* days = new QHBoxLayout;
    dayColumn->addLayout(days);
    days->setContentsMargins(0, 0, 0, 0);
    days->setSpacing(4);
    for (const task_form::Choice& d : kDays) {
        auto* chip = new QToolButton;
        const int day = QString::fromLatin1(d.value).toInt();
        chip->setObjectName(QStringLiteral("day%1").arg(day));
        chip->setText(t(d.en, d.ar));
        chip->setCheckable(true);
        chip->setStyleSheet(QStringLiteral("QToolButton{border:1px solid #BDBDBD;border-radius:12px;padding:4px 5px;}"
                                           "QToolButton:checked{background:#2196F3;color:white;border-color:#2196F3;}"));
        // day is captured by value, since the loop has moved on by the time a chip is clicked.
        // Each toggle adds or removes one number alone and leaves the other chosen days as they
        // are.
        connect(chip, &QToolButton::toggled, this, [this, day](bool on) {
            if (on) days_.insert(day);
            else days_.erase(day);
            refresh();
        });
        days->addWidget(chip);
    }
    days->addStretch(1);
    return dayRow_;
}

QWidget* TaskCreationDialog::buildEndDate()
{
    rangeBox_ = new QWidget;
    auto* r = new QVBoxLayout(rangeBox_);
    r->setContentsMargins(0, 0, 0, 0);
    // The end date card: its caption over the day, an edit mark at the end.
    auto* endCard = card("endDateCard");
    auto* h = new QHBoxLayout(endCard);
    h->setContentsMargins(10, 4, 10, 4);
    const QColor primary = AppTheme::current().scheme.primary;
    h->addWidget(glyph(kCalendarGlyph, primary));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* caption = new QLabel(t("End Date", "تاريخ النهاية"));
    caption->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(AppTheme::current().colors.textSecondary.name()));
    texts->addWidget(caption);
    endEdit_ = cardBox(new QDateEdit(endDate_.date()), QStringLiteral("d/M/yyyy"), arabic_);
    endEdit_->setObjectName(QStringLiteral("endDate"));
    endEdit_->setCalendarPopup(true);
    endEdit_->setMaximumDate(QDate(2030, 1, 1));
    // dateChanged, not editingFinished, so endDate_ follows the box at once. It is connected after
    // the starting date and the bound are set, so building the card writes nothing back. endDate_
    // keeps what lastMomentOf() makes of the day, not the bare date.
    connect(endEdit_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        endDate_ = task_form::lastMomentOf(d);
        refresh();
    });
    texts->addWidget(endEdit_);
    h->addLayout(texts, 1);
    h->addWidget(glyph(kEditGlyph, task_form::kMuted));
    r->addWidget(endCard);
    willCreate_ = new QLabel;
    willCreate_->setObjectName(QStringLiteral("willCreate"));
    willCreate_->setWordWrap(true);
    willCreate_->setStyleSheet(QStringLiteral("color:%1;").arg(primary.name()));
    r->addWidget(willCreate_);
    return rangeBox_;
}

}  // namespace orvo
