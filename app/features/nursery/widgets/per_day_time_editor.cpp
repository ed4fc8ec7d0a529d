/*
 * Keeps a map from weekday to hours and draws it as a list of rows. setDays replaces the map and
 * redraws without reporting; changes made in a row go through update, which stores the day and
 * then passes the whole map to onChanged_. Rows are not adjusted in place: when a day switches
 * between fixed and open time, rebuild throws all widgets away and makes them again from
 * overrides_. Typing in a time field is the exception, storing and reporting without a rebuild.
 */
#include "app/features/nursery/widgets/per_day_time_editor.h"
#include "app/features/nursery/widgets/school_icons.h"

#include "app/features/nursery/widgets/time_field.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace orvo {

PerDayTimeEditor::PerDayTimeEditor(std::function<void(const Overrides&)> onChanged, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("perDayTimeEditor"));
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(4);
    // With no days set yet, this shows the hint to select some.
    rebuild();
}

QString PerDayTimeEditor::shortDayName(int weekday)
{
    static const std::array<const char*, 7> names = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // Day 1 reads index 0 and day 7 index 6; 0 or 8 gives an empty name and does not reach past
    // the array.
    return weekday >= 1 && weekday <= 7 ? QString::fromLatin1(names[std::size_t(weekday - 1)]) : QString();
}

DayTimeOverride PerDayTimeEditor::defaultDay()
{
    return {TimeConstraint::timeOfDay(QTime(9, 0)), TimeConstraint::timeOfDay(QTime(10, 0)), false};
}

void PerDayTimeEditor::setDays(const std::set<int>& selectedDays, const Overrides& initial)
{
    // Built apart from overrides_, so a caller may pass overrides() itself as `initial`. For days
    // {1, 3} and hours held for 3 and 5, day 1 gets the default, 3 keeps its hours and 5 is
    // dropped.
    Overrides next;
    for (const int day : selectedDays) {
        const auto found = initial.find(day);
        next[day] = found != initial.end() ? found->second : defaultDay();
    }
    overrides_ = std::move(next);
    rebuild();
}

void PerDayTimeEditor::rebuild()
{
    // takeAt hands over the layout item, and deleting that item does not delete its widget, so the
    // two are released separately.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        // Later: the row may hold the button whose click is being handled.
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop; until then the old row would stay visible among
            // the new ones.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (overrides_.empty()) {
        auto* warning = new QLabel(QStringLiteral("Please select days in the recurrence pattern first"), this);
        warning->setObjectName(QStringLiteral("perDayWarning"));
        warning->setWordWrap(true);
        // The background is written with its alpha, which a plain name() would leave out.
        warning->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 8px;")
                                   .arg(appColors().textStrong.name(), appColors().warningBackground.name(QColor::HexArgb)));
        rows_->addWidget(warning);
        return;
    }
    auto* heading = new QLabel(QStringLiteral("Time per day"), this);
    heading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    rows_->addWidget(heading);
    auto* box = new QFrame(this);
    box->setFrameShape(QFrame::StyledPanel);
    auto* list = new QVBoxLayout(box);
    list->setContentsMargins(8, 4, 8, 4);
    // std::map iterates by ascending key, which puts Monday (1) first whatever order the days were
    // chosen in.
    for (const auto& [weekday, day] : overrides_) {
        if (list->count() > 0) {
            auto* divider = new QFrame(box);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(appColors().divider.name()));
            list->addWidget(divider);
        }
        list->addWidget(buildRow(weekday, day));
    }
    rows_->addWidget(box);
}

QWidget* PerDayTimeEditor::buildRow(int weekday, const DayTimeOverride& day)
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("dayRow%1").arg(weekday));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    auto* name = new QLabel(shortDayName(weekday), row);
    name->setFixedWidth(50);
    line->addWidget(name);
    if (day.isOpenTime) {
        auto* open = new QLabel(QStringLiteral("Open time"), row);
        open->setObjectName(QStringLiteral("openTimeLabel"));
        open->setStyleSheet(QStringLiteral("font-style: italic;"));
        line->addWidget(open, 1);
    } else {
        QTimeEdit* start = TimeField::make(day.startTime.time(), QStringLiteral("dayStart"), row);
        QTimeEdit* end = TimeField::make(day.endTime.time(), QStringLiteral("dayEnd"), row);
        // Captures the weekday and not `day`, which refers to a map entry that a later setDays
        // replaces. There is no rebuild here, as that would delete the field while the user is
        // typing in it.
        connect(start, &QTimeEdit::timeChanged, this, [this, weekday](QTime t) {
            update(weekday, overrides_.at(weekday).copyWith(TimeConstraint::timeOfDay(t)));
        });
        connect(end, &QTimeEdit::timeChanged, this, [this, weekday](QTime t) {
            update(weekday, overrides_.at(weekday).copyWith(std::nullopt, TimeConstraint::timeOfDay(t)));
        });
        line->addWidget(TimeField::withArrows(start, row));
        line->addWidget(new QLabel(QStringLiteral("-"), row));
        line->addWidget(TimeField::withArrows(end, row));
        line->addStretch(1);
    }
    auto* toggle = new QToolButton(row);
    toggle->setObjectName(QStringLiteral("openTimeToggle"));
    toggle->setAutoRaise(true);
    const QColor tint = day.isOpenTime ? AppTheme::current().scheme.primary : appColors().textSecondary;
    toggle->setIcon(MaterialIcons::icon(day.isOpenTime ? school_icon::allInclusive : school_icon::schedule, tint, 18));
    toggle->setToolTip(day.isOpenTime ? QStringLiteral("Set specific time") : QStringLiteral("Set as open time"));
    connect(toggle, &QToolButton::clicked, this, [this, weekday] { toggleOpenTime(weekday); });
    line->addWidget(toggle);
    return row;
}

void PerDayTimeEditor::setDayTimes(int weekday, QTime start, QTime end)
{
    // A day that is not selected has no entry, and at() below would throw for it.
    if (!overrides_.count(weekday)) return;
    update(weekday, overrides_.at(weekday).copyWith(TimeConstraint::timeOfDay(start), TimeConstraint::timeOfDay(end)));
    // The time fields do not follow the map by themselves, so the row is made again with the new
    // hours.
    rebuild();
}

void PerDayTimeEditor::toggleOpenTime(int weekday)
{
    if (!overrides_.count(weekday)) return;
    const DayTimeOverride& day = overrides_.at(weekday);
    // `day` refers into the map; the changed copy is complete before update overwrites that entry.
    update(weekday, day.copyWith(std::nullopt, std::nullopt, !day.isOpenTime));
    rebuild();
}

void PerDayTimeEditor::update(int weekday, const DayTimeOverride& day)
{
    // Stored before reporting, so the owner receives a map with the change in it. The subscript
    // would add a missing day, which is why callers make sure that the entry exists.
    overrides_[weekday] = day;
    if (onChanged_) onChanged_(overrides_);
}

}  // namespace orvo

#include "moc_per_day_time_editor.cpp"
