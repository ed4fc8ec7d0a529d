// The Payslips and Benefits tabs of the Payroll category: the active
// employees' records, read in one query each on a worker, searched without
// reading again. Payslips open their details; benefits have no actions.
// Amounts are in the employee's own currency, else the main one, never
// converted. UI thread; owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

#include <QString>

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makePayslipsPage(const HrServiceContext& context);
[[nodiscard]] HrRecordPage* makeBenefitsPage(const HrServiceContext& context);

}  // namespace orvo
