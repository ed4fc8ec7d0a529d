// The Succession Plans tab: plans grouped by position under a heading that
// counts the shown candidates, filtered by exact status and searched by the
// position's name, the candidate's name and the readiness level. Edited by
// a tap or the edit button, deleted after a question. UI thread; owned by
// the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makeSuccessionPlansPage(const HrServiceContext& context);

}  // namespace orvo
