// The online shop's switch; it has no pages of its own.
#pragma once

#include "app/features/core/feature_module.h"
#include "app/core/switch_ids.h"
#include "app/features/ecommerce/ecommerce_feature.h"
#include "app/utils/required.h"

#include <utility>

namespace orvo {

class AppDatabase;
class PostgresService;

class EcommerceModule final : public FeatureModule {
public:
    struct Needs {
        // The signed-in user's file, which keeps the switch.
        Required<AppDatabase&()> database;
        // The account server, where the switch is also written for the online store.
        PostgresService& account;
    };

    explicit EcommerceModule(Needs needs) : needs_(std::move(needs)) {}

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
        switches.push_back(std::make_unique<EcommerceFeature>(needs_.database.function(), needs_.account));
        return switches;
    }
    void registerPages() const override {}

private:
    Needs needs_;
};

}  // namespace orvo
