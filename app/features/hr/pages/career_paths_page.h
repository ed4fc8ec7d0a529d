// The Career Paths tab: paths with their jobs' titles from one catalogue map
// read with the paths (no look-up per card), searched by the stored type and
// the description over what is loaded (a keystroke filters, it does not
// reload). Edited by a tap or the edit button; never deleted. UI thread;
// owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makeCareerPathsPage(const HrServiceContext& context);

}  // namespace orvo
