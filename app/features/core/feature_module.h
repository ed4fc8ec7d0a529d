// One business module as the composition root sees it: its id, the switches
// it stores, the routes and main-window pages it owns, the tables it syncs,
// and the registration of those pages. Each feature declares itself once, in its own
// <feature>_module.h, taking what it needs from other features as its
// `Needs` (a struct of Required<> ports) in its constructor; the root holds
// the only list of modules and binds every Needs there. UI thread; the
// composition owns the modules.
#pragma once

#include "app/features/core/app_feature.h"
#include "app/core/routes.h"
#include "app/services/sync/synced_table.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace orvo {

using FeatureSwitches = std::vector<std::unique_ptr<AppFeature>>;

class FeatureModule {
public:
    FeatureModule() = default;
    virtual ~FeatureModule() = default;
    FeatureModule(const FeatureModule&) = delete;
    FeatureModule& operator=(const FeatureModule&) = delete;

    [[nodiscard]] virtual QString id() const = 0;
    // The module's stored switches, in the order the apps page lists them;
    // none for a module that is always there.
    [[nodiscard]] virtual FeatureSwitches makeSwitches() const { return {}; }
    // The routes and main-window pages its registration provides.
    [[nodiscard]] virtual std::vector<Route> routes() const { return {}; }
    [[nodiscard]] virtual std::vector<PageKey> pageKeys() const { return {}; }
    // The tables it syncs, with the tables their rows name; the composition
    // orders every module's tables by those references.
    [[nodiscard]] virtual std::vector<SyncedTable> syncedTables() const { return {}; }
    // Registers its pages under those constants; once per composition.
    virtual void registerPages() const = 0;
    // Its Needs left on nothing (empty when every port is bound).
    [[nodiscard]] virtual QStringList unboundNeeds() const { return {}; }
};

}  // namespace orvo
