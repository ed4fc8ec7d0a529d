// The Departments tab: the active departments by name, each with the number
// of its active employees, opened for editing by a tap or the edit button.
// UI thread; owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

class HrRecordPage;

// The departments page over `context`'s file.
[[nodiscard]] HrRecordPage* makeDepartmentsPage(const HrServiceContext& context);

// "1 employee", "0 employees".
[[nodiscard]] QString employeeCountText(int count);

}  // namespace orvo
