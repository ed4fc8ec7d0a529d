/*
 * Builds a kitchen-display process from its command line: the window first, then the user's
 * database, theme, font and language, and last the page. One connection source ties the parts
 * together: the runner opens it early so the outcome is logged, and the page receives the same
 * source and so shares its connection. A file that does not open and a theme or locale that fails
 * to initialize are logged and the start goes on. Only a missing window ends it.
 */
#include "app/startup/kitchen_display_runner.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/kitchen_display/pages/kitchen_display_page.h"
#include "app/features/kitchen_display/services/kitchen_orders_service.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_manager.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace orvo {

// Counts the arguments but does not look at their content. With three arguments whose last is
// "anna" it gives "anna"; with two it gives nothing. An empty third argument still counts as a
// name, not as a missing one.
std::optional<QString> KitchenDisplayRunner::usernameFrom(const QStringList& arguments)
{
    if (arguments.size() < 3) return std::nullopt;
    return arguments.at(2);
}

KitchenBoardController::ConnectionSource KitchenDisplayRunner::connectionSource(const std::optional<QString>& username)
{
    // The source is a copyable function, so the connection sits behind a shared pointer: all
    // copies see the same slot, and the connection lives as long as one copy does. If opening
    // throws, the slot stays empty, which is what makes the next call try again.
    auto file = std::make_shared<std::unique_ptr<sql::Connection>>();
    return [file, username]() -> sql::Connection& {
        if (*file) return **file;
        if (!username) throw KitchenNoUserError();
        // The same file-name check as at sign-in: a name from the command line never reaches a path unchecked.
        *file = KitchenOrdersService::openUserFile(AppDatabase::pathFor(*username));
        AppLogger::i(QStringLiteral("Kitchen display database initialized successfully"));
        return **file;
    };
}

// Asks the source once and drops the reference, since the opened connection stays in the source's
// shared slot. A standard exception becomes a log line and false.
bool KitchenDisplayRunner::openDatabase(const KitchenBoardController::ConnectionSource& source,
                                        const std::optional<QString>& username)
{
    if (!username) {
        // Nobody is signed in: there is no one's file to show, and no shared "app.db" either.
        AppLogger::w(QStringLiteral("Kitchen display: No username provided - no business file is opened"));
        return false;
    }
    AppLogger::i(QStringLiteral("Kitchen display initializing database for user: ") + *username);
    try {
        (void)source();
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
        // On a screen smaller than the window it is made to fit: centred as it stands, its header
        // (the title and the filter) would start above the screen's top, out of reach.
        const QRect available = screen->availableGeometry();
        window->resize(std::min(kWidth, available.width()), std::min(kHeight, available.height()));
        // The window's real size is read back and centred in the available area. For an area of
        // 1920 x 1040 at the origin, a 1024 x 768 window goes to (448, 136). On 800 x 600 the
        // window takes the whole area and starts at (0, 0). Without a primary screen the position
        // is left alone.
        QRect frame(QPoint(0, 0), window->size());
        frame.moveCenter(available.center());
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

    const KitchenBoardController::ConnectionSource source = connectionSource(username);
    // The result is not needed here: after a failure the page still gets the source, which tries
    // the file again when it is next used.
    openDatabase(source, username);

    auto* themeManager = new ThemeManager(AppThemeOption::lightOceanBlue, qApp);
    try {
        // Both calls share one try, so a theme that throws also skips the locale's initialize. The
        // code below then uses whatever theme and locale the two objects hold.
        themeManager->initialize();
        LocaleService::instance().initialize();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Kitchen display theme or locale initialization failed"), error);
    }
    const ThemeData theme = themeManager->activeTheme();
    // The theme, font, palette, style sheet, language and direction are all set before the page is
    // constructed, so its constructor already finds them in place.
    AppTheme::setCurrent(theme);
    QApplication::setFont(AppFonts::uiFont());
    QApplication::setPalette(theme.palette());
    qApp->setStyleSheet(ThemeStyleSheet::build(theme));
    AppLocalizations::setActiveLocale(LocaleService::instance().resolvedLocale());
    QGuiApplication::setLayoutDirection(LocaleService::instance().layoutDirection());

    MaterialIcons::ensureLoaded();
    auto* page = new KitchenDisplayPage(source, KitchenDisplayPage::Options{});
    host->attachContent(window, page);
    window->show();
    window->raise();
    window->activateWindow();
    // Set again after the content is attached and the window shown, so the title holds even if one
    // of those steps changed it.
    window->setWindowTitle(QLatin1String(kTitle));
    AppLogger::i(QStringLiteral("Kitchen display window shown"));
    return host::EntryAnswer::runLoop();
}

}  // namespace orvo
