// One day off of the company's holiday calendar ("holidays"): named, dated,
// recurring or not, paid or not. A value; any thread.
#pragma once

#include "app/data/tables/people_time_tables.h"

#include <QString>

#include <optional>

namespace orvo {

struct Holiday {
    std::optional<QString> id;  // none until created
    std::optional<qint64> remoteId;
    QString name;
    sql::DateTime date;
    bool isRecurring = false;
    std::optional<QString> description;
    bool isPaid = true;
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;
    bool isPushed = false;

    [[nodiscard]] static Holiday fromData(const db::Holiday& row);
    [[nodiscard]] db::HolidaysCompanion toCompanion() const;
    [[nodiscard]] Holiday copyWith(const QString& newId) const;
};

}  // namespace orvo
