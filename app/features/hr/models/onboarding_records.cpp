#include "app/features/hr/models/onboarding_records.h"

namespace orvo {

bool OnboardingTask::isOverdue(const sql::DateTime& now) const
{
    if (status == QLatin1String("overdue")) return true;
    return dueDate && !isCompleted() && dueDate->toQDateTime().date() < now.toQDateTime().date();
}

QString OnboardingTask::statusLabel(const QString& status)
{
    if (status == QLatin1String("completed")) return QStringLiteral("Done");
    if (status == QLatin1String("in_progress")) return QStringLiteral("In Progress");
    if (status == QLatin1String("overdue")) return QStringLiteral("Overdue");
    return QStringLiteral("Pending");
}

}  // namespace orvo
