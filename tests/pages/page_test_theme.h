// Applies a theme to the whole test application as the root view does, so
// page grabs look like the program.
#pragma once

#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QString>

namespace orvo::test {

// The two looks a page is read in: the default light theme and the dark one.
struct NamedLook {
    ThemeData (*theme)();
    const char* name;
};
inline constexpr NamedLook kLightAndDark[] = {{&AppTheme::oceanBlueTheme, "light"}, {&AppTheme::darkTheme, "dark"}};

inline void applyTheme(const ThemeData& theme = AppTheme::oceanBlueTheme())
{
    AppFonts::ensureInter();
    MaterialIcons::ensureLoaded();
    AppTheme::setCurrent(theme);
    QApplication::setFont(AppFonts::uiFont());
    QApplication::setPalette(theme.palette());
    qApp->setStyleSheet(ThemeStyleSheet::build(theme));
}

// Puts the application's theme, style sheet, palette, font and direction back
// as they were when it goes, for a test that switches them.
class KeptTheme {
public:
    KeptTheme()
        : sheet_(qApp->styleSheet()), palette_(QApplication::palette()), font_(QApplication::font()),
          direction_(QApplication::layoutDirection()), theme_(AppTheme::current())
    {
    }
    ~KeptTheme()
    {
        AppTheme::setCurrent(theme_);
        qApp->setStyleSheet(sheet_);
        QApplication::setPalette(palette_);
        QApplication::setFont(font_);
        QApplication::setLayoutDirection(direction_);
    }
    KeptTheme(const KeptTheme&) = delete;
    KeptTheme& operator=(const KeptTheme&) = delete;

private:
    QString sheet_;
    QPalette palette_;
    QFont font_;
    Qt::LayoutDirection direction_;
    ThemeData theme_;
};

}  // namespace orvo::test
