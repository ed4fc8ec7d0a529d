// The Profiles tab: talent profiles by employee id with their potential band
// and performance bars, filtered by a potential threshold and searched by an
// active employee's name or the summary. Read only: its buttons are drawn
// disabled. UI thread; owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

#include <QColor>
#include <QString>

#include <optional>

namespace orvo {

class HrRecordPage;

// A potential's band: "High Potential" (4+), "Medium Potential" (3+), "Low
// Potential", or "Not Assessed" when absent, with its colour.
struct PotentialBand {
    QString label;
    QColor color;
    [[nodiscard]] static PotentialBand of(std::optional<double> potential);
};

[[nodiscard]] HrRecordPage* makeTalentProfilesPage(const HrServiceContext& context);

}  // namespace orvo
