// Registers the school pages with the main window at start-up: the event
// editor ("/create_event", argument "eventId" to edit), which leaves the
// navigator with the saved event's id.
#pragma once

namespace orvo {

void registerNurseryPages();

}  // namespace orvo
