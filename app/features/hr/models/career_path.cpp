#include "app/features/hr/models/career_path.h"

namespace orvo {

CareerPath CareerPath::fromData(const db::CareerPath& row)
{
    CareerPath p;
    p.id = row.id;
    p.remoteId = row.remoteId;
    p.fromJobId = row.fromJobId;
    p.toJobId = row.toJobId;
    p.pathType = row.pathType;
    p.requirements = row.requirements;
    p.typicalTimeframe = row.typicalTimeframe;
    p.description = row.description;
    p.createdAt = row.createdAt;
    p.updatedAt = row.updatedAt;
    p.deletedAt = row.deletedAt;
    p.isPushed = row.isPushed;
    return p;
}

db::CareerPathsCompanion CareerPath::toCompanion() const
{
    auto c = db::CareerPathsCompanion::insert(id.value_or(QString()), fromJobId, toJobId, pathType);
    if (!id) c.id = sql::Value<QString>();
    c.remoteId = remoteId;
    c.requirements = requirements;
    c.typicalTimeframe = typicalTimeframe;
    c.description = description;
    c.createdAt = createdAt;
    c.updatedAt = updatedAt;
    c.deletedAt = deletedAt;
    c.isPushed = isPushed;
    return c;
}

CareerPath CareerPath::copyWith(const QString& newId) const
{
    CareerPath copy = *this;
    copy.id = newId;
    return copy;
}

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
