#include "app/features/hr/models/calibration_session.h"

namespace orvo {

CalibrationSession CalibrationSession::fromData(const db::CalibrationSession& row)
{
    CalibrationSession s;
    s.id = row.id;
    s.remoteId = row.remoteId;
    s.reviewCycleId = row.reviewCycleId;
    s.name = row.name;
    s.description = row.description;
    s.sessionDate = row.sessionDate;
    s.status = row.status;
    s.participants = row.participants;
    s.calibrationRules = row.calibrationRules;
    s.outcomes = row.outcomes;
    s.createdAt = row.createdAt;
    s.updatedAt = row.updatedAt;
    s.deletedAt = row.deletedAt;
    s.isPushed = row.isPushed;
    return s;
}

db::CalibrationSessionsCompanion CalibrationSession::toCompanion(const sql::DateTime& now) const
{
    auto c = db::CalibrationSessionsCompanion::insert(id.value_or(QString()), reviewCycleId, name, sessionDate);
    if (!id) c.id = sql::Value<QString>();
    c.remoteId = remoteId;
    c.description = description;
    c.status = status;
    c.participants = participants;
    c.calibrationRules = calibrationRules;
    c.outcomes = outcomes;
    c.createdAt = createdAt.value_or(now);
    c.updatedAt = updatedAt;
    c.deletedAt = deletedAt;
    c.isPushed = isPushed;
    return c;
}

CalibrationSession CalibrationSession::copyWith(const QString& newId) const
{
    CalibrationSession copy = *this;
    copy.id = newId;
    return copy;
}

QString CalibrationSession::statusLabel(const QString& status)
{
    if (status == QLatin1String("in_progress")) return QStringLiteral("In Progress");
    if (status == QLatin1String("completed")) return QStringLiteral("Completed");
    if (status == QLatin1String("cancelled")) return QStringLiteral("Cancelled");
    return QStringLiteral("Scheduled");
}

}  // namespace orvo
