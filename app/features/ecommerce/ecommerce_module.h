// The online shop's switch; it has no pages of its own.
#pragma once

#include "app/features/core/feature_module.h"
#include "app/core/switch_ids.h"
#include "app/features/ecommerce/ecommerce_feature.h"

namespace orvo {

class EcommerceModule final : public FeatureModule {
public:
    // Nothing from another feature.
    struct Needs {};

    explicit EcommerceModule(Needs = {}) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("ecommerce"); }
    [[nodiscard]] std::vector<SyncedTable> syncedTables() const override
    {
        return {{.key = QStringLiteral("delivery_orders"),
                 .references = {QStringLiteral("invoices")},
                 .feature = switches::ecommerce.name(),
                 .label = QStringLiteral("Delivery Orders: ")}};
    }
    [[nodiscard]] FeatureSwitches makeSwitches() const override
    {
        FeatureSwitches switches;
        switches.push_back(std::make_unique<EcommerceFeature>());
        return switches;
    }
    void registerPages() const override {}
};

}  // namespace orvo
