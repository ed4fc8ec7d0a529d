// One record of an employee's job history ("employee_job_history"): which job
// and title from which date, the open record being the current job. A value;
// any thread.
#pragma once

#include "app/data/tables/people_core_tables.h"

#include <QString>

#include <optional>

namespace orvo {

struct EmployeeJobHistory {
    std::optional<QString> id;  // none until stored
    std::optional<qint64> remoteId;
    QString employeeId;
    std::optional<QString> jobId;
    std::optional<QString> positionId;
    std::optional<QString> departmentId;
    QString jobTitle;
    std::optional<QString> jobGrade;
    sql::DateTime effectiveDate;
    std::optional<sql::DateTime> endDate;  // none: the current job
    sql::DateTime createdAt;
    sql::DateTime updatedAt;
    bool isPushed = false;

    [[nodiscard]] static EmployeeJobHistory fromData(const db::EmployeeJobHistoryData& row);
    // The id slot is absent for a record without one; every other slot present.
    [[nodiscard]] db::EmployeeJobHistoryCompanion toCompanion() const;
    [[nodiscard]] EmployeeJobHistory copyWith(const QString& newId) const;

    bool operator==(const EmployeeJobHistory&) const = default;
};

}  // namespace orvo
