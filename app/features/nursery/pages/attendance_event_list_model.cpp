/*
 * Decides which attendance events pass the chosen filters and offers the survivors to a list view
 * in pages. The filtering functions are independent of the model; the caller filters first and
 * then hands the result to setEvents.
 */
#include "app/features/nursery/pages/attendance_event_list_model.h"

#include <algorithm>

namespace orvo {

bool eventPassesFilter(const AttendanceEvent& event, const AttendanceEventFilter& filter)
{
    if (filter.type == QLatin1String("recurring") && event.eventType != EventType::recurring) return false;
    if (filter.type == QLatin1String("one_time") && event.eventType != EventType::oneTime) return false;
    // An event without an id cannot be linked to a subject and is left out. A set that is present
    // but empty keeps nothing.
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

AttendanceEventListModel::AttendanceEventListModel(QObject* parent) : PagedCardListModel(parent) {}

void AttendanceEventListModel::setEvents(std::vector<AttendanceEvent> events)
{
    beginResetModel();
    events_ = std::move(events);
    // Runs after the new events are stored, because paging depends on loadedCount, and inside the
    // reset, so views never see old rows with new data.
    showFirstPage();
    endResetModel();
}

const AttendanceEvent* AttendanceEventListModel::eventAt(int row) const
{
    if (row < 0 || row >= cardRows()) return nullptr;
    // The pointer holds until the next setEvents.
    return &events_[std::size_t(row)];
}

QVariant AttendanceEventListModel::cardData(int row, int role) const
{
    // Does no range check of its own: the row must be a card's.
    if (role == Qt::DisplayRole) return events_[std::size_t(row)].name;
    return {};
}

}  // namespace orvo
