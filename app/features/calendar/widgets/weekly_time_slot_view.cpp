/*
 * Fills the seven-column form of the time slot grid: it chooses the dates, decides which date
 * changes matter, and draws the navigation bar and weekday row above the columns. buildHeader
 * creates the widgets and leaves the day texts and day cell colours out; refreshHeader writes
 * those from days() and the current theme. The label, cell and date of one column share one index
 * from 0 to 6, so daysFor has to give seven dates in column order.
 */
#include "app/features/calendar/widgets/weekly_time_slot_view.h"
#include "app/l10n/calendar_locale.h"

#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

WeeklyTimeSlotView::WeeklyTimeSlotView(AppDatabase& db, TimeSlotViewInputs inputs, TimeSlotViewCallbacks callbacks,
                                       QWidget* parent)
    : TimeSlotGridView(db, std::move(inputs), std::move(callbacks), TimeSlotGeometry::week, 7, parent)
{
    setObjectName(QStringLiteral("weeklyTimeSlotView"));
    // Called from this constructor because a virtual call made while the base class is still being
    // constructed would not reach the overrides here, and this class's members would not exist
    // yet.
    buildUi();
}

std::vector<QDate> WeeklyTimeSlotView::daysFor(const QDateTime& selected) const
{
    // The date is taken after converting to local time. With a local zone two hours ahead, Sunday
    // 23:30 UTC is Monday 01:30, so the week starting on that Monday is shown.
    const auto week = TimeSlotLayout::weekDays(selected.toLocalTime().date());
    return {week.begin(), week.end()};
}

bool WeeklyTimeSlotView::dateChanged(const QDateTime& before, const QDateTime& after) const
{
    // QDateTime compares instants only: 12:00 UTC equals 14:00 local time at UTC+2. Comparing the
    // time spec as well makes a switch between the two count as a change, and so does another hour
    // on the same day.
    return before != after || before.timeSpec() != after.timeSpec();
}

bool WeeklyTimeSlotView::showsThisWeekBadge() const
{
    return std::any_of(days().begin(), days().end(), [this](const QDate& d) { return isToday(d); });
}

QString WeeklyTimeSlotView::rangeText() const
{
    // Needs a non-empty days(). The year is written after the last day only, so in English a week
    // across New Year reads "Dec 29 - Jan 4, 2026".
    const QLocale locale = calendarLocale(!arabic());
    return locale.toString(days().front(), QStringLiteral("MMM d")) + QStringLiteral(" - ") +
           locale.toString(days().back(), QStringLiteral("MMM d, yyyy"));
}

QWidget* WeeklyTimeSlotView::buildHeader()
{
    const ThemeData& theme = AppTheme::current();
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(header);
    bar->setObjectName(QStringLiteral("weekNavigation"));
    // The selector names the bar itself, which keeps the background and border from being applied
    // to the labels and buttons inside it.
    bar->setStyleSheet(QStringLiteral("#weekNavigation { background: %1; border-bottom: 1px solid %2; }")
                           .arg(theme.colors.surfaceContainer.name(), theme.colors.divider.name()));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    const Chevrons chevrons = addChevrons(bar, "Week", 7);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(4);
    rangeLabel_ = new QLabel(bar);
    rangeLabel_->setObjectName(QStringLiteral("weekRange"));
    rangeLabel_->setAlignment(Qt::AlignCenter);
    rangeLabel_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: %1;").arg(theme.scheme.onSurface.name()));
    middle->addWidget(rangeLabel_);
    today_ = addTodayControls(bar, theme.colors.surfaceContainer, row, chevrons.previous, middle, chevrons.next,
                              "thisWeekBadge", [this] { goToToday(); });
    column->addWidget(bar);

    dayHeaderRow_ = new QWidget(header);
    dayHeaderRow_->setObjectName(QStringLiteral("weekHeader"));
    dayHeaderRow_->setFixedHeight(48);
    QColor line = theme.colors.outline;
    line.setAlphaF(0.3f);
    // HexArgb keeps the alpha set above; plain name() gives only red, green and blue, and the line
    // would be drawn opaque.
    dayHeaderRow_->setStyleSheet(QStringLiteral("#weekHeader { border-bottom: 1px solid %1; }").arg(line.name(QColor::HexArgb)));
    auto* days = new QHBoxLayout(dayHeaderRow_);
    days->setContentsMargins(0, 0, 0, 0);
    days->setSpacing(0);
    auto* clock = new QLabel(dayHeaderRow_);
    clock->setPixmap(MaterialIcons::pixmap(0xe192, theme.colors.textHint, 20));
    // Takes the width of the grid's time label column, so the first day cell starts where the
    // first day column does.
    clock->setFixedWidth(geometry().labelWidth);
    clock->setAlignment(Qt::AlignCenter);
    days->addWidget(clock);
    for (int i = 0; i < 7; ++i) {
        auto* cell = new QWidget(dayHeaderRow_);
        // refreshHeader builds its selectors from this same name and index; if they differ, a cell
        // loses its border and today's fill.
        cell->setObjectName(QStringLiteral("weekDayCell%1").arg(i));
        auto* texts = new QVBoxLayout(cell);
        texts->setContentsMargins(0, 4, 0, 4);
        texts->setSpacing(2);
        weekdayLabels_[std::size_t(i)] = new QLabel(cell);
        dayNumberLabels_[std::size_t(i)] = new QLabel(cell);
        for (QLabel* l : {weekdayLabels_[std::size_t(i)], dayNumberLabels_[std::size_t(i)]}) {
            l->setAlignment(Qt::AlignCenter);
            texts->addWidget(l);
        }
        dayCells_[std::size_t(i)] = cell;
        // Equal stretch divides what the clock leaves: 700 pixels give each cell 100.
        days->addWidget(cell, 1);
    }
    // The grid's scroll bar takes width the header row keeps free.
    days->addSpacing(0);
    column->addWidget(dayHeaderRow_);
    return header;
}

void WeeklyTimeSlotView::refreshHeader()
{
    // buildHeader sets this pointer before the other header widgets, and null here means that
    // there is no header to fill yet.
    if (!rangeLabel_) return;
    pointChevrons();
    const ThemeData& theme = AppTheme::current();
    const QLocale locale = calendarLocale(!arabic());
    rangeLabel_->setText(rangeText());
    const bool thisWeek = showsThisWeekBadge();
    today_.badge->setText(arabic() ? QStringLiteral("هذا الأسبوع") : QStringLiteral("This Week"));
    today_.show(thisWeek);
    QColor line = theme.colors.outline;
    line.setAlphaF(0.3f);
    QColor fill = theme.scheme.primary;
    fill.setAlphaF(0.08f);
    // Qt mirrors the row in right-to-left layouts, so the separator changes sides to stay on the
    // edge where each day begins.
    const QString edge = isRightToLeft() ? QStringLiteral("border-right") : QStringLiteral("border-left");
    for (int i = 0; i < 7; ++i) {
        const QDate day = days()[std::size_t(i)];
        const bool today = isToday(day);
        // The index goes in first as %1, then the three strings fill %2 to %4 in one pass.
        dayCells_[std::size_t(i)]->setStyleSheet(QStringLiteral("#weekDayCell%1 { %2: 1px solid %3; background: %4; }")
                                                     .arg(i)
                                                     .arg(edge, line.name(QColor::HexArgb),
                                                          today ? fill.name(QColor::HexArgb) : QStringLiteral("transparent")));
        weekdayLabels_[std::size_t(i)]->setText(locale.toString(day, QStringLiteral("ddd")));
        // Muted or primary, toned to read on the cell as painted.
        const QColor cell = today ? toneOver(fill, cardColour()) : cardColour();
        weekdayLabels_[std::size_t(i)]->setStyleSheet(
            QStringLiteral("font-size: 12px; font-weight: 600; color: %1;")
                .arg(readableTone(today ? theme.scheme.primary : theme.colors.textHint, cell).name()));
        dayNumberLabels_[std::size_t(i)]->setText(locale.toString(day, QStringLiteral("d")));
        dayNumberLabels_[std::size_t(i)]->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: %1; color: %2;")
                                                            .arg(today ? 600 : 500)
                                                            .arg(today ? theme.scheme.primary.name() : theme.scheme.onSurface.name()));
    }
    // Keep the header's day cells over their columns when the grid shows a scroll bar.
    if (auto* area = scrollArea()) {
        // With a visible bar 14 pixels wide the right margin becomes 14, or the left one in a
        // right-to-left layout, where the bar is on the left. A hidden bar gives 0.
        const int bar = area->verticalScrollBar()->isVisible() ? area->verticalScrollBar()->width() : 0;
        dayHeaderRow_->setContentsMargins(isRightToLeft() ? bar : 0, 0, isRightToLeft() ? 0 : bar, 0);
    }
}

}  // namespace orvo
