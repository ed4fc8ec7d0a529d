// People: employees, attendance, leave and pay; switched by "hr".
#pragma once

#include "app/features/core/feature_module.h"
#include "app/services/sync/people_sync_tables.h"
#include "app/features/hr/hr_feature.h"
#include "app/features/hr/hr_registration.h"

namespace orvo {

// Keeps one set of ports for the whole module: makeSwitches() draws only the database from it,
// while registerPages() hands on all of it.
class HrModule final : public FeatureModule {
public:
    using Needs = HrPorts;

    explicit HrModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("hr"); }
    [[nodiscard]] std::vector<SyncedTable> syncedTables() const override { return peopleSyncedTables(); }
    // Makes a new switch on each call and gives it to the caller. It passes on the function that
    // yields the database, not a database.
    [[nodiscard]] FeatureSwitches makeSwitches() const override
    {
        FeatureSwitches switches;
        switches.push_back(std::make_unique<HrFeature>(needs_.database.function()));
        return switches;
    }
    [[nodiscard]] std::vector<PageKey> pageKeys() const override
    {
        return {pageKeys::hr};
    }
    void registerPages() const override
    {
        registerHrPages(needs_);
    }

private:
    Needs needs_;
};

}  // namespace orvo
