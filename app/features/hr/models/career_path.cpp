#include "app/features/hr/models/career_path.h"

namespace orvo {

QString CareerPath::typeLabel(const QString& pathType)
{
    if (pathType == QLatin1String("promotion")) return QStringLiteral("Promotion");
    if (pathType == QLatin1String("lateral")) return QStringLiteral("Lateral Move");
    if (pathType == QLatin1String("demotion")) return QStringLiteral("Demotion");
    if (pathType == QLatin1String("cross_functional")) return QStringLiteral("Cross-Functional");
    return pathType;
}

QString CareerPath::typeChip(const QString& pathType)
{
    return QString(pathType).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
}

}  // namespace orvo
