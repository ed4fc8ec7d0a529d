/*
 * Draws the calendar page's side card: a custom-painted month calendar above a switch of four view
 * modes. State comes in through setState, with the calendar's signals blocked, while the user's
 * choices go out as daySelected and viewModeChosen. Entry counts are pulled from a function given
 * to setCounts, and a snapshot of them decides whether refreshCounts needs to repaint. Painting
 * also records which day stands in which rectangle, and the pointer handling reads that record, so
 * hovering and clicking work on cells that have been painted. Checking a mode button drives a fade
 * whose value becomes the button's background.
 */
#include "app/features/calendar/widgets/calendar_sidebar.h"
#include "app/theme/readable_tone.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/calendar_locale.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/calendar_days_accessible.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace orvo {

namespace {

// The month calendar: circles for the selected day and today, the day's
// entry count under its number, neighbouring months left empty.
class SidebarMonthCalendar : public QCalendarWidget {
public:
    explicit SidebarMonthCalendar(QWidget* parent) : QCalendarWidget(parent)
    {
        setLocale(calendarLocale());
        CalendarDaysAccessible::showOnlyItsMonth(this);
        // The day under the pointer is drawn lighter or tinted, so the table reports every move.
        if ((view_ = findChild<QTableView*>())) {
            view_->setMouseTracking(true);
            view_->viewport()->setMouseTracking(true);
            // A table's mouse events arrive at its viewport, so the filter sits there and not on
            // the view.
            view_->viewport()->installEventFilter(this);
        }
    }

    // May be empty, in which case every day counts as 0. It is called for each day of the month on
    // every snapshot and again for each day painted, so it should be cheap.
    CalendarSidebar::CountOf counts;
    void refresh()
    {
        // The snapshot is taken together with the repaint, so that refreshIfCountsMoved next
        // compares with what was put on screen.
        drawn_ = shownCounts();
        updateCells();
    }
    // Repaints only when a day of the month in sight shows another count: the
    // sidebar's shadow makes each repaint cost a blur of the whole sidebar.
    void refreshIfCountsMoved()
    {
        // The month is part of the comparison, so turning the page since the last snapshot also
        // leads to a refresh, even when both months are without entries.
        if (shownCounts() != drawn_) refresh();
    }

private:
    // Year and month keep two months of the same length apart: January and March without entries
    // both hold 31 zeros and would otherwise compare equal.
    struct ShownCounts {
        int year = 0;
        int month = 0;
        std::vector<int> days;
        bool operator==(const ShownCounts&) const = default;
    };

    [[nodiscard]] ShownCounts shownCounts() const
    {
        ShownCounts shown{yearShown(), monthShown(), {}};
        const QDate first(shown.year, shown.month, 1);
        // Index 0 is the 1st of the month, so the vector holds 28 to 31 counts.
        for (int d = 0; d < first.daysInMonth(); ++d) shown.days.push_back(counts ? counts(first.addDays(d)) : 0);
        return shown;
    }

    ShownCounts drawn_;
    QTableView* view_ = nullptr;
    // The day under the pointer; null when there is none or when it lies outside the calendar's
    // range.
    QDate hovered_;
    // Where each cell was last drawn, in the table's viewport, and the day it showed (none for an empty cell).
    mutable std::map<std::pair<int, int>, std::pair<QRect, QDate>> drawnCells_;

    // Turns a viewport point into a day through the record paintCell leaves. The table gives the
    // cell's rectangle, and its corner is the key. The whole rectangle must match too: old records
    // are overwritten but not erased, so after a resize a corner may still carry a cell of another
    // size. A point on no cell yields an empty rectangle, which matches no painted cell and gives
    // a null date. Call it only with view_ set, as eventFilter does.
    [[nodiscard]] QDate dayAt(const QPoint& at) const
    {
        const QRect cell = view_->visualRect(view_->indexAt(at));
        const auto drawn = drawnCells_.find({cell.x(), cell.y()});
        return drawn != drawnCells_.end() && drawn->second.first == cell ? drawn->second.second : QDate();
    }

    void hover(QDate day)
    {
        // A day that cannot be chosen counts as no day, so it gets neither the hand cursor nor a
        // tint.
        if (day.isValid() && (day < minimumDate() || day > maximumDate())) day = {};
        // Moves within one cell stop here; without this every mouse move would repaint the table.
        if (day == hovered_) return;
        hovered_ = day;
        view_->viewport()->setCursor(day.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // The whole viewport is updated because two cells change: the one left and the one
        // entered.
        view_->viewport()->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // When the table was not found view_ is null and events go straight to the base class;
        // dayAt and hover rely on this check.
        if (view_ && watched == view_->viewport()) {
            if (event->type() == QEvent::MouseMove) hover(dayAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
            else if (event->type() == QEvent::Leave) hover({});
            // An empty cell (a day of the month before or after) reacts to nothing: a click there chose that
            // hidden day and turned the page to its month.
            const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                               event->type() == QEvent::MouseButtonDblClick;
            // Returning true keeps the event from the table. Release and double-click are held
            // back along with the press, since any of them could still choose the day. Days of the
            // month that lie outside the range do pass, and the base class deals with them.
            if (press && !dayAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid()) return true;
        }
        return QCalendarWidget::eventFilter(watched, event);
    }

    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override
    {
        const bool inMonth = date.month() == monthShown() && date.year() == yearShown();
        // Recorded before the early return, so that a cell now empty replaces the day it showed on
        // an earlier page. Otherwise a click on the blank cell would still find that old day.
        drawnCells_[{rect.x(), rect.y()}] = {rect, inMonth ? date : QDate()};
        if (!inMonth) return;
        const ThemeData& theme = AppTheme::current();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool selected = date == selectedDate();
        const bool today = date == QDate::currentDate();
        // Both ends of the range can be chosen.
        const bool allowed = date >= minimumDate() && date <= maximumDate();
        const bool hovered = allowed && date == hovered_;
        const CalendarSidebar::DayCell cell = CalendarSidebar::dayCell(rect);
        const QRectF circle = cell.circle;
        QColor text = theme.scheme.onSurface;
        // The order sets the precedence: a selected day that is also today gets the solid circle,
        // and today keeps its ring and only deepens its tint from 0.15 to 0.25 when hovered.
        if (selected) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(hovered ? CalendarSidebar::hoveredSelectedFill(theme.scheme.primary) : theme.scheme.primary);
            painter->drawEllipse(circle);
            text = theme.cardColor;
        } else if (today) {
            QColor fill = theme.scheme.primary;
            fill.setAlphaF(hovered ? 0.25f : 0.15f);
            painter->setPen(QPen(theme.scheme.primary, 1));
            painter->setBrush(fill);
            painter->drawEllipse(circle);
            text = theme.scheme.primary;
        } else if (hovered) {
            QColor fill = theme.scheme.primary;
            fill.setAlphaF(0.12f);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawEllipse(circle);
        }
        // Comes after the cases above, so the disabled colour wins even over the colours for today
        // and the selected day.
        if (!allowed) text = theme.colors.textDisabled;
        QFont font = painter->font();
        font.setPointSize(12);
        font.setWeight(selected || today ? QFont::Bold : QFont::Medium);
        painter->setFont(font);
        painter->setPen(text);
        // Asked afresh and not taken from drawn_, so a repaint for another reason, such as
        // hovering, also shows the current number.
        const int count = counts ? counts(date) : 0;
        // Every number a little above the circle's middle, so a count under it does not touch it and a row stays level.
        painter->drawText(circle.translated(0, -3), Qt::AlignCenter, QString::number(date.day()));
        // A day without entries shows no 0.
        if (count > 0) {
            font.setPointSize(9);
            font.setWeight(selected ? QFont::Bold : QFont::Medium);
            painter->setFont(font);
            // On the selected day it stands on the filled circle.
            painter->setPen(selected ? theme.cardColor : readableTone(theme.colors.textSecondary, theme.cardColor));
            painter->drawText(cell.count, Qt::AlignCenter, QString::number(count));
        }
        painter->restore();
    }
};

// A plain header: the month and year bold and centred, chevrons in the
// primary colour; the cells' own look comes from paintCell alone.
void styleNavigation(QCalendarWidget* calendar)
{
    const ThemeData& theme = AppTheme::current();
    // The selectors and the lookups below use the object names Qt gives the parts of its
    // navigation bar. The selection background is transparent because paintCell draws the selected
    // circle itself; a filled one would show as a square behind it.
    calendar->setStyleSheet(
        QStringLiteral("#qt_calendar_navigationbar { background: %1; }"
                       "#qt_calendar_navigationbar QToolButton { background: transparent; border: none; color: %2; "
                       "font-size: 14pt; font-weight: 700; }"
                       "#qt_calendar_navigationbar QToolButton:disabled { color: %2; }"
                       "#qt_calendar_navigationbar QLabel { color: %2; font-size: 14pt; font-weight: 700; }"
                       "#qt_calendar_navigationbar QToolButton::menu-indicator { image: none; width: 0; }"
                       "QTableView { background: %1; selection-background-color: transparent; "
                       "selection-color: %2; outline: 0; }")
            .arg(theme.cardColor.name(), theme.scheme.onSurface.name()));
    // In a right-to-left layout the previous month lies to the right, so the two buttons swap
    // glyphs.
    const bool rtl = calendar->isRightToLeft();
    if (auto* previous = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setIcon(MaterialIcons::icon(rtl ? 0xe5cc : 0xe5cb, theme.scheme.primary, 20));
    if (auto* next = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(MaterialIcons::icon(rtl ? 0xe5cb : 0xe5cc, theme.scheme.primary, 20));
    // Disabled so that the button opens no month menu; the :disabled rule above keeps its text in
    // the normal colour. This matters when joinTitle cannot replace the buttons and they stay in
    // sight.
    if (auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton")))
        month->setEnabled(false);
    if (auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"))) year->setEnabled(false);
}

// One centred title of month and year: the toolkit draws them as two padded buttons with a gap between.
QLabel* joinTitle(QCalendarWidget* calendar)
{
    auto* bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
    auto* row = bar ? qobject_cast<QBoxLayout*>(bar->layout()) : nullptr;
    // Nothing has been changed at this point, so on failure Qt's own month and year buttons remain
    // as the title, and showMonthTitle does nothing with the null pointer.
    if (!row || !month || !year) return nullptr;
    auto* title = new QLabel(bar);
    title->setObjectName(QStringLiteral("sidebarMonthTitle"));
    title->setAlignment(Qt::AlignCenter);
    // Inserted at the month button's place before both buttons are hidden, so the label stands
    // between the chevrons where they stood.
    row->insertWidget(row->indexOf(month), title);
    month->hide();
    year->hide();
    return title;
}

}  // namespace

CalendarSidebar::CalendarSidebar(QWidget* parent) : QFrame(parent)
{
    const ThemeData& theme = AppTheme::current();
    setObjectName(QStringLiteral("calendarSidebar"));
    setFixedWidth(kWidth);
    setStyleSheet(QStringLiteral("#calendarSidebar { background: %1; border-radius: 16px; }").arg(theme.cardColor.name()));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 30));
    setGraphicsEffect(shadow);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    auto* month = new SidebarMonthCalendar(this);
    calendar_ = month;
    calendar_->setObjectName(QStringLiteral("sidebarCalendar"));
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setMinimumDate(QDate(2018, 1, 1));
    // 157680000 seconds are 1825 days, or five times 365, so leap days make the range end slightly
    // short of five calendar years. The limit is worked out once, when the sidebar is built.
    calendar_->setMaximumDate(QDateTime::currentDateTime().addSecs(157680000).date());
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Arabic day names are long: one letter each fits the sidebar's width.
    calendar_->setHorizontalHeaderFormat(calendar_->locale().language() == QLocale::Arabic ? QCalendarWidget::SingleLetterDayNames
                                                                                           : QCalendarWidget::ShortDayNames);
    // 356 px in all. A fixed height keeps the mode switch below at the same place whichever month
    // is shown.
    calendar_->setFixedHeight(48 * 6 + 24 + 44);
    // Qt shows Saturday and Sunday in red by default; this gives them the ordinary text colour.
    QTextCharFormat weekend;
    weekend.setForeground(theme.scheme.onSurface);
    calendar_->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar_->setWeekdayTextFormat(Qt::Sunday, weekend);
    QTextCharFormat header;
    header.setForeground(theme.colors.textSecondary);
    header.setBackground(theme.cardColor);
    calendar_->setHeaderTextFormat(header);
    styleNavigation(calendar_);
    monthTitle_ = joinTitle(calendar_);
    connect(calendar_, &QCalendarWidget::currentPageChanged, this, &CalendarSidebar::showMonthTitle);
    // The page already in sight sends no change signal, so the first title is written here.
    showMonthTitle();
    // Both signals lead to daySelected. Qt also sends activated on a double-click, so one day may
    // be announced more than once in a row.
    connect(calendar_, &QCalendarWidget::clicked, this, &CalendarSidebar::daySelected);
    // The days keep Return to themselves: it picks the day the arrows reached.
    connect(calendar_, &QCalendarWidget::activated, this, &CalendarSidebar::daySelected);
    column->addWidget(calendar_);
    column->addWidget(buildModeSwitch());
    column->addStretch(1);
}

QWidget* CalendarSidebar::buildModeSwitch()
{
    const ThemeData& theme = AppTheme::current();
    // Any language other than "en" gets the Arabic labels.
    const bool arabic = AppLocalizations::of(this).localeName() != QLatin1String("en");
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("viewModeSwitch"));
    // The segments not chosen in a shade that still reads on the page.
    const QColor muted = readableTone(theme.scheme.onSurface, theme.pageBackground);
    box->setStyleSheet(QStringLiteral("#viewModeSwitch { border: 1px solid %1; border-radius: 10px; }"
                                      "#viewModeSwitch QPushButton { background: transparent; border: none; "
                                      "border-radius: 8px; padding: 8px 4px; font-weight: 600; color: %2; }"
                                      "#viewModeSwitch QPushButton:checked { color: %3; font-weight: 700; }")
                           .arg(theme.colors.divider.name(), muted.name(QColor::HexArgb), theme.scheme.onPrimary.name()));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    // A button group is exclusive by default: checking one segment unchecks the previous one, so a
    // change of mode sends toggled twice and one fill fades out while the other fades in.
    auto* group = new QButtonGroup(box);
    const std::pair<CalendarViewMode, std::pair<const char*, const char*>> segments[] = {
        {CalendarViewMode::day, {"Day", "يوم"}},
        {CalendarViewMode::week, {"Week", "أسبوع"}},
        {CalendarViewMode::month, {"Month", "شهر"}},
        {CalendarViewMode::allTasks, {"All Tasks", "جميع المهام"}},
    };
    for (const auto& [mode, label] : segments) {
        auto* button = new QPushButton(QString::fromUtf8(arabic ? label.second : label.first), box);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        group->addButton(button);
        row->addWidget(button, 1);
        // The mode's numeric value is the index into modes_, fading_ and fills_ alike; at() throws
        // if a new mode goes beyond their size.
        const auto index = std::size_t(mode);
        modes_.at(index) = button;
        auto* fade = new QVariantAnimation(button);
        fade->setDuration(kFillMs);
        fading_.at(index) = fade;
        // Each step is stored in fills_ as well as painted, so that a fade cut short can go on
        // from where it stood.
        connect(fade, &QVariantAnimation::valueChanged, this, [this, index](const QVariant& value) {
            fills_.at(index) = value.toDouble();
            paintFill(index);
        });
        // The fill follows toggled, which setChecked also sends, while the mode is announced on
        // clicked, which comes from the user. So setState moves the fill without sending
        // viewModeChosen back to the page. A click on the segment already chosen still sends it.
        connect(button, &QPushButton::toggled, this, [this, index](bool chosen) { fillSegment(index, chosen); });
        connect(button, &QPushButton::clicked, this, [this, mode = mode] { emit viewModeChosen(mode); });
        paintFill(index);
    }
    return box;
}

// Brings a segment's fill to 1 when chosen or 0 when not. A running fade is stopped first, or its
// next step would overwrite the value set here. The new one starts from the present fill: a
// segment unchecked at 0.6 fades from 0.6 to 0 without a jump.
void CalendarSidebar::fillSegment(std::size_t index, bool chosen)
{
    QVariantAnimation* fade = fading_.at(index);
    fade->stop();
    const double target = chosen ? 1.0 : 0.0;
    // The first state the page gives, or one given off screen, is shown at once.
    if (!isVisible() || !stateGiven_) {
        fills_.at(index) = target;
        return paintFill(index);
    }
    fade->setStartValue(fills_.at(index));
    fade->setEndValue(target);
    fade->start();
}

void CalendarSidebar::paintFill(std::size_t index)
{
    QColor fill = AppTheme::current().scheme.primary;
    fill.setAlphaF(float(fills_.at(index)));
    // HexArgb keeps the alpha in the colour's name, from #00 at fill 0 to #ff at fill 1; the plain
    // name would lose it and give a solid fill. The button's own style sheet takes precedence over
    // the transparent background inherited from the switch.
    modes_.at(index)->setStyleSheet(QStringLiteral("QPushButton { background: %1; }").arg(fill.name(QColor::HexArgb)));
}

void CalendarSidebar::showMonthTitle()
{
    // Null when joinTitle could not build the label.
    if (!monthTitle_) return;
    const QString text =
        calendar_->locale().toString(QDate(calendar_->yearShown(), calendar_->monthShown(), 1), QStringLiteral("MMMM yyyy"));
    if (monthTitle_->text() != text) monthTitle_->setText(text);
}

QColor CalendarSidebar::hoveredSelectedFill(const QColor& primary)
{
    // Mixes 15 % white into each channel: 0 becomes 38, 100 becomes 123 and 255 stays 255. The
    // result is opaque whatever alpha the given colour has.
    const auto lift = [](int channel) { return int(std::lround(channel * 0.85 + 255 * 0.15)); };
    return QColor(lift(primary.red()), lift(primary.green()), lift(primary.blue()));
}

// For a cell of 50 by 48 at the origin the side is 46 and the circle runs from (2, 1) to (48, 47).
// The count's bottom row is then 44 and its rectangle covers rows 34 to 44 across the full cell
// width.
CalendarSidebar::DayCell CalendarSidebar::dayCell(const QRect& cell)
{
    // The circle fills the cell but a 1-px margin; the count's line sits in the circle's lower part, clear of the
    // number at its centre and with the digits' feet off the rim.
    constexpr int countHeight = 11;
    // A cell smaller than 2 px gives a circle of size 0, not a negative one.
    const double side = std::max(0, std::min(cell.width(), cell.height()) - 2);
    const QRectF circle(cell.left() + (cell.width() - side) / 2, cell.top() + (cell.height() - side) / 2, side, side);
    const int bottom = int(circle.bottom()) - 3;
    return {circle, QRect(cell.left(), bottom - countHeight + 1, cell.width(), countHeight)};
}

void CalendarSidebar::setState(const QDate& focused, const QDate& selected, CalendarViewMode mode)
{
    // Keeps state given by the page from coming back as the calendar's signals. It also silences
    // currentPageChanged, so the title has to be refreshed by hand below. The mode buttons are not
    // blocked, as their fill depends on toggled.
    const QSignalBlocker block(calendar_);
    // Each of these repaints the month even when nothing moved.
    if (calendar_->selectedDate() != selected) calendar_->setSelectedDate(selected);
    // Checked after the selection is set, so the focused month is the one left in sight even when
    // the selected day lies in another.
    if (calendar_->yearShown() != focused.year() || calendar_->monthShown() != focused.month())
        calendar_->setCurrentPage(focused.year(), focused.month());
    showMonthTitle();
    // A button already checked sends no toggled, so giving the same mode again starts no fade.
    modeButton(mode)->setChecked(true);
    // Set last: fillSegment must still see it false while the first mode is being checked, or a
    // visible sidebar would fade its first state in.
    stateGiven_ = true;
}

void CalendarSidebar::refreshCounts()
{
    // The cast holds because the constructor puts a SidebarMonthCalendar into calendar_; anything
    // else stored there would break it here and in setCounts.
    static_cast<SidebarMonthCalendar*>(calendar_)->refreshIfCountsMoved();
}

void CalendarSidebar::setCounts(CountOf counts)
{
    auto* month = static_cast<SidebarMonthCalendar*>(calendar_);
    month->counts = std::move(counts);
    // Refreshes without comparing, so the snapshot belongs to the new source from the start. An
    // empty function clears the numbers.
    month->refresh();
}

}  // namespace orvo
