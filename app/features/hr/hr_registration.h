// Registers the people-management screen with the main window at start-up:
// the shell under the logical key "hr".
#pragma once

namespace orvo {

void registerHrPages();

}  // namespace orvo
