// Purchase orders.
#pragma once

#include "app/features/core/feature_module.h"
#include "app/features/purchases/purchases_registration.h"

namespace orvo {

// Keeps its own copy of the ports, so the caller's may go away; the page is registered only when
// registerPages() runs.
class PurchasesModule final : public FeatureModule {
public:
    using Needs = PurchasePorts;

    explicit PurchasesModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("purchases"); }
    // Must name the same keys that registerPurchasePages registers.
    [[nodiscard]] std::vector<PageKey> pageKeys() const override
    {
        return {pageKeys::purchase};
    }
    void registerPages() const override
    {
        registerPurchasePages(needs_);
    }

private:
    Needs needs_;
};

}  // namespace orvo
