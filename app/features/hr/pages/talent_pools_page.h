// The Talent Pools tab: pools by name with their member count, searched by
// name and description (not criteria), edited by the edit button and deleted
// after a question that names the member count. UI thread; owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makeTalentPoolsPage(const HrServiceContext& context);

}  // namespace orvo
