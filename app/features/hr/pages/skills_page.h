// The Skills tab: the catalogue by name, filtered by exact category and
// searched by name, description and category. Read only: its edit and delete
// buttons are drawn disabled. UI thread; owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makeSkillsPage(const HrServiceContext& context);

}  // namespace orvo
