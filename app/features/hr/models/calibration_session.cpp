/*
 * Gives a session status its badge text; matching is case-sensitive, and "scheduled" has no entry
 * because the fallback already yields its label.
 */
#include "app/features/hr/models/calibration_session.h"

#include "app/features/hr/models/hr_labels.h"

namespace orvo {

QString CalibrationSession::statusLabel(const QString& status)
{
    return hr_labels::labelOf(status, {{"in_progress", "In Progress"}, {"completed", "Completed"},
                               {"cancelled", "Cancelled"}},
                              QStringLiteral("Scheduled"));
}

}  // namespace orvo
