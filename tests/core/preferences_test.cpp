/*
 * Checks that typed preferences are written and read back, that a bool with unknown text counts as
 * absent, and that a failed write is reported by an exception. Each test works on a temporary
 * store through the static Preferences calls.
 */
#include "app/core/preferences.h"

#include "tests/support/temp_preferences.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

using orvo::Preferences;

TEST(Preferences, ValuesSurviveAFreshStoreObject)
{
    orvo::test::TempPreferences temp;
    Preferences::setString(QStringLiteral("app_locale"), QStringLiteral("ar"));
    Preferences::setBool(QStringLiteral("force_ltr"), true);
    // Larger than a 32-bit integer can hold, so a narrower type on the way in or out would change
    // the value.
    Preferences::setInt(QStringLiteral("offline.last_login_at"), 1700000000123);
    EXPECT_EQ(Preferences::getString(QStringLiteral("app_locale")), QStringLiteral("ar"));
    EXPECT_EQ(Preferences::getBool(QStringLiteral("force_ltr")), true);
    EXPECT_EQ(Preferences::getInt(QStringLiteral("offline.last_login_at")), 1700000000123);
    Preferences::remove(QStringLiteral("app_locale"));
    EXPECT_FALSE(Preferences::getString(QStringLiteral("app_locale")).has_value());
    EXPECT_TRUE(QFile::exists(temp.fileName()));
}

TEST(Preferences, ABoolStoredAsAnyOtherTextReadsAsAbsent)
{
    orvo::test::TempPreferences temp;
    // Written as a string on purpose, to put text under the key that setBool would not write.
    Preferences::setString(QStringLiteral("force_ltr"), QStringLiteral("yes"));
    EXPECT_FALSE(Preferences::getBool(QStringLiteral("force_ltr")).has_value());
    Preferences::setString(QStringLiteral("force_ltr"), QStringLiteral("TRUE"));
    // Letter case does not matter: "TRUE" reads as true, while "yes" above gives no value rather
    // than false.
    EXPECT_EQ(Preferences::getBool(QStringLiteral("force_ltr")), true);
}

TEST(Preferences, AWriteThatCannotReachTheFileThrows)
{
    orvo::test::TempPreferences temp;
    // A folder where the file should be: no process can write it, root included.
    ASSERT_TRUE(QDir().mkpath(temp.fileName()));
    EXPECT_THROW(Preferences::setString(QStringLiteral("app_theme_unified"), QStringLiteral("dark")),
                 orvo::PreferenceStoreError);
}

}  // namespace
