// One seat in the organisation ("positions"): a job done in a department,
// with its full-time equivalent, status and the employee in it. A value;
// any thread.
#pragma once

#include "app/data/tables/people_core_tables.h"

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

    [[nodiscard]] static Position fromData(const db::Position& row);
    [[nodiscard]] db::PositionsCompanion toCompanion() const;
    [[nodiscard]] Position copyWith(const QString& newId) const;

    // Shortest decimal form with at least one digit after the point: 1.0, 0.5, 0.75.
    [[nodiscard]] static QString fteText(double fte);
};

}  // namespace orvo
