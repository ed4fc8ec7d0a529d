/*
 * Checks how SidebarSettingsService turns stored preference names into a style and display mode,
 * and when it writes them back. The constructor sets start values, initialize() replaces those
 * that have a stored name, and the setters store a name and emit `changed` when the value differs.
 */
#include "app/core/preferences.h"
#include "app/services/layout/sidebar_settings_service.h"
#include "tests/support/temp_preferences.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using orvo::Preferences;
using orvo::SidebarDisplayMode;
using orvo::SidebarSettingsService;
using orvo::SidebarStyle;

TEST(SidebarSettingsService, StoredNamesDecideTheStartValues)
{
    // An empty `style` or `mode` means nothing is stored. The loop then compares with the
    // constructor's value and does not use the expected one of that row.
    struct Case {
        std::optional<QString> style, mode;
        SidebarStyle expectedStyle;
        SidebarDisplayMode expectedMode;
    };
    // The last row holds names that match no value: they give drawer and compact, not the start
    // values.
    const Case cases[] = {
        {std::nullopt, std::nullopt, SidebarStyle::drawer, SidebarDisplayMode::compact},
        {QStringLiteral("grid"), QStringLiteral("expanded"), SidebarStyle::grid, SidebarDisplayMode::expanded},
        {QStringLiteral("rail"), std::nullopt, SidebarStyle::rail, SidebarDisplayMode::compact},
        {QStringLiteral("tiles"), QStringLiteral("wide"), SidebarStyle::drawer, SidebarDisplayMode::compact},
    };
    for (const Case& c : cases) {
        orvo::test::TempPreferences prefs;
        if (c.style) Preferences::setString(QLatin1String(SidebarSettingsService::kStyleKey), *c.style);
        if (c.mode) Preferences::setString(QLatin1String(SidebarSettingsService::kDisplayModeKey), *c.mode);
        // The start values differ from drawer and compact on purpose, so a kept start value can be
        // told from a fallback.
        SidebarSettingsService service(SidebarStyle::rail, SidebarDisplayMode::expanded);
        QSignalSpy changed(&service, &SidebarSettingsService::changed);
        service.initialize();
        if (!c.style) EXPECT_EQ(service.style(), SidebarStyle::rail) << "no stored style keeps the start value";
        else EXPECT_EQ(service.style(), c.expectedStyle);
        if (!c.mode) EXPECT_EQ(service.displayMode(), SidebarDisplayMode::expanded);
        else EXPECT_EQ(service.displayMode(), c.expectedMode);
        // One signal for the whole initialisation, whether two names, one or none were stored.
        EXPECT_EQ(changed.count(), 1);
    }
}

TEST(SidebarSettingsService, ChoosingTheActiveValueWritesNothing)
{
    orvo::test::TempPreferences prefs;
    SidebarSettingsService service;
    QSignalSpy changed(&service, &SidebarSettingsService::changed);
    // Drawer and compact are what a service built without arguments holds, so neither call is a
    // change.
    service.setStyle(SidebarStyle::drawer);
    service.setDisplayMode(SidebarDisplayMode::compact);
    EXPECT_EQ(changed.count(), 0);
    // The key is still absent, so the active value was not written as a side effect.
    EXPECT_FALSE(Preferences::getString(QLatin1String(SidebarSettingsService::kStyleKey)).has_value());
    service.setStyle(SidebarStyle::grid);
    service.setDisplayMode(SidebarDisplayMode::expanded);
    // Each real change emits once, which makes two.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(Preferences::getString(QLatin1String(SidebarSettingsService::kStyleKey)), QStringLiteral("grid"));
    EXPECT_EQ(Preferences::getString(QLatin1String(SidebarSettingsService::kDisplayModeKey)), QStringLiteral("expanded"));
}

}  // namespace
