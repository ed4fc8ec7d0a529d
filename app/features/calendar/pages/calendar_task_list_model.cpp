/*
 * Flattens calendar groups into a single list of header and entry rows and serves it to a Qt view.
 * The row table holds positions into the stored groups, not copies, so setGroups replaces both
 * inside one model reset. Lookups by row, by id and by role then go through that pair. A pointer
 * from entryAt points into the stored groups and must not be kept past the next setGroups.
 */
#include "app/features/calendar/pages/calendar_task_list_model.h"

#include <QColor>
#include <QFont>

#include <algorithm>

namespace orvo {

void CalendarTaskListModel::setGroups(std::vector<CalendarEntryGroup> groups, int shownRows)
{
    beginResetModel();
    groups_ = std::move(groups);
    rows_ = calendar_groups::rows(groups_);
    totalRows_ = int(rows_.size());
    // The full count has to be taken before this cut, since hasMore compares the two. With 120
    // rows, shownRows 50 keeps 50, 500 keeps 120 and -3 keeps none.
    rows_.resize(std::size_t(std::clamp(shownRows, 0, totalRows_)));
    endResetModel();
}

int CalendarTaskListModel::entryCount() const
{
    int count = 0;
    for (const CalendarListRow& row : rows_) count += row.isHeader ? 0 : 1;
    return count;
}

const OrderEvent* CalendarTaskListModel::entryAt(int row) const
{
    if (row < 0 || row >= int(rows_.size()) || rows_[std::size_t(row)].isHeader) return nullptr;
    const CalendarListRow& r = rows_[std::size_t(row)];
    return &groups_[std::size_t(r.group)].entries[std::size_t(r.entry)];
}

QModelIndex CalendarTaskListModel::indexOf(const QString& entryId) const
{
    for (int row = 0; row < int(rows_.size()); ++row)
        if (const OrderEvent* entry = entryAt(row); entry && entry->id == entryId) return index(row);
    return {};
}

int CalendarTaskListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent has no children because the list is flat. With 50 of 120 rows kept this
    // returns 51, and row 50 is the progress row.
    return parent.isValid() ? 0 : int(rows_.size()) + (hasMore() ? 1 : 0);
}

QVariant CalendarTaskListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    // The progress row has no element in rows_, so it must be answered here, before the lookups
    // below index past the end.
    if (index.row() == int(rows_.size())) {
        if (role == IsProgressRole) return true;
        if (role == IsHeaderRole) return false;
        return {};
    }
    if (role == IsProgressRole) return false;
    const CalendarListRow& row = rows_[std::size_t(index.row())];
    const CalendarEntryGroup& group = groups_[std::size_t(row.group)];
    if (role == IsHeaderRole) return row.isHeader;
    if (row.isHeader) {
        if (role == GroupNameRole) return group.name;
        if (role == GroupSizeRole) return int(group.entries.size());
        if (role == Qt::DisplayRole) return QStringLiteral("%1 (%2)").arg(group.name).arg(group.entries.size());
        if (role == Qt::FontRole) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    }
    const OrderEvent& entry = group.entries[std::size_t(row.entry)];
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("%1\n%2").arg(entry.title, entry.dateTime.toString(QStringLiteral("ddd d MMM, HH:mm")));
    case Qt::ForegroundRole: return QColor::fromRgba(entry.color);
    case EntryIdRole: return entry.id;
    default: return {};
    }
}

}  // namespace orvo
