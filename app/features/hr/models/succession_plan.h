// One candidate for one position ("succession_plans") and how ready that
// candidate is. The readiness score is personal: shown, never logged. A
// value; any thread.
#pragma once

#include "app/data/tables/people_talent_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

struct SuccessionPlan {
    static inline const QStringList statuses = {QStringLiteral("identified"), QStringLiteral("developing"),
                                                QStringLiteral("ready"), QStringLiteral("not_ready")};
    static inline const QStringList readinessLevels = {
        QStringLiteral("Ready Now"), QStringLiteral("Ready in 1 year"), QStringLiteral("Ready in 1-2 years"),
        QStringLiteral("Ready in 3+ years")};

    std::optional<QString> id;  // none until created
    std::optional<qint64> remoteId;
    QString positionId;
    QString candidateId;
    QString status = QStringLiteral("identified");
    std::optional<QString> readinessLevel;
    std::optional<double> readinessScore;
    std::optional<QString> developmentPlan;
    std::optional<sql::DateTime> targetDate;
    std::optional<QString> notes;
    std::optional<sql::DateTime> createdAt;
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;
    bool isPushed = false;

    [[nodiscard]] static SuccessionPlan fromData(const db::SuccessionPlan& row)
    {
        return hr_fields::fromRow<SuccessionPlan>(row);
    }
    // Every column; `createdAt` is `now` when the model has none.
    [[nodiscard]] db::SuccessionPlansCompanion toCompanion(const sql::DateTime& now) const
    {
        return hr_fields::toCompanion<db::SuccessionPlansCompanion>(*this, now);
    }
    [[nodiscard]] SuccessionPlan copyWith(const QString& newId) const { return hr_fields::withId(*this, newId); }

    // The badge label; an unknown status reads like "identified".
    [[nodiscard]] static QString statusLabel(const QString& status);

    // Its own columns kept as stored, by the same name on the record, the row
    // and the companion (the sync columns are common to all).
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.positionId, b.positionId);
        f(a.candidateId, b.candidateId);
        f(a.status, b.status);
        f(a.readinessLevel, b.readinessLevel);
        f(a.readinessScore, b.readinessScore);
        f(a.developmentPlan, b.developmentPlan);
        f(a.targetDate, b.targetDate);
        f(a.notes, b.notes);
    }
};

}  // namespace orvo
