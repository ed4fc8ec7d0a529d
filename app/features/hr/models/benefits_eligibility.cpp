/*
 * Maps a stored benefit type to its display label through a fixed table.
 */
#include "app/features/hr/models/benefits_eligibility.h"

namespace orvo {

QString BenefitsEligibility::typeLabel(const QString& type)
{
    static const std::pair<const char*, const char*> labels[] = {
        {"health_insurance", "Health Insurance"}, {"dental", "Dental Insurance"},
        {"vision", "Vision Insurance"},           {"retirement_401k", "401(k) Retirement"},
        {"life_insurance", "Life Insurance"},     {"disability", "Disability Insurance"},
    };
    // The table's keys are lower case, so a new key must be too or it is never found. An unmatched
    // type returns with its own case.
    const QString lower = type.toLower();
    for (const auto& [stored, label] : labels)
        if (lower == QLatin1String(stored)) return QString::fromLatin1(label);
    return type;
}

}  // namespace orvo
