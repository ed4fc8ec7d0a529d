// The Payroll Exports tab: the live exports, newest period first, filtered by
// status and searched by employee, vendor and format; an exported one is
// confirmed from its card without a question, any is deleted after one.
// UI thread; owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makePayrollExportsPage(const HrServiceContext& context);

}  // namespace orvo
