// The Tasks tab: onboarding tasks grouped by employee (smaller id first)
// under a heading with the employee's initial, name and done count; each
// card shows the status badge, category, due day (red when overdue) and
// checklist. The check on a card ticks a task done; the right-click menu
// sets a done one back to pending; the delete button asks first. Searched by
// title, description, category and employee; filtered by stored status. UI
// thread; owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makeOnboardingTasksPage(const HrServiceContext& context);

}  // namespace orvo
