// Product packages' switch; its screens live in the inventory's product page.
#pragma once

#include "app/features/core/feature_module.h"
#include "app/features/packaging/packaging_feature.h"

namespace orvo {

class PackagingModule final : public FeatureModule {
public:
    // Nothing from another feature.
    struct Needs {};

    explicit PackagingModule(Needs = {}) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("packaging"); }
    [[nodiscard]] FeatureSwitches makeSwitches() const override
    {
        FeatureSwitches switches;
        switches.push_back(std::make_unique<PackagingFeature>());
        return switches;
    }
    void registerPages() const override {}
};

}  // namespace orvo
