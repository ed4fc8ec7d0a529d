// The badge of unread chat messages: the total over all chats that are not
// archived, shown on the program's launcher entry (the Unity launcher-entry
// signal on the session bus, best effort: launchers that do not listen show
// nothing) and pushed to the backend (`reset_badge_count`), so other devices
// and the push path count from it. Nothing happens while the backend has no
// session. Syncs asked while one runs are folded into one more. UI thread.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace orvo::backend {
class BackendSession;
class RestClient;
}  // namespace orvo::backend

namespace orvo::chat {

class ChatDatabase;

class UnreadBadge : public QObject {
    Q_OBJECT
public:
    UnreadBadge(backend::BackendSession& backend, backend::RestClient& rest, ChatDatabase& database,
                QDBusConnection bus = QDBusConnection::sessionBus(), QString desktopEntry = QStringLiteral("orvo"),
                QObject* parent = nullptr);

    // Never fails towards its caller; logs its own failures.
    void sync();
    // The session ended: no sync starts, and one under way pushes nothing
    // (the backend session may be gone by the time its read answers).
    void stop();

signals:
    // A sync ended: the total it pushed, or -1 when it stopped early.
    void synced(int total);

private:
    void run();
    void showOnLauncher(int total);

    backend::BackendSession& backend_;
    backend::RestClient& rest_;
    ChatDatabase& database_;
    QDBusConnection bus_;
    QString desktopEntry_;
    bool running_ = false;
    bool again_ = false;
    bool stopped_ = false;
};

}  // namespace orvo::chat
