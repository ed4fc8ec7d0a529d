// The process-wide channel on which other parts of the program ask for a
// conversation to be shown (a clicked chat notification): the main window
// listens and raises its "messages" page, which opens the chat waiting in the
// pending selection. Requests reach listeners later, in the order published;
// one published while nobody listens is dropped. UI thread.
#pragma once

#include <QObject>
#include <QString>

namespace orvo::chat {

struct ChatNavigationRequest {
    QString conversationId;
    QString chatName;
};

class ChatNavigationService : public QObject {
    Q_OBJECT
public:
    // Made on first use, kept until the process ends.
    [[nodiscard]] static ChatNavigationService& instance();

    // Returns at once; listeners get the request from the event loop.
    void navigateToChat(const QString& conversationId, const QString& chatName);

signals:
    void navigationRequested(const orvo::chat::ChatNavigationRequest& request);

private:
    ChatNavigationService() = default;
};

}  // namespace orvo::chat
