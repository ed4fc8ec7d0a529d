// One calibration session ("calibration_sessions"): the meeting in which the
// ratings of one review cycle are aligned. A value; any thread.
#pragma once

#include "app/data/tables/people_performance_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

struct CalibrationSession {
    static inline const QStringList statuses = {QStringLiteral("scheduled"), QStringLiteral("in_progress"),
                                                QStringLiteral("completed"), QStringLiteral("cancelled")};

    std::optional<QString> id;  // none until created
    std::optional<qint64> remoteId;
    QString reviewCycleId;
    QString name;
    std::optional<QString> description;
    sql::DateTime sessionDate;
    QString status = QStringLiteral("scheduled");
    std::optional<QString> participants;
    std::optional<QString> calibrationRules;
    std::optional<QString> outcomes;
    std::optional<sql::DateTime> createdAt;  // none until created
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;
    bool isPushed = false;

    [[nodiscard]] static CalibrationSession fromData(const db::CalibrationSession& row)
    {
        return hr_fields::fromRow<CalibrationSession>(row);
    }
    // Every column; `createdAt` is `now` when the model has none.
    [[nodiscard]] db::CalibrationSessionsCompanion toCompanion(const sql::DateTime& now) const
    {
        return hr_fields::toCompanion<db::CalibrationSessionsCompanion>(*this, now);
    }
    [[nodiscard]] CalibrationSession copyWith(const QString& newId) const { return hr_fields::withId(*this, newId); }

    // The badge label of a stored status; an unknown one reads like "scheduled".
    [[nodiscard]] static QString statusLabel(const QString& status);

    // Its own columns kept as stored, by the same name on the record, the row
    // and the companion (the sync columns are common to all).
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.reviewCycleId, b.reviewCycleId);
        f(a.name, b.name);
        f(a.description, b.description);
        f(a.sessionDate, b.sessionDate);
        f(a.status, b.status);
        f(a.participants, b.participants);
        f(a.calibrationRules, b.calibrationRules);
        f(a.outcomes, b.outcomes);
    }
};

}  // namespace orvo
