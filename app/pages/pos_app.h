// The root of the business application's user interface: owns the session
// holder, applies the theme (palette, style sheet, Inter, a 200 ms fade) and
// the language (texts, right-to-left layout unless forced left to right), and
// holds the root navigator with the session wrapper as its first route and
// the named routes routes::login, home, pos, apps and chat. UI thread; the host
// window owns it; the three services it is given outlive it.
#pragma once

#include "app/providers/auth_provider.h"

#include <QVariantMap>
#include <QWidget>

namespace orvo {

class LocaleService;
class Navigator;
class SidebarSettingsService;
class ThemeManager;

class POSApp : public QWidget, public AuthProviderOwner {
    Q_OBJECT
public:
    static constexpr char kTitle[] = "Point of Sale";

    POSApp(ThemeManager* themeManager, LocaleService* localeService, SidebarSettingsService* sidebarSettings,
           QWidget* parent = nullptr);

    [[nodiscard]] AuthProvider* authProvider() const override { return auth_; }
    [[nodiscard]] ThemeManager* themeManager() const { return themeManager_; }
    [[nodiscard]] LocaleService* localeService() const { return localeService_; }
    [[nodiscard]] SidebarSettingsService* sidebarSettings() const { return sidebarSettings_; }
    [[nodiscard]] Navigator* navigator() const { return navigator_; }

    // The page of a named route, or nullptr for a name it does not know.
    [[nodiscard]] QWidget* generateRoute(const QString& name, const QVariantMap& arguments);

private:
    void applyTheme(bool animate);
    void applyLocale();

    AuthProvider* auth_;
    ThemeManager* themeManager_;
    LocaleService* localeService_;
    SidebarSettingsService* sidebarSettings_;
    Navigator* navigator_;
};

}  // namespace orvo
