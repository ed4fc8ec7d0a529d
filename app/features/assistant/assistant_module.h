// The assistant: its start page and screens (its switch is the zibbo module's).
#pragma once

#include "app/features/assistant/pages/assistant_screens.h"
#include "app/features/core/feature_module.h"

namespace orvo {

class AssistantModule final : public FeatureModule {
public:
    // The assistant's service and the module switches its start page shows.
    using Needs = AssistantPorts;

    explicit AssistantModule(Needs needs) : needs_(needs) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("assistant"); }
    [[nodiscard]] std::vector<Route> routes() const override
    {
        return {routes::assistantHome};
    }
    void registerPages() const override
    {
        registerAssistantScreens(needs_);
    }

private:
    Needs needs_;
};

}  // namespace orvo
