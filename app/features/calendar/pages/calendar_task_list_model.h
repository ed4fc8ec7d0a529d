// The rows of the calendar page's all-tasks list: group headers and the
// entries under them, cut after the number of rows the page shows so far
// (headers count as rows), then one progress row while rows remain.
// UI thread; owned by the page.
#pragma once

#include "app/features/calendar/services/calendar_page_groups.h"

#include <QAbstractListModel>

#include <vector>

namespace orvo {

class CalendarTaskListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IsHeaderRole = Qt::UserRole + 1, EntryIdRole, GroupNameRole, GroupSizeRole, IsProgressRole };

    using QAbstractListModel::QAbstractListModel;

    // Keeps the first `shownRows` rows, headers and entries alike.
    void setGroups(std::vector<CalendarEntryGroup> groups, int shownRows);
    [[nodiscard]] int entryCount() const;
    // Header and entry rows of all groups, shown or not.
    [[nodiscard]] int totalRows() const { return totalRows_; }
    // Rows remain beyond the shown ones: the last row is the progress row.
    [[nodiscard]] bool hasMore() const { return int(rows_.size()) < totalRows_; }
    [[nodiscard]] const OrderEvent* entryAt(int row) const;
    // The row of the entry with that id; invalid when it is not shown.
    [[nodiscard]] QModelIndex indexOf(const QString& entryId) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<CalendarEntryGroup> groups_;
    std::vector<CalendarListRow> rows_;
    int totalRows_ = 0;
};

}  // namespace orvo
