/*
 * Keeps the chosen option and turns it into the theme to show. Listeners of changed() ask back
 * through activeTheme(), so the option is set before the signal goes out.
 */
#include "app/theme/theme_manager.h"

#include "app/core/preferences.h"
#include "app/theme/app_theme.h"
#include "app/theme/windows_theme_service.h"

namespace orvo {

ThemeManager::ThemeManager(AppThemeOption startOption, QObject* parent)
    : QObject(parent), currentTheme_(startOption)
{
}

void ThemeManager::initialize()
{
    // With nothing stored, the option given to the constructor stays.
    if (const auto stored = Preferences::getString(QLatin1String(kPreferenceKey)))
        currentTheme_ = appThemeOptionFromName(*stored).value_or(AppThemeOption::lightOceanBlue);
    emit changed();
    updateWindowsTitleBar();
}

void ThemeManager::setTheme(AppThemeOption option)
{
    if (option == currentTheme_) return;
    currentTheme_ = option;
    // Comes before the write, so the switch stands even when storing throws; the title bar call is
    // then skipped.
    emit changed();
    Preferences::setString(QLatin1String(kPreferenceKey), appThemeOptionName(option));
    updateWindowsTitleBar();
}

ThemeData ThemeManager::getThemeData(Brightness brightness) const
{
    // The dark option reaches this line too, through activeTheme(), as its mode is dark.
    if (brightness == Brightness::dark) return AppTheme::darkTheme();
    return AppTheme::forOption(currentTheme_);
}

ThemeMode ThemeManager::toolkitThemeMode() const
{
    return currentTheme_ == AppThemeOption::dark ? ThemeMode::dark : ThemeMode::light;
}

ThemeData ThemeManager::activeTheme() const
{
    return getThemeData(toolkitThemeMode() == ThemeMode::dark ? Brightness::dark : Brightness::light);
}

void ThemeManager::updateWindowsTitleBar()
{
    WindowsThemeService::setTitleBarTheme(currentTheme_ == AppThemeOption::dark);
}

}  // namespace orvo

#include "moc_theme_manager.cpp"
