/*
 * Builds the root widget: theme and language are applied first, then a navigator is made that
 * turns route names into pages through generateRoute. Login and apps pages are made here, while
 * home and chat come from PageRegistry and so must be registered before they are opened. Later
 * theme and language changes arrive by signal and run the same apply functions again.
 */
#include "app/pages/pos_app.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/pages/apps_page.h"
#include "app/pages/auth_wrapper.h"
#include "app/pages/login_page.h"
#include "app/pages/page_registry.h"
#include "app/core/routes.h"
#include "app/providers/auth_provider.h"
#include "app/services/layout/sidebar_settings_service.h"
#include "app/theme/app_fonts.h"
#include "app/theme/theme_manager.h"
#include "app/widgets/language_change.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"
#include "app/widgets/theme_change.h"
#include "app/widgets/theme_cross_fade.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

namespace orvo {

// The theme and locale services are used during construction and must not be null; the sidebar
// settings are only stored.
POSApp::POSApp(ThemeManager* themeManager, LocaleService* localeService, SidebarSettingsService* sidebarSettings,
               QWidget* parent)
    : QWidget(parent), auth_(new AuthProvider(this)), themeManager_(themeManager), localeService_(localeService),
      sidebarSettings_(sidebarSettings)
{
    setObjectName(QStringLiteral("posApp"));
    setWindowTitle(QLatin1String(kTitle));
    AppFonts::ensureInter();
    MaterialIcons::ensureLoaded();
    // No fade: the widget is still being built and has nothing on screen to fade from.
    applyTheme(false);
    applyLocale();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    navigator_ = new Navigator(this);
    navigator_->setRouteFactory(
        [this](const QString& name, const QVariantMap& arguments) { return generateRoute(name, arguments); });
    // Made inside the navigator: a page built parentless is polished again,
    // whole, when the navigator takes it.
    navigator_->push(new AuthWrapper(auth_, navigator_));
    layout->addWidget(navigator_);

    connect(themeManager_, &ThemeManager::changed, this, [this] { applyTheme(true); });
    connect(localeService_, &LocaleService::changed, this, &POSApp::applyLocale);
}

QWidget* POSApp::generateRoute(const QString& name, const QVariantMap& arguments)
{
    if (name == routes::login.name()) return new LoginPage;
    // Both names open the factory registered under routes::home; one registered under routes::pos
    // is not consulted here.
    if (name == routes::home.name() || name == routes::pos.name())
        return PageRegistry::create(routes::home, arguments);
    // The main window shows the Apps page in its own content area; this route
    // reaches it before that window exists.
    if (name == routes::apps.name()) return new AppsPage;
    if (name == routes::chat.name()) {
        routes::ChatArgs chat = routes::ChatArgs::fromMap(arguments);
        // A missing name is filled in at opening: locale "ar" gives the Arabic word, any other
        // locale name gives "Chat".
        if (chat.chatName.isEmpty()) {
            const bool arabic = AppLocalizations::of(this).localeName() == QLatin1String("ar");
            chat.chatName = arabic ? QStringLiteral("محادثة") : QStringLiteral("Chat");
        }
        // Overrides the caller: a map that says true still reaches the page as false.
        chat.isGroup = false;
        return PageRegistry::open(routes::chat, chat);
    }
    return nullptr;
}

void POSApp::applyTheme(bool animate)
{
    const ThemeData theme = themeManager_->activeTheme();
    // Holds its own copy of the theme, so it stays valid even if called after this function has
    // returned.
    const auto apply = [theme] { ThemeChange::apply(theme); };
    if (animate)
        ThemeCrossFade::run(window(), apply);
    else
        apply();
}

void POSApp::applyLocale()
{
    switchLanguage(*localeService_);
}

}  // namespace orvo

#include "moc_pos_app.cpp"
