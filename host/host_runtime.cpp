#include "host/host_runtime.h"

#include "host/crash_handler.h"
#include "host/host_window.h"
#include "host/platform/platform.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace orvo::host {

namespace {
void printError(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}
}  // namespace

HostRuntime::HostRuntime() = default;

HostRuntime::~HostRuntime()
{
    destroyWindows();
    // The module is never unloaded: objects it made may still be queued for
    // deletion, and their code lives in it.
}

QString HostRuntime::defaultModulePath()
{
    return QDir(platform::executableDir()).filePath(QStringLiteral("data/app.so"));
}

EntryFunction HostRuntime::loadEntry(const QString& modulePath)
{
    module_.setFileName(modulePath);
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
    return entry;
}

int HostRuntime::run(const QString& modulePath, const QStringList& arguments)
{
    const EntryFunction entry = loadEntry(modulePath);
    if (!entry) return 1;

    const EntryAnswer answer = entry(&arguments, this);
    if (!answer.run) {
        destroyWindows();
        return answer.exitCode;
    }
    if (!mainWindow_ || !mainWindow_->content()) {
        printError(QStringLiteral("The application asked to run without a window"));
        destroyWindows();
        return 1;
    }
    const int code = QApplication::exec();
    destroyWindows();
    return code;
}

QWidget* HostRuntime::createWindow(const QString& title, QSize logicalSize)
{
    auto* window = new HostWindow(title, logicalSize);
    windows_.emplace_back(window);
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
