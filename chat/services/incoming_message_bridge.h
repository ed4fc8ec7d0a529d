// The receive path's real ports: decryption with the device and group keys,
// bounded backend queries and the local chat built from the server's
// membership, all on the thread of the backend client (the UI thread), each
// answer posted back to the asking thread. Notifications, downloads and
// avatars stay silent until their services exist. Owned by the chat session;
// lives on its thread.
#pragma once

#include "chat/services/catchup_ports.h"
#include "chat/services/incoming_message_ports.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <memory>
#include <vector>

namespace orvo::backend {
class BackendSession;
class RestClient;
class SupabaseQueryService;
}  // namespace orvo::backend

namespace orvo::chat {

class ChatDatabase;
class DatabaseService;
class EncryptionService;
class GroupKeyService;

class IncomingMessageBridge : public QObject {
    Q_OBJECT
public:
    struct Parts {
        backend::BackendSession& backend;
        backend::RestClient& rest;
        backend::SupabaseQueryService& queries;
        EncryptionService& encryption;
        GroupKeyService& groupKeys;
        ChatDatabase& database;
        QString userId;
    };
    explicit IncomingMessageBridge(Parts parts, QObject* parent = nullptr);
    ~IncomingMessageBridge() override;

    // Ports for a handler on another thread; `sendStatuses` is the session's status sender.
    [[nodiscard]] IncomingMessagePorts ports(StatusBatchSender sendStatuses);
    // The catch-up's ports over the receive path's (queries, decryption, downloads, statuses).
    [[nodiscard]] CatchupPorts catchupPorts(const IncomingMessagePorts& incoming);
    // Told the id of each user whose profile the receive path hydrated.
    void setProfileListener(std::function<void(const QString& userId)> listener);
    // Takes no more work and completes once the work it runs on the chat file
    // has ended: the sign-out ends the session after it, and the bridge may go.
    [[nodiscard]] QFuture<void> close();
    [[nodiscard]] bool isClosed() const { return closed_; }

private:
    // Counts `work` as running until it finished.
    template <class T>
    void hold(const QFuture<T>& work);

    void decrypt(const IncomingDecryption& request, IncomingMessagePorts::Reply<CryptoOutcome<QString>> done);
    // Answers on a pool thread: `done` is a reply that posts itself to its caller's thread.
    void decryptMany(const QList<IncomingDecryption>& requests,
                     IncomingMessagePorts::Reply<QList<CryptoOutcome<QString>>> done);
    void ensureChat(const QString& conversationId, const QString& senderId, bool group,
                    IncomingMessagePorts::Reply<QString> done);

    Parts parts_;
    std::unique_ptr<DatabaseService> store_;
    int running_ = 0;
    bool closed_ = false;
    std::vector<std::shared_ptr<QPromise<void>>> idle_;
};

}  // namespace orvo::chat
