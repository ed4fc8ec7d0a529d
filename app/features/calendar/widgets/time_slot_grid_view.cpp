/*
 * Builds a scrollable time-slot grid and keeps a chip on its canvas for each placed task or order.
 * buildUi creates the widgets and queues loadSettings, which fills the slot range and list; until
 * there are slots a busy page shows. After that, new inputs and lane steps end in relayout, which
 * has TimeSlotLayout place each day's items and then reuses, creates or drops chips by key. The
 * scroll bar drives updateTasksAboveIndicator, which counts the items out of sight for the two
 * pills and ends a highlight that has left the view. Steps that need settled geometry, such as
 * scrolling, are put off to a later turn of the event loop.
 */
#include "app/features/calendar/widgets/time_slot_grid_view.h"

#include "app/features/calendar/services/time_slot_settings_service.h"
#include "app/features/calendar/widgets/interactive_task_chip.h"
#include "app/features/calendar/widgets/time_slot_canvas.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// The above/below pills: a 14-pixel arrow, 4 pixels, then the words.
constexpr char16_t kArrowUpIcon = 0xe5d8;    // arrow_upward
constexpr char16_t kArrowDownIcon = 0xe5db;  // arrow_downward
// placeBands adds the three sizes up for the pill's left padding, 10 + 14 + 4 = 28, which keeps
// the words clear of the arrow.
constexpr int kBandArrow = 14;
constexpr int kBandArrowGap = 4;
constexpr int kBandPadding = 10;

}  // namespace

// Only takes over its arguments; the widgets come with buildUi, and relayout returns at once until
// then.
TimeSlotGridView::TimeSlotGridView(AppDatabase& db, TimeSlotViewInputs inputs, TimeSlotViewCallbacks callbacks,
                                   const TimeSlotGeometry& geometry, int columns, QWidget* parent)
    : QWidget(parent), db_(db), inputs_(std::move(inputs)), callbacks_(std::move(callbacks)), geometry_(geometry),
      columns_(columns)
{
    // Until the settings are read (nothing is drawn meanwhile).
    range_ = SlotRange{30, 6, 22, 0};
}

TimeSlotGridView::~TimeSlotGridView() = default;

bool TimeSlotGridView::arabic() const
{
    // Any locale other than "en" counts as Arabic here.
    return AppLocalizations::of(this).localeName() != QLatin1String("en");
}

QString TimeSlotGridView::t(const char* en, const char* ar) const
{
    return arabic() ? QString::fromUtf8(ar) : QString::fromUtf8(en);
}

QColor TimeSlotGridView::cardColour()
{
    const ThemeData& theme = AppTheme::current();
    return theme.isDark() ? theme.cardColor : QColor(Qt::white);
}

// Fills a header row with the previous button, the stretching middle, the Today button, a spacer
// and the next button. The button and the spacer are alternatives, switched by
// TodayControls::show.
TimeSlotGridView::TodayControls TimeSlotGridView::addTodayControls(QWidget* bar, const QColor& barColour, QHBoxLayout* row,
                                                                   QWidget* previous, QVBoxLayout* middle, QWidget* next,
                                                                   const char* badgeName, std::function<void()> goToToday)
{
    const ThemeData& theme = AppTheme::current();
    TodayControls controls;
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.20f);
    // A style sheet colour written with name() carries no transparency, so the tint is first
    // resolved against the bar; the text tone is then chosen against that result.
    const QColor badge = toneOver(tint, barColour);
    controls.badge = new QLabel(bar);
    controls.badge->setObjectName(QString::fromLatin1(badgeName));
    controls.badge->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 600; color: %1; background: %2; "
                                                 "border-radius: 10px; padding: 2px 10px;")
                                      .arg(readableTone(theme.scheme.primary, badge).name(), badge.name()));
    // 22 high so its 10 radius rounds it: a style sheet drops a radius that the two corners of a side cannot hold.
    controls.badge->setFixedHeight(22);
    middle->addWidget(controls.badge, 0, Qt::AlignHCenter);
    MaterialIcons::ensureLoaded();
    controls.button = new QPushButton(MaterialIcons::icon(0xe8df, theme.scheme.primary, 18), QStringLiteral("Today"), bar);
    controls.button->setObjectName(QStringLiteral("goToToday"));
    // A text button: the application's filled button style would hide its label.
    controls.button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; "
                                                  "font-weight: 600; padding: 4px 8px; }")
                                       .arg(readableTone(theme.scheme.primary, barColour).name()));
    controls.button->setMinimumWidth(80);
    connect(controls.button, &QPushButton::clicked, this, std::move(goToToday));
    controls.space = new QWidget(bar);
    // As wide as the button's minimum, so the middle does not shift when the button gives way to
    // the badge.
    controls.space->setFixedWidth(80);
    row->addWidget(previous);
    row->addLayout(middle, 1);
    row->addWidget(controls.button);
    row->addWidget(controls.space);
    row->addWidget(next);
    return controls;
}

void TimeSlotGridView::TodayControls::show(bool current) const
{
    badge->setVisible(current);
    button->setVisible(!current);
    space->setVisible(current);
}

// Only reports the wanted date, leaving inputs_ alone; the grid moves when the owner passes the
// date back through setInputs. A negative count goes back.
void TimeSlotGridView::goByDays(int days)
{
    if (callbacks_.onDateChanged) callbacks_.onDateChanged(TimeSlotLayout::addDaysKeepingTime(inputs_.selectedDate, days));
}

void TimeSlotGridView::goToToday()
{
    if (callbacks_.onDateChanged) callbacks_.onDateChanged(now());
}

// The unit is appended to both names: "Week" gives the object name previousWeek and the tooltip
// "Previous Week". An invalid size leaves the buttons at their natural one.
TimeSlotGridView::Chevrons TimeSlotGridView::addChevrons(QWidget* bar, const char* unit, int days, QSize fixedSize)
{
    const auto chevron = [&](const char* way, const char* Way, int step) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(way) + QLatin1String(unit));
        b->setToolTip(QLatin1String(Way) + QLatin1Char(' ') + QLatin1String(unit));
        b->setAutoRaise(true);
        b->setIconSize(QSize(22, 22));
        if (fixedSize.isValid()) b->setFixedSize(fixedSize);
        connect(b, &QToolButton::clicked, this, [this, step] { goByDays(step); });
        return b;
    };
    // Stored before the theme hook is set up, because pointChevrons reads both buttons from the
    // member.
    chevrons_ = {chevron("previous", "Previous", -days), chevron("next", "Next", days)};
    // Drawn in the theme's primary: again on a theme switch.
    ThemeChange::follow(chevrons_.previous, [this] { pointChevrons(); });
    return chevrons_;
}

void TimeSlotGridView::pointChevrons() const
{
    // Chevrons in the primary colour, as the month's, pointing outwards the way the layout reads (the
    // toolkit's small triangles stood here).
    const bool rtl = isRightToLeft();
    const QColor primary = AppTheme::current().scheme.primary;
    // Previous and next swap glyphs right to left, as the layout has already swapped the buttons'
    // places.
    chevrons_.previous->setIcon(MaterialIcons::icon(rtl ? 0xe5cc : 0xe5cb, primary, 22));
    chevrons_.next->setIcon(MaterialIcons::icon(rtl ? 0xe5cb : 0xe5cc, primary, 22));
}

void TimeSlotGridView::buildUi()
{
    days_ = daysFor(inputs_.selectedDate);
    const ThemeData& theme = AppTheme::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);

    auto* busy = new QWidget(stack_);
    auto* busyLayout = new QVBoxLayout(busy);
    auto* progress = new QProgressBar(busy);
    progress->setObjectName(QStringLiteral("slotViewProgress"));
    // An empty range makes the bar a busy indicator with no percentage.
    progress->setRange(0, 0);
    progress->setMaximumWidth(160);
    busyLayout->addWidget(progress, 0, Qt::AlignCenter);
    // The busy widget is page 0 and the card page 1; relayout switches by these numbers, so the
    // order of the two addWidget calls matters.
    stack_->addWidget(busy);

    auto* card = new QFrame(stack_);
    card->setObjectName(QStringLiteral("slotViewCard"));
    if (theme.isDark())
        card->setStyleSheet(QStringLiteral("#slotViewCard { background: %1; }").arg(theme.cardColor.name()));
    else
        card->setStyleSheet(QStringLiteral("#slotViewCard { background: white; border: 1px solid %1; border-radius: 12px; }")
                                .arg(theme.colors.outline.name()));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 1, 1, 1);
    cardLayout->setSpacing(0);
    header_ = buildHeader();
    cardLayout->addWidget(header_);
    // The pills are children of this holder and not of the scrolled canvas, so they stay in place
    // while the grid moves beneath them.
    scrollHolder_ = new QWidget(card);
    auto* holderLayout = new QVBoxLayout(scrollHolder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(scrollHolder_);
    scroll_->setObjectName(QStringLiteral("slotScrollArea"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The canvas takes the viewport's width, which its columns divide among themselves, so no
    // horizontal bar is needed; its height is fixed by relayout.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas_ = new TimeSlotCanvas(*this);
    scroll_->setWidget(canvas_);
    holderLayout->addWidget(scroll_);
    cardLayout->addWidget(scrollHolder_, 1);
    stack_->addWidget(card);

    // These labels are in no layout; placeBands sizes and places them by hand.
    for (QLabel** band : {&aboveBand_, &belowBand_}) {
        *band = new QLabel(scrollHolder_);
        (*band)->setAlignment(Qt::AlignCenter);
        (*band)->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The same English words in every language, so the arrow leads on the left.
        (*band)->setLayoutDirection(Qt::LeftToRight);
        // Found again by its object name in placeBands, which draws a kBandArrow pixmap into it,
        // so its 14 px must match that constant.
        auto* arrow = new QLabel(*band);
        arrow->setObjectName(QStringLiteral("itemsBandArrow"));
        arrow->setFixedSize(14, 14);
        // Not the pill's own look, which its sheet gives every label inside it.
        arrow->setStyleSheet(QStringLiteral("QLabel { background: transparent; padding: 0px; border: none; }"));
        (*band)->hide();
    }
    aboveBand_->setObjectName(QStringLiteral("itemsAboveBand"));
    belowBand_->setObjectName(QStringLiteral("itemsBelowBand"));

    scrollAnimation_ = new QPropertyAnimation(scroll_->verticalScrollBar(), "value", this);
    scrollAnimation_->setDuration(kScrollMs);
    scrollAnimation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateTasksAboveIndicator(); });
    // The range matters as well as the value: a new maximum can change whether the lower pill
    // shows.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateTasksAboveIndicator(); });

    stack_->setCurrentIndex(0);
    afterNextFrame([this] { loadSettings(); });
}

// Runs the step when control returns to the event loop. With the view as context, a step still
// waiting when the view is destroyed is dropped.
void TimeSlotGridView::afterNextFrame(std::function<void()> step)
{
    QTimer::singleShot(0, this, std::move(step));
}

void TimeSlotGridView::loadSettings()
{
    const int length = TimeSlotSettingsService::getSlotDuration();
    const int start = TimeSlotSettingsService::getStartHour();
    const int end = TimeSlotSettingsService::getEndHour();
    // A length of zero or less becomes 30 minutes, and hours are held between 0 and 24, so a
    // stored 26 is read as 24.
    range_.slotDurationMinutes = length > 0 ? length : 30;
    range_.startHour = std::clamp(start, 0, 24);
    range_.endHour = std::clamp(end, 0, 24);
    // The slots must exist before relayout, which otherwise stays on the busy page.
    regenerateSlots();
    relayout();
    // A highlight needs both the order and its date; with either missing the view opens at the
    // first open item. Both scrolls wait a turn so that the scroll bar can take its range from the
    // new canvas height, since a value beyond the old range would be cut.
    if (!inputs_.highlightOrderId || !inputs_.highlightDate)
        afterNextFrame([this] { scrollToFirstIncompleteTask(); });
    else
        afterNextFrame([this] { scrollToHighlightedOrder(); });
}

void TimeSlotGridView::regenerateSlots()
{
    timeSlots_ = generateTimeSlotsForDay(slotListDay(), range_.slotDurationMinutes, range_.startHour, range_.endHour);
    // The count travels with the range into TimeSlotLayout, so the two have to be renewed
    // together.
    range_.slotCount = int(timeSlots_.size());
}

// Replaces only the dialogs that are given; an empty entry leaves the present one in place.
void TimeSlotGridView::setDialogs(TimeSlotViewDialogs dialogs)
{
    if (dialogs.createTask) dialogs_.createTask = std::move(dialogs.createTask);
    if (dialogs.openTaskDetails) dialogs_.openTaskDetails = std::move(dialogs.openTaskDetails);
    if (dialogs.openOrderDetails) dialogs_.openOrderDetails = std::move(dialogs.openOrderDetails);
}

// Takes the new inputs and works out from the old ones whether to scroll. The relayout at the end
// runs in any case, ahead of the queued scrolls.
void TimeSlotGridView::setInputs(TimeSlotViewInputs next)
{
    TimeSlotViewInputs before = std::move(inputs_);
    inputs_ = std::move(next);
    const bool dayChanged = dateChanged(before.selectedDate, inputs_.selectedDate);
    // Compares list sizes, not contents, and decides only about scrolling: an edit that leaves the
    // counts alone is redrawn without moving the user's scroll position.
    const bool dataChanged = before.calendarIdForNewTasks != inputs_.calendarIdForNewTasks ||
                             before.tasks.size() != inputs_.tasks.size() ||
                             before.orders.size() != inputs_.orders.size();
    const bool newHighlight = inputs_.highlightOrderId && inputs_.highlightOrderId != before.highlightOrderId;
    const bool highlightCleared = before.highlightOrderId && !inputs_.highlightOrderId;

    TimeSlotLayout::pruneOverrides(durationOverrides_, inputs_.tasks);
    days_ = daysFor(inputs_.selectedDate);
    if (dayChanged) {
        // Before the settings are read there is no list to renew; loadSettings builds it later
        // from the inputs then in force.
        if (settingsLoaded()) regenerateSlots();
        durationOverrides_.clear();
        orderDurationOverrides_.clear();
    }
    // A new highlight starts switched off too: scrollToHighlightedOrder turns it on once the
    // scroll has had time to arrive.
    if (newHighlight || highlightCleared) highlightActive_ = false;
    if (newHighlight && inputs_.highlightDate)
        afterNextFrame([this] { scrollToHighlightedOrder(); });
    else if (dayChanged || dataChanged)
        afterNextFrame([this] { scrollToFirstIncompleteTask(); });
    relayout();
}

// Ids are unique only within a category, so the category leads: "order:5" and "task:5" stay apart.
// An item without one counts as a task.
QString TimeSlotGridView::itemKey(const Task& item)
{
    return item.category.value_or(QStringLiteral("task")) + QLatin1Char(':') + QString::number(item.id);
}

// The most recent source wins: the live drag, then a finished resize kept as an override, then the
// stored length. Stored 30, overridden 45 and dragged to 60 gives 60.
int TimeSlotGridView::shownMinutes(const Task& item) const
{
    if (resizingTask_ && itemKey(*resizingTask_) == itemKey(item)) return resizeMinutes_;
    if (const auto o = resizeOverride(item)) return *o;
    return item.durationMinutes;
}

std::optional<int> TimeSlotGridView::resizeOverride(const Task& item) const
{
    const bool order = item.category == QStringLiteral("order");
    const auto& map = order ? orderDurationOverrides_ : durationOverrides_;
    const auto it = map.find(item.id);
    // Attendance items take no override; without this test one could pick up the length of a task
    // with the same id, as both would look in the task map.
    if (it == map.end() || item.category == QStringLiteral("attendance")) return std::nullopt;
    return it.value();
}

int TimeSlotGridView::laneOffset(int column) const
{
    return overflowLaneOffsets_.value(column, 0);
}

void TimeSlotGridView::stepOverflow(int column, bool forward)
{
    // The column comes from a pill of an earlier layout, so it is checked against the present one.
    if (column < 0 || column >= int(layouts_.size())) return;
    overflowLaneOffsets_[column] =
        TimeSlotLayout::stepLaneOffset(laneOffset(column), layouts_[std::size_t(column)].laneCount, forward);
    relayout();
}

QWidget* TimeSlotGridView::canvas() const
{
    return canvas_;
}

// Spans the full column, without checking either index: slot 3 at 60 px starts at y 180. The
// canvas has to exist.
QRect TimeSlotGridView::cellRect(int column, int slot) const
{
    const QRect col = canvas_->columnRect(column);
    return QRect(col.left(), slot * geometry_.slotHeight, col.width(), geometry_.slotHeight);
}

int TimeSlotGridView::scrollOffset() const
{
    return scroll_ ? scroll_->verticalScrollBar()->value() : 0;
}

std::vector<InteractiveTaskChip*> TimeSlotGridView::chips() const
{
    std::vector<InteractiveTaskChip*> list;
    // Asks isHidden and not isVisible, so chips also count while the window itself is not shown.
    // Chips already destroyed are null here and are skipped.
    for (const auto& [key, chip] : chips_)
        if (chip && !chip->isHidden()) list.push_back(chip);
    return list;
}

// An item shown on several days has a chip in each column; the first in key order is returned.
InteractiveTaskChip* TimeSlotGridView::chipOf(const QString& category, qint64 id) const
{
    for (InteractiveTaskChip* chip : chips())
        if (chip->config().task.id == id && chip->config().task.category.value_or(QStringLiteral("task")) == category)
            return chip;
    return nullptr;
}

// Rebuilds everything that lies on the canvas. chips_ must keep the former chips until all columns
// are done, because placeChip looks there for one to reuse; only then does the new map replace it.
void TimeSlotGridView::relayout()
{
    if (!stack_) return;
    if (timeSlots_.empty()) {
        stack_->setCurrentIndex(0);
        return;
    }
    stack_->setCurrentIndex(1);
    // The height follows from the slots: 32 of them at 60 px make 1920 px to scroll through.
    canvas_->setFixedHeight(int(timeSlots_.size()) * geometry_.slotHeight);
    refreshHeader();

    std::map<QString, QPointer<InteractiveTaskChip>> kept;
    // Pills are made afresh each time. They are deleted later and not at once, because a click on
    // a pill's arrow leads here through stepOverflow while that button is still sending its
    // signal.
    for (auto& pill : pills_)
        if (pill) pill->deleteLater();
    pills_.clear();
    layouts_.clear();
    const auto minutes = [this](const Task& item) { return shownMinutes(item); };
    std::vector<QPointer<InteractiveTaskChip>> inOrder;
    for (int c = 0; c < int(days_.size()); ++c) {
        const QDate day = days_[std::size_t(c)];
        const QRect col = canvas_->columnRect(c);
        layouts_.push_back(TimeSlotLayout::placeItems(day, TimeSlotLayout::itemsForDay(day, inputs_.tasks, inputs_.orders),
                                                      col.width(), range_, geometry_, minutes, laneOffset(c)));
        // This reference holds only until the next push_back, so it must not be kept beyond this
        // column.
        const DayLayout& layout = layouts_.back();
        for (const ItemPlacement& placement : layout.placements) {
            // The column leads the key, as in "2/task:12", so one item can have a chip on each of
            // several days.
            const QString key = QString::number(c) + QLatin1Char('/') + itemKey(placement.task);
            kept[key] = placeChip(day, col, placement, key);
            inOrder.push_back(kept[key]);
        }
        if (layout.overflow) addOverflowPill(c, col, layout.hiddenLanes);
    }
    for (auto& [key, chip] : chips_) {
        if (chip && !kept.count(key)) {
            // Hidden at once, since the deletion waits for the event loop and the stale chip would
            // stay on screen until then.
            chip->hide();
            chip->deleteLater();
        }
    }
    chips_ = std::move(kept);
    // Tab goes from the slots on through the items, day by day: a chip made by a reload stood at the end of
    // the window's order, after the sidebar.
    QWidget* before = canvas_;
    for (const QPointer<InteractiveTaskChip>& chip : inOrder) {
        if (!chip) continue;
        QWidget::setTabOrder(before, chip);
        before = chip;
    }
    canvas_->update();
    updateTasksAboveIndicator();
    // Sent last, when chips, pills and counts all match the new layout.
    emit laidOut();
}

// The chip of one placed item in column `col`: the one shown under `key` before, or a new one.
QPointer<InteractiveTaskChip> TimeSlotGridView::placeChip(const QDate& day, const QRect& col,
                                                          const ItemPlacement& placement, const QString& key)
{
    TaskChipConfig config{placement.task,
                          day,
                          timeSlots_[std::size_t(placement.slotIndex)],
                          placement.startsInRange,
                          placement.endsInRange,
                          TimeSlotLayout::shouldHighlight(placement.task, highlightActive_, inputs_.highlightDate),
                          placement.shownMinutes};
    QPointer<InteractiveTaskChip> chip;
    // Keeping the widget also keeps a resize drag going on it when a reload arrives in between. A
    // chip that was destroyed leaves a null pointer and is made anew.
    if (auto it = chips_.find(key); it != chips_.end() && it->second) chip = it->second;
    if (!chip) {
        // The chip is kept across reloads (only its config is renewed): its actions read the item it shows now,
        // not the one it was made for, or a second edit would start from the first one's stale copy.
        const Task first = placement.task;
        // Looks the chip up by key at the time of the action. The item it was made for is used
        // only if no chip is found under that key.
        const auto current = [this, key, first] {
            const auto it = chips_.find(key);
            return it != chips_.end() && it->second ? it->second->config().task : first;
        };
        TaskChipCallbacks callbacks;
        callbacks.onTap = [this, current] {
            const Task item = current();
            showTaskDetails(item);
        };
        callbacks.onResizeUpdate = [this, current, key](int m) {
            const Task item = current();
            // Noted before the size changes, so that a relayout during the drag gets the live
            // length from shownMinutes.
            resizingTask_ = item;
            resizeMinutes_ = m;
            resizeLive(key, item, m);
        };
        callbacks.onResizeEnd = [this, current](int m) {
            const Task item = current();
            handleTaskResizeEnd(item, m);
        };
        if (columns_ > 1)
            chip = new CompactInteractiveTaskChip(config, std::move(callbacks), canvas_);
        else
            chip = new InteractiveTaskChip(config, std::move(callbacks), canvas_);
    } else {
        chip->setConfig(config);
    }
    const QRectF r = placement.rect;
    // Placement is relative to the column and always left to right, so it is mirrored here.
    // QRect::right() is one less than the outer edge, hence the + 1: in a column from 100 to 199,
    // an item at 0 with width 40 lands at 160.
    const int left = isRightToLeft() ? int(col.right() + 1 - r.left() - r.width()) : int(col.left() + r.left());
    chip->setGeometry(left, int(std::floor(r.top())), int(r.width()), int(std::round(r.height())));
    chip->show();
    // Later placements go on top of earlier ones; the column's pill is raised after them all.
    chip->raise();
    return chip;
}

// The "+n" pill of a column with more lanes than fit, with its arrows to step through them.
void TimeSlotGridView::addOverflowPill(int c, const QRect& col, int hiddenLanes)
{
    // The day view has room for a larger pill. Its corner radius is half its height in both cases,
    // 12 of 24 and 9 of 18.
    const bool day = columns_ == 1;
    auto* pill = new QFrame(canvas_);
    pill->setObjectName(QStringLiteral("overflowPill"));
    const ThemeData& theme = AppTheme::current();
    pill->setStyleSheet(QStringLiteral("#overflowPill { background: %1; border: 1px solid %2; border-radius: %3px; }"
                                       " QToolButton { border: none; background: transparent; padding: 0px; }")
                            .arg(theme.colors.surfaceContainer.name(), theme.colors.divider.name())
                            .arg(day ? 12 : 9));
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(0);
    // The program's chevrons, pointing outwards, with no padding: the style sheet's tool button padding left a
    // 14 px button no room to draw its arrow in.
    const bool rtl = isRightToLeft();
    const QColor ink = readableTone(theme.colors.textSecondary, theme.colors.surfaceContainer);
    auto* back = new QToolButton(pill);
    back->setObjectName(QStringLiteral("overflowBack"));
    back->setIcon(MaterialIcons::icon(rtl ? 0xe5cc : 0xe5cb, ink, 12));
    auto* label = new QLabel(QStringLiteral("+%1").arg(hiddenLanes), pill);
    label->setObjectName(QStringLiteral("overflowCount"));
    label->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600; color: %2;")
                             .arg(day ? 11 : 9)
                             .arg(theme.colors.textSecondary.name()));
    auto* forward = new QToolButton(pill);
    forward->setObjectName(QStringLiteral("overflowForward"));
    forward->setIcon(MaterialIcons::icon(rtl ? 0xe5cb : 0xe5cc, ink, 12));
    for (QToolButton* b : {back, forward}) {
        b->setIconSize(QSize(12, 12));
        b->setFixedSize(14, day ? 22 : 16);
    }
    row->addWidget(back);
    row->addWidget(label, 1, Qt::AlignCenter);
    row->addWidget(forward);
    // Captures the column number and not the pill, which does not survive the next relayout.
    connect(back, &QToolButton::clicked, this, [this, c] { stepOverflow(c, false); });
    connect(forward, &QToolButton::clicked, this, [this, c] { stepOverflow(c, true); });
    const QSize size = day ? QSize(70, 24) : QSize(50, 18);
    const int gap = day ? 4 : 2;
    // Sits at the column's far end in reading direction: left to right, a 50 px pill in a column
    // from 100 to 199 with a gap of 2 starts at 148. Being on the canvas, it scrolls away with the
    // first slots.
    const int x = isRightToLeft() ? col.left() + gap : col.right() + 1 - gap - size.width();
    pill->setGeometry(QRect(QPoint(x, gap), size));
    pill->show();
    pill->raise();
    pills_.emplace_back(pill);
}

void TimeSlotGridView::resizeLive(const QString& key, const Task& item, int minutes)
{
    // Lanes follow stored lengths, so a live length changes this chip alone.
    const auto it = chips_.find(key);
    // Without a chip to stretch, a full relayout shows the new length, since shownMinutes already
    // knows it.
    if (it == chips_.end() || !it->second) return relayout();
    InteractiveTaskChip* chip = it->second;
    const double length = range_.slotDurationMinutes > 0 ? range_.slotDurationMinutes : 30;
    // Minutes become pixels by way of the slot height: 45 minutes with 30-minute slots of 60 px
    // give 90. Short lengths stop at the minimum height so the chip can still be grabbed.
    const int height = int(std::round(std::max<double>(minutes / length * geometry_.slotHeight, geometry_.minItemHeight)));
    TaskChipConfig config = chip->config();
    config.durationMinutes = minutes;
    // Tells the chip whether its end still lies within the shown hours. With an end hour of 22, an
    // item from 21:00 ends in view at 60 minutes, as the limit itself counts, but not at 90.
    config.endsInView = item.dateTime.addSecs(qint64(minutes) * 60) <=
                        TimeSlot::atClock(config.day, std::clamp(range_.endHour, 0, 24) * 60);
    chip->setConfig(config);
    chip->resize(chip->width(), height);
}

void TimeSlotGridView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBands();
}

void TimeSlotGridView::placeBands()
{
    // Resize events can arrive before buildUi has made the holder and the pills.
    if (!scrollHolder_) return;
    const ThemeData& theme = AppTheme::current();
    const QString pill = QStringLiteral("QLabel { color: %1; font-size: 11px; font-weight: 600; "
                                        "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %2, stop:1 %3); "
                                        "border-radius: 10px; padding: 2px 10px 2px %4px; }")
                             .arg(theme.scheme.onPrimary.name(), QColor(theme.scheme.primary.red(), theme.scheme.primary.green(),
                                                                        theme.scheme.primary.blue(), 217).name(QColor::HexArgb),
                                  QColor(theme.scheme.primary.red(), theme.scheme.primary.green(), theme.scheme.primary.blue(),
                                         166).name(QColor::HexArgb))
                             .arg(kBandPadding + kBandArrow + kBandArrowGap);
    const QRect area = scroll_->geometry();
    aboveBand_->setText(QStringLiteral("%1 above").arg(bands_.above));
    belowBand_->setText(QStringLiteral("%1 below").arg(bands_.below));
    for (QLabel* band : {aboveBand_, belowBand_}) {
        band->setStyleSheet(pill);
        band->setFixedHeight(22);  // the pill's 10 radius needs 20 or more
        // Has to follow the text and the sheet, as both decide the width that the centring below
        // relies on.
        band->adjustSize();
        // A drawn arrow in the words' colour, in the padding before them.
        auto* arrow = band->findChild<QLabel*>(QStringLiteral("itemsBandArrow"));
        arrow->setPixmap(MaterialIcons::icon(band == aboveBand_ ? kArrowUpIcon : kArrowDownIcon, theme.scheme.onPrimary,
                                             kBandArrow)
                             .pixmap(kBandArrow, kBandArrow));
        arrow->move(kBandPadding, (band->height() - kBandArrow) / 2);
    }
    aboveBand_->move(area.center().x() - aboveBand_->width() / 2, area.top() + 2);
    belowBand_->move(area.center().x() - belowBand_->width() / 2, area.bottom() - belowBand_->height() - 2);
    // Shown or hidden by the flags from the last count; a mere resize places the pills again
    // without counting.
    aboveBand_->setVisible(showAbove_);
    belowBand_->setVisible(showBelow_);
    aboveBand_->raise();
    belowBand_->raise();
}

void TimeSlotGridView::updateTasksAboveIndicator()
{
    // Scroll bar signals can come while the slots are still missing, when there is nothing to
    // count.
    if (!scroll_ || timeSlots_.empty()) return;
    const QScrollBar* bar = scroll_->verticalScrollBar();
    const double offset = bar->value();
    const double viewport = scroll_->viewport()->height();
    const double maxExtent = bar->maximum();
    bands_ = TimeSlotLayout::countAboveBelow(TimeSlotLayout::startsOnDays(days_, inputs_.tasks, inputs_.orders), range_,
                                             geometry_, offset, viewport);
    // A highlight lasts until its time is scrolled out of sight. The flag is cleared first so that
    // the owner is told once, and the relayout that redraws the chips is queued because relayout
    // itself calls this method.
    if (highlightActive_ && inputs_.highlightDate &&
        !TimeSlotLayout::highlightInView(*inputs_.highlightDate, range_, geometry_, offset, viewport)) {
        highlightActive_ = false;
        if (callbacks_.onHighlightHandled) callbacks_.onHighlightHandled();
        QTimer::singleShot(0, this, [this] { relayout(); });
    }
    showAbove_ = bands_.above > 0;
    // Within the last 10 px of the scroll range the lower pill is dropped, as there is nearly
    // nothing left to scroll: with a maximum of 800 it shows at 789 but not at 790.
    showBelow_ = bands_.below > 0 && offset < maxExtent - 10;
    placeBands();
}

void TimeSlotGridView::animateScrollTo(int index)
{
    // A running scroll is stopped and the new one starts from where it had got to, so a second
    // request does not jump.
    scrollAnimation_->stop();
    scrollAnimation_->setStartValue(scroll_->verticalScrollBar()->value());
    // Aims at the slot's upper edge, 240 for index 4 at 60 px; near the end of the grid the scroll
    // bar holds the value at its maximum.
    scrollAnimation_->setEndValue(index * geometry_.slotHeight);
    scrollAnimation_->start();
}

void TimeSlotGridView::scrollToFirstIncompleteTask()
{
    if (timeSlots_.empty()) return;
    const auto target = TimeSlotLayout::firstOpenItem(days_, inputs_.tasks, inputs_.orders);
    if (!target) {
        // With nothing open, the view goes to the present time if today is among its days, and
        // otherwise stays where it is.
        if (std::any_of(days_.begin(), days_.end(), [this](const QDate& d) { return isToday(d); }))
            scrollToCurrentTimeSlot();
        return;
    }
    const auto index = TimeSlotLayout::scrollIndexFor(*target, range_);
    if (!index) return;
    animateScrollTo(*index);
    // Counts once more after the scroll. If the bar already stood at the target it sends no change
    // signal, and this is the count that still happens.
    QTimer::singleShot(kRecountMs, this, [this] { updateTasksAboveIndicator(); });
}

void TimeSlotGridView::scrollToCurrentTimeSlot()
{
    if (const auto index = TimeSlotLayout::scrollIndexFor(now(), range_)) animateScrollTo(*index);
}

void TimeSlotGridView::scrollToHighlightedOrder()
{
    if (!inputs_.highlightDate || timeSlots_.empty()) return;
    const auto index = TimeSlotLayout::scrollIndexFor(*inputs_.highlightDate, range_);
    if (!index) return;
    animateScrollTo(*index);
    // The flag waits for the scroll: set while the target is still out of sight, it would be
    // cleared again by the next updateTasksAboveIndicator. It comes before relayout because
    // placeChip reads it for each chip.
    QTimer::singleShot(kHighlightMs, this, [this] {
        highlightActive_ = true;
        relayout();
        updateTasksAboveIndicator();
    });
}

}  // namespace orvo
