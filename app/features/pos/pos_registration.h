// The point-of-sale module's start-up: registers the till as the main
// window's logical page "pos", made with the ports the composition binds.
// Called once at start-up, UI thread.
#pragma once

#include "app/features/pos/widgets/till_page_ports.h"

namespace orvo {

class TillPage;

void registerPosPages(TillPagePorts ports);
// The till the main window shows now, or nullptr while none is made.
[[nodiscard]] TillPage* currentTill();

}  // namespace orvo
