// The "General" category: colour theme, interface language (with Arabic laid
// out left to right) and the main window's navigation style. Each choice is
// applied and stored at once by the service that owns it; the page keeps
// copies read when it loads, so it never has unsaved edits. UI thread.
#pragma once

#include "app/features/settings/pages/settings_category_page.h"
#include "app/services/layout/sidebar_settings_service.h"
#include "app/theme/theme_data.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace orvo {

class LocaleService;
class ThemeManager;

struct GeneralSettingsServices {
    ThemeManager* themeManager = nullptr;
    LocaleService& localeService;
    SidebarSettingsService* sidebar = nullptr;
};

class GeneralSettingsPage : public QWidget, public SettingsCategoryPage {
    Q_OBJECT
public:
    GeneralSettingsPage(GeneralSettingsServices services, const SettingsPageContext& context,
                        QWidget* parent = nullptr);

    void reload() override;

    // "en", "ar" or "ar_ltr".
    [[nodiscard]] const QString& languageValue() const { return language_; }
    [[nodiscard]] AppThemeOption themeOption() const { return theme_; }
    [[nodiscard]] SidebarStyle sidebarStyle() const { return style_; }
    [[nodiscard]] SidebarDisplayMode displayMode() const { return mode_; }
    // The option tile labelled `label`, or null when it is not shown.
    [[nodiscard]] QWidget* tile(const QString& label) const;

    void applyTheme(AppThemeOption option);
    void applyLanguage(const QString& value);
    void applySidebarStyle(SidebarStyle style);
    void applyDisplayMode(SidebarDisplayMode mode);

private:
    void loadSettings();
    void store(const std::function<void()>& write);
    void rebuild();
    [[nodiscard]] QWidget* buildThemeCard();
    [[nodiscard]] QWidget* buildLanguageCard();
    [[nodiscard]] QWidget* buildNavigationCard();
    [[nodiscard]] QString tr2(const char* english, const char* arabic) const;

    GeneralSettingsServices services_;
    SettingsPageContext context_;
    bool english_ = true;
    AppThemeOption theme_ = AppThemeOption::lightOceanBlue;
    QString language_ = QStringLiteral("en");
    SidebarStyle style_ = SidebarStyle::drawer;
    SidebarDisplayMode mode_ = SidebarDisplayMode::compact;
    QWidget* body_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

}  // namespace orvo
