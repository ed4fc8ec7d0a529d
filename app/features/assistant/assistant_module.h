// The assistant: its start page and the service hooked to the "zibbo" switch.
#pragma once

#include "app/features/assistant/pages/assistant_registration.h"
#include "app/features/assistant/pages/assistant_screens.h"
#include "app/features/core/feature_module.h"
#include "app/features/zibbo/zibbo_feature.h"

namespace orvo {

class AssistantModule final : public FeatureModule {
public:
    // The assistant's service and the module switches its start page shows.
    using Needs = AssistantPorts;

    explicit AssistantModule(Needs needs) : needs_(needs) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("assistant"); }
    [[nodiscard]] FeatureSwitches makeSwitches() const override
    {
        FeatureSwitches switches;
        switches.push_back(std::make_unique<ZibboFeature>());
        return switches;
    }
    [[nodiscard]] std::vector<Route> routes() const override
    {
        return {routes::assistantHome};
    }
    void registerPages() const override
    {
        registerAssistant(needs_.service);
        registerAssistantScreens(needs_);
    }

private:
    Needs needs_;
};

}  // namespace orvo
