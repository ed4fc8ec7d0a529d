// The restaurant: its tables page, whose ports to the till also give the
// till's "pos" page its "Manage" link (so it is registered after the till),
// and the switches of the restaurant, its tables, the kitchen display and the
// preparation printer.
#pragma once

#include "app/features/core/feature_module.h"
#include "app/core/switch_ids.h"
#include "app/features/restaurant/kitchen_display_feature.h"
#include "app/features/restaurant/preparation_printer_feature.h"
#include "app/features/restaurant/restaurant_app_feature.h"
#include "app/features/restaurant/restaurant_feature.h"
#include "app/features/restaurant/tables_registration.h"

namespace orvo {

class RestaurantModule final : public FeatureModule {
public:
    using Needs = TablesPorts;

    explicit RestaurantModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("restaurant"); }
    // Floors, sections, tables and their open orders (which name sales).
    [[nodiscard]] std::vector<SyncedTable> syncedTables() const override
    {
        return {{.key = QStringLiteral("restaurant"),
                 .references = {QStringLiteral("invoices")},
                 .feature = switches::tablesManagement.name()}};
    }
    [[nodiscard]] FeatureSwitches makeSwitches() const override
    {
        FeatureSwitches switches;
        switches.push_back(std::make_unique<RestaurantAppFeature>(needs_.database.function()));
        switches.push_back(std::make_unique<RestaurantFeature>(needs_.database.function()));
        switches.push_back(std::make_unique<KitchenDisplayFeature>(needs_.database.function()));
        switches.push_back(std::make_unique<PreparationPrinterFeature>(needs_.database.function()));
        return switches;
    }
    [[nodiscard]] std::vector<PageKey> pageKeys() const override
    {
        return {pageKeys::tables};
    }
    void registerPages() const override
    {
        registerTablesPages(needs_);
    }

private:
    Needs needs_;
};

}  // namespace orvo
