// Whether an employee may take a benefit, and on which plan and terms
// ("benefits_eligibility"), as the sync brought it. Read only. A value; any
// thread.
#pragma once

#include "app/data/tables/people_time_tables.h"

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

    [[nodiscard]] static BenefitsEligibility fromData(const db::BenefitsEligibilityData& row);
    // "Dental Insurance" for "dental" in any case; an unknown type as stored.
    [[nodiscard]] static QString typeLabel(const QString& type);
    [[nodiscard]] QString typeLabel() const { return typeLabel(benefitType); }
};

}  // namespace orvo
