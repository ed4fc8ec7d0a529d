// One review cycle ("review_cycles"): the period whose reviews and
// calibration sessions belong together. Read only; a value; any thread.
#pragma once

#include "app/data/tables/people_performance_tables.h"

#include <QString>

#include <optional>

namespace orvo {

struct ReviewCycle {
    QString id;
    std::optional<qint64> remoteId;
    QString name;
    sql::DateTime startDate;
    sql::DateTime endDate;
    QString status = QStringLiteral("draft");
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;

    [[nodiscard]] static ReviewCycle fromData(const db::ReviewCycle& row)
    {
        return ReviewCycle{row.id,        row.remoteId,  row.name,      row.startDate,
                           row.endDate,   row.status,    row.updatedAt, row.deletedAt};
    }
    // "active" and `now` strictly inside the period.
    [[nodiscard]] bool isActive(const sql::DateTime& now) const
    {
        return status == QLatin1String("active") && now.toMicrosSinceEpoch() > startDate.toMicrosSinceEpoch() &&
               now.toMicrosSinceEpoch() < endDate.toMicrosSinceEpoch();
    }
};

}  // namespace orvo
