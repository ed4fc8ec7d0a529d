// The host side of the program: loads the application module, hands it the
// entry arguments and this host interface, owns every top-level window and
// runs the event loop when the entry asks for it. UI thread only.
#pragma once

#include "host/api/host_interface.h"
#include "host/host_window.h"

#include <QLibrary>
#include <QPointer>

#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace orvo::host {

class HostRuntime final : public HostInterface {
public:
    HostRuntime();
    ~HostRuntime() override;

    // Starts reading the font configuration on a thread of its own (about
    // 10 ms that need no QApplication); run() has the same thread fill Qt's
    // font database once the QApplication exists. Call first of all. Only
    // where fontWarmUpPays: otherwise the UI thread fills it when it first
    // needs a font.
    void startFontWarmUp();
    [[nodiscard]] bool fontWarmingUp() const { return fontWarmUp_.joinable(); }

    // Whether the warm-up thread gains anything with `usableProcessors`
    // processors to run on (Qt's count, which follows the process's affinity
    // as `taskset` or a container narrows it; 0: unknown).
    [[nodiscard]] static bool fontWarmUpPays(int usableProcessors);

    // Loads `modulePath` and resolves its entry; false (said on stderr) when
    // the module is missing or broken. Meant to be called before the
    // QApplication is made: see main.cpp.
    bool load(const QString& modulePath);

    // Calls the loaded module's entry and, when asked to, runs the event loop.
    // Answers the process exit code; 1 without a loaded module or when the
    // entry asked to run without a window. Needs the QApplication.
    int run(const QStringList& arguments);

    // data/app.so beside the executable.
    [[nodiscard]] static QString defaultModulePath();

    QWidget* createWindow(const QString& title, QSize logicalSize) override;
    void attachContent(QWidget* window, QWidget* content) override;
    MethodReply invokeMethod(QWidget* window, const QString& channel, const MethodCall& call) override;
    void setShutdownHook(std::function<void()> hook) override;
    void setCrashLogFile(const QString& path) override;
    void quit(int exitCode) override;

    [[nodiscard]] HostWindow* mainWindow() const { return mainWindow_; }

private:
    [[nodiscard]] EntryFunction loadEntry(const QString& modulePath);
    [[nodiscard]] int runEntry(const QStringList& arguments);
    void releaseFontWarmUp(bool fill);
    void finishFontWarmUp();
    void onMainWindowClosed();
    void destroyWindows();

    QLibrary module_;
    EntryFunction entry_ = nullptr;
    std::thread fontWarmUp_;
    std::promise<bool> fontDatabaseMayFill_;
    bool fontWarmUpReleased_ = false;
    QPointer<HostWindow> mainWindow_;
    std::vector<QPointer<HostWindow>> windows_;
    std::function<void()> shutdownHook_;
    bool shutDown_ = false;
};

}  // namespace orvo::host
