#include "app/features/nursery/pages/attendance_event_list_model.h"

#include <algorithm>

namespace orvo {

bool eventPassesFilter(const AttendanceEvent& event, const AttendanceEventFilter& filter)
{
    if (filter.type == QLatin1String("recurring") && event.eventType != EventType::recurring) return false;
    if (filter.type == QLatin1String("one_time") && event.eventType != EventType::oneTime) return false;
    if (filter.subjectEventIds && (!event.id || !filter.subjectEventIds->contains(*event.id))) return false;
    if (filter.search.isEmpty()) return true;
    const QString query = filter.search.toLower();
    return event.name.toLower().contains(query) || (event.description && event.description->toLower().contains(query));
}

std::vector<AttendanceEvent> filterAttendanceEvents(const std::vector<AttendanceEvent>& events,
                                                    const AttendanceEventFilter& filter)
{
    std::vector<AttendanceEvent> kept;
    std::copy_if(events.begin(), events.end(), std::back_inserter(kept),
                 [&filter](const AttendanceEvent& e) { return eventPassesFilter(e, filter); });
    return kept;
}

AttendanceEventListModel::AttendanceEventListModel(QObject* parent) : QAbstractListModel(parent) {}

void AttendanceEventListModel::setEvents(std::vector<AttendanceEvent> events)
{
    beginResetModel();
    events_ = std::move(events);
    displayed_ = kFirstPage;
    endResetModel();
}

const AttendanceEvent* AttendanceEventListModel::eventAt(int row) const
{
    if (row < 0 || row >= cardRows()) return nullptr;
    return &events_[std::size_t(row)];
}

int AttendanceEventListModel::cardRows() const { return std::min(displayed_, int(events_.size())); }

int AttendanceEventListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return cardRows() + (int(events_.size()) > displayed_ ? 1 : 0);
}

QVariant AttendanceEventListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const AttendanceEvent* e = eventAt(index.row());
    if (role == progressRole) return e == nullptr;
    if (e && role == Qt::DisplayRole) return e->name;
    return {};
}

bool AttendanceEventListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && displayed_ < int(events_.size());
}

void AttendanceEventListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    const int before = cardRows();
    const int after = std::min(displayed_ + kPageStep, int(events_.size()));
    const bool progressStays = int(events_.size()) > after;
    // The progress row becomes a card; the new cards follow it.
    displayed_ = after;
    if (after > before + 1 || progressStays) {
        beginInsertRows({}, before + 1, after - (progressStays ? 0 : 1));
        endInsertRows();
    }
    emit dataChanged(index(before), index(before));
}

}  // namespace orvo
