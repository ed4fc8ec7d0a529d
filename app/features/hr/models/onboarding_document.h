// One onboarding paperwork record of an employee, read-only: rows arrive by
// the people-data sync. A value; any thread.
#pragma once

#include "app/data/tables/people_recruiting_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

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

    [[nodiscard]] static OnboardingDocument fromData(const db::OnboardingDocument& row)
    {
        return hr_fields::fromRow<OnboardingDocument>(row);
    }
    // Expired when the expiry date lies before `now`.
    [[nodiscard]] bool isExpiredAt(const sql::DateTime& now) const
    {
        return expiryDate && expiryDate->toMicrosSinceEpoch() < now.toMicrosSinceEpoch();
    }

    // Its own columns as stored, by the same name on the record and the row
    // (the sync columns are common to all).
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.documentType, b.documentType);
        f(a.name, b.name);
        f(a.status, b.status);
        f(a.expiryDate, b.expiryDate);
    }
};

}  // namespace orvo
