// For a test that puts the program's look on the application (style sheet,
// palette, font, theme): the look the test found comes back when the guard
// goes, light theme included, so later tests of the process start the same.
#pragma once

#include "app/theme/app_theme.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QString>

namespace orvo::test {

class AppLookGuard {
public:
    AppLookGuard() = default;
    AppLookGuard(const AppLookGuard&) = delete;
    AppLookGuard& operator=(const AppLookGuard&) = delete;
    ~AppLookGuard()
    {
        qApp->setStyleSheet(sheet_);
        QApplication::setPalette(palette_);
        QApplication::setFont(font_);
        AppTheme::setCurrent(AppTheme::lightTheme());
    }

private:
    QString sheet_ = qApp->styleSheet();
    QPalette palette_ = QApplication::palette();
    QFont font_ = QApplication::font();
};

}  // namespace orvo::test
