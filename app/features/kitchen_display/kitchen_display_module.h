// The kitchen display's page (its switch is the restaurant's).
#pragma once

#include "app/features/core/feature_module.h"
#include "app/features/kitchen_display/kitchen_display_registration.h"

namespace orvo {

// Joins the route list and the page registration to one set of ports. The route routes() returns
// is the one registerKitchenDisplayPage() registers, so change both together; the ports stay here
// until registerPages() passes them on.
class KitchenDisplayModule final : public FeatureModule {
public:
    using Needs = KitchenDisplayPorts;

    explicit KitchenDisplayModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("kitchen_display"); }
    [[nodiscard]] std::vector<Route> routes() const override
    {
        return {routes::kitchenDisplay};
    }
    void registerPages() const override
    {
        registerKitchenDisplayPage(needs_);
    }

private:
    Needs needs_;
};

}  // namespace orvo
