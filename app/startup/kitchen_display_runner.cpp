#include "app/startup/kitchen_display_runner.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_manager.h"
#include "app/theme/theme_style_sheet.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>
#include <QWidget>

namespace orvo {

std::optional<QString> KitchenDisplayRunner::usernameFrom(const QStringList& arguments)
{
    if (arguments.size() < 3) return std::nullopt;
    return arguments.at(2);
}

bool KitchenDisplayRunner::openDatabase(const std::optional<QString>& username)
{
    try {
        if (!username) {
            // Nobody is signed in: there is no one's file to show, and no shared "app.db" either.
            AppLogger::w(QStringLiteral("Kitchen display: No username provided - no business file is opened"));
            return false;
        } else {
            AppLogger::i(QStringLiteral("Kitchen display initializing database for user: ") + *username);
            // The same file-name check as at sign-in: a name from the command
            // line never reaches a path unchecked.
            AppDatabase::reinitializeForUser(*username);
            AppDatabase::getInstance().connection().open();
        }
        AppLogger::i(QStringLiteral("Kitchen display database initialized successfully"));
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to initialize database for kitchen display"), error);
        return false;
    }
}

void KitchenDisplayRunner::prepareWindow(QWidget* window)
{
    window->resize(kWidth, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->setWindowTitle(QLatin1String(kTitle));
}

host::EntryAnswer KitchenDisplayRunner::runKitchenDisplayApp(const QStringList& arguments, host::HostInterface* host)
{
    const std::optional<QString> username = usernameFrom(arguments);
    AppLogger::i(QStringLiteral("Kitchen display process starting with username=") +
                 username.value_or(QStringLiteral("null")) + QStringLiteral(", args=") +
                 QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact)));

    QWidget* window = host->createWindow(QLatin1String(kTitle), QSize(kWidth, kHeight));
    if (!window) return host::EntryAnswer::exitWith(1);
    prepareWindow(window);

    openDatabase(username);

    auto* themeManager = new ThemeManager(AppThemeOption::lightOceanBlue, qApp);
    try {
        themeManager->initialize();
        LocaleService::instance().initialize();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Kitchen display theme or locale initialization failed"), error);
    }
    const ThemeData theme = themeManager->activeTheme();
    AppTheme::setCurrent(theme);
    QApplication::setFont(AppFonts::uiFont());
    QApplication::setPalette(theme.palette());
    qApp->setStyleSheet(ThemeStyleSheet::build(theme));
    AppLocalizations::setActiveLocale(LocaleService::instance().resolvedLocale());
    QGuiApplication::setLayoutDirection(LocaleService::instance().layoutDirection());

    // The kitchen page attaches here once it exists; until then the window
    // shows an empty page in the theme's colours.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("kitchenDisplayPage"));
    page->setProperty("role", QStringLiteral("page"));
    page->setAttribute(Qt::WA_StyledBackground, true);
    host->attachContent(window, page);
    window->show();
    window->raise();
    window->activateWindow();
    window->setWindowTitle(QLatin1String(kTitle));
    AppLogger::i(QStringLiteral("Kitchen display window shown"));
    return host::EntryAnswer::runLoop();
}

}  // namespace orvo
