// The Positions tab: every live position by code, searched by code, with its
// job, FTE and status, opened for editing by a tap or the edit button. UI
// thread; owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

#include <QColor>

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makePositionsPage(const HrServiceContext& context);

// The status chip's label (English or Arabic) and text colour; another
// stored value reads as itself in grey.
[[nodiscard]] QString positionStatusLabel(const QString& status, bool english);
[[nodiscard]] QColor positionStatusColor(const QString& status);

}  // namespace orvo
