// Puts the reports screen into the main window's page registry.
#pragma once

namespace orvo {

void registerReportPages();

}  // namespace orvo
