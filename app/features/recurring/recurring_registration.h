// Registers what the recurring module gives the main window at start-up: the
// due-subscriptions answer behind the dot on the Services entry and the
// Services page (logical page "recurring").
#pragma once

namespace orvo {

void registerRecurringFeature();

}  // namespace orvo
