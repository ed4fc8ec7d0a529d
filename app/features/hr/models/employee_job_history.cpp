/*
 * Copies a job history record from its row, into its companion and under a new id. The columns are
 * listed by hand, so a new one has to be added in both directions.
 */
#include "app/features/hr/models/employee_job_history.h"

namespace orvo {

EmployeeJobHistory EmployeeJobHistory::fromData(const db::EmployeeJobHistoryData& row)
{
    EmployeeJobHistory r;
    r.id = row.id;
    r.remoteId = row.remoteId;
    r.employeeId = row.employeeId;
    r.jobId = row.jobId;
    r.positionId = row.positionId;
    r.departmentId = row.departmentId;
    r.jobTitle = row.jobTitle;
    r.jobGrade = row.jobGrade;
    r.effectiveDate = row.effectiveDate;
    r.endDate = row.endDate;
    r.createdAt = row.createdAt;
    r.updatedAt = row.updatedAt;
    r.isPushed = row.isPushed;
    return r;
}

db::EmployeeJobHistoryCompanion EmployeeJobHistory::toCompanion() const
{
    // insert needs an id argument, so a record without one passes an empty text as a placeholder.
    auto c = db::EmployeeJobHistoryCompanion::insert(id.value_or(QString()), employeeId, jobTitle, effectiveDate);
    // Must follow insert: it clears the placeholder, so that the empty text is not stored as an
    // id.
    if (!id) c.id = sql::Value<QString>();
    c.remoteId = remoteId;
    c.jobId = jobId;
    c.positionId = positionId;
    c.departmentId = departmentId;
    c.jobGrade = jobGrade;
    c.endDate = endDate;
    c.createdAt = createdAt;
    c.updatedAt = updatedAt;
    c.isPushed = isPushed;
    return c;
}

EmployeeJobHistory EmployeeJobHistory::copyWith(const QString& newId) const
{
    EmployeeJobHistory copy = *this;
    // The remote id and pushed flag carry over unchanged.
    copy.id = newId;
    return copy;
}

}  // namespace orvo
