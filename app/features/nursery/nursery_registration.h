// Registers the school pages with the main window at start-up: the event
// editor ("/create_event", argument "eventId" to edit), which leaves the
// navigator with the saved event's id.
#pragma once

#include <memory>

namespace orvo {

class ContactChatRoad;

// What the school pages need from other features.
struct NurseryPorts {
    // A student's parent or guardian to an open conversation ("Message").
    std::shared_ptr<ContactChatRoad> chatRoad;
};

void registerNurseryPages(const NurseryPorts& ports);

}  // namespace orvo
