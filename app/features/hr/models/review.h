// One performance review of an employee ("reviews"). The rating is personal:
// it is shown, never logged. Read only; a value; any thread.
#pragma once

#include "app/data/tables/people_performance_tables.h"

#include <QString>

#include <optional>

namespace orvo {

struct Review {
    QString id;
    std::optional<qint64> remoteId;
    QString employeeId;
    QString reviewCycleId;
    QString reviewType;
    QString status = QStringLiteral("draft");
    std::optional<sql::DateTime> reviewDate;
    std::optional<double> overallRating;
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;

    [[nodiscard]] static Review fromData(const db::Review& row)
    {
        return Review{row.id,         row.remoteId,   row.employeeId,    row.reviewCycleId, row.reviewType,
                      row.status,     row.reviewDate, row.overallRating, row.updatedAt,     row.deletedAt};
    }
};

}  // namespace orvo
