// Registers the expenses page with the main window at start-up under the
// logical key "expenses" (the main window offers it while the module is on).
#pragma once

#include "app/utils/required.h"

namespace orvo {

class AppDatabase;

// What the expense pages read.
struct ExpensesPorts {
    // The signed-in user's file, open by the time a page is made.
    Required<AppDatabase&()> database;
};

void registerExpensesPages(const ExpensesPorts& ports);

}  // namespace orvo
