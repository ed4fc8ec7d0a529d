// The point-of-sale module's start-up: registers the till as the main
// window's logical page "pos". Called once at start-up, UI thread.
#pragma once

namespace orvo {

void registerPosPages();

}  // namespace orvo
