// The three theme definitions (light, ocean blue, dark), the option names as
// stored in preferences, and the theme currently applied to the application,
// which screens read their palette from. UI thread; static members only.
#pragma once

#include "app/theme/theme_data.h"

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

namespace orvo {

class AppTheme {
public:
    static const QColor oceanPrimaryColor;
    static const QColor oceanSecondaryColor;
    static const QColor oceanTertiaryColor;
    static const QColor oceanAccentColor;
    static const QColor oceanBackgroundColor;
    static const QColor oceanSurfaceColor;
    // Black at 87 %: the default text of a few value rows.
    static const QColor primaryColor87;

    // Each call builds the theme anew.
    [[nodiscard]] static ThemeData lightTheme();
    [[nodiscard]] static ThemeData oceanBlueTheme();
    [[nodiscard]] static ThemeData darkTheme();
    [[nodiscard]] static ThemeData forOption(AppThemeOption option);

    // The theme the root view applied last (ocean blue before that).
    [[nodiscard]] static const ThemeData& current();
    static void setCurrent(const ThemeData& theme);
};

// Stored names: exactly "light", "lightOceanBlue", "dark".
[[nodiscard]] QString appThemeOptionName(AppThemeOption option);
// The option of exactly that name; nullopt for any other text (case included).
[[nodiscard]] std::optional<AppThemeOption> appThemeOptionFromName(const QString& name);

// The palette of the theme on screen, as screens read it.
[[nodiscard]] const AppColors& appColors();

}  // namespace orvo
