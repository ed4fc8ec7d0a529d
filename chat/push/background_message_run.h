// The state of one processing run and the receive path it drives; shared by
// the processor's two source files only.
#pragma once

#include "chat/push/wake_signal.h"
#include "chat/services/chat_current_user.h"
#include "chat/services/delivery_acknowledgment_service.h"
#include "chat/services/incoming_message_handler.h"
#include "chat/services/incoming_message_ports.h"
#include "chat/services/message_status_manager.h"

#include <QHash>
#include <QPromise>
#include <QSet>

namespace orvo::chat {

struct BackgroundMessageRun {
    QList<WakeConversation> conversations;
    qsizetype index = -1;
    bool editWake = false;
    QString senderName;
    QString me;
    // A stored message as an edit from the server is weighed against it.
    struct Stored {
        bool edited = false;
        std::optional<sql::DateTime> editedAt;
        QString senderId;
        QString conversationId;
    };
    // The current entry's local snapshot, by message id.
    QHash<QString, Stored> snapshot;
    QSet<QString> seen;
    qsizetype message = 0;
    QList<QVariantMap> results;
    QStringList delivered;
    QStringList undecryptable;
    QList<IncomingDownload> downloads;
    std::shared_ptr<QPromise<void>> promise = std::make_shared<QPromise<void>>();
    [[nodiscard]] const WakeConversation& entry() const { return conversations.at(index); }
};

// The receive path as this worker runs it, its answers gathered for the run.
struct BackgroundMessageEngine {
    FixedChatCurrentUser user;
    std::unique_ptr<DeliveryAcknowledgmentService> acknowledgments;
    std::unique_ptr<MessageStatusManager> statuses;
    std::unique_ptr<IncomingMessageHandler> handler;
    std::weak_ptr<BackgroundMessageRun> run;
    explicit BackgroundMessageEngine(const QString& me) : user(me) {}
};

}  // namespace orvo::chat
