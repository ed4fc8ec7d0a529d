// Registers what the recurring module gives the main window at start-up: the
// due-subscriptions answer behind the dot on the Services entry.
#pragma once

namespace orvo {

void registerRecurringFeature();

}  // namespace orvo
