// Registers the school pages with the main window at start-up: the event
// editor ("/create_event", argument "eventId" to edit), which leaves the
// navigator with the saved event's id.
#pragma once

#include "app/utils/required.h"

namespace orvo {

class ContactChatRoad;

// What the school pages need from other features.
struct NurseryPorts {
    // A student's parent or guardian to an open conversation ("Message").
    RequiredShared<ContactChatRoad> chatRoad;
};

void registerNurseryPages(const NurseryPorts& ports);

}  // namespace orvo
