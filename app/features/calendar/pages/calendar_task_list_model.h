// The rows of the calendar page's all-tasks list: group headers and the
// entries under them, cut after the number of entries the page shows so far.
// UI thread; owned by the page.
#pragma once

#include "app/features/calendar/services/calendar_page_groups.h"

#include <QAbstractListModel>

#include <vector>

namespace orvo {

class CalendarTaskListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IsHeaderRole = Qt::UserRole + 1, EntryIdRole, GroupNameRole, GroupSizeRole };

    using QAbstractListModel::QAbstractListModel;

    // Keeps the headers and entries up to `shownEntries` entries.
    void setGroups(std::vector<CalendarEntryGroup> groups, int shownEntries);
    [[nodiscard]] int entryCount() const;
    [[nodiscard]] const OrderEvent* entryAt(int row) const;
    // The row of the entry with that id; invalid when it is not shown.
    [[nodiscard]] QModelIndex indexOf(const QString& entryId) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<CalendarEntryGroup> groups_;
    std::vector<CalendarListRow> rows_;
};

}  // namespace orvo
