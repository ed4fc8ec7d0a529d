#include "app/features/hr/models/succession_plan.h"

namespace orvo {

SuccessionPlan SuccessionPlan::fromData(const db::SuccessionPlan& row)
{
    SuccessionPlan p;
    p.id = row.id;
    p.remoteId = row.remoteId;
    p.positionId = row.positionId;
    p.candidateId = row.candidateId;
    p.status = row.status;
    p.readinessLevel = row.readinessLevel;
    p.readinessScore = row.readinessScore;
    p.developmentPlan = row.developmentPlan;
    p.targetDate = row.targetDate;
    p.notes = row.notes;
    p.createdAt = row.createdAt;
    p.updatedAt = row.updatedAt;
    p.deletedAt = row.deletedAt;
    p.isPushed = row.isPushed;
    return p;
}

db::SuccessionPlansCompanion SuccessionPlan::toCompanion(const sql::DateTime& now) const
{
    auto c = db::SuccessionPlansCompanion::insert(id.value_or(QString()), positionId, candidateId);
    if (!id) c.id = sql::Value<QString>();
    c.remoteId = remoteId;
    c.status = status;
    c.readinessLevel = readinessLevel;
    c.readinessScore = readinessScore;
    c.developmentPlan = developmentPlan;
    c.targetDate = targetDate;
    c.notes = notes;
    c.createdAt = createdAt.value_or(now);
    c.updatedAt = updatedAt;
    c.deletedAt = deletedAt;
    c.isPushed = isPushed;
    return c;
}

SuccessionPlan SuccessionPlan::copyWith(const QString& newId) const
{
    SuccessionPlan copy = *this;
    copy.id = newId;
    return copy;
}

QString SuccessionPlan::statusLabel(const QString& status)
{
    if (status == QLatin1String("developing")) return QStringLiteral("Developing");
    if (status == QLatin1String("ready")) return QStringLiteral("Ready");
    if (status == QLatin1String("not_ready")) return QStringLiteral("Not Ready");
    return QStringLiteral("Identified");
}

}  // namespace orvo
