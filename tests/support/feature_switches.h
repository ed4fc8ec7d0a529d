// The program's module switches for tests that read them without building
// the composition (which hands the same ones, in the same order; the
// composition test holds the two lists equal).
#pragma once

#include "app/data/app_database.h"
#include "app/features/core/feature_manager.h"
#include "app/features/ecommerce/ecommerce_feature.h"
#include "app/features/expenses/expenses_feature.h"
#include "app/features/hr/hr_feature.h"
#include "app/features/inventory/product_attributes_feature.h"
#include "app/features/nursery/nursery_feature.h"
#include "app/features/packaging/packaging_feature.h"
#include "app/features/pos/pos_feature.h"
#include "app/features/recurring/recurring_feature.h"
#include "app/features/restaurant/kitchen_display_feature.h"
#include "app/features/restaurant/preparation_printer_feature.h"
#include "app/features/restaurant/restaurant_app_feature.h"
#include "app/features/restaurant/restaurant_feature.h"
#include "app/features/warehouse/warehouse_feature.h"
#include "app/features/zibbo/zibbo_feature.h"
#include "app/services/remote/postgres_service.h"

#include <functional>
#include <utility>

namespace orvo::test {

// The signed-in user's file, as the composition hands it to the modules.
inline AppDatabase& signedInFile() { return AppDatabase::getInstance(); }

// `startAssistant` is what the assistant's switch starts (nothing when empty).
inline FeatureSwitches allFeatureSwitches(const std::function<void()>& startAssistant = {})
{
    FeatureSwitches all;
    all.push_back(std::make_unique<NurseryFeature>(&signedInFile));
    all.push_back(std::make_unique<ExpensesFeature>(&signedInFile));
    all.push_back(std::make_unique<RecurringFeature>(&signedInFile));
    all.push_back(std::make_unique<PosFeature>(&signedInFile));
    all.push_back(std::make_unique<EcommerceFeature>(&signedInFile, PostgresService::instance()));
    all.push_back(std::make_unique<PackagingFeature>(&signedInFile));
    all.push_back(std::make_unique<WarehouseFeature>(&signedInFile));
    all.push_back(std::make_unique<ProductAttributesFeature>(&signedInFile));
    all.push_back(std::make_unique<RestaurantAppFeature>(&signedInFile));
    all.push_back(std::make_unique<RestaurantFeature>(&signedInFile));
    all.push_back(std::make_unique<KitchenDisplayFeature>(&signedInFile));
    all.push_back(std::make_unique<PreparationPrinterFeature>(&signedInFile));
    all.push_back(std::make_unique<HrFeature>(&signedInFile));
    all.push_back(std::make_unique<ZibboFeature>(startAssistant));
    return all;
}

// Hands them to the feature manager, as the composition does.
inline void handAllFeatureSwitches(std::function<void()> startAssistant = {})
{
    FeatureManager::instance().setSwitchMaker([start = std::move(startAssistant)] { return allFeatureSwitches(start); });
}

}  // namespace orvo::test
