// One goal of an employee ("goals") with its progress and whether it keeps
// pace with its period. Read only; a value; any thread.
#pragma once

#include "app/data/tables/people_performance_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

#include <QString>

#include <optional>

namespace orvo {

struct Goal {
    QString id;
    std::optional<qint64> remoteId;
    QString employeeId;
    QString title;
    std::optional<QString> description;
    QString status = QStringLiteral("active");
    std::optional<double> targetValue;
    double currentValue = 0.0;
    sql::DateTime startDate;
    sql::DateTime endDate;
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;

    [[nodiscard]] static Goal fromData(const db::Goal& row) { return hr_fields::fromRow<Goal>(row); }

    // 0 to 100, unrounded; 0 without a target or with a target of 0.
    [[nodiscard]] double progressPercentage() const;
    // Only an "active" goal can be on track: at 80 % or at 0.8 times the share
    // of its period gone by `now`.
    [[nodiscard]] bool isOnTrack(const sql::DateTime& now) const;

    // Whole days from `from` to `to` on the local calendar: a day is one date
    // to the same wall-clock time on the next, so a clock change never drops
    // or adds one. Cut toward zero.
    [[nodiscard]] static qint64 wholeDays(const sql::DateTime& from, const sql::DateTime& to);

    // Its own columns as stored, by the same name on the record and the row
    // (the sync columns are common to all).
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.employeeId, b.employeeId);
        f(a.title, b.title);
        f(a.description, b.description);
        f(a.status, b.status);
        f(a.targetValue, b.targetValue);
        f(a.currentValue, b.currentValue);
        f(a.startDate, b.startDate);
        f(a.endDate, b.endDate);
    }
};

}  // namespace orvo
