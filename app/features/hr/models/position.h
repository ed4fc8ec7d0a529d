// One seat in the organisation ("positions"): a job done in a department,
// with its full-time equivalent, status and the employee in it. A value;
// any thread.
#pragma once

#include "app/data/tables/people_core_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

struct Position {
    static inline const QStringList statuses = {QStringLiteral("vacant"), QStringLiteral("filled"),
                                                QStringLiteral("on_hold")};

    std::optional<QString> id;  // none until first saved
    std::optional<qint64> remoteId;
    std::optional<QString> positionCode;
    std::optional<QString> jobId;
    std::optional<QString> departmentId;
    std::optional<qint64> locationId;
    double fte = 1.0;
    std::optional<QString> budgetOwnerId;
    QString status = QStringLiteral("vacant");
    std::optional<QString> currentEmployeeId;
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;
    bool isPushed = false;

    [[nodiscard]] static Position fromData(const db::Position& row) { return hr_fields::fromRow<Position>(row); }
    [[nodiscard]] db::PositionsCompanion toCompanion() const
    {
        return hr_fields::toCompanion<db::PositionsCompanion>(*this);
    }
    [[nodiscard]] Position copyWith(const QString& newId) const { return hr_fields::withId(*this, newId); }

    // Shortest decimal form with at least one digit after the point: 1.0, 0.5, 0.75.
    [[nodiscard]] static QString fteText(double fte);

    // Its own columns kept as stored, by the same name on the record, the row
    // and the companion (the sync columns are common to all).
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.positionCode, b.positionCode);
        f(a.jobId, b.jobId);
        f(a.departmentId, b.departmentId);
        f(a.locationId, b.locationId);
        f(a.fte, b.fte);
        f(a.budgetOwnerId, b.budgetOwnerId);
        f(a.status, b.status);
        f(a.currentEmployeeId, b.currentEmployeeId);
    }
};

}  // namespace orvo
