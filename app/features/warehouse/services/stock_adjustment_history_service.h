// The stock adjustments, newest first, one record per product line, read in
// one joined query. The reason is the line's note, else the document's.
// Stateless over the database it is given; used on that database's thread
// (a worker opens its own connection).
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

struct StockAdjustmentRecord {
    qint64 id = 0;  // the adjustment document
    QString productName;  // "Unknown Product" when the product row is gone
    qint64 quantity = 0;  // signed: above 0 an increase
    std::optional<QString> warehouseName;
    std::optional<QString> notes;
    QDateTime date;

    bool operator==(const StockAdjustmentRecord&) const = default;
};

class StockAdjustmentHistoryService {
public:
    explicit StockAdjustmentHistoryService(AppDatabase& db) : db_(db) {}

    [[nodiscard]] std::vector<StockAdjustmentRecord> getAdjustments() const;

private:
    AppDatabase& db_;
};

}  // namespace orvo
