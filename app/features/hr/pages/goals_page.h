// The Goals tab: every active employee's goals in one read, grouped by
// employee, with progress and pace; filtered by exact status, searched by
// title, description and the employee's name. Read only. UI thread; owned by
// the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makeGoalsPage(const HrServiceContext& context);

}  // namespace orvo
