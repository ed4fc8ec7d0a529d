#include "app/features/hr/models/calibration_session.h"

namespace orvo {

QString CalibrationSession::statusLabel(const QString& status)
{
    if (status == QLatin1String("in_progress")) return QStringLiteral("In Progress");
    if (status == QLatin1String("completed")) return QStringLiteral("Completed");
    if (status == QLatin1String("cancelled")) return QStringLiteral("Cancelled");
    return QStringLiteral("Scheduled");
}

}  // namespace orvo
