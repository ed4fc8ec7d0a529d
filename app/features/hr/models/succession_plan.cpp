/*
 * Turns a stored succession status into its English badge label, with "Identified" for whatever
 * the table does not list.
 */
#include "app/features/hr/models/succession_plan.h"

#include "app/features/hr/models/hr_labels.h"

namespace orvo {

QString SuccessionPlan::statusLabel(const QString& status)
{
    return hr_labels::labelOf(status, {{"developing", "Developing"}, {"ready", "Ready"}, {"not_ready", "Not Ready"}},
                              QStringLiteral("Identified"));
}

}  // namespace orvo
