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

namespace {

QToolButton* chevron(Qt::ArrowType arrow, const QString& tip, const char* name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setArrowType(arrow);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setFixedSize(32, 32);
    return b;
}

}  // namespace

DayTimeSlotView::DayTimeSlotView(AppDatabase& db, TimeSlotViewInputs inputs, TimeSlotViewCallbacks callbacks,
                                 QWidget* parent)
    : TimeSlotGridView(db, std::move(inputs), std::move(callbacks), TimeSlotGeometry::day, 1, parent)
{
    setObjectName(QStringLiteral("dayTimeSlotView"));
    buildUi();
}

std::vector<QDate> DayTimeSlotView::daysFor(const QDateTime& selected) const
{
    return {selected.toLocalTime().date()};
}

bool DayTimeSlotView::dateChanged(const QDateTime& before, const QDateTime& after) const
{
    return before.toLocalTime().date() != after.toLocalTime().date();
}

void DayTimeSlotView::goToPreviousDay()
{
    if (callbacks().onDateChanged) callbacks().onDateChanged(TimeSlotLayout::addDaysKeepingTime(inputs().selectedDate, -1));
}

void DayTimeSlotView::goToNextDay()
{
    if (callbacks().onDateChanged) callbacks().onDateChanged(TimeSlotLayout::addDaysKeepingTime(inputs().selectedDate, 1));
}

void DayTimeSlotView::goToToday()
{
    if (callbacks().onDateChanged) callbacks().onDateChanged(now());
}

QWidget* DayTimeSlotView::buildHeader()
{
    const ThemeData& theme = AppTheme::current();
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("dayHeader"));
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.10f);
    header->setStyleSheet(QStringLiteral("#dayHeader { background: %1; border-bottom: 1px solid %2; }")
                              .arg(tint.name(QColor::HexArgb), theme.colors.divider.name()));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 8, 8, 8);
    // Chevrons point the way the layout reads.
    const bool rtl = isRightToLeft();
    auto* previous = chevron(rtl ? Qt::RightArrow : Qt::LeftArrow, QStringLiteral("Previous Day"), "previousDay", header);
    auto* next = chevron(rtl ? Qt::LeftArrow : Qt::RightArrow, QStringLiteral("Next Day"), "nextDay", header);
    connect(previous, &QToolButton::clicked, this, &DayTimeSlotView::goToPreviousDay);
    connect(next, &QToolButton::clicked, this, &DayTimeSlotView::goToNextDay);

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
    today_ = addTodayControls(header, bar, row, previous, middle, next, "todayBadge", [this] { goToToday(); });
    today_.badge->setText(QStringLiteral("Today"));
    return header;
}

void DayTimeSlotView::refreshHeader()
{
    if (!dateLabel_) return;
    // Chevrons point the way the layout reads.
    const bool rtl = isRightToLeft();
    findChild<QToolButton*>(QStringLiteral("previousDay"))->setArrowType(rtl ? Qt::RightArrow : Qt::LeftArrow);
    findChild<QToolButton*>(QStringLiteral("nextDay"))->setArrowType(rtl ? Qt::LeftArrow : Qt::RightArrow);
    const QDate day = days().front();
    const QLocale locale = calendarLocale(!arabic());
    dateLabel_->setText(locale.toString(day, QStringLiteral("dddd, MMMM d, yyyy")));
    countLabel_->setText(QStringLiteral("%1 time slots").arg(timeSlots().size()));
    const bool today = isToday(day);
    today_.show(today);
}

}  // namespace orvo
