// One calibration session ("calibration_sessions"): the meeting in which the
// ratings of one review cycle are aligned. A value; any thread.
#pragma once

#include "app/data/tables/people_performance_tables.h"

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

    [[nodiscard]] static CalibrationSession fromData(const db::CalibrationSession& row);
    // Every column; `createdAt` is `now` when the model has none.
    [[nodiscard]] db::CalibrationSessionsCompanion toCompanion(const sql::DateTime& now) const;
    [[nodiscard]] CalibrationSession copyWith(const QString& newId) const;

    // The badge label of a stored status; an unknown one reads like "scheduled".
    [[nodiscard]] static QString statusLabel(const QString& status);
};

}  // namespace orvo
