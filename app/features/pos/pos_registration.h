// The point-of-sale module's start-up: registers the till as the main
// window's logical page "pos". Called once at start-up, UI thread.
#pragma once

namespace orvo {

class TillPage;

void registerPosPages();
// The till the main window shows now, or nullptr while none is made.
[[nodiscard]] TillPage* currentTill();

}  // namespace orvo
