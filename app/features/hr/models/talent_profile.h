// An employee's talent profile ("talent_profiles"): summary, potential and
// performance on a scale of 5. The scores are personal: shown, never logged.
// Read only; a value; any thread.
#pragma once

#include "app/data/tables/people_talent_tables.h"

#include <QString>

#include <optional>

namespace orvo {

struct TalentProfile {
    QString id;
    std::optional<qint64> remoteId;
    QString employeeId;
    std::optional<QString> summary;
    std::optional<double> overallPotential;
    std::optional<double> performanceRating;
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;

    [[nodiscard]] static TalentProfile fromData(const db::TalentProfile& row)
    {
        return TalentProfile{row.id,          row.remoteId, row.employeeId, row.summary, row.overallPotential,
                             row.performanceRating, row.updatedAt, row.deletedAt};
    }
};

}  // namespace orvo
