// Whether the messaging service runs: the application shell sets it when
// messaging starts and clears it when it stops, and the conversation list
// follows it. Owned by the signed-in session, on the UI thread.
#pragma once

#include <QObject>

namespace orvo::chat {

class MessagingServiceRegistry : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] bool isRunning() const { return running_; }
    void setRunning(bool running)
    {
        if (running == running_) return;
        running_ = running;
        emit runningChanged(running);
    }

signals:
    void runningChanged(bool running);

private:
    bool running_ = false;
};

}  // namespace orvo::chat
