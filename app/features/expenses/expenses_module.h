// Expenses and the form that adds one; switched by "expenses".
#pragma once

#include "app/features/core/feature_module.h"
#include "app/core/switch_ids.h"
#include "app/features/expenses/expenses_feature.h"
#include "app/features/expenses/expenses_registration.h"

namespace orvo {

// Ties the expenses feature into the app by answering what its base class asks: the switch, the
// synced table, the route, the page key and the page registration. All of it rests on needs_,
// whose database function is passed on to the switch and to registerExpensesPages().
class ExpensesModule final : public FeatureModule {
public:
    using Needs = ExpensesPorts;

    explicit ExpensesModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("expenses"); }
    [[nodiscard]] std::vector<SyncedTable> syncedTables() const override
    {
        return {{.key = QStringLiteral("expenses"),
                 .feature = switches::expenses.name(),
                 .label = QStringLiteral("Expenses: "),
                 .announces = true}};
    }
    [[nodiscard]] FeatureSwitches makeSwitches() const override
    {
        FeatureSwitches switches;
        // Hands on the function, not a database: this call does not itself ask for the user's
        // file.
        switches.push_back(std::make_unique<ExpensesFeature>(needs_.database.function()));
        return switches;
    }
    [[nodiscard]] std::vector<Route> routes() const override
    {
        return {routes::addExpense};
    }
    [[nodiscard]] std::vector<PageKey> pageKeys() const override
    {
        return {pageKeys::expenses};
    }
    void registerPages() const override
    {
        registerExpensesPages(needs_);
    }

private:
    Needs needs_;
};

}  // namespace orvo
