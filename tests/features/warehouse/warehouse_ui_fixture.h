// A fresh business file with warehouses, products and stock for the
// warehouse screens, which run offscreen against it.
#pragma once

#include "base/workers/worker_pool.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"

#include "app/features/warehouse/services/warehouse_service.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "app/l10n/app_localizations.h"
#include "app/models/product.h"
#include "app/data/tables/stock_tables.h"

#include <QThreadPool>
#include <QtTest/QTest>

namespace orvo::test {

// Lays warehouse helpers over the data service fixture: each writes through the open db, and
// service objects are built afresh on every call, so a test may close db and open it again midway.
// Teardown waits for the worker pool first, then restores English, then lets the base fixture
// finish.
class WarehouseUiFixture : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        test::applyTheme();
    }
    void TearDown() override
    {
        // Workers still reading the file finish before it goes.
        orvo::workerPool()->waitForDone();
        // The active locale is shared by the whole process; a test that leaves Arabic on would
        // change the texts the next one compares.
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        DataServiceFixture::TearDown();
    }

    WarehouseService warehouses() { return WarehouseService(*db); }
    WarehouseStockService stock() { return WarehouseStockService(*db); }

    QString addWarehouse(const QString& id, const QString& name, bool active = true, bool isDefault = false)
    {
        db::WarehousesCompanion w;
        w.id = id;
        // The code is the id in capitals, so "shop" takes the code "SHOP".
        w.code = id.toUpper();
        w.name = name;
        w.isActive = active;
        warehouses().createWarehouse(w);
        if (isDefault) warehouses().setDefaultWarehouse(id);
        return id;
    }

    // A product row and the model the owner would hand over.
    Product addProduct(const QString& name, double cost = 1.0, std::optional<QString> category = std::nullopt,
                       ProductType type = ProductType::product, bool active = true)
    {
        Product p;
        p.id = addProductRow(name, cost * 2);
        // Only name and cost reach the row; category, type and active flag are set on the returned
        // model alone, so a query will not see them.
        db->connection().execute("UPDATE products SET cost = ? WHERE id = ?", {cost, p.id});
        p.name = name;
        p.cost = cost;
        p.categoryName = std::move(category);
        p.type = type;
        p.isActive = active;
        return p;
    }

    void setStock(const QString& productId, const QString& warehouseId, qint64 quantity)
    {
        stock().updateDisplayStockQuantity(productId, warehouseId, quantity);
    }
};

}  // namespace orvo::test
