// The events the attendance events page lists: the loaded events kept by the
// type, subject and search filters (a pure function), paged 40 then 20 more
// at a time as fetch-more, with one progress row while more remain. UI
// thread; owned by the events page.
#pragma once

#include "app/features/nursery/models/attendance_event.h"

#include <QAbstractListModel>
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

class AttendanceEventListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kFirstPage = 40;
    static constexpr int kPageStep = 20;
    enum Role { progressRole = Qt::UserRole + 1 };

    explicit AttendanceEventListModel(QObject* parent = nullptr);

    // The events already filtered; shows the first page again.
    void setEvents(std::vector<AttendanceEvent> events);

    [[nodiscard]] const std::vector<AttendanceEvent>& events() const { return events_; }
    [[nodiscard]] int displayedCount() const { return displayed_; }
    // The card's event, or nullptr for the progress row.
    [[nodiscard]] const AttendanceEvent* eventAt(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    [[nodiscard]] int cardRows() const;

    std::vector<AttendanceEvent> events_;
    int displayed_ = kFirstPage;
};

}  // namespace orvo
