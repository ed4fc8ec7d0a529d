/*
 * Keeps the module objects in a list and ties their in-memory values to one user session through
 * the weak pointer readFor_. initialize() makes the modules if the list is empty, resets them,
 * lets each read its value and only then records the session. Queries and switching go through
 * isInitialized(), so they find no module until that record is made and again once the session
 * ends. Switching hands the work to the module and turns its failure into a logged false.
 */
#include "app/features/core/feature_manager.h"

#include "app/core/app_logger.h"
#include "app/core/switch_ids.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"

#include <stdexcept>

namespace orvo {

FeatureManager& FeatureManager::instance()
{
    static FeatureManager manager;
    return manager;
}

// A module with an id already present takes the old one's place in the list, so the order stays.
// The old object is destroyed, and raw pointers to it taken from getAllFeatures() dangle.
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

void FeatureManager::setSwitchMaker(SwitchMaker make)
{
    // A session already read reads the new switches at once: callers ask
    // isFeatureEnabled without initialising first.
    const bool wasRead = readFor_.lock() != nullptr;
    // Has to come after wasRead is taken, because it resets readFor_.
    clear();
    features_.clear();
    makeSwitches_ = std::move(make);
    if (wasRead && makeSwitches_) initialize();
}

void FeatureManager::makeSwitches()
{
    if (!makeSwitches_) {
        AppLogger::w(QStringLiteral("No module switches were handed to the feature manager"));
        return;
    }
    for (auto& feature : makeSwitches_()) registerFeature(std::move(feature));
}

bool FeatureManager::isInitialized() const
{
    const auto session = UserSession::current();
    // The test for a session matters: with nobody signed in and readFor_ expired, both sides would
    // be null and compare equal.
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
        // Without a maker the list stays empty, yet the session is still recorded as read below. A
        // maker handed over later then makes setSwitchMaker read the new switches itself.
        makeSwitches();
    } else {
        AppLogger::i(QStringLiteral("Reading feature switches for user: ") + user.value_or(QStringLiteral("(none)")));
    }
    // Nothing of the previous user's file may survive a failed read.
    clear();

    AppLogger::i(QStringLiteral("Initializing individual features..."));
    for (const auto& feature : features_) feature->initialize();
    // Recorded last, so isFeatureEnabled answers false for every id while the modules are still
    // reading.
    readFor_ = session;
    AppLogger::i(QStringLiteral("Feature Manager initialized with %1 features").arg(features_.size()));
}

void FeatureManager::clear()
{
    readFor_.reset();
    // Only the values go back to their start; the module objects stay, so pointers to them remain
    // valid and the next initialize() need not make them again.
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

// Finds the module to switch; null, with a warning, for an unknown id and also for a known one
// while no session has been read. The registry keeps ownership of the result.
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
        // An enable() that throws is treated like one whose future fails, so both end in the
        // handler below.
        switched = QtFuture::makeExceptionalFuture(std::current_exception());
    }
    // The handler takes the future itself and not just its completion, so it also runs after a
    // failure and can turn the exception into false.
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
        // The module keeps its former value here, by the contract of disable(), so callers can go
        // on showing isEnabled().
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
        if (feature->featureId() != switches::restaurant.name()) continue;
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
            if (id == switches::restaurant.name() || id == switches::zibbo.name()) continue;
            try {
                // Caught per module, so one failed read does not keep the modules after it from
                // being refreshed.
                feature->refreshState();
            } catch (const std::exception& error) {
                AppLogger::e(QStringLiteral("Error refreshing feature state: ") + id, error);
            }
        }
    }
    AppLogger::i(QStringLiteral("All feature states refreshed"));
}

}  // namespace orvo
