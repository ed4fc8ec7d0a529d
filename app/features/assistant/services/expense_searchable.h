// Finds live expenses by title, description, category, notes, amount and
// date; offered only while the expenses module is on. Amounts are in the main
// currency and shown in it. Stateless; runs on the query's worker connection.
#pragma once

#include "app/features/assistant/services/search_engine.h"
#include "app/features/expenses/services/expense.h"

#include <functional>

namespace orvo {

class ExpenseSearchable : public KindSearchable {
public:
    // The live expenses in the main currency, read on the given connection.
    using Reader = std::function<std::vector<Expense>(const SearchContext&)>;

    // Without a reader: the expenses table through its service's conversion.
    explicit ExpenseSearchable(Reader reader = {});
};

}  // namespace orvo
