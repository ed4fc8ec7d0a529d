// Product packages' switch; its screens live in the inventory's product page.
#pragma once

#include "app/features/core/feature_module.h"
#include "app/features/packaging/packaging_feature.h"
#include "app/utils/required.h"

#include <utility>

namespace orvo {

class AppDatabase;

class PackagingModule final : public FeatureModule {
public:
    struct Needs {
        // The signed-in user's file, which keeps the switch.
        Required<AppDatabase&()> database;
    };

    explicit PackagingModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("packaging"); }
    [[nodiscard]] FeatureSwitches makeSwitches() const override
    {
        FeatureSwitches switches;
        switches.push_back(std::make_unique<PackagingFeature>(needs_.database.function()));
        return switches;
    }
    void registerPages() const override {}

private:
    Needs needs_;
};

}  // namespace orvo
