// Starts the chat for the business user once the hosted backend signed in and
// the chat file is open, and ends it at logout (channel left, chat tables
// emptied, chat keys removed). Holds the shell's messaging facade; pages that
// open a chat later make facades of their own, which share the running chat.
// UI thread; one per process.
#pragma once

#include <QObject>

#include <atomic>
#include <memory>

namespace orvo::chat {
class OrvoMessagingService;
}

namespace orvo {

class ChatStartup : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] static ChatStartup& instance();

    // After the backend sign-in; logs and skips when there is no backend
    // session or chat file.
    void startAfterSignIn();
    // At logout; does nothing when the chat was not started.
    void disposeOnLogout();
    [[nodiscard]] chat::OrvoMessagingService* messaging() const { return messaging_.get(); }

    // The program is in the foreground unless the platform reports it hidden
    // or suspended; the chat's periodic backfill runs only then.
    [[nodiscard]] static bool isForeground();

private:
    ChatStartup();
    ~ChatStartup() override;

    std::unique_ptr<chat::OrvoMessagingService> messaging_;
};

}  // namespace orvo
