#include "app/features/hr/models/succession_plan.h"

namespace orvo {

QString SuccessionPlan::statusLabel(const QString& status)
{
    if (status == QLatin1String("developing")) return QStringLiteral("Developing");
    if (status == QLatin1String("ready")) return QStringLiteral("Ready");
    if (status == QLatin1String("not_ready")) return QStringLiteral("Not Ready");
    return QStringLiteral("Identified");
}

}  // namespace orvo
