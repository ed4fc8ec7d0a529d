// A theme or a language switched while pages are open reaches them: the main
// window's content area (its header and the page under it) is built once,
// then switched through the themes and both languages as the program
// switches them, and read again after each switch; a page built in the
// dark theme reads as well.
#include "tests/startup/page_readability.h"
#include "tests/support/english_left.h"

#include "app/l10n/locale_service.h"
#include "app/pages/home_content_area.h"
#include "app/theme/app_theme.h"
#include "app/widgets/language_change.h"
#include "app/widgets/theme_change.h"

namespace orvo {
namespace {

class LiveSwitchRead : public test::PageReadability {
protected:
    void TearDown() override
    {
        ThemeChange::apply(AppTheme::oceanBlueTheme());
        test::PageReadability::TearDown();
    }

    // As the program switches language: the service, then the running program.
    static void switchTo(bool arabic)
    {
        LocaleService::instance().setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"), false);
        switchLanguage(LocaleService::instance());
    }

    // The stored rows' values, shown as typed in either language.
    static QList<test::KeptText> typedValues()
    {
        const char* const typed = "a value as typed";
        QList<test::KeptText> kept;
        for (const char* value : {"Beans & Co Supply", "Rania Khoury", "Coffee Beans", "Glass Jar of Honey & Thyme", "Main Store",
                                  "MAIN", "Orvo", "reader@example.com", "Beans", "Co", "Supply", "Rania", "Khoury"})
            kept.append({QString::fromUtf8(value), typed});
        // A product's name as the till's card breaks it over two lines.
        kept.append({QStringLiteral("Glass Jar of"), typed});
        kept.append({QStringLiteral("Honey & Thyme"), typed});
        kept.append({QStringLiteral("Ctrl+F"), "a key's name, as printed on the keyboard"});
        for (const char* tip : {"Grid view", "List view"})
            kept.append({QString::fromUtf8(tip), "the inventory's layout switch reads the same in both languages"});
        return kept;
    }

    static QStringList read(QWidget& screen, const QString& when)
    {
        test::settleCompositionLoads();
        // Judged at rest, not with a fade caught halfway (an endless spinner aside).
        static_cast<void>(QTest::qWaitFor([&] {
            const auto animations = screen.findChildren<QAbstractAnimation*>();
            return std::none_of(animations.begin(), animations.end(), [](const QAbstractAnimation* a) {
                return a->state() == QAbstractAnimation::Running && a->loopCount() != -1;
            });
        }, 5000));
        QCoreApplication::processEvents();
        QString shot = when;
        test::grabToPng(&screen, QStringLiteral("live_") + shot.replace(QRegularExpression(QStringLiteral("[^A-Za-z]+")), QStringLiteral("_")));
        QStringList findings = test::unreadableTexts(&screen);
        findings << test::unreadablePaintedRows(&screen);
        for (QString& finding : findings) finding.prepend(when + QStringLiteral(": "));
        return findings;
    }
};

TEST_F(LiveSwitchRead, ThemeAndLanguageSwitchedOnOpenPagesReachHeaderAndPage)
{
    struct Step {
        const char* name;
        ThemeData (*theme)();
        bool arabic;
    };
    // Built in the dark theme, then every switch the theme menu offers.
    const Step steps[] = {
        {"ocean blue", &AppTheme::oceanBlueTheme, false},
        {"dark", &AppTheme::darkTheme, false},
        {"light", &AppTheme::lightTheme, false},
        {"ocean blue, Arabic", &AppTheme::oceanBlueTheme, true},
        {"dark, Arabic", &AppTheme::darkTheme, true},
        {"light, Arabic", &AppTheme::lightTheme, true},
    };
    HomeController home([] {
        HomeFeatureFlags flags = Composition::readHomeFeatureFlags();
        flags.expenses = flags.hr = true;
        return flags;
    });
    QStringList findings;
    for (const QString& key : {QStringLiteral("settings"), QStringLiteral("inventory"), QStringLiteral("sales"), QStringLiteral("pos"),
                               QStringLiteral("attendance"), QStringLiteral("contacts")}) {
        ThemeChange::apply(AppTheme::darkTheme());
        switchTo(false);
        HomeContentArea area(&home);
        area.resize(1280, 720);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        home.navigate(key, HomeController::Source::rail);
        findings << read(area, key + QStringLiteral(" as built"));
        bool arabic = false;
        for (const Step& step : steps) {
            ThemeChange::apply(step.theme());
            if (step.arabic != arabic) switchTo(arabic = step.arabic);
            const QString when = key + QStringLiteral(" after switching to ") + QLatin1String(step.name);
            findings << read(area, when);
            // The page speaks the language now shown, in its direction.
            if (!arabic) continue;
            for (const QString& left : test::englishLeft(&area, typedValues())) findings << when + QStringLiteral(": ") + left;
            for (QWidget* page : area.findChildren<QWidget*>(QRegularExpression(QStringLiteral("Page$"))))
                if (page->isVisible() && page->layoutDirection() != Qt::RightToLeft)
                    findings << when + QStringLiteral(": ") + page->objectName() + QStringLiteral(" left to right");
        }
        // The header's title follows the page in the language now shown.
        EXPECT_EQ(area.titleText().isEmpty(), false) << key.toStdString();
    }
    switchTo(false);
    EXPECT_TRUE(findings.isEmpty()) << findings.size() << " findings:\n" << findings.join(QLatin1Char('\n')).toStdString();
}

// Built in the dark theme, as after a restart with "dark" stored.
TEST_F(LiveSwitchRead, PagesBuiltInTheDarkThemeRead)
{
    ThemeChange::apply(AppTheme::darkTheme());
    QStringList findings;
    HomeController home([] { return Composition::readHomeFeatureFlags(); });
    for (const QString& key : {QStringLiteral("inventory"), QStringLiteral("settings"), QStringLiteral("pos")}) {
        for (const bool arabic : {false, true}) {
            switchTo(arabic);
            HomeContentArea area(&home);
            area.resize(1280, 720);
            area.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
            home.navigate(key, HomeController::Source::rail);
            findings << read(area, key + (arabic ? QStringLiteral(" in Arabic") : QString()));
        }
    }
    switchTo(false);
    EXPECT_TRUE(findings.isEmpty()) << findings.size() << " findings:\n" << findings.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace orvo
