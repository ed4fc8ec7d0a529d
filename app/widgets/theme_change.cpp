#include "app/widgets/theme_change.h"

#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"

#include <QApplication>

namespace orvo {

void ThemeChange::apply(const ThemeData& theme)
{
    AppTheme::setCurrent(theme);
    QApplication::setFont(AppFonts::uiFont());
    QApplication::setPalette(theme.palette());
    qApp->setStyleSheet(ThemeStyleSheet::build(theme));
}

}  // namespace orvo
