// A contact's account statement.
#pragma once

#include "app/features/core/feature_module.h"
#include "app/features/statements/statements_registration.h"

namespace orvo {

class StatementsModule final : public FeatureModule {
public:
    // Nothing from another feature.
    struct Needs {};

    explicit StatementsModule(Needs = {}) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("statements"); }
    [[nodiscard]] std::vector<Route> routes() const override
    {
        return {routes::contactStatement};
    }
    void registerPages() const override
    {
        registerStatementsPages();
    }
};

}  // namespace orvo
