/*
 * Paints a month of days with their entries as pills and takes clicks, wheel and keys on them.
 * setMonth picks the days and empties the per-cell cache, entriesOf refills a cell from the given
 * function when first asked, and painting, hit tests and key moves share the rectangles of
 * cellRect and entryArea. The keyed position is a day plus a pill index, -1 meaning the day
 * itself. Choices leave as signals: an entry opened, a day to add a task to, or a month turned by
 * chevron or key.
 */
#include "app/features/calendar/widgets/calendar_month_view.h"
#include "app/l10n/calendar_locale.h"

#include "app/l10n/program_language.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/focus_ring.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

constexpr double kWeekdayRow = 28;
constexpr double kNumberLine = 22;
constexpr double kCellInset = 4;

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// A chevron in the primary colour, as the sidebar's, pointing outwards in the page's direction (the toolkit's
// small triangles stood here).
void pointChevron(QToolButton* button, bool back, const QWidget* page)
{
    // Back on a right-to-left page gives true != true, so it points right; forward gives false !=
    // true and points left.
    const bool pointsLeft = back != page->isRightToLeft();
    button->setIcon(MaterialIcons::icon(pointsLeft ? 0xe5cb : 0xe5cc, AppTheme::current().scheme.primary, 22));
}

QToolButton* monthChevron(bool back, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    // changeEvent and putChevronsFirst find the buttons by these names, and a name that no longer
    // matches is passed over silently.
    button->setObjectName(back ? QStringLiteral("previousMonth") : QStringLiteral("nextMonth"));
    button->setToolTip(back ? inProgramLanguage("Previous month", "الشهر السابق")
                            : inProgramLanguage("Next month", "الشهر التالي"));
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    // Drawn again on a theme switch; the page's direction change is taken in changeEvent.
    ThemeChange::follow(button, [button, back, parent] { pointChevron(button, back, parent); });
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

void CalendarMonthView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Taken into another window, the toolkit puts the view before its children again.
    if (event->type() == QEvent::ParentChange) putChevronsFirst();
    if (event->type() != QEvent::LayoutDirectionChange) return;
    if (auto* previous = findChild<QToolButton*>(QStringLiteral("previousMonth"))) pointChevron(previous, true, this);
    if (auto* next = findChild<QToolButton*>(QStringLiteral("nextMonth"))) pointChevron(next, false, this);
}

CalendarMonthView::CalendarMonthView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("monthView"));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // Keys of its own: taken as one button, Enter pressed whatever lay in its middle. The program's ring
    // frames the grid; the keyed day or pill carries a ring of its own.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(inProgramLanguage("Month", "الشهر"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    header_ = new QWidget(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(8, 6, 8, 6);
    // The view is passed as the parent because the chevron takes its direction from it. Adding the
    // button to the row later moves it under header_, where findChild still reaches it.
    auto* previous = monthChevron(true, this);
    auto* next = monthChevron(false, this);
    title_ = new QLabel(header_);
    title_->setObjectName(QStringLiteral("monthTitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    row->addWidget(previous);
    row->addWidget(title_, 1);
    row->addWidget(next);
    column->addWidget(header_);
    column->addStretch(1);
    // setMonth is silent, so the signal is sent here, after month_ has changed; a caller that sets
    // the month gets no echo.
    connect(previous, &QToolButton::clicked, this, [this] {
        setMonth(calendar_month::previousMonth(month_));
        emit monthChanged(month_);
    });
    connect(next, &QToolButton::clicked, this, [this] {
        setMonth(calendar_month::nextMonth(month_));
        emit monthChanged(month_);
    });
    putChevronsFirst();
    setMonth(QDate::currentDate());
}

// Tab reads the header before the days: the chevrons, then the grid (which
// walks its days by the arrow keys), so the next month is two presses away.
void CalendarMonthView::putChevronsFirst()
{
    auto* next = findChild<QToolButton*>(QStringLiteral("nextMonth"));
    if (next && next->nextInFocusChain() != this) QWidget::setTabOrder(next, this);
}

bool CalendarMonthView::arabic() const
{
    return AppLocalizations::of(this).localeName() != QLatin1String("en");
}

void CalendarMonthView::setMonth(const QDate& day)
{
    const QDate first(day.year(), day.month(), 1);
    // Offsets are kept by cell index, and index 5 is another day in another month. Setting the
    // same month again keeps them.
    if (first != month_) scroll_.clear();
    month_ = first;
    // A keyed day already in the month stays, which keyTo relies on; otherwise the key goes to
    // today if the month has it, else to the first.
    if (!keyDay_.isValid() || keyDay_.year() != first.year() || keyDay_.month() != first.month()) {
        keyDay_ = today_.year() == first.year() && today_.month() == first.month() ? today_ : first;
        keyPill_ = -1;
    }
    days_ = calendar_month::gridDays(month_);
    cells_.assign(days_.size(), std::nullopt);
    refreshTitle();
    update();
}

// Calling this again, even with the same function, is how changed entries come to show. Scroll
// offsets and the keyed pill stay, so users of keyPill_ check it against the current count.
void CalendarMonthView::setEntries(EntriesOf entries)
{
    entries_ = std::move(entries);
    cells_.assign(days_.size(), std::nullopt);
    update();
}

void CalendarMonthView::setToday(const QDate& today)
{
    today_ = today;
    update();
}

QString CalendarMonthView::title() const
{
    return title_->text();
}

void CalendarMonthView::refreshTitle()
{
    const QLocale locale = calendarLocale(!arabic());
    title_->setText(locale.toString(month_, QStringLiteral("MMMM yyyy")));
}

QRectF CalendarMonthView::gridRect() const
{
    // QRect's bottom() is the last row inside, hence the + 1: a 40 high header at 0 has bottom 39
    // and the grid starts at 68.
    const double top = header_->geometry().bottom() + 1 + kWeekdayRow;
    return QRectF(0, top, width(), std::max(0.0, height() - top));
}

// Index 9 is row 1, column 2, or column 4 from the left when mirrored, so Monday then stands at
// the right. Painting and hit tests both come here and so agree.
QRectF CalendarMonthView::cellRect(int index) const
{
    const QRectF grid = gridRect();
    const double w = grid.width() / 7;
    const double h = grid.height() / calendar_month::kRows;
    int column = index % 7;
    if (isRightToLeft()) column = 6 - column;
    return QRectF(grid.left() + column * w, grid.top() + (index / 7) * h, w, h);
}

// Pills start 30 below the cell's top and stop 4 above its bottom, so a 100 high cell leaves 66:
// two pills at full size, three squeezed to about 20.7, four at 18 with scrolling. A cell too low
// for this gives height 0.
QRectF CalendarMonthView::entryArea(int index) const
{
    const QRectF cell = cellRect(index);
    const double top = cell.top() + kCellInset + kNumberLine + 4;
    return QRectF(cell.left() + kCellInset, top, cell.width() - 2 * kCellInset,
                  std::max(0.0, cell.bottom() - kCellInset - top));
}

// The reference points into the cache and holds until setMonth or setEntries replaces it. An index
// of -1, as indexOf gives for a day outside the grid, is answered with the empty list.
const std::vector<OrderEvent>& CalendarMonthView::entriesOf(int index) const
{
    static const std::vector<OrderEvent> none;
    if (!entries_ || index < 0 || index >= int(days_.size())) return none;
    std::optional<std::vector<OrderEvent>>& cell = cells_[std::size_t(index)];
    if (!cell) {
        cell = entries_(days_[std::size_t(index)]);
        // Sorted once on filling; entries at the same time keep the source's order, so a pill
        // index means the same entry to painting and to the keys.
        std::stable_sort(cell->begin(), cell->end(),
                         [](const OrderEvent& a, const OrderEvent& b) { return a.dateTime < b.dateTime; });
    }
    return *cell;
}

calendar_month::PillLayout CalendarMonthView::pillLayoutOf(int index) const
{
    return calendar_month::pillLayout(entryArea(index).height(), int(entriesOf(index).size()));
}

// Includes pills scrolled out of sight, whose rectangles lie outside the entry area; a hit test
// has to check entryArea first.
std::vector<CalendarMonthView::PlacedPill> CalendarMonthView::pillsOf(int index) const
{
    const std::vector<OrderEvent>& entries = entriesOf(index);
    const QRectF area = entryArea(index);
    const calendar_month::PillLayout layout = calendar_month::pillLayout(area.height(), int(entries.size()));
    std::vector<PlacedPill> pills;
    double y = area.top() - scroll_.value(index, 0);
    for (const OrderEvent& entry : entries) {
        pills.push_back({QRectF(area.left(), y, area.width(), layout.height), entry, layout.factor});
        y += layout.height + calendar_month::kPillGap;
    }
    return pills;
}

// Gives -1 over the header and the weekday names. QRectF counts its edges as inside, so a point on
// a shared edge goes to the lower index.
int CalendarMonthView::cellAt(const QPointF& point) const
{
    for (int i = 0; i < int(days_.size()); ++i)
        if (cellRect(i).contains(point)) return i;
    return -1;
}

void CalendarMonthView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = AppTheme::current();
    painter.fillRect(rect(), theme.cardColor);
    const QRectF grid = gridRect();
    paintWeekdays(painter, QRectF(0, grid.top() - kWeekdayRow, width(), kWeekdayRow));
    for (int i = 0; i < int(days_.size()); ++i) paintCell(painter, i);
    // The ring comes after the cells, whose fills would paint over it, and is cut to the entry
    // area when a pill is half scrolled away.
    const int keyed = indexOf(keyDay_);
    if (!hasFocus() || keyed < 0) return;
    const QRectF cell = cellRect(keyed);
    QRectF item = cell;
    const std::vector<PlacedPill> pills = pillsOf(keyed);
    if (keyPill_ >= 0 && keyPill_ < int(pills.size())) item = pills[std::size_t(keyPill_)].rect.intersected(entryArea(keyed));
    FocusRing::paintCurrentItem(painter, item.toAlignedRect(),
                                {theme.cardColor, theme.colors.surfaceVariant, theme.colors.info, theme.pageBackground});
}

void CalendarMonthView::paintWeekdays(QPainter& painter, const QRectF& row) const
{
    const ThemeData& theme = AppTheme::current();
    const QLocale locale = calendarLocale(!arabic());
    const QDate today = QDate::currentDate();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    QFont font = painter.font();
    font.setPointSizeF(11);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(theme.colors.textSecondary);
    for (int d = 0; d < 7; ++d) {
        const QRectF cell = cellRect(d);
        painter.drawText(QRectF(cell.left(), row.top(), cell.width(), row.height()), Qt::AlignCenter,
                         locale.toString(monday.addDays(d), QStringLiteral("ddd")));
    }
}

void CalendarMonthView::paintCell(QPainter& painter, int index) const
{
    const ThemeData& theme = AppTheme::current();
    const QDate day = days_[std::size_t(index)];
    const QRectF cell = cellRect(index);
    const bool inMonth = day.month() == month_.month();
    const bool isToday = day == today_;
    QColor fill = inMonth ? theme.cardColor : theme.colors.surfaceVariant;
    if (index == hoveredCell_) fill = withAlpha(theme.scheme.primary, 0.08);
    // Fills and hairlines on whole pixels: antialiased, they cost more than the rest of the grid.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(cell, fill);
    if (isToday) painter.fillRect(QRectF(cell.left(), cell.top(), cell.width(), 3), theme.colors.info);
    const QColor line = withAlpha(theme.colors.border, 0.3);
    // Inside the cell, so the next cell's fill leaves them be.
    painter.fillRect(QRectF(cell.right() - 1, cell.top(), 1, cell.height()), line);
    painter.fillRect(QRectF(cell.left(), cell.bottom() - 1, cell.width(), 1), line);
    painter.setRenderHint(QPainter::Antialiasing, true);

    QFont font = painter.font();
    font.setPointSizeF(14);
    font.setWeight(isToday ? QFont::Bold : QFont::Medium);
    painter.setFont(font);
    // Outside the month wins over today: such a today has a dimmed number but keeps the bar and
    // the bold weight.
    painter.setPen(!inMonth ? theme.colors.textDisabled : isToday ? theme.colors.info : theme.scheme.onSurface);
    const QRectF number(cell.left() + 8, cell.top() + kCellInset, cell.width() - 16, kNumberLine);
    // Absolute: a right-to-left painter would mirror a plain AlignRight back to the left.
    painter.drawText(number, Qt::AlignVCenter | Qt::AlignAbsolute | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft),
                     QString::number(day.day()));

    // Paired with the restore below, so neither the clip nor a pill's font and pen carries into
    // the next cell.
    painter.save();
    const QRectF area = entryArea(index);
    painter.setClipRect(area.toAlignedRect());  // a whole-pixel clip stays a rectangle, not a path
    // A crowded day scrolls: only the pills in sight are drawn, as laying out their titles is the paint's cost.
    const std::vector<OrderEvent>& entries = entriesOf(index);
    const calendar_month::PillLayout layout = calendar_month::pillLayout(area.height(), int(entries.size()));
    // The same steps as in pillsOf; change both together, or clicks land on a pill other than the
    // one drawn.
    double y = area.top() - scroll_.value(index, 0);
    for (const OrderEvent& entry : entries) {
        const QRectF rect(area.left(), y, area.width(), layout.height);
        y += layout.height + calendar_month::kPillGap;
        if (rect.bottom() < area.top()) continue;
        if (rect.top() > area.bottom()) break;
        paintPill(painter, {rect, entry, layout.factor}, entry.id == hoveredPill_, toneOver(fill, theme.cardColor));
    }
    painter.restore();
}

void CalendarMonthView::paintPill(QPainter& painter, const PlacedPill& pill, bool hovered, const QColor& cellFill) const
{
    const QColor own = QColor::fromRgba(pill.entry.color);
    const double t = pill.factor;
    const QRectF body = pill.rect;
    const QColor fill = withAlpha(own, hovered ? 0.20 : 0.10);
    // The entry's hue, darkened or lightened until it reads on its pill (a light green on its tint did not).
    const QColor ground = toneOver(fill, cellFill);
    const QColor colour = readableTone(own, ground);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(body, 4, 4);
    // The insets shrink with the pill: 28 high loses 4 above and below and leaves 20, 18 high
    // loses 1 and leaves 16.
    const double hInset = calendar_month::lerp(5, 8, t);
    const double vInset = calendar_month::lerp(1, 4, t);
    QRectF inner = body.adjusted(hInset, vInset, -hInset, -vInset);

    const QFont durationFont = pillFont(calendar_month::lerp(9, 11, t), QFont::Normal, false);
    QString duration;
    if (inner.width() > 80 && pill.entry.durationMinutes.value_or(0) > 0) duration = pill.entry.formattedDuration();
    const Qt::Alignment side = isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
    if (!duration.isEmpty()) {
        const double w = QFontMetricsF(durationFont).horizontalAdvance(duration);
        // The duration takes the far end and the title what is left: with inner from 8 to 120 and
        // a text 30 wide, it stands at 90 to 120 and the title ends at 86.
        QRectF durationRect = inner;
        if (isRightToLeft()) {
            durationRect.setRight(inner.left() + w);
            inner.setLeft(durationRect.right() + 4);
        } else {
            durationRect.setLeft(inner.right() - w);
            inner.setRight(durationRect.left() - 4);
        }
        painter.setFont(durationFont);
        painter.setPen(readableTone(toneOver(withAlpha(colour, 0.7), ground), ground));
        TextLayoutCache::draw(&painter, durationRect.toAlignedRect(), pillTexts_.laidOut(&painter, duration).text,
                              Qt::AlignAbsolute | side);
    }
    const QFont titleFont = pillFont(calendar_month::lerp(10, 13, t), QFont::Medium, pill.entry.isCancelled);
    painter.setFont(titleFont);
    painter.setPen(colour);
    // Laid out once and kept: shaping every pill's title on each paint was most of a repaint.
    const QRect titleRect = inner.toRect();
    // A title is laid out in its own direction, so a cut Latin title ends in its ellipsis on an Arabic page
    // too ("Sales Ord…", not "…Sales Ord"); its place in the pill stays the page's.
    const Qt::LayoutDirection pageDirection = painter.layoutDirection();
    painter.setLayoutDirection(pill.entry.title.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    // Insets and duration can leave a narrow pill no width, so the layout is asked for at least 1.
    TextLayoutCache::draw(&painter, titleRect,
                          pillTexts_.laidOut(&painter, pill.entry.title, std::max(1, titleRect.width())).text,
                          Qt::AlignAbsolute | side);
    // Put back, or the next pill's duration would be drawn in this title's direction.
    painter.setLayoutDirection(pageDirection);
}

// Sizes follow the pill height, so resizing keeps asking for new ones; the limit empties the list
// before it grows without end. It is tested before adding, so the list may reach one above the
// limit.
QFont CalendarMonthView::pillFont(double pointSize, QFont::Weight weight, bool strikeOut) const
{
    if (pillFontsOf_ != font() || pillFonts_.size() > kMostPillFonts) {
        pillFonts_.clear();
        pillFontsOf_ = font();
    }
    for (const PillFont& f : pillFonts_)
        if (f.pointSize == pointSize && f.weight == weight && f.strikeOut == strikeOut) return f.font;
    QFont made = font();
    made.setPointSizeF(pointSize);
    made.setWeight(weight);
    made.setStrikeOut(strikeOut);
    pillFonts_.push_back({pointSize, weight, strikeOut, made});
    return made;
}

void CalendarMonthView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const int index = cellAt(event->position());
    if (index < 0) return;
    // The keyboard goes on from the clicked day, even one of a neighbouring month, and the month
    // shown does not turn.
    keyDay_ = days_[std::size_t(index)];
    keyPill_ = -1;
    // Scrolled pills reach past the clipped area, so a click on the day's number must not open
    // one. Gaps and free space fall through to adding a task.
    if (entryArea(index).contains(event->position()))
        for (const PlacedPill& pill : pillsOf(index))
            if (pill.rect.contains(event->position())) {
                emit entryActivated(pill.entry);
                return;
            }
    emit addTaskRequested(days_[std::size_t(index)]);
}

void CalendarMonthView::mouseMoveEvent(QMouseEvent* event)
{
    const int index = cellAt(event->position());
    QString pillId;
    if (index >= 0 && entryArea(index).contains(event->position()))
        for (const PlacedPill& pill : pillsOf(index))
            if (pill.rect.contains(event->position())) pillId = pill.entry.id;
    if (index != hoveredCell_ || pillId != hoveredPill_) {
        hoveredCell_ = index;
        hoveredPill_ = pillId;
        update();
    }
}

void CalendarMonthView::leaveEvent(QEvent*)
{
    hoveredCell_ = -1;
    hoveredPill_.clear();
    update();
}

void CalendarMonthView::wheelEvent(QWheelEvent* event)
{
    const int index = cellAt(event->position());
    const calendar_month::PillLayout layout = index >= 0 ? pillLayoutOf(index) : calendar_month::PillLayout{};
    if (!layout.scrolls) return QWidget::wheelEvent(event);
    const int count = int(entriesOf(index).size());
    // No gap follows the last pill: 6 pills at 18 take 6 * 20 - 2 = 118, and in an area of 66 the
    // limit is 52.
    const double content = count * (layout.height + calendar_month::kPillGap) - calendar_month::kPillGap;
    const double limit = std::max(0.0, content - entryArea(index).height());
    // A usual wheel notch is 120, so it moves 30. Turning down gives a negative delta, which
    // raises the offset: 0, 30, then held at 52.
    scroll_[index] = std::clamp(scroll_.value(index, 0) - event->angleDelta().y() / 4.0, 0.0, limit);
    update();
}

int CalendarMonthView::indexOf(const QDate& day) const
{
    const auto at = std::find(days_.begin(), days_.end(), day);
    return at == days_.end() ? -1 : int(at - days_.begin());
}

void CalendarMonthView::keyTo(const QDate& day)
{
    if (!day.isValid()) return;
    keyPill_ = -1;
    // From 30 April, forward goes to 1 May: that day may already be in the grid, yet the month
    // turns so that the keyed day belongs to it.
    const bool otherMonth = day.year() != month_.year() || day.month() != month_.month();
    // Set before setMonth, which keeps a keyed day inside the new month and would otherwise choose
    // today or the first.
    keyDay_ = day;
    if (otherMonth) {
        setMonth(day);
        emit monthChanged(month_);
    }
    update();
}

void CalendarMonthView::showKeyPill()
{
    const int index = indexOf(keyDay_);
    if (index < 0 || keyPill_ < 0 || !pillLayoutOf(index).scrolls) return update();
    const std::vector<PlacedPill> pills = pillsOf(index);
    if (keyPill_ >= int(pills.size())) return update();
    const QRectF area = entryArea(index);
    const QRectF pill = pills[std::size_t(keyPill_)].rect;
    // Pill rectangles already include the offset, so the overshoot is added to it: in an area from
    // 30 to 96 the fourth pill ends at 108 and moves the offset from 0 to 12.
    double offset = scroll_.value(index, 0);
    if (pill.top() < area.top()) offset -= area.top() - pill.top();
    else if (pill.bottom() > area.bottom()) offset += pill.bottom() - area.bottom();
    scroll_[index] = std::max(0.0, offset);
    update();
}

void CalendarMonthView::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is let through so that its arrows and Enter work; keys with Shift, Ctrl or
    // Alt go to the base class.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return QWidget::keyPressEvent(event);
    const int forward = isRightToLeft() ? Qt::Key_Left : Qt::Key_Right;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: return keyTo(keyDay_.addDays(event->key() == forward ? 1 : -1));
    case Qt::Key_Up: return keyUp();
    case Qt::Key_Down: return keyDown();
    // addMonths cuts the day to the month's length: 31 March becomes 28 or 29 February, and paging
    // forward again gives that day in March, not the 31st.
    case Qt::Key_PageUp: return keyTo(keyDay_.addMonths(-1));
    case Qt::Key_PageDown: return keyTo(keyDay_.addMonths(1));
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const std::vector<OrderEvent>& entries = entriesOf(indexOf(keyDay_));
        if (keyPill_ >= 0 && keyPill_ < int(entries.size())) emit entryActivated(entries[std::size_t(keyPill_)]);
        else emit addTaskRequested(keyDay_);
        return;
    }
    case Qt::Key_Escape:
        if (keyPill_ < 0) return QWidget::keyPressEvent(event);
        keyPill_ = -1;  // back from the pills to their day
        return update();
    default: return QWidget::keyPressEvent(event);
    }
}

// Down goes through the keyed day's pills, then on to the same weekday a week later; Up comes back the
// same way, into the last pill of the day above. Tab leaves the grid.
void CalendarMonthView::keyDown()
{
    // -1 counts as the step before the first pill, so with two pills Down goes -1, 0, 1 and then
    // to the next week.
    if (keyPill_ + 1 < int(entriesOf(indexOf(keyDay_)).size())) {
        ++keyPill_;
        return showKeyPill();
    }
    keyTo(keyDay_.addDays(7));
}

void CalendarMonthView::keyUp()
{
    if (keyPill_ >= 0) {
        // From pill 0 this gives -1, the day itself; a further Up leaves for the week before.
        --keyPill_;
        return showKeyPill();
    }
    keyTo(keyDay_.addDays(-7));
    // Comes after keyTo, which resets keyPill_ and may rebuild the grid the index is looked up in.
    // An empty day gives 0 - 1 = -1, the day itself.
    keyPill_ = int(entriesOf(indexOf(keyDay_)).size()) - 1;
    showKeyPill();
}

void CalendarMonthView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The ring is painted just while the view has focus, so gaining it needs a repaint, as losing
    // it does below.
    update();
}

void CalendarMonthView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace orvo
