/*
 * Runs ThemeManager against a recording host and a temporary preference store, and compares what a
 * theme choice leaves behind: the changed signal, the stored name and the setDarkMode calls. The
 * fixture attaches the host and a window to the static WindowsThemeService before each test, so
 * calls made for a manager end up in host.calls. Tests that need other surroundings alter
 * host.reply or the preference path before they build their manager.
 */
#include "app/core/preferences.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_manager.h"
#include "app/theme/windows_theme_service.h"
#include "tests/support/temp_preferences.h"
#include "tests/theme/recording_host.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using orvo::AppThemeOption;
using orvo::Preferences;
using orvo::ThemeManager;

class ThemeManagerTest : public ::testing::Test {
protected:
    void SetUp() override { orvo::WindowsThemeService::attachHost(&host, &window); }
    // The service was given the addresses of fixture members, so they are withdrawn here, before
    // the fixture is destroyed.
    void TearDown() override { orvo::WindowsThemeService::attachHost(nullptr, nullptr); }

    // The isDark flags of every setDarkMode call on the theme channel.
    std::vector<bool> darkModeCalls() const
    {
        std::vector<bool> flags;
        for (const auto& c : host.calls) {
            // These expectations don't stop the loop: a call on another channel fails the test but
            // still adds its flag.
            EXPECT_EQ(c.channel, QLatin1String(orvo::host::kThemeChannel));
            EXPECT_EQ(c.call.method, QStringLiteral("setDarkMode"));
            flags.push_back(c.call.arguments.toMap().value(QStringLiteral("isDark")).toBool());
        }
        return flags;
    }

    orvo::test::TempPreferences prefs;
    orvo::test::RecordingHost host;
    QWidget window;
};

TEST_F(ThemeManagerTest, StoredNameDecidesTheStartTheme)
{
    struct Case {
        std::optional<QString> stored;
        AppThemeOption expected;
        bool dark;
    };
    // Names match exactly, case included: "Dark" and "midnight" end at lightOceanBlue, just as an
    // absent entry does.
    const Case cases[] = {
        {std::nullopt, AppThemeOption::lightOceanBlue, false},
        {QStringLiteral("dark"), AppThemeOption::dark, true},
        {QStringLiteral("light"), AppThemeOption::light, false},
        {QStringLiteral("lightOceanBlue"), AppThemeOption::lightOceanBlue, false},
        {QStringLiteral("Dark"), AppThemeOption::lightOceanBlue, false},
        {QStringLiteral("midnight"), AppThemeOption::lightOceanBlue, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<none>")).toStdString());
        // One host serves all cases, so the calls of the previous case must go before this one is
        // counted.
        host.calls.clear();
        if (c.stored)
            Preferences::setString(QLatin1String(ThemeManager::kPreferenceKey), *c.stored);
        else
            Preferences::remove(QLatin1String(ThemeManager::kPreferenceKey));
        ThemeManager manager;
        // The spy must exist before initialize(), which is expected to signal once even when the
        // theme stays at lightOceanBlue.
        QSignalSpy changed(&manager, &ThemeManager::changed);
        manager.initialize();
        EXPECT_EQ(manager.currentTheme(), c.expected);
        EXPECT_EQ(manager.toolkitThemeMode() == orvo::ThemeMode::dark, c.dark);
        EXPECT_EQ(manager.activeTheme().isDark(), c.dark);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(darkModeCalls(), std::vector<bool>{c.dark});
    }
}

TEST_F(ThemeManagerTest, SwitchingNotifiesStoresAndTellsTheHostOnlyOnChange)
{
    ThemeManager manager;
    QSignalSpy changed(&manager, &ThemeManager::changed);
    // A new manager already holds lightOceanBlue, so this is no change and must not write a
    // preference either.
    manager.setTheme(AppThemeOption::lightOceanBlue);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_FALSE(Preferences::getString(QLatin1String(ThemeManager::kPreferenceKey)).has_value());

    manager.setTheme(AppThemeOption::dark);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Preferences::getString(QLatin1String(ThemeManager::kPreferenceKey)), QStringLiteral("dark"));
    EXPECT_EQ(darkModeCalls(), std::vector<bool>{true});
}

TEST_F(ThemeManagerTest, DarkBrightnessAlwaysGivesTheDarkTheme)
{
    for (AppThemeOption option : {AppThemeOption::light, AppThemeOption::lightOceanBlue, AppThemeOption::dark}) {
        ThemeManager manager(option);
        EXPECT_EQ(manager.getThemeData(orvo::Brightness::dark).option, AppThemeOption::dark);
        // With dark chosen, light brightness gives dark too; the brightness only overrides the two
        // light options.
        EXPECT_EQ(manager.getThemeData(orvo::Brightness::light).option, option);
    }
}

TEST_F(ThemeManagerTest, AHostWithoutTheChannelDoesNotStopTheSwitch)
{
    host.reply = orvo::host::MethodReply::notImplemented();
    ThemeManager manager;
    EXPECT_NO_THROW(manager.setTheme(AppThemeOption::dark));
    EXPECT_EQ(manager.currentTheme(), AppThemeOption::dark);
    EXPECT_EQ(host.calls.size(), 1u);
}

TEST_F(ThemeManagerTest, AFailedWriteKeepsTheNewThemeAndSkipsTheTitleBar)
{
    // A directory at the store's own path makes the write fail.
    ASSERT_TRUE(QDir().mkpath(prefs.fileName()));
    ThemeManager manager;
    QSignalSpy changed(&manager, &ThemeManager::changed);
    EXPECT_THROW(manager.setTheme(AppThemeOption::dark), orvo::PreferenceStoreError);
    // The state after the throw fixes the order inside setTheme: theme and signal first, then the
    // write, then the host call.
    EXPECT_EQ(manager.currentTheme(), AppThemeOption::dark);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(host.calls.empty());
}

}  // namespace
