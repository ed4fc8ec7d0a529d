// The Jobs tab: the job catalogue by title, searched by title, code, family
// and description, opened for editing by a tap or the edit button. UI
// thread; owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makeJobsPage(const HrServiceContext& context);

}  // namespace orvo
