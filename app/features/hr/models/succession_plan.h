// One candidate for one position ("succession_plans") and how ready that
// candidate is. The readiness score is personal: shown, never logged. A
// value; any thread.
#pragma once

#include "app/data/tables/people_talent_tables.h"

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

    [[nodiscard]] static SuccessionPlan fromData(const db::SuccessionPlan& row);
    // Every column; `createdAt` is `now` when the model has none.
    [[nodiscard]] db::SuccessionPlansCompanion toCompanion(const sql::DateTime& now) const;
    [[nodiscard]] SuccessionPlan copyWith(const QString& newId) const;

    // The badge label; an unknown status reads like "identified".
    [[nodiscard]] static QString statusLabel(const QString& status);
};

}  // namespace orvo
