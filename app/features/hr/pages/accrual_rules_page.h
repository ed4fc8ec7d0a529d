// The Accrual Rules tab: the live rules grouped by leave type (groups in the
// order of their latest rule), searched by the type's name or code or the
// stored schedule, inactive and expired rules dimmed, edited by a tap or the
// edit button and deleted after a question. UI thread; owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makeAccrualRulesPage(const HrServiceContext& context);

}  // namespace orvo
