// The till as the main window's "pos" page; switched by "pos". Its Needs are
// the till's ports.
#pragma once

#include "app/features/core/feature_module.h"
#include "app/features/pos/pos_feature.h"
#include "app/features/pos/pos_registration.h"

namespace orvo {

class PosModule final : public FeatureModule {
public:
    using Needs = PosPagePorts;

    explicit PosModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("pos"); }
    [[nodiscard]] FeatureSwitches makeSwitches() const override
    {
        FeatureSwitches switches;
        switches.push_back(std::make_unique<PosFeature>(needs_.database.function()));
        return switches;
    }
    [[nodiscard]] std::vector<PageKey> pageKeys() const override
    {
        return {pageKeys::pos};
    }
    void registerPages() const override
    {
        registerPosPages(needs_);
    }
    // A till port left empty means the till does not offer what it serves:
    // only a page test may ask for that.
    [[nodiscard]] QStringList unboundNeeds() const override
    {
        QStringList unbound;
        if (!needs_.till.readSettings) unbound << QStringLiteral("the till's settings");
        if (!needs_.till.openProductDetails) unbound << QStringLiteral("the till's product details");
        if (!needs_.till.openReturn) unbound << QStringLiteral("the till's returns");
        if (!needs_.till.makeTablesView) unbound << QStringLiteral("the till's tables view");
        if (!needs_.till.fetchScannedProduct) unbound << QStringLiteral("the till's fetch of a scanned product");
        if (!needs_.till.pickOptions) unbound << QStringLiteral("the till's option picker");
        return unbound;
    }

private:
    Needs needs_;
};

}  // namespace orvo
