// Puts the assistant's ways in on every main window: the header search
// look-alike or the floating button by the window's width, and Ctrl+K (or
// Meta+K) opening the overlay; and the assistant's start page as the app
// home's route. Called once at start-up.
#pragma once

namespace orvo {

void registerAssistantScreens();

}  // namespace orvo
