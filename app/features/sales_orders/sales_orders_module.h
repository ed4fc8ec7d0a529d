// Sales orders and quotations, and a contact's orders.
#pragma once

#include "app/features/core/feature_module.h"
#include "app/features/sales_orders/sales_orders_registration.h"

namespace orvo {

// Ties the sales orders feature to the application: it announces the contact orders route and the
// sales page key, and registers the pages for both. The ports given at construction are kept,
// because registerPages hands them on later.
class SalesOrdersModule final : public FeatureModule {
public:
    using Needs = SalesOrdersPorts;

    explicit SalesOrdersModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("sales_orders"); }
    [[nodiscard]] std::vector<Route> routes() const override
    {
        return {routes::contactOrders};
    }
    [[nodiscard]] std::vector<PageKey> pageKeys() const override
    {
        return {pageKeys::sales};
    }
    void registerPages() const override
    {
        registerSalesOrdersPages(needs_);
    }

private:
    Needs needs_;
};

}  // namespace orvo
