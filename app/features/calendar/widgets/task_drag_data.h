// The payload of a task chip's move drag: the dragged item (a task, or the
// task item of a scheduled order). Carried inside the process as the drag's
// MIME data; its format names the item so other targets can tell it apart.
#pragma once

#include "app/features/calendar/models/task.h"

#include <QMimeData>

namespace orvo {

struct TaskDragData {
    Task task;
};

class TaskDragMimeData : public QMimeData {
    Q_OBJECT
public:
    static constexpr char kFormat[] = "application/x-orvo-task-item";

    explicit TaskDragMimeData(TaskDragData data);
    [[nodiscard]] const TaskDragData& payload() const { return data_; }
    // The payload of a drag's data, none for any other drag.
    [[nodiscard]] static const TaskDragData* from(const QMimeData* mime);

private:
    TaskDragData data_;
};

}  // namespace orvo
