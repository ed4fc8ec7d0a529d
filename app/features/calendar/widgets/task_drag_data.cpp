#include "app/features/calendar/widgets/task_drag_data.h"

namespace orvo {

TaskDragMimeData::TaskDragMimeData(TaskDragData data) : data_(std::move(data))
{
    // "<category>:<id>" so a target outside this process at least sees what it is.
    setData(QLatin1String(kFormat),
            (data_.task.category.value_or(QStringLiteral("task")) + QLatin1Char(':') + QString::number(data_.task.id))
                .toUtf8());
}

const TaskDragData* TaskDragMimeData::from(const QMimeData* mime)
{
    const auto* own = qobject_cast<const TaskDragMimeData*>(mime);
    return own ? &own->data_ : nullptr;
}

}  // namespace orvo
