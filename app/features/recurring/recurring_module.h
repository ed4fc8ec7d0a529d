// Recurring subscriptions; switched by "recurring_subscriptions".
#pragma once

#include "app/features/core/feature_module.h"
#include "app/core/switch_ids.h"
#include "app/features/recurring/recurring_feature.h"
#include "app/features/recurring/recurring_registration.h"

namespace orvo {

// Hands the app what recurring subscriptions add to it: a synced table, a switch object and a
// page. The module does no work of its own; it keeps the ports and passes them on when the
// switches are made or the page is registered.
class RecurringModule final : public FeatureModule {
public:
    using Needs = RecurringPorts;

    explicit RecurringModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("recurring"); }
    [[nodiscard]] std::vector<SyncedTable> syncedTables() const override
    {
        // A subscription points at a contact and a product; its link to a student is listed apart
        // because it may be missing.
        return {{.key = QStringLiteral("subscriptions"),
                 .references = {QStringLiteral("contacts"), QStringLiteral("products")},
                 .optionalReferences = {QStringLiteral("students")},
                 .feature = switches::recurringSubscriptions.name(),
                 .label = QStringLiteral("Subscriptions: "),
                 .announces = true}};
    }
    [[nodiscard]] FeatureSwitches makeSwitches() const override
    {
        FeatureSwitches switches;
        // Added with push_back because an initializer list would have to copy the unique_ptr,
        // which cannot be copied.
        switches.push_back(std::make_unique<RecurringFeature>(needs_.database.function()));
        return switches;
    }
    [[nodiscard]] std::vector<PageKey> pageKeys() const override
    {
        return {pageKeys::recurring};
    }
    void registerPages() const override
    {
        registerRecurringFeature(needs_);
    }

private:
    Needs needs_;
};

}  // namespace orvo
