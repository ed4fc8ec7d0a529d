// The settings hub and its category pages (the sync page among them:
// registered after it).
#pragma once

#include "app/features/core/feature_module.h"
#include "app/features/settings/settings_registration.h"

namespace orvo {

// Holds the hub's services from start-up until registration, and names those that were left unset.
class SettingsModule final : public FeatureModule {
public:
    using Needs = SettingsHubServices;

    explicit SettingsModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("settings"); }
    [[nodiscard]] std::vector<PageKey> pageKeys() const override
    {
        return {pageKeys::settings};
    }
    // Passes a copy, so needs_ stays whole and unboundNeeds() can be asked before or after. The
    // key registered there has to stay the one pageKeys() returns.
    void registerPages() const override
    {
        registerSettingsHub(needs_);
    }
    // Looks only at the plain pointers, which may be null; the Required fields cannot be left out,
    // and an empty openTableOrderInTill is not reported.
    [[nodiscard]] QStringList unboundNeeds() const override
    {
        QStringList unbound;
        if (!needs_.auth) unbound << QStringLiteral("the settings hub's sign-in");
        if (!needs_.themeManager) unbound << QStringLiteral("the settings hub's theme");
        if (!needs_.sidebar) unbound << QStringLiteral("the settings hub's sidebar settings");
        return unbound;
    }

private:
    Needs needs_;
};

}  // namespace orvo
