// Products: the list, the details page and the form; the product attributes
// switch. Its option picker is the till's, bound in the root.
#pragma once

#include "app/features/core/feature_module.h"
#include "app/features/inventory/inventory_registration.h"
#include "app/features/inventory/product_attributes_feature.h"

namespace orvo {

class InventoryModule final : public FeatureModule {
public:
    using Needs = InventoryPorts;

    explicit InventoryModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("inventory"); }
    [[nodiscard]] FeatureSwitches makeSwitches() const override
    {
        FeatureSwitches switches;
        switches.push_back(std::make_unique<ProductAttributesFeature>(needs_.database.function()));
        return switches;
    }
    [[nodiscard]] std::vector<Route> routes() const override
    {
        return {routes::productDetails, routes::addProduct};
    }
    [[nodiscard]] std::vector<PageKey> pageKeys() const override
    {
        return {pageKeys::inventory, pageKeys::productDetails};
    }
    void registerPages() const override
    {
        registerInventoryPages(needs_);
    }

private:
    Needs needs_;
};

}  // namespace orvo
