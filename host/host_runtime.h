// The host side of the program: loads the application module, hands it the
// entry arguments and this host interface, owns every top-level window and
// runs the event loop when the entry asks for it. UI thread only.
#pragma once

#include "host/api/host_interface.h"
#include "host/host_window.h"

#include <QLibrary>
#include <QPointer>

#include <memory>
#include <vector>

namespace orvo::host {

class HostRuntime final : public HostInterface {
public:
    HostRuntime();
    ~HostRuntime() override;

    // Loads `modulePath`, calls its entry and, when asked to, runs the event
    // loop. Answers the process exit code; 1 when the module is missing or
    // broken or the entry asked to run without a window.
    int run(const QString& modulePath, const QStringList& arguments);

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
    void onMainWindowClosed();
    void destroyWindows();

    QLibrary module_;
    QPointer<HostWindow> mainWindow_;
    std::vector<QPointer<HostWindow>> windows_;
    std::function<void()> shutdownHook_;
    bool shutDown_ = false;
};

}  // namespace orvo::host
