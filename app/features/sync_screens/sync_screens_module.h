// The sync settings page with its conflict records.
#pragma once

#include "app/features/core/feature_module.h"
#include "app/features/sync_screens/sync_screens_registration.h"

namespace orvo {

// Holds its ports by value and creates no page itself: registerPages passes them to
// registerSyncScreens, whose page factory keeps its own copy and so does not depend on the module
// staying alive.
class SyncScreensModule final : public FeatureModule {
public:
    using Needs = SyncScreensPorts;

    explicit SyncScreensModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("sync_screens"); }
    [[nodiscard]] std::vector<Route> routes() const override
    {
        return {routes::syncSettings};
    }
    void registerPages() const override
    {
        registerSyncScreens(needs_);
    }

private:
    Needs needs_;
};

}  // namespace orvo
