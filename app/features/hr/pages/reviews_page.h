// The Reviews tab: every active employee's reviews in one read, grouped by
// employee, searched by type, status, the employee's name and the cycle's
// name. Read only. UI thread; owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makeReviewsPage(const HrServiceContext& context);

}  // namespace orvo
