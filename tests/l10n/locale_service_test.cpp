/*
 * Checks how the language service turns two stored preferences, a language code and a
 * force-left-to-right flag, into a resolved language, a layout direction and a menu choice, and
 * how it stores and announces changes. The service is one shared instance, so the fixture resets
 * it around each test and gives it temporary preferences. Values put in the store count only if
 * they are there before the first initialize after a reset; later changes go through setLocale.
 */
#include "app/core/preferences.h"
#include "app/l10n/locale_service.h"
#include "tests/support/temp_preferences.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using orvo::LocaleService;
using orvo::Preferences;

class LocaleServiceTest : public ::testing::Test {
protected:
    void SetUp() override { service.resetForTesting(); }
    void TearDown() override { service.resetForTesting(); }

    // An absent value leaves its key unwritten, which is a different case from storing false or an
    // empty text.
    void store(const std::optional<QString>& locale, std::optional<bool> forceLtr)
    {
        if (locale) Preferences::setString(QLatin1String(LocaleService::kLocaleKey), *locale);
        if (forceLtr) Preferences::setBool(QLatin1String(LocaleService::kForceLtrKey), *forceLtr);
    }

    // Built with the fixture, so it is in place before SetUp runs and stays until after TearDown.
    orvo::test::TempPreferences prefs;
    LocaleService& service = LocaleService::instance();
};

TEST_F(LocaleServiceTest, StoredChoiceDecidesLanguageAndDirection)
{
    struct Case {
        std::optional<QString> locale;
        std::optional<bool> forceLtr;
        QString resolved;
        Qt::LayoutDirection direction;
        QString choice;
    };
    // The flag matters only for Arabic: "ar" with true lays out left to right and becomes the
    // choice "ar_ltr", while "en" with true stays plain "en". An unsupported "fr" resolves to
    // English.
    const Case cases[] = {
        {std::nullopt, std::nullopt, QStringLiteral("en"), Qt::LeftToRight, QStringLiteral("en")},
        {QStringLiteral("ar"), false, QStringLiteral("ar"), Qt::RightToLeft, QStringLiteral("ar")},
        {QStringLiteral("ar"), true, QStringLiteral("ar"), Qt::LeftToRight, QStringLiteral("ar_ltr")},
        {QStringLiteral("en"), true, QStringLiteral("en"), Qt::LeftToRight, QStringLiteral("en")},
        {QStringLiteral("fr"), std::nullopt, QStringLiteral("en"), Qt::LeftToRight, QStringLiteral("en")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.value_or(QStringLiteral("<none>")).toStdString());
        // Rows that leave a key out must not see what the row before stored. The order counts as
        // well: without the reset, initialize would do nothing after the first row.
        orvo::test::TempPreferences fresh;
        service.resetForTesting();
        store(c.locale, c.forceLtr);
        service.initialize();
        EXPECT_EQ(service.resolvedLocale(), c.resolved);
        EXPECT_EQ(service.layoutDirection(), c.direction);
        EXPECT_EQ(service.choice(), c.choice);
    }
}

TEST_F(LocaleServiceTest, InitializeRunsOnce)
{
    // The spy exists before the first initialize, so the one signal counted is from that call. The
    // second call neither signals nor picks up the "ar" stored in between.
    QSignalSpy changed(&service, &LocaleService::changed);
    service.initialize();
    store(QStringLiteral("ar"), std::nullopt);
    service.initialize();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(service.locale(), QStringLiteral("en"));
}

TEST_F(LocaleServiceTest, ChangingOnlyTheFlagStoresBothAndNotifiesOnce)
{
    service.initialize();
    service.setLocale(QStringLiteral("ar"), true);
    // Created after the first setLocale so that change isn't counted. Repeating the same pair is
    // silent; changing the flag alone signals once.
    QSignalSpy changed(&service, &LocaleService::changed);
    service.setLocale(QStringLiteral("ar"), true);
    EXPECT_EQ(changed.count(), 0);
    service.setLocale(QStringLiteral("ar"), false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Preferences::getString(QLatin1String(LocaleService::kLocaleKey)), QStringLiteral("ar"));
    EXPECT_EQ(Preferences::getBool(QLatin1String(LocaleService::kForceLtrKey)), false);
}

TEST_F(LocaleServiceTest, ValuesAreStoredBeforeListenersHear)
{
    service.initialize();
    std::optional<QString> storedWhenTold;
    QObject context;
    // Reads the store inside the handler, since a check after setLocale would pass even if the
    // signal came before the write. The context is destroyed before storedWhenTold, which ends the
    // connection while the captured variable still exists.
    QObject::connect(&service, &LocaleService::changed, &context, [&] {
        storedWhenTold = Preferences::getString(QLatin1String(LocaleService::kLocaleKey));
    });
    service.setLocale(QStringLiteral("ar"), false);
    EXPECT_EQ(storedWhenTold, QStringLiteral("ar"));
}

TEST_F(LocaleServiceTest, DeprecatedCodesAreStoredInTheirCurrentForm)
{
    EXPECT_EQ(LocaleService::canonicalLanguageCode(QStringLiteral("iw")), QStringLiteral("he"));
    EXPECT_EQ(LocaleService::canonicalLanguageCode(QStringLiteral("in")), QStringLiteral("id"));
    EXPECT_EQ(LocaleService::canonicalLanguageCode(QStringLiteral("ar")), QStringLiteral("ar"));
    service.initialize();
    // setLocale maps the code itself, so a caller may pass the old form.
    service.setLocale(QStringLiteral("iw"), false);
    EXPECT_EQ(Preferences::getString(QLatin1String(LocaleService::kLocaleKey)), QStringLiteral("he"));
}

}  // namespace
