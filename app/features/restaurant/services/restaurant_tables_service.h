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

class RestaurantTablesService {
public:
    static constexpr const char* kAvailable = "available";
    static constexpr const char* kOccupied = "occupied";
    static constexpr const char* kReserved = "reserved";
    static constexpr const char* kBilling = "billing";

    explicit RestaurantTablesService(db::AppDatabaseBase& db) : db_(db) {}

    // Floors, sections and tables that are not deleted, grouped and ordered.
    [[nodiscard]] RestaurantFloorPlan loadFloorPlan() const;
    // Id to name of every table that is not deleted.
    [[nodiscard]] QHash<QString, QString> tableNames() const;
    // The table (deleted or not) with its section and floor; nullopt without
    // the table or its section.
    [[nodiscard]] std::optional<RestaurantTableDetails> tableDetails(const QString& tableId) const;

    // Stores "occupied". Answers false when no such table exists.
    bool markOccupied(const QString& tableId);
    // A cart tab left the table: withdraws the open table order of the edited
    // document, then stores "available" when no open table order of the table
    // remains and no other cart tab still holds it. Answers whether the table
    // was marked available.
    bool releaseTable(const QString& tableId, std::optional<qint64> editingInvoiceId, bool heldByAnotherTab);

    // The status a table is shown with: reserved outranks an open order, which
    // outranks the stored occupied and billing; anything else is available.
    [[nodiscard]] static QString effectiveStatus(const db::RestaurantTable& table, bool hasOpenOrder);

private:
    db::AppDatabaseBase& db_;
};

}  // namespace orvo
