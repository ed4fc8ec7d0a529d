// Registers what the recurring module gives the main window at start-up: the
// Services page (logical page "recurring"). The due-subscriptions answer
// behind the dot on its entry is bound by the composition root.
#pragma once

namespace orvo {

void registerRecurringFeature();

}  // namespace orvo
