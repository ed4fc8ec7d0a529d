#include "host/host_runtime.h"

#include "host/crash_handler.h"
#include "host/host_window.h"
#include "host/platform/loaded_module.h"
#include "host/platform/platform.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QThread>

#include <fontconfig/fontconfig.h>

#include <cstdio>

namespace orvo::host {

namespace {
// The runtime whose font warm-up the QApplication's pre-routine releases.
HostRuntime* warmingUp = nullptr;

void printError(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}
}  // namespace

HostRuntime::HostRuntime() = default;

HostRuntime::~HostRuntime()
{
    if (warmingUp == this) warmingUp = nullptr;
    finishFontWarmUp();
    destroyWindows();
    // The module is never unloaded: objects it made may still be queued for
    // deletion, and their code lives in it.
}

QString HostRuntime::defaultModulePath()
{
    return QDir(platform::executableDir()).filePath(QStringLiteral("data/app.so"));
}

// The module's own libraries (the PostgreSQL client chain, OpenSSL, SQLite,
// Qt Network) bind mostly to themselves and to each other. Looked up in the
// module's scope first, each of their ~16,000 symbols no longer walks the
// seventy libraries of the host's scope before it is found: a third off
// the module's load. AddressSanitizer refuses deep binding (it must
// interpose the allocator), so its builds load the module as before.
#ifdef ORVO_SANITIZE
constexpr bool kDeepBind = false;
#else
constexpr bool kDeepBind = true;
#endif

EntryFunction HostRuntime::loadEntry(const QString& modulePath)
{
    module_.setFileName(modulePath);
    if (kDeepBind) module_.setLoadHints(QLibrary::DeepBindHint);
    if (!module_.load()) {
        printError(QStringLiteral("Cannot load the application module: ") + module_.errorString());
        return nullptr;
    }
    auto abiVersion = reinterpret_cast<AbiVersionFunction>(module_.resolve(kAbiVersionSymbol));
    auto entry = reinterpret_cast<EntryFunction>(module_.resolve(kEntrySymbol));
    if (!abiVersion || !entry) {
        printError(QStringLiteral("The application module has no entry: ") + modulePath);
        return nullptr;
    }
    if (abiVersion() != kEntryAbiVersion) {
        printError(QStringLiteral("The application module does not match this program: ") + modulePath);
        return nullptr;
    }
    // Applied at load and never read again: about 0.85 MB of the module's
    // resident pages, a sixth of what it holds at the login window.
    platform::releaseAppliedRelocations(reinterpret_cast<const void*>(entry));
    return entry;
}

bool HostRuntime::load(const QString& modulePath)
{
    entry_ = loadEntry(modulePath);
    return entry_ != nullptr;
}

int HostRuntime::run(const QStringList& arguments)
{
    if (!entry_) {
        printError(QStringLiteral("No application module is loaded"));
        return 1;
    }
    releaseFontWarmUp(true);
    const int code = runEntry(arguments);
    finishFontWarmUp();
    destroyWindows();
    return code;
}

int HostRuntime::runEntry(const QStringList& arguments)
{
    const EntryAnswer answer = entry_(&arguments, this);
    if (!answer.run) return answer.exitCode;
    if (!mainWindow_ || !mainWindow_->content()) {
        printError(QStringLiteral("The application asked to run without a window"));
        return 1;
    }
    return QApplication::exec();
}

// The font database's first filling (fontconfig's configuration and cache
// files, then Qt's list of the system's fonts) takes 15-25 ms, and neither
// the module's loading nor the entry's first steps (the single-instance
// check, the log, the settings) need a font: they overlap. fontconfig's
// set-up and Qt's font database are thread-safe; the first font the UI
// thread asks for waits for the fill to end.
void HostRuntime::startFontWarmUp()
{
    if (fontWarmUp_.joinable() || !fontWarmUpPays(QThread::idealThreadCount())) return;
    fontWarmUp_ = std::thread([mayFill = fontDatabaseMayFill_.get_future()]() mutable {
        FcInit();
        if (mayFill.get()) (void)QFontDatabase::families();
    });
    // A QApplication runs its pre-routines (on this thread) once its platform
    // is up: the fill then overlaps the rest of its set-up (plug-ins, theme,
    // style; about 10 ms) instead of starting after it.
    warmingUp = this;
    qAddPreRoutine([] {
        if (warmingUp) warmingUp->releaseFontWarmUp(true);
    });
}

// On up to four processors the start already keeps them busy (the UI thread
// with the module's load, the X server, the server probe, the session bus):
// the thread only adds its waits and its own heap (a second malloc arena,
// 1.1 MB more resident at the login window, fragmented). On two the window
// came later with it than with the UI thread filling the database itself,
// on four no sooner.
bool HostRuntime::fontWarmUpPays(int usableProcessors)
{
    return usableProcessors == 0 || usableProcessors > 4;
}

// The thread fills Qt's font database only once a QApplication has its platform.
void HostRuntime::releaseFontWarmUp(bool fill)
{
    if (!fontWarmUp_.joinable() || fontWarmUpReleased_) return;
    fontWarmUpReleased_ = true;
    fontDatabaseMayFill_.set_value(fill);
}

void HostRuntime::finishFontWarmUp()
{
    if (!fontWarmUp_.joinable()) return;
    releaseFontWarmUp(false);
    fontWarmUp_.join();
}

QWidget* HostRuntime::createWindow(const QString& title, QSize logicalSize)
{
    auto* window = new HostWindow(title, logicalSize);
    windows_.emplace_back(window);
    // Quitting from any window closes the main one: the same clean shut-down as its close button.
    QObject::connect(window, &HostWindow::quitRequested, window, [this] {
        if (mainWindow_) mainWindow_->close();
    });
    if (!mainWindow_) {
        mainWindow_ = window;
        QObject::connect(window, &HostWindow::closed, window, [this] { onMainWindowClosed(); });
    }
    return window;
}

void HostRuntime::attachContent(QWidget* window, QWidget* content)
{
    if (auto* hostWindow = qobject_cast<HostWindow*>(window)) hostWindow->attachContent(content);
}

MethodReply HostRuntime::invokeMethod(QWidget* window, const QString& channel, const MethodCall& call)
{
    auto* hostWindow = qobject_cast<HostWindow*>(window);
    if (!hostWindow) return MethodReply::notImplemented();
    return hostWindow->handleMethodCall(channel, call);
}

void HostRuntime::setShutdownHook(std::function<void()> hook)
{
    shutdownHook_ = std::move(hook);
}

void HostRuntime::setCrashLogFile(const QString& path)
{
    CrashHandler::setLogFile(path);
}

void HostRuntime::quit(int exitCode)
{
    QApplication::exit(exitCode);
}

void HostRuntime::onMainWindowClosed()
{
    if (shutDown_) return;
    shutDown_ = true;
    if (shutdownHook_) shutdownHook_();
    QApplication::quit();
}

void HostRuntime::destroyWindows()
{
    for (auto& window : windows_) delete window.data();
    windows_.clear();
}

}  // namespace orvo::host
