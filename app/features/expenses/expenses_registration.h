// Registers the expenses page with the main window at start-up under the
// logical key "expenses" (the main window offers it while the module is on).
#pragma once

namespace orvo {

void registerExpensesPages();

}  // namespace orvo
