// The counts of a product that another device's later count replaced, as the
// people who counted read them: who counted what and when, and which count
// now sets the stock. Read from the conflict records the stock pull fetches
// (table warehouse_stock, the product as the row). Works on the connection it
// is given, on that connection's thread.
#pragma once

#include "base/sqlite/connection.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

struct StockCountRecord {
    QString id;
    QString productId;
    QString productName;
    std::optional<qint64> counted;        // the count that sets the stock
    std::optional<qint64> replaced;       // the count it replaced
    std::optional<qint64> countedFrom;    // the figures each device showed then
    std::optional<qint64> replacedFrom;
    QString countedBy;                    // device names
    QString replacedBy;
    QDateTime countedAt;                  // server clock, invalid when unknown
    QDateTime replacedAt;
    bool seen = false;
    QString keptValue;  // as stored, for a record this program did not write
    QString lostValue;

    // One sentence in English or Arabic.
    [[nodiscard]] QString sentence(bool arabic) const;
};

class StockCountRecords {
public:
    explicit StockCountRecords(sql::Connection& connection) : c_(connection) {}

    // Newest first; one product's or every product's, the unseen ones only when asked.
    [[nodiscard]] std::vector<StockCountRecord> forProduct(const QString& productId, bool unseenOnly = false) const;
    [[nodiscard]] std::vector<StockCountRecord> all(bool unseenOnly, int limit = 50) const;
    void markSeen(const std::vector<StockCountRecord>& records);

    // "counted 27 (from 8)" as the server writes a count's value.
    struct Value {
        std::optional<qint64> counted;
        std::optional<qint64> from;
    };
    [[nodiscard]] static Value readValue(const QString& text);

private:
    [[nodiscard]] std::vector<StockCountRecord> select(const QString& productId, bool unseenOnly, int limit) const;
    sql::Connection& c_;
};

}  // namespace orvo
