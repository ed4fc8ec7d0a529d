#include "app/startup/app_main.h"

#include "app/core/app_logger.h"
#include "app/core/env_config.h"
#include "app/core/initialization_progress_service.h"
#include "app/core/log_file_start.h"
#include "app/data/app_database.h"
#include "app/l10n/locale_service.h"
#include "app/pages/pos_app.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/layout/sidebar_settings_service.h"
#include "app/services/startup/injection_container.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/startup/after_first_paint.h"
#include "app/startup/app_shutdown.h"
#include "app/startup/composition.h"
#include "app/features/core/feature_manager.h"
#include "app/providers/auth_provider.h"
#include "app/startup/background_services.h"
#include "app/startup/kitchen_display_runner.h"
#include "app/startup/single_instance_guard.h"
#include "app/theme/theme_manager.h"
#include "app/theme/windows_theme_service.h"
#include "chat/notifications/chat_notification_service.h"
#include "chat/transfer/transfer_callbacks.h"
#include "host/platform/platform.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace orvo {

namespace {

// AddressSanitizer's allocator (clang 16's) is not fork-safe: a child forked
// while another thread allocates can hang before it execs.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kForkSafeAllocator = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kForkSafeAllocator = false;
#else
constexpr bool kForkSafeAllocator = true;
#endif
#else
constexpr bool kForkSafeAllocator = true;
#endif

// The login page's first label text makes Qt's accessibility bridge, which
// connects to the session bus; with no bus address in the environment libdbus
// forks to launch dbus-launch first. Connected on a worker while the window
// is built, that wait (4 ms) leaves the UI thread. Where the fork is unsafe
// beside a busy UI thread, the bridge connects as before, this thread
// waiting meanwhile.
void connectSessionBusAhead()
{
    if (!kForkSafeAllocator) return;
    QThreadPool::globalInstance()->start([] { (void)QDBusConnection::sessionBus(); });
}

void report(const char* message, double step)
{
    InitializationProgressService::instance().updateProgress(QString::fromLatin1(message), step);
}

void printLine(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// A start-up step whose service failed: logged, and start-up goes on.
template <class Step>
void guarded(const char* what, Step&& step)
{
    try {
        step();
    } catch (const std::exception& error) {
        AppLogger::e(QString::fromLatin1(what), error);
    }
}

}  // namespace

bool AppMain::isKitchenDisplayEntry(const QStringList& arguments)
{
    return arguments.size() >= 2 && arguments.at(1) == QLatin1String("kitchen_display");
}

bool AppMain::isSelfCheckEntry(const QStringList& arguments)
{
    return arguments.contains(QLatin1String(kSelfCheckArgument));
}

host::EntryAnswer AppMain::runSelfCheck()
{
    loadEnvironment(EnvConfig::settingsFolder(dataDir()));
    setupInjector();
    auto* themeManager = new ThemeManager(AppThemeOption::lightOceanBlue, qApp);
    auto* sidebar = new SidebarSettingsService(SidebarStyle::drawer, SidebarDisplayMode::compact, qApp);
    // Built as the program builds it, never shown.
    auto* rootView = new POSApp(themeManager, &LocaleService::instance(), sidebar);
    const QStringList findings = [&] {
        const Composition composition({rootView->authProvider(), themeManager, &LocaleService::instance(), sidebar});
        return composition.selfCheck();
    }();
    for (const QString& finding : findings) std::printf("finding: %s\n", finding.toUtf8().constData());
    for (const PortNote& note : Composition::absentPorts())
        std::printf("absent: %s: %s\n", note.port.toUtf8().constData(), note.reason.toUtf8().constData());
    std::printf("%s\n", findings.isEmpty() ? "self-check passed" : "self-check failed");
    std::fflush(stdout);
    delete rootView;
    return host::EntryAnswer::exitWith(findings.isEmpty() ? 0 : 1);
}

QString AppMain::dataDir()
{
    return QDir(platform::executableDir()).filePath(QStringLiteral("data"));
}

host::EntryAnswer AppMain::run(const QStringList& arguments, host::HostInterface* host)
{
    if (isKitchenDisplayEntry(arguments)) return KitchenDisplayRunner::runKitchenDisplayApp(arguments, host);
    // Before the single-instance check: a running program must not be handed the request.
    if (isSelfCheckEntry(arguments)) return runSelfCheck();

    auto* guard = new SingleInstanceGuard(SingleInstanceGuard::defaultSocketName(), qApp);
    switch (guard->claim(arguments)) {
    case SingleInstanceGuard::Outcome::handedOver: delete guard; return host::EntryAnswer::exitWith(0);
    case SingleInstanceGuard::Outcome::failed:
        printLine(QStringLiteral("Single-instance check failed (continuing): ") + guard->errorString());
        break;
    case SingleInstanceGuard::Outcome::claimed: break;
    }
    // Only a start that goes on to a window: a hand-over exits at once.
    connectSessionBusAhead();

    // Before anything else of the chat: no transfer update is ever heard by nobody.
    chat::TransferCallbacks::registerAtProgramStart();
    InitializationProgressService::instance().reset();
    initializeLogger();
    host->setCrashLogFile(AppLogger::currentLogFile());
    // Message texts an older version left in the preferences leave the file
    // now, whether or not this run opens the chat.
    chat::ChatNotificationService::takeStoredLines();
    loadEnvironment(EnvConfig::settingsFolder(dataDir()));
    guarded("Service registration failed", [] {
        setupInjector();
        Composition::bindServicePorts();
        report("Services registered", 3);
    });
    // The login page's connection line waits for the server's first answer:
    // asked now, on a worker, it comes while the window is built, not a round
    // trip after the first frame (the start check and the background
    // services ask again once it is painted).
    guarded("Connectivity probe failed", [] { ConnectivityService::instance().probeNow(); });

    QWidget* window = host->createWindow(QStringLiteral("orvo"), QSize(1280, 720));
    if (!window) return host::EntryAnswer::exitWith(1);
    WindowsThemeService::attachHost(host, window);

    auto* themeManager = new ThemeManager(AppThemeOption::lightOceanBlue, qApp);
    guarded("Theme initialization failed", [themeManager] {
        themeManager->initialize();
        report("Theme loaded", 4);
    });
    guarded("Locale initialization failed", [] { LocaleService::instance().initialize(); });
    auto* sidebar = new SidebarSettingsService(SidebarStyle::drawer, SidebarDisplayMode::compact, qApp);
    guarded("Sidebar settings initialization failed", [sidebar] { sidebar->initialize(); });
    initializeWindowManager(window);

    // Made inside the window: built parentless and then attached, the whole
    // login page was polished a second time against the window's style.
    auto* rootView = new POSApp(themeManager, &LocaleService::instance(), sidebar, window);
    // Lives as long as the program: its pages are opened until the end.
    auto* composition = new Composition({rootView->authProvider(), themeManager, &LocaleService::instance(), sidebar});
    QObject::connect(qApp, &QObject::destroyed, [composition] { delete composition; });
#ifndef NDEBUG
    // A debug build checks its composition at every start: a line per fault.
    for (const QString& finding : composition->selfCheck()) {
        AppLogger::e(QStringLiteral("Composition self-check"), finding);
        printLine(QStringLiteral("self-check finding: ") + finding);
    }
#endif
    host->attachContent(window, rootView);
    QObject::connect(rootView->authProvider(), &AuthProvider::signedOut, qApp, [] { FeatureManager::instance().clear(); });
    QObject::connect(guard, &SingleInstanceGuard::argumentsReceived, window, [window](const QStringList& handed) {
        AppLogger::i(QStringLiteral("Another start handed over its arguments: ") +
                     QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(handed)).toJson(QJsonDocument::Compact)));
        bringToFront(window);
    });
    host->setShutdownHook([guard] {
        AppShutdown::run(AutoSyncService::instance(), &AppDatabase::closeDatabase);
        guard->release();
    });
    // Not awaited, and only once the login page is on screen: connectivity
    // loads Qt's network plug-ins, and nothing of it is needed for the first frame.
    runAfterFirstPaint(window, [] {
        QThreadPool::globalInstance()->start([] { removeEarlierLogFiles(); });
        (new BackgroundServices(qApp))->start();
    });
    return host::EntryAnswer::runLoop();
}

void AppMain::initializeLogger()
{
    // The earlier files go once the login window is painted (below).
    initializeLogKeepingEarlierFiles();
    if (!AppLogger::isInitialized()) {
        printLine(QStringLiteral("Failed to initialize logger: no log folder could be created"));
        return;
    }
    AppLogger::i(QStringLiteral("Application starting - Logger initialized successfully"));
    report("Logger initialized", 1);
}

void AppMain::loadEnvironment(const QString& dir)
{
    // Only file names and outcomes are logged: the values hold passwords and keys.
    const QDir folder(dir);
    const QString releasePath = folder.filePath(QStringLiteral(".env.release"));
    if (auto release = EnvConfig::loadFile(releasePath)) {
        EnvConfig::setCurrent(std::move(*release));
        AppLogger::i(QStringLiteral("Loaded release environment configuration"));
        report("Environment configuration loaded", 2);
        return;
    }
    // No release file is the usual case of a development build; one that is
    // there but gives nothing is worth a warning.
    if (QFileInfo::exists(releasePath)) {
        QFile file(releasePath);
        // A file this user may not read (mode or group) is named on the login
        // page with the system's reason: "no connection" would send people
        // looking at the network.
        if (!file.open(QIODevice::ReadOnly)) EnvConfig::setUnreadable({releasePath, file.errorString()});
        AppLogger::w(QStringLiteral("Release environment configuration ignored (%1): %2")
                         .arg(file.isOpen() ? QStringLiteral("empty") : file.errorString(), releasePath));
    }
    const QString defaultPath = folder.filePath(QStringLiteral(".env"));
    if (auto fallback = EnvConfig::loadFile(defaultPath)) {
        EnvConfig::setCurrent(std::move(*fallback));
        AppLogger::i(QStringLiteral("Loaded default environment configuration as fallback: ") + defaultPath);
        report("Environment configuration loaded", 2);
        return;
    }
    AppLogger::e(QStringLiteral("Environment configuration failed"),
                 QStringLiteral("neither file is there with settings: ") + releasePath + QStringLiteral(", ") + defaultPath);
}

QRect AppMain::firstWindowFrame(QSize wished, QSize minimum, const QRect& available)
{
    if (!available.isValid()) return QRect(QPoint(0, 0), wished);
    const QSize size = wished.boundedTo(available.size()).expandedTo(minimum);
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(available.center());
    // A screen smaller than the least window keeps its top-left corner in view.
    frame.moveTopLeft(QPoint(std::max(frame.left(), available.left()), std::max(frame.top(), available.top())));
    return frame;
}

void AppMain::initializeWindowManager(QWidget* window)
{
    try {
        const QSize minimum(480, 320);
        window->setMinimumSize(minimum);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window->resize(1280, 720);
        // A 1024x600 screen took a 1280x720 window centred off its edges.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect frame = firstWindowFrame(window->size(), minimum, screen->availableGeometry());
            window->resize(frame.size());
            window->move(frame.topLeft());
        }
        window->setWindowTitle(QStringLiteral("orvo"));
        AppLogger::i(QStringLiteral("Window manager initialized successfully"));
        report("Window initialized", 5);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Window manager initialization failed"), error);
    }
}

void AppMain::bringToFront(QWidget* window)
{
    AppLogger::i(QStringLiteral("Bringing the main window to the front"));
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace orvo
