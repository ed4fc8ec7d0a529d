#include "chat/services/chat_service_thread.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>
#include <vector>

namespace orvo::chat {

namespace {

QThread*& sharedThread()
{
    static QThread* thread = nullptr;
    return thread;
}

std::vector<std::function<void(QThread*)>>& endHooks()
{
    static std::vector<std::function<void(QThread*)>> hooks;
    return hooks;
}

// Ends the shared service thread with the application. The object stays: a
// session still running then ends its service without it.
void endSharedThread()
{
    if (QThread* thread = sharedThread()) {
        for (const auto& drop : endHooks()) drop(thread);
        thread->quit();
        thread->wait();
    }
}

}  // namespace

QThread* chatServiceThread()
{
    // One for the process: making a thread at each start held the UI thread
    // up for milliseconds under load. A session's objects on it end with the session.
    if (!sharedThread()) {
        sharedThread() = new QThread;
        sharedThread()->setObjectName(QStringLiteral("orvo-chat"));
    }
    if (!sharedThread()->isRunning()) {
        sharedThread()->start();
        qAddPostRoutine(endSharedThread);
    }
    return sharedThread();
}

void onChatServiceThreadEnd(std::function<void(QThread*)> drop)
{
    endHooks().push_back(std::move(drop));
}

}  // namespace orvo::chat
