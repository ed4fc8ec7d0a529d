// A contact's account statement.
#pragma once

#include "app/features/core/feature_module.h"
#include "app/features/statements/statements_registration.h"

namespace orvo {

// Describes the statements feature by one id and one route. The ports given at construction are
// kept until registerPages() passes them to registerStatementsPages, which does the actual wiring.
class StatementsModule final : public FeatureModule {
public:
    using Needs = StatementsPorts;

    explicit StatementsModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("statements"); }
    [[nodiscard]] std::vector<Route> routes() const override
    {
        return {routes::contactStatement};
    }
    void registerPages() const override
    {
        registerStatementsPages(needs_);
    }

private:
    Needs needs_;
};

}  // namespace orvo
