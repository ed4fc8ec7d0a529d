// The assistant's switch as a module: it owns the "zibbo" switch and no
// pages; its start and switch-on start the assistant service it is given.
#pragma once

#include "app/features/core/feature_module.h"
#include "app/features/zibbo/zibbo_feature.h"
#include "app/utils/required.h"

#include <utility>

namespace orvo {

class ZibboModule final : public FeatureModule {
public:
    struct Needs {
        Required<void()> startAssistant;
    };

    explicit ZibboModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("zibbo"); }
    [[nodiscard]] FeatureSwitches makeSwitches() const override
    {
        FeatureSwitches switches;
        switches.push_back(std::make_unique<ZibboFeature>(needs_.startAssistant.function()));
        return switches;
    }
    void registerPages() const override {}

private:
    Needs needs_;
};

}  // namespace orvo
