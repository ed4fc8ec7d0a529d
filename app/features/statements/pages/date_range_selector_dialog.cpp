/*
 * Keeps one picked range in startDate_ and endDate_ and feeds it from two sides: edits in the two
 * text fields and day taps on twelve MonthCalendar widgets. A change from either side ends in
 * refresh(), which updates the year, the box outlines, the Apply state and the months; a tap also
 * rewrites the fields first. isSelectingStart_ decides which end the next tap sets, and the event
 * filter changes it when an input box is pressed or focused. Head, calendars and buttons must be
 * built before the first updateTextFields() and refresh(), because those two use the widget
 * pointers that the builders fill.
 */
#include "app/features/statements/pages/date_range_selector_dialog.h"

#include "app/features/statements/pages/month_calendar.h"
#include "app/features/statements/pages/statement_text.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <algorithm>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

constexpr char16_t kDialogRangeIcon = 0xe916;
constexpr char16_t kDialogArrowIcon = 0xe5c8;
constexpr char16_t kDialogChevronLeft = 0xe5cb;
constexpr char16_t kDialogChevronRight = 0xe5cc;

// Starts from the label's own font and changes just size and weight, so the family is kept. The
// size is in pixels, and the parent owns the label.
QLabel* styledLabel(const QString& text, int pixelSize, int weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    return label;
}

}  // namespace

// The calendars open on the year of the initial start date, or on the current year without one; an
// end date alone does not move them.
DateRangeSelectorDialog::DateRangeSelectorDialog(std::optional<QDate> initialStartDate,
                                                 std::optional<QDate> initialEndDate,
                                                 RangeSelected onDateRangeSelected, QWidget* parent)
    : QDialog(parent), startDate_(initialStartDate), endDate_(initialEndDate),
      selectedYear_(initialStartDate ? initialStartDate->year() : QDate::currentDate().year()),
      onDateRangeSelected_(std::move(onDateRangeSelected))
{
    setObjectName(QStringLiteral("dateRangeSelectorDialog"));
    setWindowTitle(statementText("Date Range", "نطاق التاريخ"));
    // Set before buildHead(), which reads layoutDirection() to choose its arrow glyph.
    setLayoutDirection(statementScreensAreArabic() ? Qt::RightToLeft : Qt::LeftToRight);
    setFixedWidth(720);
    // Caps the dialog at 90% of the parent window, but only if that leaves more than 300 pixels: a
    // window 800 high gives 720, while one 300 high gives 270 and so no cap.
    if (parent && parent->window()) setMaximumHeight(int(parent->window()->height() * 0.9) > 300 ? int(parent->window()->height() * 0.9) : QWIDGETSIZE_MAX);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* head = new QFrame(this);
    buildHead(head);
    v->addWidget(head);
    v->addWidget(buildCalendars(), 1);
    v->addWidget(buildButtons());
    updateTextFields();
    refresh();
}

void DateRangeSelectorDialog::buildHead(QFrame* head)
{
    const ThemeData& theme = AppTheme::current();
    const QColor surface = headSurface();
    head->setObjectName(QStringLiteral("dateRangeHead"));
    // The id selector keeps the background and border on the band itself; a bare rule would reach
    // the child widgets too.
    head->setStyleSheet(QStringLiteral("#dateRangeHead { background: %1; border-bottom: 1px solid %2; }")
                            .arg(statementRgba(surface), statementRgba(theme.colors.border)));
    auto* v = new QVBoxLayout(head);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(12);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(head);
    icon->setPixmap(MaterialIcons::pixmap(kDialogRangeIcon, theme.colors.purple, 22, devicePixelRatioF()));
    row->addWidget(icon);
    row->addWidget(styledLabel(statementText("Date Range", "نطاق التاريخ"), 16, QFont::Bold, head));
    row->addStretch(1);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The click handler copies this and step, since the lambda's other captures are references
    // that end with buildHead().
    auto stepper = [&](char16_t glyph, int step, const char* name) {
        auto* b = new QToolButton(head);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        b->setIcon(MaterialIcons::icon(glyph, theme.colors.textStrong, 20));
        connect(b, &QToolButton::clicked, this, [this, step] { setSelectedYear(selectedYear_ + step); });
        return b;
    };
    // Empty until refresh() writes the year into it.
    year_ = styledLabel(QString(), 14, QFont::Bold, head);
    year_->setObjectName(QStringLiteral("selectedYear"));
    // Tool buttons mirror their icons in right-to-left layout by themselves.
    row->addWidget(stepper(kDialogChevronLeft, -1, "previousYear"));
    row->addWidget(year_);
    row->addWidget(stepper(kDialogChevronRight, +1, "nextYear"));
    v->addLayout(row);
    auto* inputs = new QHBoxLayout;
    inputs->setSpacing(10);
    inputs->addWidget(buildCompactDateInput(true), 1);
    auto* arrow = new QLabel(head);
    // A pixmap in a label is painted as it is, whatever the layout direction, so right-to-left
    // needs a glyph of its own.
    arrow->setPixmap(MaterialIcons::pixmap(rtl ? 0xe5c4 : kDialogArrowIcon, theme.colors.textSecondary, 20, devicePixelRatioF()));
    inputs->addWidget(arrow);
    inputs->addWidget(buildCompactDateInput(false), 1);
    v->addLayout(inputs);
}

// Builds one input box and stores its three widgets in the start or the end members, which
// refresh(), canApply() and eventFilter() use to tell the two apart.
QFrame* DateRangeSelectorDialog::buildCompactDateInput(bool start)
{
    auto* box = new QFrame(this);
    box->setObjectName(start ? QStringLiteral("startDateBox") : QStringLiteral("endDateBox"));
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(12, 6, 12, 6);
    auto* label = styledLabel(start ? statementText("Start Date", "تاريخ البداية") + QStringLiteral(": ")
                                    : statementText("End Date", "تاريخ النهاية") + QStringLiteral(": "),
                              13, QFont::Medium, box);
    auto* input = new QLineEdit(box);
    input->setObjectName(start ? QStringLiteral("startDateInput") : QStringLiteral("endDateInput"));
    input->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    input->setFrame(false);
    // The date reads day, month, year from the left in the Arabic layout as well.
    input->setLayoutDirection(Qt::LeftToRight);
    QFont f = input->font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    input->setFont(f);
    input->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; }"));
    h->addWidget(label);
    h->addWidget(input, 1);
    // Both are watched: a press on the label or the padding arrives at the box, while the line
    // edit takes its own presses and keyboard focus.
    box->installEventFilter(this);
    input->installEventFilter(this);
    if (start) {
        startBox_ = box;
        startLabel_ = label;
        startInput_ = input;
        // textEdited fires for the user's typing only. With textChanged, the setText() and clear()
        // calls made here would run the parsers again.
        connect(input, &QLineEdit::textEdited, this, &DateRangeSelectorDialog::parseStartDate);
    } else {
        endBox_ = box;
        endLabel_ = label;
        endInput_ = input;
        connect(input, &QLineEdit::textEdited, this, &DateRangeSelectorDialog::parseEndDate);
    }
    return box;
}

QWidget* DateRangeSelectorDialog::buildCalendars()
{
    auto* area = new QWidget(this);
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(8);
    // Runs whenever a month paints and reads the current dates through this, so a changed range
    // needs a repaint and no copying into the months. Edge is tested first, because both ends also
    // lie within the range.
    const auto markOf = [this](const QDate& day) {
        const bool edge = (startDate_ && *startDate_ == day) || (endDate_ && *endDate_ == day);
        if (edge) return MonthCalendar::DayMark::edge;
        if (startDate_ && endDate_ && day >= *startDate_ && day <= *endDate_) return MonthCalendar::DayMark::inRange;
        return MonthCalendar::DayMark::none;
    };
    for (int m = 1; m <= 12; ++m) {
        auto* month = new MonthCalendar(selectedYear_, m, markOf, area);
        connect(month, &MonthCalendar::dayTapped, this, &DateRangeSelectorDialog::selectDay);
        // Three rows of four: month 7 goes to row 6 / 4 = 1, column 6 % 4 = 2. The vector keeps
        // the same order, so month m is at index m - 1.
        grid->addWidget(month, (m - 1) / 4, (m - 1) % 4);
        months_.push_back(month);
    }
    return area;
}

QFrame* DateRangeSelectorDialog::buildButtons()
{
    const ThemeData& theme = AppTheme::current();
    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("dateRangeButtons"));
    band->setStyleSheet(QStringLiteral("#dateRangeButtons { border-top: 1px solid %1; }").arg(statementRgba(theme.colors.border)));
    auto* h = new QHBoxLayout(band);
    h->setContentsMargins(16, 10, 16, 10);
    h->addStretch(1);
    clear_ = new QPushButton(statementText("Clear", "مسح"), band);
    clear_->setObjectName(QStringLiteral("clearButton"));
    cancel_ = new QPushButton(statementText("Cancel", "إلغاء"), band);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    apply_ = new QPushButton(statementText("Apply", "تطبيق"), band);
    apply_->setObjectName(QStringLiteral("applyButton"));
    // White text has to stay legible on the fill, so the accent goes through readableTone()
    // against white.
    apply_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                         " padding: 8px 20px; font-weight: 600; }"
                                         "QPushButton:disabled { background: %2; }")
                              .arg(statementRgba(readableTone(theme.colors.purple, Qt::white)),
                                   statementRgba(theme.colors.textDisabled)));
    // Only Apply is filled: Clear and Cancel took the program's filled look,
    // larger than Apply and louder than it.
    clear_->setProperty("variant", QStringLiteral("text"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    // One height for the three: Apply's own padding made it the smallest.
    int height = 0;
    for (auto* b : {clear_, cancel_, apply_}) {
        // Style sheet padding counts in sizeHint() only once the widget is polished, which
        // otherwise happens when it is first shown.
        b->ensurePolished();
        height = std::max(height, b->sizeHint().height());
    }
    for (auto* b : {clear_, cancel_, apply_}) {
        b->setMinimumHeight(height);
        // In a QDialog, Return in a line edit presses an auto-default button; without this, Return
        // in a date field could clear or close the dialog.
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    connect(clear_, &QPushButton::clicked, this, [this] {
        // Clear reports the empty range directly and leaves startDate_ and endDate_ as they were.
        // An empty callback is skipped and the dialog still closes.
        if (onDateRangeSelected_) onDateRangeSelected_(std::nullopt, std::nullopt);
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, [this] {
        // Checks the fields again at the click, so the callback gets two set dates that match the
        // visible text.
        if (!canApply()) return;
        if (onDateRangeSelected_) onDateRangeSelected_(startDate_, endDate_);
        accept();
    });
    return band;
}

// Months count from 1; a number outside 1 to 12 gives a null pointer.
MonthCalendar* DateRangeSelectorDialog::monthCalendar(int month) const
{
    return month >= 1 && month <= int(months_.size()) ? months_[std::size_t(month - 1)] : nullptr;
}

// The pattern checks the shape and QDate checks the calendar. "5/3/2024" gives 5 March 2024, since
// one-digit days and months are accepted; "31/02/2024" has the right shape but is no real day, and
// "01/02/24" fails on its two-digit year.
std::optional<QDate> DateRangeSelectorDialog::parseDate(const QString& text)
{
    // Digits only, in the whole text; QDate refuses days the month does not have.
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto match = shape.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const QDate date(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// Runs on each edit. Text that is not yet a date leaves startDate_ alone and only updates Apply,
// which canApply() then turns off. A readable date also brings the calendars to its year.
void DateRangeSelectorDialog::parseStartDate(const QString& text)
{
    const auto date = parseDate(text);
    if (!date) {
        apply_->setEnabled(canApply());
        return;
    }
    startDate_ = *date;
    selectedYear_ = date->year();
    // A start after the end drops the end: with an end of 01/05/2024, typing 10/05/2024 empties
    // the end field and Apply waits for a new one. Equal dates are kept as a one-day range.
    if (endDate_ && *endDate_ < *date) {
        endDate_.reset();
        endInput_->clear();
    }
    refresh();
}

// Mirrors parseStartDate(), dropping a start that lies after the new end, but leaves the displayed
// year where it is.
void DateRangeSelectorDialog::parseEndDate(const QString& text)
{
    const auto date = parseDate(text);
    if (!date) {
        apply_->setEnabled(canApply());
        return;
    }
    endDate_ = *date;
    if (startDate_ && *startDate_ > *date) {
        startDate_.reset();
        startInput_->clear();
    }
    refresh();
}

// Taps alternate between start and end. A start tap after the current end drops that end; an end
// tap before the start swaps them, so 10 May followed by 3 May gives 3 May to 10 May.
void DateRangeSelectorDialog::selectDay(const QDate& day)
{
    if (isSelectingStart_) {
        startDate_ = day;
        isSelectingStart_ = false;
        if (endDate_ && *endDate_ < day) endDate_.reset();
    } else {
        // Without a start, the tapped day becomes the end, and the next tap supplies the start.
        if (!startDate_ || day >= *startDate_) {
            endDate_ = day;
        } else {
            // The old start must move to the end before startDate_ is overwritten.
            endDate_ = startDate_;
            startDate_ = day;
        }
        isSelectingStart_ = true;
    }
    updateTextFields();
    refresh();
}

// Moves the view only. The picked dates stay, so a range can begin in December of one year and end
// in January of the next.
void DateRangeSelectorDialog::setSelectedYear(int year)
{
    selectedYear_ = year;
    refresh();
}

void DateRangeSelectorDialog::setSelectingStart(bool start)
{
    // A click into a field can bring both a press and a focus event; the second one stops here
    // without another refresh.
    if (isSelectingStart_ == start) return;
    isSelectingStart_ = start;
    refresh();
}

// Used after taps and at construction, not by the parsers: rewriting a field during typing would
// turn "5/3/2024" into "05/03/2024" under the cursor. Text that did not parse is replaced by the
// stored date.
void DateRangeSelectorDialog::updateTextFields()
{
    const QString format = QString::fromLatin1(kDateFormat);
    startInput_->setText(startDate_ ? startDate_->toString(format) : QString());
    endInput_->setText(endDate_ ? endDate_->toString(format) : QString());
}

// The head band's colour: a darker surface in the dark theme.
QColor DateRangeSelectorDialog::headSurface()
{
    const ThemeData& theme = AppTheme::current();
    return theme.isDark() ? theme.colors.surfaceContainer : theme.scheme.surface;
}

void DateRangeSelectorDialog::refresh()
{
    const AppColors& colors = AppTheme::current().colors;
    year_->setText(QString::number(selectedYear_));
    const auto style = [&](QFrame* box, QLabel* label, bool active) {
        // Selects by object name, so the names given in buildCompactDateInput() are needed for the
        // outline to appear.
        box->setStyleSheet(QStringLiteral("#%1 { border: %2px solid %3; border-radius: 8px; }")
                               .arg(box->objectName())
                               .arg(active ? 2 : 1)
                               .arg(statementRgba(active ? colors.purple : colors.border)));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(statementRgba(
            readableTone(active ? colors.purple : colors.textSecondary, headSurface()))));
    };
    style(startBox_, startLabel_, isSelectingStart_);
    style(endBox_, endLabel_, !isSelectingStart_);
    apply_->setEnabled(canApply());
    for (MonthCalendar* month : months_) {
        // A new grid is worked out only when the year differs, but every month repaints, since the
        // range may have changed within the same year.
        if (month->year() != selectedYear_) month->setYear(selectedYear_);
        month->update();
    }
}

bool DateRangeSelectorDialog::canApply() const
{
    // Compares dates and not strings, so "5/3/2024" matches a stored 05/03/2024.
    return startDate_ && endDate_ && parseDate(startInput_->text()) == startDate_ &&
           parseDate(endInput_->text()) == endDate_;
}

bool DateRangeSelectorDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        if (watched == startBox_ || watched == startInput_) setSelectingStart(true);
        if (watched == endBox_ || watched == endInput_) setSelectingStart(false);
    }
    // The event is only observed; passing it on lets the line edit still place its cursor and take
    // focus.
    return QDialog::eventFilter(watched, event);
}

}  // namespace orvo

#include "moc_date_range_selector_dialog.cpp"
