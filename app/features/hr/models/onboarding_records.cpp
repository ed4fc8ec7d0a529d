/*
 * Decides whether an onboarding task is late and turns its stored status into badge text.
 */
#include "app/features/hr/models/onboarding_records.h"

#include "app/features/hr/models/hr_labels.h"

namespace orvo {

bool OnboardingTask::isOverdue(const sql::DateTime& now) const
{
    // The stored status decides on its own, so such a task is late even without a due date.
    if (status == QLatin1String("overdue")) return true;
    return dueDate && !isCompleted() && dueDate->toQDateTime().date() < now.toQDateTime().date();
}

QString OnboardingTask::statusLabel(const QString& status)
{
    return hr_labels::labelOf(status, {{"completed", "Done"}, {"in_progress", "In Progress"}, {"overdue", "Overdue"}},
                              QStringLiteral("Pending"));
}

}  // namespace orvo
