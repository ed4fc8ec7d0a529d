// One record of an employee's job history ("employee_job_history"): which job
// and title from which date, the open record being the current job. A value;
// any thread.
#pragma once

#include "app/data/tables/people_core_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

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

    [[nodiscard]] static EmployeeJobHistory fromData(const db::EmployeeJobHistoryData& row)
    {
        return hr_fields::fromRow<EmployeeJobHistory>(row);
    }
    // The id slot is absent for a record without one; every other slot present.
    [[nodiscard]] db::EmployeeJobHistoryCompanion toCompanion() const
    {
        return hr_fields::toCompanion<db::EmployeeJobHistoryCompanion>(*this);
    }
    [[nodiscard]] EmployeeJobHistory copyWith(const QString& newId) const { return hr_fields::withId(*this, newId); }

    bool operator==(const EmployeeJobHistory&) const = default;

    // Its own columns kept as stored, by the same name on the record, the row
    // and the companion (the sync columns are common to all).
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.employeeId, b.employeeId);
        f(a.jobId, b.jobId);
        f(a.positionId, b.positionId);
        f(a.departmentId, b.departmentId);
        f(a.jobTitle, b.jobTitle);
        f(a.jobGrade, b.jobGrade);
        f(a.effectiveDate, b.effectiveDate);
        f(a.endDate, b.endDate);
    }
};

}  // namespace orvo
