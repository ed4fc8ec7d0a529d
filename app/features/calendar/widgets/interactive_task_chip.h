// The block that stands for one item in the day and week time-slot views:
// paints the item (colour by state, title, length, assignees), is tapped,
// dragged to another slot (a TaskDragData payload) and, when its end is in
// view, stretched at its grip (or by a vertical drag on a narrow chip) with
// a tooltip that shows the length. It changes no data: every outcome goes
// to its callbacks. The compact variant serves the week view. UI thread;
// owned by the view's canvas.
#pragma once

#include "app/features/calendar/models/task.h"
#include "app/features/calendar/models/time_slot.h"
#include "app/features/calendar/widgets/task_drag_data.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QTimer;
class QVariantAnimation;

namespace orvo {

struct TaskChipConfig {
    Task task;
    QDate day;
    TimeSlot timeSlot;
    bool startsInView = true;
    bool endsInView = true;
    bool isHighlighted = false;
    int durationMinutes = 30;
};

struct TaskChipCallbacks {
    std::function<void()> onTap;
    std::function<void(const TaskDragData&)> onDragStarted;
    std::function<void()> onDragEnd;
    std::function<void(int)> onResizeUpdate;
    std::function<void(int)> onResizeEnd;
};

class InteractiveTaskChip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 400;

    InteractiveTaskChip(TaskChipConfig config, TaskChipCallbacks callbacks, QWidget* parent = nullptr);
    ~InteractiveTaskChip() override;

    // The view's rebuild with new values: the pulse follows the highlight, a
    // new length is taken unless a resize runs.
    void setConfig(TaskChipConfig config);
    [[nodiscard]] const TaskChipConfig& config() const { return config_; }
    [[nodiscard]] bool isCompact() const { return compact_; }

    [[nodiscard]] QColor chipColor() const;
    [[nodiscard]] double titleFontSize() const;
    [[nodiscard]] bool showsGripBar() const;
    [[nodiscard]] bool usesGestureMode() const;
    [[nodiscard]] bool isResizing() const { return resizing_; }
    [[nodiscard]] bool isDragging() const { return dragging_; }
    [[nodiscard]] bool isPulsing() const;
    [[nodiscard]] int displayDuration() const { return resizing_ ? tempDuration_ : config_.durationMinutes; }
    // The duration tooltip's text, empty while none is shown.
    [[nodiscard]] QString tooltipText() const;
    // The grip strip, empty when the chip has none.
    [[nodiscard]] QRect gripRect() const;

    // A new payload for a move drag of this chip.
    [[nodiscard]] std::unique_ptr<TaskDragMimeData> makeDragData() const;

    // Resize by global vertical pointer positions (the mouse handlers use these).
    void handleResizeStart(double globalY);
    void handleResizeUpdate(double globalY);
    void handleResizeEnd();

protected:
    InteractiveTaskChip(TaskChipConfig config, TaskChipCallbacks callbacks, bool compact, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    // Enter or Space opens the item, as a tap does.
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void startMoveDrag(const QPoint& grabOffset);
    void showDurationTooltip(int minutes);
    void hideTooltip();
    void updatePulse(bool wasHighlighted);
    void updateCursor(const QPoint& pos);
    [[nodiscard]] QPainterPath chipPath(const QRectF& r) const;
    void paintContent(QPainter& p, const QRectF& area, const QColor& colour) const;
    void paintCompactContent(QPainter& p, const QRectF& area, const QColor& colour) const;
    void paintGrip(QPainter& p, const QColor& colour) const;

    TaskChipConfig config_;
    TaskChipCallbacks callbacks_;
    bool compact_ = false;
    bool hovered_ = false;
    bool gripHovered_ = false;
    bool dragging_ = false;
    bool resizing_ = false;
    bool pressed_ = false;
    bool longPressed_ = false;
    QPoint pressPos_;
    double pressGlobalY_ = 0;
    double resizeStartY_ = 0;
    int resizeStartDuration_ = 0;
    int tempDuration_ = 0;
    double pulse_ = 0;
    QVariantAnimation* pulseAnimation_ = nullptr;
    QTimer* longPress_ = nullptr;
    std::unique_ptr<QLabel> tooltip_;
};

class CompactInteractiveTaskChip : public InteractiveTaskChip {
    Q_OBJECT
public:
    CompactInteractiveTaskChip(TaskChipConfig config, TaskChipCallbacks callbacks, QWidget* parent = nullptr)
        : InteractiveTaskChip(std::move(config), std::move(callbacks), true, parent)
    {
    }
};

}  // namespace orvo
