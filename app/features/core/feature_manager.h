// The process-wide registry of the business modules' switches, handed to it
// by the composition root. Every caller asks
// isFeatureEnabled, which answers from memory. initialize() reads every switch
// of the signed-in user's file; the switches in memory belong to that user's
// session (UserSession): once it ends nothing is on, and the next session's
// initialize() forgets them and reads them all again.
// UI thread; the registry owns the module objects for the life of the process.
#pragma once

#include "app/features/core/app_feature.h"
#include "app/features/core/feature_module.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvo {

class UserSession;

class FeatureManager {
public:
    [[nodiscard]] static FeatureManager& instance();

    // Makes the switches of the composition's modules, in its list's order.
    using SwitchMaker = std::function<FeatureSwitches()>;
    // Handed by the composition root (an empty maker when it goes): the
    // switches are made again and nothing is on until the next initialize.
    void setSwitchMaker(SwitchMaker make);

    // Makes the switches on the first call and reads every switch. A later call
    // in the same session returns at once (use refreshAllFeatureStates to
    // re-read); in another session, or after clear(), everything is read again
    // from the modules' start values. Without a session nothing is read. Never throws.
    void initialize();
    // The switches in memory were read in the current session.
    [[nodiscard]] bool isInitialized() const;

    // The module's value in memory; false for an unknown id and while not initialised.
    [[nodiscard]] bool isFeatureEnabled(const QString& featureId) const;
    // The registered modules in registration order; empty before the first initialize.
    [[nodiscard]] std::vector<AppFeature*> getAllFeatures() const;

    // True when the module was switched on; false (logged) for an unknown id or a
    // failed switch. Finishes on the UI thread; most modules before returning.
    [[nodiscard]] QFuture<bool> enableFeature(const QString& featureId, const std::optional<QString>& databaseName);
    // True when the module was switched off; false (logged) otherwise.
    [[nodiscard]] bool disableFeature(const QString& featureId);
    // Re-reads the stored modules but "restaurant" and "zibbo"; never throws.
    void refreshAllFeatureStates();
    // After switches were pulled from the account database: all of them, and
    // the restaurant switch too, which is otherwise read once per user (one
    // switched on at another device must show here).
    void refreshAfterSync();

    // After sign-out: nothing is on until the next initialize.
    void clear();

    // Tests only: back to the state before the first initialize (no switches
    // made; the maker stays).
    void resetForTesting();

private:
    FeatureManager() = default;
    void registerFeature(std::unique_ptr<AppFeature> feature);
    void makeSwitches();
    [[nodiscard]] AppFeature* switchable(const QString& featureId) const;

    SwitchMaker makeSwitches_;
    std::vector<std::unique_ptr<AppFeature>> features_;
    // The session whose switches are in memory; expired once it ended.
    std::weak_ptr<UserSession> readFor_;
    QObject context_;
};

}  // namespace orvo
