// Whether an employee may take a benefit, and on which plan and terms
// ("benefits_eligibility"), as the sync brought it. Read only. A value; any
// thread.
#pragma once

#include "app/data/tables/people_time_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

#include <QString>

#include <optional>

namespace orvo {

struct BenefitsEligibility {
    QString id;
    std::optional<qint64> remoteId;
    QString employeeId;
    QString benefitType;
    bool eligible = false;
    std::optional<sql::DateTime> enrollmentDate;
    std::optional<QString> coverageLevel;
    std::optional<QString> planName;
    double employeeContribution = 0;  // a month's
    double employerContribution = 0;
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;

    [[nodiscard]] static BenefitsEligibility fromData(const db::BenefitsEligibilityData& row)
    {
        return hr_fields::fromRow<BenefitsEligibility>(row);
    }
    // "Dental Insurance" for "dental" in any case; an unknown type as stored.
    [[nodiscard]] static QString typeLabel(const QString& type);
    [[nodiscard]] QString typeLabel() const { return typeLabel(benefitType); }

    // Its own columns as stored, by the same name on the record and the row
    // (the sync columns are common to all).
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.employeeId, b.employeeId);
        f(a.benefitType, b.benefitType);
        f(a.eligible, b.eligible);
        f(a.enrollmentDate, b.enrollmentDate);
        f(a.coverageLevel, b.coverageLevel);
        f(a.planName, b.planName);
        f(a.employeeContribution, b.employeeContribution);
        f(a.employerContribution, b.employerContribution);
    }
};

}  // namespace orvo
