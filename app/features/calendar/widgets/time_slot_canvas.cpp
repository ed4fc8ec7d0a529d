/*
 * Paints the time labels and slot cells of a calendar grid and turns mouse, drag and keyboard
 * input into calls on its TimeSlotCanvasView. It stores no calendar data: days, slots, geometry
 * and the clock are asked of the view at each paint or event, and a cell is a (column, slot) pair
 * of indexes into the view's two lists. Three such marks are kept, the hovered cell, the drop
 * target and the keyboard's cell; pointer positions become pairs through cellAt, key presses
 * through keyTo. A tap, an Enter or a drop looks its pair up in those lists and hands the day and
 * slot to the view.
 */
#include "app/features/calendar/widgets/time_slot_canvas.h"

#include "app/features/calendar/widgets/task_drag_data.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/widgets/focus_ring.h"
#include "app/widgets/material_icons.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace orvo {

namespace {

QColor alpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

// The view is told by its slot height alone, so another geometry with the day preset's height
// would be painted as a day too.
bool isDay(const TimeSlotGeometry& g)
{
    return g.slotHeight == TimeSlotGeometry::day.slotHeight;
}

}  // namespace

// Keeps a reference to the view and calls it from nearly every handler, so the view has to outlive
// any event that still reaches the canvas.
TimeSlotCanvas::TimeSlotCanvas(TimeSlotCanvasView& view, QWidget* parent) : QWidget(parent), view_(view)
{
    setObjectName(QStringLiteral("timeSlotCanvas"));
    // Without tracking, move events come only while a button is held, and the hovered cell would
    // not follow the pointer.
    setMouseTracking(true);
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    // Keys of its own: taken as one button, Enter added a task at whatever slot lay in its middle.
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::setDrawsOwnFocus(this);
    setAccessibleName(inProgramLanguage("Time slots", "الفترات الزمنية"));
}

// The label column lies on the side where reading starts: 760 wide with 60 for labels, it covers x
// 0 to 59, or 700 to 759 right to left.
QRect TimeSlotCanvas::labelRect() const
{
    const int w = view_.geometry().labelWidth;
    return isRightToLeft() ? QRect(width() - w, 0, w, height()) : QRect(0, 0, w, height());
}

// Both edges are computed from the fractional share and then cut to whole pixels, so one column's
// right edge is the next one's left and no gap opens. With width 765, labels 60 and 7 days the
// share is 100.71: column 0 runs from 60 to 160 and column 1 starts at 160. The std::max avoids a
// division by zero when there are no days.
QRect TimeSlotCanvas::columnRect(int column) const
{
    const int columns = int(view_.days().size());
    const double share = double(width() - view_.geometry().labelWidth) / std::max(columns, 1);
    const int left = int(view_.geometry().labelWidth + column * share);
    const int right = int(view_.geometry().labelWidth + (column + 1) * share);
    // Mirrored about the canvas's middle, so column 0 lies at the right beside the labels.
    if (isRightToLeft()) return QRect(width() - right, 0, right - left, height());
    return QRect(left, 0, right - left, height());
}

std::optional<std::pair<int, int>> TimeSlotCanvas::cellAt(const QPoint& pos) const
{
    // Division cuts towards zero, so y = -5 would give slot 0; the test for a negative y below is
    // what rejects it.
    const int slot = pos.y() / view_.geometry().slotHeight;
    if (pos.y() < 0 || slot >= int(view_.timeSlots().size())) return std::nullopt;
    // Asks columnRect instead of dividing by the share, so hits agree with the painted pixels; a
    // point over the labels matches no column.
    for (int c = 0; c < int(view_.days().size()); ++c)
        if (columnRect(c).contains(pos)) return std::make_pair(c, slot);
    return std::nullopt;
}

void TimeSlotCanvas::updateCell(const std::optional<std::pair<int, int>>& cell)
{
    // Only the cell whose fill changes is painted again, not the whole week.
    if (cell) update(view_.cellRect(cell->first, cell->second));
}

void TimeSlotCanvas::paintEvent(QPaintEvent* event)
{
    // Kept for paintColumn, which skips cells outside it, so it must be set before the columns are
    // painted.
    paintRect_ = event->rect();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const ThemeData& theme = AppTheme::current();
    p.fillRect(rect(), theme.isDark() ? theme.cardColor : QColor(Qt::white));
    // Columns, then labels, then the focus ring: each may paint over what came before, and the
    // ring has to stay uncovered.
    for (int c = 0; c < int(view_.days().size()); ++c) paintColumn(p, c);
    paintLabels(p);
    if (hasFocus() && keyed_)
        FocusRing::paintCurrentItem(p, view_.cellRect(keyed_->first, keyed_->second),
                                    {theme.isDark() ? theme.cardColor : QColor(Qt::white), theme.scheme.primary});
}

void TimeSlotCanvas::paintColumn(QPainter& p, int column) const
{
    const ThemeData& theme = AppTheme::current();
    const TimeSlotGeometry& g = view_.geometry();
    const QRect col = columnRect(column);
    const QDate day = view_.days()[std::size_t(column)];
    const QDateTime now = view_.now();
    const bool dayView = isDay(g);
    const auto& gridSlots = view_.timeSlots();
    if (!col.intersects(paintRect_)) return;
    // Only rows touching the repainted area are drawn: with 60 px slots and an area from y 130 to
    // 250 those are slots 2 to 4. The upper limit keeps the index inside the list when the canvas
    // is taller than its slots.
    const int first = std::max(0, paintRect_.top() / g.slotHeight);
    const int last = std::min(int(gridSlots.size()) - 1, paintRect_.bottom() / g.slotHeight);
    for (int i = first; i <= last; ++i) {
        const QRect cell(col.left(), i * g.slotHeight, col.width(), g.slotHeight);
        const bool current = TimeSlotLayout::isCurrentSlot(day, gridSlots[std::size_t(i)], now);
        const auto here = std::make_pair(column, i);
        // One fill per cell, the first that applies: drop target, then hover, then current slot.
        // The grid lines follow the fill so that it does not cover them.
        if (dragOver_ == here) {
            p.fillRect(cell, alpha(theme.colors.info, 0.20));
        } else if (hovered_ == here) {
            p.fillRect(cell, alpha(theme.scheme.primary, 0.08));
            if (dayView) {
                // An add-circle icon, 8 px, then the hint.
                QFont f = font();
                f.setPixelSize(12);
                p.setFont(f);
                const QString hint = QStringLiteral("Add task");
                const int w = 20 + 8 + p.fontMetrics().horizontalAdvance(hint);
                // Icon and words are centred as one block; the text starts at x + 28, past the 20
                // px icon and the 8 px gap.
                const int x = cell.center().x() - w / 2;
                p.drawPixmap(x, cell.center().y() - 10, MaterialIcons::pixmap(0xe148, theme.scheme.primary, 20));
                p.setPen(theme.scheme.primary);
                p.drawText(QRect(x + 28, cell.top(), w, cell.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute, hint);
            }
        } else if (current) {
            p.fillRect(cell, alpha(theme.scheme.primary, dayView ? 0.05 : 0.03));
        }
        if (dayView) {
            p.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), alpha(theme.colors.divider, 0.3 * 3));
            // QRect::right() is the last pixel inside the cell, so a 2 px line starts one pixel
            // before it; the 1 px line of the other view starts on it.
            const int edge = isRightToLeft() ? cell.right() - 1 : cell.left();
            p.fillRect(QRect(edge, cell.top(), 2, cell.height()),
                       current ? theme.scheme.primary : alpha(theme.colors.divider, 0.9));
        } else {
            const QColor line = alpha(theme.colors.outline, 0.3 * 2);
            const int edge = isRightToLeft() ? cell.right() : cell.left();
            p.fillRect(QRect(edge, cell.top(), 1, cell.height()), line);
            // The first slot gets no line above it, as nothing lies there to divide it from.
            if (i > 0) p.fillRect(QRect(cell.left(), cell.top(), cell.width(), 1), line);
        }
    }
}

void TimeSlotCanvas::paintLabels(QPainter& p) const
{
    const ThemeData& theme = AppTheme::current();
    const TimeSlotGeometry& g = view_.geometry();
    const QRect labels = labelRect();
    const bool dayView = isDay(g);
    const auto& gridSlots = view_.timeSlots();
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < int(gridSlots.size()); ++i) {
        const TimeSlot& slot = gridSlots[std::size_t(i)];
        const int top = i * g.slotHeight;
        // Absolute: the painter would mirror a plain left or right in a right-to-left layout.
        const Qt::Alignment align = (isRightToLeft() ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter | Qt::AlignAbsolute;
        // Only the horizontal extent of this rectangle is used, hence the zero height. The 8 px
        // are left free on the side facing the day columns.
        const QRect text = isRightToLeft() ? QRect(labels.left() + 8, 0, labels.width() - 8, 0)
                                           : QRect(labels.left(), 0, labels.width() - 8, 0);
        if (dayView) {
            const bool current = view_.days().size() == 1 &&
                                 TimeSlotLayout::isCurrentSlot(view_.days().front(), slot, view_.now());
            QFont f = font();
            f.setPixelSize(11);
            f.setWeight(QFont::DemiBold);
            p.setFont(f);
            const int w = p.fontMetrics().horizontalAdvance(slot.formattedStart()) + 8;
            // The label straddles the slot's upper edge, so a plate in the page colour lies behind
            // it, from top - 8 for 16 px. Slot 0 has no plate, and its text is held at y 0 by the
            // std::max below, or its upper half would fall outside the canvas.
            const QRect plate = isRightToLeft() ? QRect(text.left() - 4, top - 9 + 1, w, 16)
                                                : QRect(text.right() - w + 4, top - 9 + 1, w, 16);
            p.setPen(Qt::NoPen);
            p.setBrush(theme.pageBackground);
            if (top > 0) p.drawRoundedRect(plate, 3, 3);
            p.setPen(current ? theme.scheme.primary : theme.colors.textHint);
            p.drawText(QRect(text.left(), std::max(0, top - 9), text.width(), 18), align, slot.formattedStart());
            QFont small = font();
            small.setPixelSize(9);
            p.setFont(small);
            p.setPen(theme.colors.textSecondary);
            p.drawText(QRect(text.left(), top + 35 - 6, text.width(), 14), align,
                       TimeSlot::clockText(slot.startMinutes + 15));
        } else {
            QFont f = font();
            f.setPixelSize(11);
            p.setFont(f);
            p.setPen(theme.colors.textHint);
            p.drawText(QRect(text.left(), top + 2, text.width(), 14), align | Qt::AlignTop, slot.formattedStart());
            if (i > 0) p.fillRect(QRect(labels.left(), top, labels.width(), 1), alpha(theme.colors.outline, 0.6));
        }
    }
}

// Leaving early when the cell is the same keeps pointer moves inside one cell from causing
// repaints. update() only queues the painting, so both cells are drawn with the mark's new value.
void TimeSlotCanvas::moveMark(std::optional<std::pair<int, int>>& mark, const std::optional<std::pair<int, int>>& cell)
{
    if (cell == mark) return;
    updateCell(mark);
    mark = cell;
    updateCell(mark);
}

void TimeSlotCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // Over the labels this is empty, which clears the hover mark.
    const auto cell = cellAt(event->position().toPoint());
    moveMark(hovered_, cell);
}

void TimeSlotCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) pressAt_ = event->position().toPoint();
}

void TimeSlotCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    const auto start = pressAt_;
    // The press is forgotten on any button's release, so a right click in the middle of a left
    // press cancels the tap.
    pressAt_.reset();
    if (event->button() != Qt::LeftButton || !start) return;
    // The distance is the sum of both axes: a slip of (5, 3) makes 8 and still counts as a tap,
    // (5, 4) does not.
    if ((event->position().toPoint() - *start).manhattanLength() > 8) return;
    // The cell under the press counts, not the one under the release, so a small slip over a
    // border adds the task where the user aimed.
    const auto cell = cellAt(*start);
    if (!cell) return;
    // Day and slot are copies, so they stay valid if the call makes the view rebuild its lists.
    const QDate day = view_.days()[std::size_t(cell->first)];
    const TimeSlot slot = view_.timeSlots()[std::size_t(cell->second)];
    view_.createTaskAtSlot(day, slot);
}

void TimeSlotCanvas::leaveEvent(QEvent*)
{
    hovered_.reset();
    update();
}

void TimeSlotCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    // An ignored enter event also stops the move events of this drag, so foreign data never marks
    // a cell.
    if (!TaskDragMimeData::from(event->mimeData())) return event->ignore();
    event->acceptProposedAction();
}

void TimeSlotCanvas::dragMoveEvent(QDragMoveEvent* event)
{
    const auto cell = cellAt(event->position().toPoint());
    moveMark(dragOver_, cell);
    // Decided anew at each position: over the labels the drop is refused, back over a cell it is
    // accepted again.
    if (cell && TaskDragMimeData::from(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TimeSlotCanvas::dragLeaveEvent(QDragLeaveEvent*)
{
    dragOver_.reset();
    update();
}

void TimeSlotCanvas::dropEvent(QDropEvent* event)
{
    // A drop is not followed by a leave event, so the mark must be cleared here, also when the
    // drop is refused below.
    dragOver_.reset();
    update();
    const TaskDragData* payload = TaskDragMimeData::from(event->mimeData());
    const auto cell = cellAt(event->position().toPoint());
    if (!payload || !cell) return event->ignore();
    event->acceptProposedAction();
    // Stored once the drag has ended: the reload may replace the dragged chip.
    const TaskDragData data = *payload;
    const QDate day = view_.days()[std::size_t(cell->first)];
    const TimeSlot slot = view_.timeSlots()[std::size_t(cell->second)];
    // The canvas is the timer's context: if it is destroyed first, the call is dropped and the
    // view pointer is not used.
    QTimer::singleShot(0, this, [view = &view_, data, day, slot] { view->handleTaskDrop(data, day, slot); });
}

void TimeSlotCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    view_.canvasResized();
}

void TimeSlotCanvas::keyTo(int column, int slot)
{
    const int columns = int(view_.days().size());
    const int slotCount = int(view_.timeSlots().size());
    // With an empty grid the mark stays as it was; the clamp below needs an upper limit of at
    // least 0.
    if (columns == 0 || slotCount == 0) return;
    updateCell(keyed_);
    keyed_ = std::make_pair(std::clamp(column, 0, columns - 1), std::clamp(slot, 0, slotCount - 1));
    updateCell(keyed_);
    const QRect cell = view_.cellRect(keyed_->first, keyed_->second);
    // Looks upwards for the nearest scroll area whose content holds the canvas; without one the
    // cell moves and nothing scrolls.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(this)) continue;
        QScrollBar* bar = area->verticalScrollBar();
        const int top = mapTo(area->widget(), cell.topLeft()).y();
        const int seen = area->viewport()->height();
        // Scrolls no further than needed: a 60 px cell at y 600 in a 400 px viewport at offset 0
        // gives 660 - 400 = 260, which puts it at the lower edge.
        if (top < bar->value()) bar->setValue(top);
        else if (top + cell.height() > bar->value() + seen) bar->setValue(top + cell.height() - seen);
        break;
    }
}

void TimeSlotCanvas::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is let through so that keypad arrows and Enter work; with any other modifier
    // the key goes to the base class, which leaves it to the parents.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !keyed_) return QWidget::keyPressEvent(event);
    const auto [column, slot] = *keyed_;
    const int forward = isRightToLeft() ? Qt::Key_Left : Qt::Key_Right;
    switch (event->key()) {
    // Steps past an edge are passed on as they are, since keyTo clamps them and the cursor stops
    // there.
    case Qt::Key_Up: return keyTo(column, slot - 1);
    case Qt::Key_Down: return keyTo(column, slot + 1);
    case Qt::Key_Left:
    case Qt::Key_Right: return keyTo(column + (event->key() == forward ? 1 : -1), slot);
    case Qt::Key_Home: return keyTo(column, 0);
    case Qt::Key_End: return keyTo(column, int(view_.timeSlots().size()) - 1);
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return view_.createTaskAtSlot(view_.days()[std::size_t(column)], view_.timeSlots()[std::size_t(slot)]);
    default: return QWidget::keyPressEvent(event);
    }
}

void TimeSlotCanvas::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    const int columns = int(view_.days().size());
    const int slotCount = int(view_.timeSlots().size());
    // A cell from an earlier focus is taken up again if it still lies in the grid, and keyTo also
    // scrolls it back into sight.
    if (keyed_ && keyed_->first < columns && keyed_->second < slotCount) return keyTo(keyed_->first, keyed_->second);
    // The keys start on today's column (else the first) at the first slot in sight.
    const auto today = std::find(view_.days().begin(), view_.days().end(), view_.now().date());
    const int column = today == view_.days().end() ? 0 : int(today - view_.days().begin());
    // Rounded up, so a slot cut off at the top is passed over: with 60 px slots and the visible
    // part starting at y 130, (130 + 59) / 60 gives slot 3, which starts at 180.
    const int top = visibleRegion().boundingRect().top();
    const int height = std::max(1, view_.geometry().slotHeight);
    keyTo(column, (top + height - 1) / height);
}

void TimeSlotCanvas::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Without asking the view: the focus also leaves while the view is being destroyed.
    update();
}

}  // namespace orvo
