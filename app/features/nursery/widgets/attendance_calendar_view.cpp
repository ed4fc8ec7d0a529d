/*
 * Shows one week of attendance events as a scrollable grid below a navigation bar, and turns taps,
 * keys and hovering into calls on the callbacks in options_. A change of events, settings, week,
 * viewport size or overflow offset ends in relayout(), which rebuilds layout_ from those values.
 * Taps, keys and tips then read layout_, whose blocks name their events by index into events_, so
 * the two have to change together. The layout is kept left to right; shown() and toGrid() mirror
 * it for a right-to-left interface. Scrolling to the first event waits for the first show, and
 * later events may still trigger it.
 */
#include "app/features/nursery/widgets/attendance_calendar_view.h"

#include "app/features/nursery/widgets/calendar_settings_dialog.h"
#include "app/features/nursery/widgets/event_colors.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/widgets/day_picker_dialog.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStaticText>
#include <QTextOption>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// Stands in for options_.pickDate when the caller gives none. The bounds hold for this picker
// only; previousWeek() and nextWeek() step without a limit.
std::optional<QDate> pickDateWithCalendar(QWidget* parent, QDate initial)
{
    // One click takes a day, as Enter and a double click do.
    return DayPickerDialog::ask(parent, {.current = initial,
                                         .earliest = QDate(2020, 1, 1),
                                         .latest = QDate(2030, 1, 1),
                                         .pickOnClick = true});
}

QToolButton* navButton(QWidget* parent, char16_t icon, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setIcon(MaterialIcons::icon(icon, AppTheme::current().scheme.onSurface, 20));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

AttendanceCalendarView::AttendanceCalendarView(Options options, QWidget* parent)
    : QAbstractScrollArea(parent), options_(std::move(options))
{
    // The clock default has to be set before weekStart_ is computed below. Today's date and the
    // time of day are read through this clock, so a caller can fix both.
    if (!options_.clock) options_.clock = [] { return QDateTime::currentDateTime(); };
    if (!options_.pickDate) options_.pickDate = &pickDateWithCalendar;
    // The default hands back nothing unless the dialog is accepted, and showSettingsDialog() then
    // leaves the settings as they are.
    if (!options_.editSettings) {
        options_.editSettings = [](QWidget* parent, const CalendarSettings& settings) -> std::optional<CalendarSettings> {
            CalendarSettingsDialog dialog(settings, parent);
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            return dialog.result();
        };
    }
    setObjectName(QStringLiteral("attendanceCalendar"));
    weekStart_ = WeekCalendarLayout::weekStart(options_.clock().date());
    // Without tracking, move events come only while a button is held, and hovering would give
    // neither a tip nor the hand cursor.
    viewport()->setMouseTracking(true);
    // The bar has to exist before the next two calls: one puts gear_ into the tab order, the other
    // measures navigation_ for the margin that keeps the viewport below it.
    buildNavigation();
    readNavigationFirst();
    setViewportMargins(0, navigationHeight(), 0, 0);
    // A compact block's time, above the block rather than under the pointer,
    // and sooner than the platform's tooltip.
    tip_ = new QLabel(this, Qt::ToolTip);
    tip_->setObjectName(QStringLiteral("blockTip"));
    const auto& look = AppTheme::current().components.tooltip;
    // HexArgb keeps the theme colours' alpha, which a plain name() would drop.
    tip_->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: %3px; padding: %4px %5px;"
                                       " font-size: %6px; }")
                            .arg(look.background.name(QColor::HexArgb), look.text.name(QColor::HexArgb))
                            .arg(look.radius)
                            .arg(look.paddingV)
                            .arg(look.paddingH)
                            .arg(look.textSize));
    // followTip() starts this timer and showTip() answers it. Being single shot, it shows a tip
    // once for each rest on a block.
    tipDelay_ = new QTimer(this);
    tipDelay_->setSingleShot(true);
    tipDelay_->setInterval(300);
    connect(tipDelay_, &QTimer::timeout, this, &AttendanceCalendarView::showTip);
    // Last, since it writes to title_ and today_ and, through followTip(), uses both tip_ and
    // tipDelay_.
    relayout();
}

void AttendanceCalendarView::buildNavigation()
{
    // A child of the view, not of the viewport, so the bar stays put while the week scrolls.
    navigation_ = new QWidget(this);
    auto* row = new QHBoxLayout(navigation_);
    row->setContentsMargins(8, 4, 8, 4);
    previous_ = navButton(navigation_, 0xe5cb, inProgramLanguage("Previous week", "الأسبوع السابق"));
    title_ = new QPushButton(navigation_);
    title_->setObjectName(QStringLiteral("weekTitle"));
    title_->setFlat(true);
    QFont f = title_->font();
    f.setPointSize(11);
    f.setWeight(QFont::DemiBold);
    title_->setFont(f);
    next_ = navButton(navigation_, 0xe5cc, inProgramLanguage("Next week", "الأسبوع التالي"));
    // Needs both arrow buttons, and replaces the icons just given to them with ones that suit the
    // layout direction.
    pointArrows();
    today_ = new QPushButton(inProgramLanguage("Today", "اليوم"), navigation_);
    today_->setObjectName(QStringLiteral("todayButton"));
    today_->setFlat(true);
    gear_ = navButton(navigation_, 0xe8b8, inProgramLanguage("Calendar settings", "إعدادات التقويم"));
    // Text buttons in a bar: the application's button padding would leave
    // their glyphs less room than the bar's height.
    title_->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 8px; }"));
    // Today, icon and label, in the primary while it leads elsewhere, in the
    // secondary text colour while the current week is shown.
    ThemeChange::follow(today_, [this] {
        // No code switches the colours when the week changes: refreshNavigation() only enables or
        // disables the button, and the Disabled pixmap and the :disabled rule follow from that.
        const ThemeData& theme = AppTheme::current();
        QIcon icon;
        icon.addPixmap(MaterialIcons::pixmap(0xe8df, theme.scheme.primary, 18, devicePixelRatioF()), QIcon::Normal);
        icon.addPixmap(MaterialIcons::pixmap(0xe8df, theme.colors.textSecondary, 18, devicePixelRatioF()), QIcon::Disabled);
        today_->setIcon(icon);
        today_->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 8px; color: %1; } QPushButton:disabled { color: %2; }")
                                  .arg(theme.scheme.primary.name(), theme.colors.textSecondary.name()));
    });
    row->addWidget(previous_);
    row->addWidget(title_);
    row->addWidget(next_);
    row->addStretch(1);
    row->addWidget(today_);
    row->addWidget(gear_);
    connect(previous_, &QToolButton::clicked, this, &AttendanceCalendarView::previousWeek);
    connect(next_, &QToolButton::clicked, this, &AttendanceCalendarView::nextWeek);
    connect(title_, &QPushButton::clicked, this, &AttendanceCalendarView::jumpToDate);
    connect(today_, &QPushButton::clicked, this, &AttendanceCalendarView::goToToday);
    connect(gear_, &QToolButton::clicked, this, &AttendanceCalendarView::showSettingsDialog);
}

void AttendanceCalendarView::setEvents(std::vector<AttendanceEvent> events)
{
    // Until relayout() has run, the blocks in layout_ still carry indexes into the old list, so
    // nothing that reads them may come between these two lines.
    events_ = std::move(events);
    relayout();
    // Events that land after the grid opened still set where it opens.
    if (scrolledOnce_ && !openedAtEvent_) QTimer::singleShot(0, this, &AttendanceCalendarView::scrollToFirstEvent);
}

void AttendanceCalendarView::scrollToFirstEvent()
{
    // Takes the smallest top over all seven days, so the earliest hour of the week decides and not
    // the first day's event. With no blocks it goes to the present time and leaves openedAtEvent_
    // false, which lets a later setEvents() try again.
    std::optional<double> first;
    for (const CalendarBlock& block : layout_.blocks)
        if (!first || block.rect.top() < *first) first = block.rect.top();
    if (!first) {
        scrollToCurrentTime();
        return;
    }
    openedAtEvent_ = true;
    // A glide to now begun before the events came would carry on past them.
    if (glide_) glide_->stop();
    // Half a row above it, so the first event's top edge and hour show.
    QScrollBar* bar = verticalScrollBar();
    // The clamp matters for an event in the first row: its top of 0 less half a row is negative
    // and becomes 0.
    bar->setValue(std::clamp(int(*first - WeekCalendarLayout::kSlotHeight / 2), 0, bar->maximum()));
}

void AttendanceCalendarView::setSettings(const CalendarSettings& settings)
{
    // Does not call onSettingsChanged, so the owner can call this from that callback without a
    // loop.
    settings_ = settings;
    relayout();
}

void AttendanceCalendarView::pointArrows()
{
    // A right-to-left row puts "Previous week" on the right, so its arrow has to point right as
    // well; the two glyphs trade places.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QColor ink = AppTheme::current().scheme.onSurface;
    previous_->setIcon(MaterialIcons::icon(rtl ? 0xe5cc : 0xe5cb, ink, 20));
    next_->setIcon(MaterialIcons::icon(rtl ? 0xe5cb : 0xe5cc, ink, 20));
}

// Tab reads the bar above the week before the week itself (whose events
// the arrows walk): "Next week" is not behind every event of the week.
void AttendanceCalendarView::readNavigationFirst()
{
    // gear_ is the last button of the bar, so placing the view after it puts the whole bar first.
    // The test skips the call when the order already holds, or when the bar is not built yet.
    if (gear_ && gear_->nextInFocusChain() != this) QWidget::setTabOrder(gear_, this);
}

void AttendanceCalendarView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // Taken into another window, the toolkit puts the view before its children again.
    if (event->type() == QEvent::ParentChange) readNavigationFirst();
    if (event->type() == QEvent::LayoutDirectionChange && previous_) pointArrows();
}

void AttendanceCalendarView::previousWeek() { showWeekOf(weekStart_.addDays(-7)); }

void AttendanceCalendarView::nextWeek() { showWeekOf(weekStart_.addDays(7)); }

void AttendanceCalendarView::goToToday()
{
    // The week comes first: the scroll below is clamped to a range that relayout() has just set
    // for it.
    showWeekOf(options_.clock().date());
    scrollToCurrentTime();
}

void AttendanceCalendarView::jumpToDate()
{
    // The picker opens on the shown week's first day. A cancelled or invalid answer keeps the
    // week.
    const std::optional<QDate> picked = options_.pickDate(this, weekStart_);
    if (picked && picked->isValid()) showWeekOf(*picked);
}

void AttendanceCalendarView::showSettingsDialog()
{
    // The choice is only reported, not applied: the grid changes when the owner answers with
    // setSettings().
    const std::optional<CalendarSettings> chosen = options_.editSettings(this, settings_);
    if (!chosen) return;
    if (options_.onSettingsChanged) options_.onSettingsChanged(*chosen);
}

void AttendanceCalendarView::showWeekOf(QDate day)
{
    // Any day of the week will do, as weekStart() brings it back to the first. weekStart_
    // therefore always holds a week's first day, which the steps of seven days rely on.
    weekStart_ = WeekCalendarLayout::weekStart(day);
    relayout();
}

bool AttendanceCalendarView::isCurrentWeek() const
{
    return weekStart_ == WeekCalendarLayout::weekStart(options_.clock().date());
}

QString AttendanceCalendarView::title() const { return WeekCalendarLayout::weekTitle(weekStart_); }

int AttendanceCalendarView::todayIndex() const
{
    // Three days after the week's start gives 3; the first day of the next week gives 7, and so
    // -1, as does any day before the start.
    const qint64 d = weekStart_.daysTo(options_.clock().date());
    return d >= 0 && d < 7 ? int(d) : -1;
}

std::optional<double> AttendanceCalendarView::timeLine() const
{
    if (!isCurrentWeek() || todayIndex() < 0) return std::nullopt;
    return WeekCalendarLayout::timeLineTop(options_.clock().time(), settings_);
}

void AttendanceCalendarView::scrollToCurrentTime()
{
    const int m = options_.clock().time().hour() * 60 + options_.clock().time().minute();
    const int s = settings_.dayStart.hour() * 60 + settings_.dayStart.minute();
    // Before the day's first hour there is no row to go to, and a hidden view is not scrolled.
    if (m < s || !isVisible()) return;
    QScrollBar* bar = verticalScrollBar();
    // With a day from 7:00, 30-minute slots and the time 10:20, 200 / 30 gives 6 whole rows, 6 *
    // 40 = 240, less 100 is 140: the row's start sits 100 px below the top. At 7:30 the sum is -60
    // and the clamp makes it 0. The max() keeps an interval of 0 from dividing by zero.
    const int target = std::clamp((m - s) / std::max(1, settings_.intervalMinutes) * 40 - 100, 0, bar->maximum());
    if (glide_) glide_->stop();
    glide_ = new QPropertyAnimation(bar, "value", this);
    glide_->setDuration(300);
    glide_->setEasingCurve(QEasingCurve::OutCubic);
    glide_->setEndValue(target);
    // The animation frees itself once it stops, also when stop() above or in scrollToFirstEvent()
    // ends it early.
    glide_->start(QAbstractAnimation::DeleteWhenStopped);
}

void AttendanceCalendarView::rotate(const QString& key, int step)
{
    for (const CalendarOverflow& bar : layout_.overflows) {
        if (bar.key != key) continue;
        const int stored = offsets_.value(key, 0);
        // C++ keeps the sign of a remainder, hence the added size: with 3 entries, offset 0 and
        // step -1, (-1 + 3) % 3 gives 2, the last entry.
        offsets_.insert(key, ((stored + step) % bar.size + bar.size) % bar.size);
        // This replaces layout_.overflows, so `bar`, and `key` when tapGrid() passed it from
        // there, are dead afterwards. The return has to follow at once.
        relayout();
        return;
    }
}

// Rebuilds everything derived from the events, week, settings, offsets and width. Pointers from
// blockAt() and keyedBlock() point into layout_ and do not outlive this call.
void AttendanceCalendarView::relayout()
{
    // The width comes first: both the layout and the scroll ranges are computed from it.
    dayWidth_ = WeekCalendarLayout::dayWidth(viewport()->width());
    layout_ = WeekCalendarLayout::layoutWeek(events_, weekStart_, settings_, dayWidth_, offsets_);
    // The blocks were laid out anew: a shown tip may name one that moved.
    if (tip_) followTip(nullptr);
    updateScrollRanges();
    refreshNavigation();
    viewport()->update();
}

void AttendanceCalendarView::updateScrollRanges()
{
    // Rounded up, so that a fractional day width does not leave the last pixel out of reach.
    const int gridWidth = int(std::ceil(7 * dayWidth_ + WeekCalendarLayout::kTimeColumn));
    const int gridHeight = WeekCalendarLayout::slotCount(settings_) * int(WeekCalendarLayout::kSlotHeight);
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, gridWidth - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    // The days' header covers the top of the viewport, so only the rest shows rows. If the header
    // took 50 px, a grid of 1000 in a viewport of 650 would scroll by 1000 - 600 = 400. A grid
    // that fits gets the range 0.
    verticalScrollBar()->setRange(0, std::max(0, gridHeight - (view.height() - int(WeekCalendarLayout::kDaysHeader))));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(20);
}

void AttendanceCalendarView::refreshNavigation()
{
    title_->setText(title());
    today_->setEnabled(!isCurrentWeek());
}

int AttendanceCalendarView::navigationHeight() const
{
    // Grows past the constant when the buttons ask for more, as with a larger font.
    return std::max(kNavigationHeight, navigation_->sizeHint().height());
}

void AttendanceCalendarView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    placeNavigation();
    relayout();
}

void AttendanceCalendarView::placeNavigation()
{
    // Over the days only: the vertical scroll bar runs the area's whole
    // height, and a header under it hid its last button from Tab.
    const QRect days = viewport()->geometry();
    navigation_->setGeometry(days.x(), 0, days.width(), navigationHeight());
}

void AttendanceCalendarView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // Only the first show sets the position; a view hidden and shown again stays where the user
    // left it.
    if (scrolledOnce_) return;
    scrolledOnce_ = true;
    // After the first frame, so the scroll range is known: at the week's
    // first event, so no morning start hides above the view.
    QTimer::singleShot(0, this, &AttendanceCalendarView::scrollToFirstEvent);
}

void AttendanceCalendarView::scrollContentsBy(int, int)
{
    // The tip is a window of its own and would stay behind while its block moves away.
    followTip(nullptr);
    viewport()->update();
}

double AttendanceCalendarView::scrollX() const
{
    // Right to left, the scroll bar's 0 shows the grid's right edge.
    const QScrollBar* bar = horizontalScrollBar();
    // With a maximum of 200 and the bar at 0, the view starts 200 px into the mirrored grid.
    return rtl() ? bar->maximum() - bar->value() : bar->value();
}

double AttendanceCalendarView::gridWidth() const { return 7 * dayWidth_ + WeekCalendarLayout::kTimeColumn; }

QRectF AttendanceCalendarView::shown(const QRectF& r) const
{
    // Mirrors a layout rectangle: in a grid 750 wide, one from 50 to 150 is shown from 750 - 150 =
    // 600 to 700. The vertical position is unchanged.
    return rtl() ? QRectF(gridWidth() - r.right(), r.top(), r.width(), r.height()) : r;
}

QPointF AttendanceCalendarView::toGrid(const QPoint& pos) const
{
    // Undoes shown() and the scrolling. Right to left, in a grid of 750 with scrollX() at 200, a
    // click at 500 lies at 700 in the mirrored grid and at 50 in the layout. Over the days' header
    // y can come out negative.
    const double x = pos.x() + scrollX();
    return {rtl() ? gridWidth() - x : x, double(pos.y() - WeekCalendarLayout::kDaysHeader + verticalScrollBar()->value())};
}

const CalendarBlock* AttendanceCalendarView::blockAt(const QPointF& point) const
{
    // The block drawn last lies on top.
    for (auto it = layout_.blocks.rbegin(); it != layout_.blocks.rend(); ++it) {
        if (it->rect.contains(point)) return &*it;
    }
    return nullptr;
}

void AttendanceCalendarView::tapGrid(const QPointF& point)
{
    // Overflow bars go before blocks, the last one first. A tap on a bar beside its arrows ends
    // here, so it reaches neither an event nor a slot below.
    for (auto it = layout_.overflows.rbegin(); it != layout_.overflows.rend(); ++it) {
        if (it->leftArrow().contains(point)) return rotate(it->key, -1);
        if (it->rightArrow().contains(point)) return rotate(it->key, 1);
        if (it->rect.contains(point)) return;
    }
    // floor() and not a plain cast: with days 100 px wide, a point 40 px inside the hours column
    // gives -0.4, which a cast would turn into day 0 and floor() turns into -1.
    const int day = int(std::floor((point.x() - WeekCalendarLayout::kTimeColumn) / dayWidth_));
    if (day < 0 || day > 6 || point.y() < 0) return;
    // startOfDay() gives the day's first valid moment, even where a clock change skips midnight.
    const QDateTime date = weekStart_.addDays(day).startOfDay();
    if (const CalendarBlock* block = blockAt(point)) {
        // The return below stands outside this test, so a tap on an event is not taken for its
        // slot even when no onEventTap is set.
        if (options_.onEventTap) options_.onEventTap(events_[std::size_t(block->event)], date);
        return;
    }
    const std::vector<QTime> starts = WeekCalendarLayout::timeSlots(settings_);
    const int row = int(point.y() / WeekCalendarLayout::kSlotHeight);
    if (row >= 0 && row < int(starts.size()) && options_.onSlotTap) options_.onSlotTap(date, starts[std::size_t(row)]);
}

std::vector<int> AttendanceCalendarView::keyOrder() const
{
    std::vector<int> order(layout_.blocks.size());
    for (int i = 0; i < int(order.size()); ++i) order[std::size_t(i)] = i;
    // Sorts indexes and leaves the blocks alone, as keyed_ is an index into layout_.blocks. The
    // order is by day, then top, then left edge; full ties keep the layout's order.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const CalendarBlock& x = layout_.blocks[std::size_t(a)];
        const CalendarBlock& y = layout_.blocks[std::size_t(b)];
        if (x.day != y.day) return x.day < y.day;
        if (x.rect.top() != y.rect.top()) return x.rect.top() < y.rect.top();
        return x.rect.left() < y.rect.left();
    });
    return order;
}

const CalendarBlock* AttendanceCalendarView::keyedBlock() const
{
    // relayout() leaves keyed_ alone, so a week with fewer blocks can put it out of range. Without
    // focus no block counts as keyed.
    if (!hasFocus() || keyed_ < 0 || keyed_ >= int(layout_.blocks.size())) return nullptr;
    return &layout_.blocks[std::size_t(keyed_)];
}

void AttendanceCalendarView::keyTo(int block)
{
    keyed_ = block;
    if (const CalendarBlock* b = keyedBlock()) {
        // The event in sight, as a tap would find it.
        QScrollBar* bar = verticalScrollBar();
        const int seen = viewport()->height() - int(WeekCalendarLayout::kDaysHeader);
        // Scrolls just far enough: with 400 px of rows seen from 100, a block from 500 to 560
        // moves the bar to 560 - 400 = 160. A block above the view is brought to its top edge.
        if (b->rect.top() < bar->value()) bar->setValue(int(b->rect.top()));
        else if (b->rect.bottom() > bar->value() + seen) bar->setValue(int(b->rect.bottom()) - seen);
    }
    viewport()->update();
}

void AttendanceCalendarView::focusInEvent(QFocusEvent* event)
{
    // A block keyed before the focus left is taken up again if its index still exists; otherwise
    // the week's first event is, or -1 when there is none.
    if (keyed_ < 0 || keyed_ >= int(layout_.blocks.size())) {
        const std::vector<int> order = keyOrder();
        keyed_ = order.empty() ? -1 : order.front();
    }
    keyTo(keyed_);
    QAbstractScrollArea::focusInEvent(event);
}

void AttendanceCalendarView::focusOutEvent(QFocusEvent* event)
{
    // keyed_ is kept for the next focus, but keyedBlock() gives null from now on, so the view has
    // to be redrawn.
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

void AttendanceCalendarView::keyPressEvent(QKeyEvent* event)
{
    const std::vector<int> order = keyOrder();
    // Another week or a new layout: the keys start again at its first event.
    if (!order.empty() && std::find(order.begin(), order.end(), keyed_) == order.end()) keyed_ = order.front();
    const auto at = std::find(order.begin(), order.end(), keyed_);
    // An empty week and keys with a modifier go to the base class. The keypad flag is ignored, so
    // the keypad's arrows and Enter work too. Only past this check is keyed_ a valid index for the
    // lines below.
    if (order.empty() || at == order.end() || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QAbstractScrollArea::keyPressEvent(event);
    const int pos = int(at - order.begin());
    const int day = layout_.blocks[std::size_t(keyed_)].day;
    // The first block of the day `step` days on that has one.
    const auto dayOver = [&](int step) {
        // Skips empty days: from day 1 with the next event on day 4, a step of 1 tries 2 and 3 and
        // stops at 4. Because `order` is sorted, the first hit is that day's earliest block. With
        // no such day the key stays where it is.
        for (int d = day + step; d >= 0 && d <= 6; d += step)
            for (int b : order)
                if (layout_.blocks[std::size_t(b)].day == d) return b;
        return keyed_;
    };
    const int forward = rtl() ? Qt::Key_Left : Qt::Key_Right;
    switch (event->key()) {
    case Qt::Key_Down: keyTo(order[std::size_t(std::min(pos + 1, int(order.size()) - 1))]); break;
    case Qt::Key_Up: keyTo(order[std::size_t(std::max(pos - 1, 0))]); break;
    case Qt::Key_Left:
    case Qt::Key_Right: keyTo(dayOver(event->key() == forward ? 1 : -1)); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key repeats; only its first press opens the event.
        if (!event->isAutoRepeat() && options_.onEventTap)
            options_.onEventTap(events_[std::size_t(layout_.blocks[std::size_t(keyed_)].event)],
                                weekStart_.addDays(day).startOfDay());
        break;
    default: return QAbstractScrollArea::keyPressEvent(event);
    }
    event->accept();
}

void AttendanceCalendarView::mousePressEvent(QMouseEvent* event)
{
    // Taken, so that the release comes back here.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void AttendanceCalendarView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || event->position().y() < WeekCalendarLayout::kDaysHeader) return;
    tapGrid(toGrid(event->position().toPoint()));
}

void AttendanceCalendarView::mouseMoveEvent(QMouseEvent* event)
{
    hover_ = toGrid(event->position().toPoint());
    // Above the first row the pointer is on the days' header, where toGrid() could still hit a
    // block scrolled beneath it, so no block is looked up there.
    followTip(event->position().y() >= WeekCalendarLayout::kDaysHeader ? blockAt(*hover_) : nullptr);
    // The hours column takes no taps.
    const bool tappable = event->position().y() >= WeekCalendarLayout::kDaysHeader &&
                          hover_->x() >= WeekCalendarLayout::kTimeColumn && hover_->x() < gridWidth();
    viewport()->setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
}

void AttendanceCalendarView::leaveEvent(QEvent* event)
{
    hover_.reset();
    followTip(nullptr);
    viewport()->update();
    QAbstractScrollArea::leaveEvent(event);
}

void AttendanceCalendarView::followTip(const CalendarBlock* block)
{
    const AttendanceEvent* e = block ? &events_[std::size_t(block->event)] : nullptr;
    // Only compact blocks hide their time.
    const bool wanted = e && block->rect.height() < 24 && e->timeConstraint && !e->timeConstraint->isOpenTime &&
                        !WeekCalendarLayout::eventTime(*e).isEmpty();
    // Moves within one block leave the running delay or the shown tip alone; otherwise each move
    // would start the wait anew. The index and rectangle are compared because block pointers do
    // not survive a relayout().
    if (wanted && tipBlock_ && tipBlock_->first == block->event && tipBlock_->second == block->rect) return;
    // Both a new block and no block pass here, so an old tip is gone before the next one starts
    // its wait.
    tipDelay_->stop();
    tip_->hide();
    tipBlock_.reset();
    if (!wanted) return;
    tipBlock_ = std::pair{block->event, block->rect};
    tipDelay_->start();
}

bool AttendanceCalendarView::blockTipPending() const { return tipDelay_->isActive(); }

void AttendanceCalendarView::showTip()
{
    if (!tipBlock_ || !viewport()->isVisible()) return;
    // The index is still good: setEvents() goes through relayout(), which clears tipBlock_.
    tip_->setText(WeekCalendarLayout::eventTime(events_[std::size_t(tipBlock_->first)]));
    // The style sheet's padding and font size have to be in force before adjustSize() measures the
    // text.
    tip_->ensurePolished();
    tip_->adjustSize();
    // Centred 4 px above the block, in viewport coordinates.
    const QRectF r = shown(tipBlock_->second);
    const double top = r.top() + WeekCalendarLayout::kDaysHeader - verticalScrollBar()->value();
    const double centre = r.center().x() - scrollX();
    // A block centred at 250 in the viewport with its top at 84 puts a tip of 60 by 20 at 250 - 30
    // = 220 and 84 - 4 - 20 = 60. The tip is a top-level window, hence the global coordinates.
    const QPoint at = viewport()->mapToGlobal(QPoint(int(centre - tip_->width() / 2.0), int(top) - 4 - tip_->height()));
    tip_->setGeometry(QRect(at, tip_->size()));
    tip_->show();
}

// Returning true ends the tooltip event here. The rest goes on to the base class, which passes the
// viewport's mouse and resize events to the handlers above.
bool AttendanceCalendarView::viewportEvent(QEvent* event)
{
    // The blocks' own tip stands in for the platform's.
    if (event->type() == QEvent::ToolTip) return true;
    // The scroll bar came or went.
    if (event->type() == QEvent::Resize) placeNavigation();
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace orvo
