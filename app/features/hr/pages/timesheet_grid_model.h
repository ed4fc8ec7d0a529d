// The week grid of the Timesheets tab as a table model: one row per active
// employee, the seven days from Monday and the week's total; a day of
// approved leave reads "Leave" until hours are typed there. A weekday cell
// is edited as H:MM or decimal hours and commits when its editing ends, as
// one write on the UI thread (so a cell never has two saves in flight); the
// row is then read again from the file. A text that is no time of a day
// stores nothing. The first saved day of a week makes its timesheet; viewing
// a week makes none. UI thread; owned by its page.
#pragma once

#include "app/features/hr/models/timesheet.h"
#include "app/features/hr/services/hr_service_context.h"

#include <QAbstractTableModel>
#include <QDate>

#include <array>
#include <optional>
#include <vector>

namespace orvo {

struct TimesheetGridRow {
    QString employeeId;
    QString name;
    QString initials;
    std::optional<Timesheet> timesheet;  // none until a day is saved
    // The entry shown on each day, Monday first, as an index into the
    // timesheet's entries; -1: none. Made by `indexDays`.
    std::array<int, 7> dayEntries{-1, -1, -1, -1, -1, -1, -1};
    // The days, Monday first, the employee is on approved leave: shown as
    // leave before anyone types hours there.
    std::array<bool, 7> onLeave{};
};

class TimesheetGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kTotalColumn = 8;

    explicit TimesheetGridModel(HrServiceContext context, QObject* parent = nullptr);

    // `rows` indexed by `indexDays` for the week of `monday`.
    void setWeek(const QDate& monday, std::vector<TimesheetGridRow> rows);
    // Finds each day's entry once, so painting a cell converts no dates (a
    // local day costs a time-zone look-up). Any thread.
    static void indexDays(TimesheetGridRow& row, const QDate& monday);
    [[nodiscard]] QDate monday() const { return monday_; }
    [[nodiscard]] QDate dayOf(int column) const { return monday_.addDays(column - 1); }
    [[nodiscard]] const TimesheetGridRow& rowAt(int row) const { return rows_[size_t(row)]; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Stores the cell's hours; false, storing nothing, for a refused text or
    // a failed write.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // A cell's text was refused or its write failed; the message says which.
    void cellRefused(const QString& message);
    // Hours were saved on a day the employee is on approved leave.
    void cellWarned(const QString& message);

private:
    [[nodiscard]] bool isWeekend(int column) const;
    [[nodiscard]] const TimeEntry* entryOf(const TimesheetGridRow& row, int column) const;

    HrServiceContext context_;
    QDate monday_;
    std::vector<TimesheetGridRow> rows_;
};

}  // namespace orvo
