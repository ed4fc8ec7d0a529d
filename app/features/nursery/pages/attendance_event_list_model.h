// The events the attendance events page lists: the loaded events kept by the
// type, subject and search filters (a pure function), paged as
// PagedCardListModel pages. UI thread; owned by the events page.
#pragma once

#include "app/features/nursery/models/attendance_event.h"
#include "app/features/nursery/pages/paged_card_list_model.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

struct AttendanceEventFilter {
    // "all", "recurring" or "one_time"; any other text keeps every event.
    QString type = QStringLiteral("all");
    // Present while subjects are chosen: the events linked to any of them.
    std::optional<QSet<qint64>> subjectEventIds;
    // Lower-cased and untrimmed against the name and the description.
    QString search;
};

[[nodiscard]] bool eventPassesFilter(const AttendanceEvent& event, const AttendanceEventFilter& filter);
[[nodiscard]] std::vector<AttendanceEvent> filterAttendanceEvents(const std::vector<AttendanceEvent>& events,
                                                                  const AttendanceEventFilter& filter);

class AttendanceEventListModel : public PagedCardListModel {
    Q_OBJECT
public:
    explicit AttendanceEventListModel(QObject* parent = nullptr);

    // The events already filtered; shows the first page again.
    void setEvents(std::vector<AttendanceEvent> events);

    [[nodiscard]] const std::vector<AttendanceEvent>& events() const { return events_; }
    // The card's event, or nullptr for the progress row.
    [[nodiscard]] const AttendanceEvent* eventAt(int row) const;

private:
    [[nodiscard]] int loadedCount() const override { return int(events_.size()); }
    [[nodiscard]] QVariant cardData(int row, int role) const override;

    std::vector<AttendanceEvent> events_;
};

}  // namespace orvo
