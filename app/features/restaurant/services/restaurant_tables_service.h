// The restaurant's floor plan as stored in the business file: floors, their
// sections and the dining tables of each section, the open order of each
// table, and the two statuses the till writes ("occupied" when a cart tab
// takes a table, "available" when the last holder leaves it).
// Stateless over the database it is given; used on that database's thread.
// Reads throw on a database failure; each write is one transaction.
#pragma once

#include "app/data/tables/app_database_base.h"
#include "app/data/tables/restaurant_tables.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

struct RestaurantFloorPlan {
    std::vector<db::Floor> floors;                                 // by display order
    QHash<QString, std::vector<db::Section>> sectionsByFloor;      // each by display order
    QHash<QString, std::vector<db::RestaurantTable>> tablesBySection;  // each by name
    // The open order of each table that has one: not deleted, invoice not paid.
    QHash<QString, db::TableOrder> openOrderByTable;
    QHash<QString, QString> tableNames;
    std::size_t tableCount = 0;

    [[nodiscard]] bool hasOpenOrder(const QString& tableId) const { return openOrderByTable.contains(tableId); }
};

// Where a table stands, for the till's change confirmation.
struct RestaurantTableDetails {
    qint64 capacity = 0;
    QString floor;  // "—" when the floor row is gone
    QString name;
    QString section;

    bool operator==(const RestaurantTableDetails&) const = default;
};

// What the table panel shows of an open order's document: its total (none
// when the document row is gone) and the quantity of its live lines.
struct TableOrderSummary {
    std::optional<double> total;
    qint64 itemCount = 0;
    // Lines of the order that two devices' edits met over and a later edit
    // replaced, as the sync recorded them ("Box × 2"), while nobody has seen the record.
    std::optional<QString> replacedLines;
};

// The values of the edit-table dialog. Place and status are written only
// when the dialog changed them (nullopt keeps the stored value): the till and
// the plan's drag write those too while the dialog is open.
struct RestaurantTableEdit {
    QString id;
    QString name;
    qint64 capacity = 2;
    QString shape;
    std::optional<qint64> positionX;
    std::optional<qint64> positionY;
    std::optional<QString> status;
};

struct TablePosition {
    qint64 x = 0;
    qint64 y = 0;
    bool operator==(const TablePosition&) const = default;
};

class RestaurantTablesService {
public:
    static constexpr const char* kAvailable = "available";
    static constexpr const char* kOccupied = "occupied";
    static constexpr const char* kReserved = "reserved";
    static constexpr const char* kBilling = "billing";

    explicit RestaurantTablesService(db::AppDatabaseBase& db) : db_(db) {}

    // Floors, sections and tables that are not deleted, grouped and ordered,
    // read in one transaction. Of two open orders on one table the one
    // written last (latest updated_at, then the greater id) counts.
    [[nodiscard]] RestaurantFloorPlan loadFloorPlan() const;
    // Only the open order of each table, as loadFloorPlan reads them.
    [[nodiscard]] QHash<QString, db::TableOrder> openOrders() const;
    [[nodiscard]] TableOrderSummary orderSummary(qint64 invoiceId) const;
    // Id to name of every table that is not deleted.
    [[nodiscard]] QHash<QString, QString> tableNames() const;
    // The table (deleted or not) with its section and floor; nullopt without
    // the table or its section.
    [[nodiscard]] std::optional<RestaurantTableDetails> tableDetails(const QString& tableId) const;

    // The table the document's open table order is on.
    std::optional<QString> tableOfOrder(qint64 invoiceId) const;
    // The document of an open order on the table (the latest), other than
    // `exceptInvoiceId`'s: a table shows one order, so none is moved onto it.
    [[nodiscard]] std::optional<qint64> otherOpenOrderOn(const QString& tableId, std::optional<qint64> exceptInvoiceId) const;
    // Stores "occupied". Answers false when no such table exists.
    bool markOccupied(const QString& tableId);
    // A cart tab left the table: the open table order of the edited document
    // goes with the tab to `movedTo` (withdrawn when the tab moved to no
    // table), then the table stores "available" when no open table order (not
    // deleted, bill not paid) of it remains and no other cart tab still holds
    // it. Answers whether the table was marked available.
    bool releaseTable(const QString& tableId, std::optional<qint64> editingInvoiceId, bool heldByAnotherTab,
                      const std::optional<QString>& movedTo = std::nullopt);

    // The writes of the tables screen: each one transaction that stamps
    // updated_at and marks the rows for the next push. They throw
    // std::runtime_error when the row they need is gone.
    void setTableStatus(const QString& tableId, const QString& status);
    // "available", and the open order the staff saw (if any) withdrawn;
    // documents untouched. Another unpaid order of the table stays bound and
    // keeps it occupied, so its bill is shown next rather than lost.
    void clearTable(const QString& tableId, const std::optional<QString>& orderId);
    // Refused (BusinessRuleError) when the target holds another open order:
    // the moved one would hide it, or be hidden, with no way to either.
    void transferOrder(const QString& orderId, const QString& targetTableId);
    void updateTablePosition(const QString& tableId, qint64 x, qint64 y);
    QString addFloor(const QString& name);
    QString addSection(const QString& floorId, const QString& name);
    // Placed on the first free spot of its floor, read and written in one transaction.
    QString addTable(const QString& sectionId, const QString& name, qint64 capacity);
    void updateTable(const RestaurantTableEdit& edit);

    // The first grid spot (6 columns 160 apart, rows 140 apart, from (40, 40))
    // that no table holds exactly.
    [[nodiscard]] static TablePosition firstFreePosition(const std::vector<TablePosition>& taken);

    // The status a table is shown with: reserved outranks an open order, which
    // outranks the stored occupied and billing; anything else is available.
    [[nodiscard]] static QString effectiveStatus(const db::RestaurantTable& table, bool hasOpenOrder);

private:
    db::AppDatabaseBase& db_;
};

}  // namespace orvo
