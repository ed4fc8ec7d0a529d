// What the screen tests over the program's composition share: a signed-in
// file of a few rows in a private folder, the program's style sheet, the
// language switched as the program switches it, the main window's pages by
// their keys, and each screen shown, settled and grabbed in both languages.
#pragma once

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"
#include "app/startup/composition.h"
#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "tests/startup/composition_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvo::test {

class ComposedScreens : public ::testing::Test {
public:
    using Inspect = std::function<QStringList(QWidget&, bool arabic)>;

protected:
    explicit ComposedScreens(QString user) : user_(std::move(user)) {}

    // The rows the screens show, written once the file is open.
    virtual void seed() = 0;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        localData = std::make_unique<ScopedEnv>("LOCALAPPDATA", dir.path().toUtf8());
        AppLogger::resetForTesting();
        AppLogger::initialize();
        AppDatabase::reinitializeForUser(user_);
        composeOnce();
        seed();
        // As the program applies its theme: the font, the palette and the style sheet.
        savedFont_ = QApplication::font();
        savedPalette_ = QApplication::palette();
        QApplication::setFont(AppFonts::uiFont());
        QApplication::setPalette(AppTheme::current().palette());
        qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    }
    void TearDown() override
    {
        settleCompositionLoads();
        qApp->setStyleSheet(QString());
        QApplication::setPalette(savedPalette_);
        QApplication::setFont(savedFont_);
        useLanguage(false);
        AppDatabase::closeDatabase();
        AppLogger::resetForTesting();
        localData.reset();
    }

    // As the program switches language: the service, the active texts and
    // the layout direction together.
    static void useLanguage(bool arabic)
    {
        const QString code = arabic ? QStringLiteral("ar") : QStringLiteral("en");
        LocaleService::instance().setLocale(code, false);
        AppLocalizations::setActiveLocale(code);
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    }

    static QWidget* logical(const QString& key)
    {
        static HomeController home(&Composition::readHomeFeatureFlags);
        const auto page = PageRegistry::logicalPage(key);
        return page ? page->factory(home) : nullptr;
    }

    // `make` builds the screen; it is shown at each of `sizes` in English and
    // Arabic, settled, grabbed as `name` with "_en"/"_ar" (and "_small" below
    // 1280 wide), and what `inspect` finds there is returned, each finding
    // after the grab's name.
    QStringList inEachLanguage(const QString& name, const std::function<QWidget*()>& make, const QList<QSize>& sizes,
                               const Inspect& inspect, const std::function<void(QWidget&)>& prepare = {})
    {
        QStringList all;
        for (const QSize size : sizes)
            for (const bool arabic : {false, true}) {
                useLanguage(arabic);
                std::unique_ptr<QWidget> screen(make());
                if (!screen) {
                    all << name + QStringLiteral(": not made");
                    continue;
                }
                screen->resize(size);
                screen->show();
                if (!QTest::qWaitForWindowExposed(screen.get())) all << name + QStringLiteral(": never shown");
                settleCompositionLoads();
                if (prepare) prepare(*screen);
                settleCompositionLoads();
                QTest::qWait(0);
                const QString shot = name + (arabic ? QStringLiteral("_ar") : QStringLiteral("_en")) +
                                     (size.width() < 1280 ? QStringLiteral("_small") : QString());
                grabToPng(screen.get(), shot);
                for (const QString& finding : inspect(*screen, arabic)) all << shot + QStringLiteral(": ") + finding;
                settleCompositionLoads();
            }
        return all;
    }

    QTemporaryDir dir;
    TempPreferences preferences;
    std::unique_ptr<ScopedEnv> localData;

private:
    QString user_;
    QFont savedFont_;
    QPalette savedPalette_;
};

}  // namespace orvo::test
