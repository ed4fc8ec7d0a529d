/*
 * Checks the start-up progress view against two process-wide services: one is fed a message and a
 * step number, the other holds whether the server is reachable. A new view starts at 0% and
 * Connected whatever the services held before, and follows them from there. The percentage is read
 * straight after an update, while the dots and the change to Offline need the event loop and are
 * waited for. Services, locale, theme and style sheet outlive a single test, so tests that depend
 * on them reset or restore them.
 */
#include "app/core/initialization_progress_service.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/widgets/initialization_progress_indicator.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using orvo::InitializationProgressIndicator;
using orvo::InitializationProgressService;

TEST(InitializationProgressIndicator, StartsFromItsOwnRecordAndFollowsLaterSteps)
{
    auto& progress = InitializationProgressService::instance();
    progress.updateProgress(QStringLiteral("Logger initialized"), 1);  // before the view: never seen
    InitializationProgressIndicator view;
    view.resize(1024, 700);
    view.show();
    EXPECT_EQ(view.progress().message, QStringLiteral("Starting..."));
    EXPECT_EQ(view.percentageText(), QStringLiteral("0%"));
    EXPECT_EQ(view.chipText(), QStringLiteral("Connected"));

    // The step number may be a fraction. The expected figures fit a scale of 11 rounded to the
    // nearest percent: 9.4 / 11 is 85.45, shown as 85%, and 6 / 11 is 54.55, shown as 55%.
    progress.updateProgress(QStringLiteral("Validating session..."), 9.4);
    EXPECT_EQ(view.percentageText(), QStringLiteral("85%"));
    progress.updateProgress(QStringLiteral("Database verified"), 6);
    EXPECT_EQ(view.percentageText(), QStringLiteral("55%")) << "concurrent steps may move the bar back";
    orvo::test::grabToPng(&view, QStringLiteral("progress_indicator"));
}

TEST(InitializationProgressIndicator, DotsCycleAndTheChipFollowsReachability)
{
    orvo::ConnectivityService::instance().resetForTesting();  // not connected
    InitializationProgressIndicator view;
    view.show();
    // The dots come round every two seconds: a slow turn of the loop that
    // misses one state finds it on a later round.
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view.dots() == 1; }, 30000));
    // The wait returns as soon as the count is 1, and no event runs before this line, so the
    // headline still belongs to that count and ends in one dot.
    EXPECT_EQ(view.headline(), QStringLiteral("Checking authentication."));
    EXPECT_TRUE(QTest::qWaitFor([&view] { return view.chipText() == QStringLiteral("Offline"); }, 30000))
        << view.chipText().toStdString();
    // Back at zero the headline carries no dots, which shows the count wraps round.
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view.dots() == 0; }, 30000));
    EXPECT_EQ(view.headline(), QStringLiteral("Checking authentication"));
}

// The chip's word reads on the chip in either state; its dot keeps the
// plain status colour.
TEST(InitializationProgressIndicator, TheChipsWordReadsInBothStates)
{
    auto& connectivity = orvo::ConnectivityService::instance();
    for (const bool connected : {true, false}) {
        // Clears what the round before reported, so the second case really starts unconnected.
        connectivity.resetForTesting();
        if (connected) connectivity.reportServerAnswered();
        InitializationProgressIndicator view;
        view.resize(1024, 700);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const QString word = connected ? QStringLiteral("Connected") : QStringLiteral("Offline");
        // For Connected this holds at once, as a view starts with that word; for Offline it waits
        // until the view has taken up the state. Without it the second case would check the wrong
        // word.
        ASSERT_TRUE(QTest::qWaitFor([&view, &word] { return view.chipText() == word; }, 30000)) << word.toStdString();
        // Each finding is one line of text, and an empty list means every text passed.
        QStringList findings = orvo::test::unreadableTexts(&view);
        EXPECT_TRUE(findings.isEmpty()) << view.chipText().toStdString() << ":\n"
                                        << findings.join(QLatin1Char('\n')).toStdString();
    }
    connectivity.resetForTesting();
}

// Each language's words, readable in the light and the dark theme alike.
TEST(InitializationProgressIndicator, SpeaksTheProgramsLanguageReadablyInEitherTheme)
{
    const struct {
        const char* locale;
        QString headline, connected, offline;
    } languages[] = {
        {"en", QStringLiteral("Checking authentication"), QStringLiteral("Connected"), QStringLiteral("Offline")},
        {"ar", QStringLiteral("جارٍ التحقق من تسجيل الدخول"), QStringLiteral("متصل"), QStringLiteral("غير متصل")},
    };
    const std::pair<const char*, orvo::AppThemeOption> themes[] = {{"light", orvo::AppThemeOption::lightOceanBlue},
                                                                   {"dark", orvo::AppThemeOption::dark}};
    // Kept so the theme can be put back after the loops.
    const orvo::ThemeData before = orvo::AppTheme::current();
    for (const auto& [themeName, option] : themes) {
        const orvo::ThemeData theme = orvo::AppTheme::forOption(option);
        // The theme is applied in three places, the current theme, the palette and the style
        // sheet, and all three are set before a view is built under it.
        orvo::AppTheme::setCurrent(theme);
        QApplication::setPalette(theme.palette());
        qApp->setStyleSheet(orvo::ThemeStyleSheet::build(theme));
        for (const auto& c : languages) {
            SCOPED_TRACE(std::string(c.locale) + " " + themeName);
            // Set before the view is built, so its first words are already in this language.
            orvo::AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
            orvo::ConnectivityService::instance().resetForTesting();  // not connected
            InitializationProgressIndicator view;
            view.resize(1024, 700);
            view.show();
            EXPECT_EQ(view.headlineText(), c.headline);
            // headline() may carry dots after the words, so only its start is compared, while
            // headlineText() is compared whole.
            EXPECT_TRUE(view.headline().startsWith(c.headline));
            EXPECT_EQ(view.chipText(), c.connected) << "each view starts from connected";
            EXPECT_EQ(orvo::test::unreadableTexts(&view).join(QLatin1Char('\n')).toStdString(), "");
            EXPECT_TRUE(QTest::qWaitFor([&] { return view.chipText() == c.offline; }, 30000)) << view.chipText().toStdString();
            // The second readability check covers the offline word, the first one the connected
            // word.
            EXPECT_EQ(orvo::test::unreadableTexts(&view).join(QLatin1Char('\n')).toStdString(), "");
            // One picture for each pair, such as progress_indicator_ar_dark, taken after the wait
            // for the offline chip.
            orvo::test::grabToPng(&view, QStringLiteral("progress_indicator_%1_%2")
                                             .arg(QString::fromLatin1(c.locale), QString::fromLatin1(themeName)));
        }
    }
    // These settings belong to the whole process and would carry over into later tests. The locale
    // goes back to English and the style sheet to none, while theme and palette come from the
    // saved copy.
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
    orvo::AppTheme::setCurrent(before);
    QApplication::setPalette(before.palette());
    qApp->setStyleSheet(QString());
}

}  // namespace
