// One onboarding paperwork record of an employee, read-only: rows arrive by
// the people-data sync. A value; any thread.
#pragma once

#include "app/data/tables/people_recruiting_tables.h"

#include <QString>

namespace orvo {

struct OnboardingDocument {
    QString id;
    std::optional<qint64> remoteId;
    QString documentType;
    QString name;
    QString status;
    std::optional<sql::DateTime> expiryDate;
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;

    [[nodiscard]] static OnboardingDocument fromData(const db::OnboardingDocument& row);
    // Expired when the expiry date lies before `now`.
    [[nodiscard]] bool isExpiredAt(const sql::DateTime& now) const
    {
        return expiryDate && expiryDate->toMicrosSinceEpoch() < now.toMicrosSinceEpoch();
    }
};

}  // namespace orvo
