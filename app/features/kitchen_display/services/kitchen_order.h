// One open kitchen order as the board shows it: the invoice's own columns,
// its live lines, its table and its customer. Plain values; any thread.
#pragma once

#include "base/sqlite/sql_value.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvo {

struct KitchenOrderLine {
    QString productName;
    qint64 quantity = 1;
    QString notes;
    // The "name" of each option object in the stored JSON array.
    QStringList optionNames;

    bool operator==(const KitchenOrderLine&) const = default;
};

struct KitchenOrder {
    qint64 id = 0;
    sql::SqlValue date;
    QString customerId;
    double total = 0.0;
    QString orderType;
    QString status;
    QString notes;
    std::vector<KitchenOrderLine> lines;
    std::optional<QString> tableName;
    std::optional<QString> customerName;
    std::optional<QString> orderNumber;

    // The number the document was printed under, else its id.
    [[nodiscard]] QString number() const
    {
        return orderNumber && !orderNumber->trimmed().isEmpty() ? *orderNumber : QString::number(id);
    }

    // "yyyy-MM-dd HH:mm" in local time; empty when the date is no integer.
    [[nodiscard]] QString timeText() const;
    // A date above 10^12 is taken as milliseconds, otherwise as seconds; 0 when no integer.
    [[nodiscard]] qint64 dateMs() const;
};

namespace kitchen_status {
inline constexpr char kNew[] = "new";
inline constexpr char kPreparing[] = "preparing";
inline constexpr char kReady[] = "ready";
inline constexpr char kCompleted[] = "completed";
}  // namespace kitchen_status

// The "name" values of a stored options array; none for null, "[]" or text that is no JSON array.
[[nodiscard]] QStringList kitchenOptionNames(const QString& attributeOptionsJson);

}  // namespace orvo
