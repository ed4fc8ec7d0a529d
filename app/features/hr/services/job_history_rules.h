// The checks a job-history entry passes before it is stored, and the text
// of a save's outcome. Pure; UI thread.
#pragma once

#include "app/features/hr/models/employee_job_history.h"

namespace orvo {

struct JobHistoryRules {
    // Title and grade trimmed, a blank grade dropped. Throws HrRuleError:
    // "Job title is required", an end before the effective date, no employee.
    [[nodiscard]] static EmployeeJobHistory checked(EmployeeJobHistory record);
    // What the page says after a save; an update that replaced nothing says so.
    [[nodiscard]] static QString outcomeText(bool created, bool replaced);
};

}  // namespace orvo
