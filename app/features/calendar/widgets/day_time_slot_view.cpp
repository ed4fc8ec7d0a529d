/*
 * Fills in what the shared time-slot grid leaves open for a single day: which date to show, when a
 * new selection means another date, and the header above the slots. The constructor sets up the
 * grid for one column and then has the interface built. buildHeader creates the labels and the
 * "Today" controls without their changing texts, and refreshHeader writes these from days() and
 * timeSlots().
 */
#include "app/features/calendar/widgets/day_time_slot_view.h"
#include "app/l10n/calendar_locale.h"

#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

// The 1 is the number of days, matching the single date that daysFor returns.
DayTimeSlotView::DayTimeSlotView(AppDatabase& db, TimeSlotViewInputs inputs, TimeSlotViewCallbacks callbacks,
                                 QWidget* parent)
    : TimeSlotGridView(db, std::move(inputs), std::move(callbacks), TimeSlotGeometry::day, 1, parent)
{
    setObjectName(QStringLiteral("dayTimeSlotView"));
    // Called here because virtual calls made while the base constructor runs do not reach this
    // class's overrides.
    buildUi();
}

// The local date counts: 23:30 UTC on the 4th is the 5th for a user at UTC+2.
std::vector<QDate> DayTimeSlotView::daysFor(const QDateTime& selected) const
{
    return {selected.toLocalTime().date()};
}

// Another time on the same local date is no change.
bool DayTimeSlotView::dateChanged(const QDateTime& before, const QDateTime& after) const
{
    return before.toLocalTime().date() != after.toLocalTime().date();
}

QWidget* DayTimeSlotView::buildHeader()
{
    const ThemeData& theme = AppTheme::current();
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("dayHeader"));
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.10f);
    // HexArgb keeps the tint's 10 % alpha, which plain name() would drop.
    header->setStyleSheet(QStringLiteral("#dayHeader { background: %1; border-bottom: 1px solid %2; }")
                              .arg(tint.name(QColor::HexArgb), theme.colors.divider.name()));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 8, 8, 8);
    const Chevrons chevrons = addChevrons(header, "Day", 1, QSize(32, 32));

    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    dateLabel_ = new QLabel(header);
    dateLabel_->setObjectName(QStringLiteral("dayTitle"));
    dateLabel_->setAlignment(Qt::AlignCenter);
    dateLabel_->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700; color: %1;").arg(theme.scheme.onSurface.name()));
    countLabel_ = new QLabel(header);
    countLabel_->setObjectName(QStringLiteral("slotCount"));
    countLabel_->setAlignment(Qt::AlignCenter);
    // Muted, yet readable on the header's tint.
    const QColor bar = toneOver(tint, cardColour());
    countLabel_->setStyleSheet(
        QStringLiteral("font-size: 12px; color: %1;").arg(readableTone(theme.colors.textHint, bar).name()));
    middle->addWidget(dateLabel_);
    middle->addWidget(countLabel_);
    today_ = addTodayControls(header, bar, row, chevrons.previous, middle, chevrons.next, "todayBadge",
                              [this] { goToToday(); });
    today_.badge->setText(QStringLiteral("Today"));
    return header;
}

void DayTimeSlotView::refreshHeader()
{
    // Null until buildHeader has run, so an earlier refresh does nothing.
    if (!dateLabel_) return;
    pointChevrons();
    const QDate day = days().front();
    const QLocale locale = calendarLocale(!arabic());
    dateLabel_->setText(locale.toString(day, QStringLiteral("dddd, MMMM d, yyyy")));
    countLabel_->setText(QStringLiteral("%1 time slots").arg(timeSlots().size()));
    const bool today = isToday(day);
    today_.show(today);
}

}  // namespace orvo
