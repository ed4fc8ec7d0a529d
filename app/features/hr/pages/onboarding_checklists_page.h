// The Checklists tab: onboarding checklists by name, active and inactive,
// with their role and description, searched by name, role and description;
// a tap or the edit button opens the dialog, the delete button asks first
// and leaves the checklist's tasks. UI thread; owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makeOnboardingChecklistsPage(const HrServiceContext& context);

}  // namespace orvo
