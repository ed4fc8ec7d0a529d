#include "app/features/hr/models/benefits_eligibility.h"

namespace orvo {

BenefitsEligibility BenefitsEligibility::fromData(const db::BenefitsEligibilityData& row)
{
    BenefitsEligibility b;
    b.id = row.id;
    b.remoteId = row.remoteId;
    b.employeeId = row.employeeId;
    b.benefitType = row.benefitType;
    b.eligible = row.eligible;
    b.enrollmentDate = row.enrollmentDate;
    b.coverageLevel = row.coverageLevel;
    b.planName = row.planName;
    b.employeeContribution = row.employeeContribution;
    b.employerContribution = row.employerContribution;
    b.updatedAt = row.updatedAt;
    b.deletedAt = row.deletedAt;
    return b;
}

QString BenefitsEligibility::typeLabel(const QString& type)
{
    static const std::pair<const char*, const char*> labels[] = {
        {"health_insurance", "Health Insurance"}, {"dental", "Dental Insurance"},
        {"vision", "Vision Insurance"},           {"retirement_401k", "401(k) Retirement"},
        {"life_insurance", "Life Insurance"},     {"disability", "Disability Insurance"},
    };
    const QString lower = type.toLower();
    for (const auto& [stored, label] : labels)
        if (lower == QLatin1String(stored)) return QString::fromLatin1(label);
    return type;
}

}  // namespace orvo
