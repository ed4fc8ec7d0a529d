#include "app/features/hr/models/position.h"

#include <QLocale>

namespace orvo {

Position Position::fromData(const db::Position& row)
{
    Position p;
    p.id = row.id;
    p.remoteId = row.remoteId;
    p.positionCode = row.positionCode;
    p.jobId = row.jobId;
    p.departmentId = row.departmentId;
    p.locationId = row.locationId;
    p.fte = row.fte;
    p.budgetOwnerId = row.budgetOwnerId;
    p.status = row.status;
    p.currentEmployeeId = row.currentEmployeeId;
    p.updatedAt = row.updatedAt;
    p.deletedAt = row.deletedAt;
    p.isPushed = row.isPushed;
    return p;
}

db::PositionsCompanion Position::toCompanion() const
{
    auto c = db::PositionsCompanion::insert(id.value_or(QString()));
    if (!id) c.id = sql::Value<QString>();
    c.remoteId = remoteId;
    c.positionCode = positionCode;
    c.jobId = jobId;
    c.departmentId = departmentId;
    c.locationId = locationId;
    c.fte = fte;
    c.budgetOwnerId = budgetOwnerId;
    c.status = status;
    c.currentEmployeeId = currentEmployeeId;
    c.updatedAt = updatedAt;
    c.deletedAt = deletedAt;
    c.isPushed = isPushed;
    return c;
}

Position Position::copyWith(const QString& newId) const
{
    Position copy = *this;
    copy.id = newId;
    return copy;
}

QString Position::fteText(double fte)
{
    QString text = QString::number(fte, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

}  // namespace orvo
