// The scrolling block of a time-slot view: paints the time labels and the
// slot cells of every day column (current slot, hover, drag-over), takes
// dropped items and taps on empty cells, and holds the item chips. By keys
// the arrows move a cell cursor (days mirrored right to left) and Enter adds
// a task there, as a tap does. Internal to TimeSlotGridView, which owns it.
// UI thread.
#pragma once

#include "app/features/calendar/models/time_slot.h"
#include "app/features/calendar/models/time_slot_layout.h"

#include <QDate>
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

namespace orvo {

struct TaskDragData;

// What the canvas paints and hands back: the view that owns it.
class TimeSlotCanvasView {
public:
    [[nodiscard]] virtual const TimeSlotGeometry& geometry() const = 0;
    [[nodiscard]] virtual const std::vector<QDate>& days() const = 0;
    [[nodiscard]] virtual const std::vector<TimeSlot>& timeSlots() const = 0;
    [[nodiscard]] virtual QDateTime now() const = 0;
    [[nodiscard]] virtual QRect cellRect(int column, int slot) const = 0;
    virtual void createTaskAtSlot(const QDate& day, const TimeSlot& slot) = 0;
    virtual void handleTaskDrop(const TaskDragData& payload, const QDate& day, const TimeSlot& slot) = 0;
    // The canvas took another size: what lies on it is laid out again.
    virtual void canvasResized() = 0;

protected:
    ~TimeSlotCanvasView() = default;
};

class TimeSlotCanvas : public QWidget {
public:
    explicit TimeSlotCanvas(TimeSlotCanvasView& view, QWidget* parent = nullptr);

    // Column and slot under a point, none outside the day columns.
    [[nodiscard]] std::optional<std::pair<int, int>> cellAt(const QPoint& pos) const;
    [[nodiscard]] QRect columnRect(int column) const;
    [[nodiscard]] QRect labelRect() const;
    [[nodiscard]] std::optional<std::pair<int, int>> hoveredCell() const { return hovered_; }
    [[nodiscard]] std::optional<std::pair<int, int>> dragOverCell() const { return dragOver_; }
    // The keyboard's cell (column, slot), none before the canvas first took the focus.
    [[nodiscard]] std::optional<std::pair<int, int>> keyedCell() const { return keyed_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Moves the keyboard's cell, kept inside the grid, and scrolls it into sight.
    void keyTo(int column, int slot);
    void updateCell(const std::optional<std::pair<int, int>>& cell);
    // Moves a mark (the hovered cell, the drop target) to `cell`, redrawing the cell it leaves and the one it takes.
    void moveMark(std::optional<std::pair<int, int>>& mark, const std::optional<std::pair<int, int>>& cell);
    void paintLabels(QPainter& p) const;
    void paintColumn(QPainter& p, int column) const;

    TimeSlotCanvasView& view_;
    std::optional<std::pair<int, int>> hovered_;
    std::optional<std::pair<int, int>> dragOver_;
    std::optional<std::pair<int, int>> keyed_;
    std::optional<QPoint> pressAt_;
    QRect paintRect_;
};

}  // namespace orvo
