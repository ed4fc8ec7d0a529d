// A host that records the method calls the application makes on its windows
// and answers each with a chosen reply.
#pragma once

#include "host/api/host_interface.h"

#include <QWidget>

#include <vector>

namespace orvo::test {

class RecordingHost final : public host::HostInterface {
public:
    struct Call {
        QString channel;
        host::MethodCall call;
    };

    QWidget* createWindow(const QString&, QSize) override { return nullptr; }
    void attachContent(QWidget*, QWidget*) override {}
    host::MethodReply invokeMethod(QWidget*, const QString& channel, const host::MethodCall& call) override
    {
        calls.push_back({channel, call});
        return reply;
    }
    void setShutdownHook(std::function<void()>) override {}
    void setCrashLogFile(const QString&) override {}
    void quit(int) override {}

    std::vector<Call> calls;
    host::MethodReply reply = host::MethodReply::success(true);
};

}  // namespace orvo::test
