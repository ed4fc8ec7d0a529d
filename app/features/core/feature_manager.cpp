#include "app/features/core/feature_manager.h"

#include "app/core/app_logger.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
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

#include <stdexcept>

namespace orvo {

FeatureManager& FeatureManager::instance()
{
    static FeatureManager manager;
    return manager;
}

void FeatureManager::registerFeature(std::unique_ptr<AppFeature> feature)
{
    const QString id = feature->featureId();
    AppLogger::i(QStringLiteral("Registered feature: ") + id + QStringLiteral(" - ") + feature->displayName());
    for (auto& existing : features_) {
        if (existing->featureId() == id) {
            existing = std::move(feature);
            return;
        }
    }
    features_.push_back(std::move(feature));
}

void FeatureManager::registerAll()
{
    registerFeature(std::make_unique<NurseryFeature>());
    registerFeature(std::make_unique<ExpensesFeature>());
    registerFeature(std::make_unique<RecurringFeature>());
    registerFeature(std::make_unique<PosFeature>());
    registerFeature(std::make_unique<EcommerceFeature>());
    registerFeature(std::make_unique<PackagingFeature>());
    registerFeature(std::make_unique<WarehouseFeature>());
    registerFeature(std::make_unique<ProductAttributesFeature>());
    registerFeature(std::make_unique<RestaurantAppFeature>());
    registerFeature(std::make_unique<RestaurantFeature>());
    registerFeature(std::make_unique<KitchenDisplayFeature>());
    registerFeature(std::make_unique<PreparationPrinterFeature>());
    registerFeature(std::make_unique<HrFeature>());
    registerFeature(std::make_unique<ZibboFeature>());
}

bool FeatureManager::isInitialized() const
{
    const auto session = UserSession::current();
    return session && readFor_.lock() == session;
}

void FeatureManager::initialize()
{
    const auto session = UserSession::current();
    if (!session) {
        AppLogger::w(QStringLiteral("No user is signed in - no feature switches to read"));
        clear();
        return;
    }
    if (isInitialized()) return;
    const std::optional<QString> user = session->username();
    if (features_.empty()) {
        AppLogger::i(QStringLiteral("Initializing Feature Manager..."));
        registerAll();
    } else {
        AppLogger::i(QStringLiteral("Reading feature switches for user: ") + user.value_or(QStringLiteral("(none)")));
    }
    // Nothing of the previous user's file may survive a failed read.
    clear();

    AppLogger::i(QStringLiteral("Initializing individual features..."));
    for (const auto& feature : features_) feature->initialize();
    readFor_ = session;
    AppLogger::i(QStringLiteral("Feature Manager initialized with %1 features").arg(features_.size()));
}

void FeatureManager::clear()
{
    readFor_.reset();
    for (const auto& feature : features_) feature->resetState();
}

void FeatureManager::resetForTesting()
{
    clear();
    features_.clear();
}

bool FeatureManager::isFeatureEnabled(const QString& featureId) const
{
    if (!isInitialized()) return false;
    for (const auto& feature : features_) {
        if (feature->featureId() == featureId) return feature->isEnabled();
    }
    return false;
}

std::vector<AppFeature*> FeatureManager::getAllFeatures() const
{
    std::vector<AppFeature*> list;
    list.reserve(features_.size());
    for (const auto& feature : features_) list.push_back(feature.get());
    return list;
}

AppFeature* FeatureManager::switchable(const QString& featureId) const
{
    if (isInitialized()) {
        for (const auto& feature : features_) {
            if (feature->featureId() == featureId) return feature.get();
        }
    }
    AppLogger::w(QStringLiteral("Feature not found: ") + featureId);
    return nullptr;
}

QFuture<bool> FeatureManager::enableFeature(const QString& featureId, const std::optional<QString>& databaseName)
{
    AppFeature* feature = switchable(featureId);
    if (!feature) return QtFuture::makeReadyFuture(false);
    QFuture<void> switched;
    try {
        switched = feature->enable(databaseName);
    } catch (...) {
        switched = QtFuture::makeExceptionalFuture(std::current_exception());
    }
    return switched.then(&context_, [featureId](QFuture<void> done) {
        try {
            done.waitForFinished();  // rethrows the module's failure
            if (done.isCanceled()) throw std::runtime_error("The switch was cancelled");
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error enabling feature: ") + featureId, error);
            return false;
        }
        AppLogger::i(QStringLiteral("Successfully enabled feature: ") + featureId);
        return true;
    });
}

bool FeatureManager::disableFeature(const QString& featureId)
{
    AppFeature* feature = switchable(featureId);
    if (!feature) return false;
    try {
        feature->disable();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error disabling feature: ") + featureId, error);
        return false;
    }
    AppLogger::i(QStringLiteral("Successfully disabled feature: ") + featureId);
    return true;
}

void FeatureManager::refreshAfterSync()
{
    refreshAllFeatureStates();
    for (AppFeature* feature : getAllFeatures()) {
        if (feature->featureId() != QLatin1String("restaurant")) continue;
        try {
            feature->refreshState();
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error refreshing feature state: restaurant"), error);
        }
    }
}

void FeatureManager::refreshAllFeatureStates()
{
    AppLogger::i(QStringLiteral("Refreshing all feature states from database"));
    if (isInitialized()) {
        for (const auto& feature : features_) {
            const QString id = feature->featureId();
            // Read once per user by initialize().
            if (id == QLatin1String("restaurant") || id == QLatin1String("zibbo")) continue;
            try {
                feature->refreshState();
            } catch (const std::exception& error) {
                AppLogger::e(QStringLiteral("Error refreshing feature state: ") + id, error);
            }
        }
    }
    AppLogger::i(QStringLiteral("All feature states refreshed"));
}

}  // namespace orvo
