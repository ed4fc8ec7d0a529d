// The decryption recovery of one chat session: re-encryption of own messages
// a recipient could not read, the group rekey signals, and the retry of
// locked messages after a new epoch. The re-encryption and the signals live
// on the UI thread beside the keys; the retry lives on the message service's
// thread beside the UPDATE merge. `plug` hands the message service's hooks
// and the catch-up's ports over, which post their work here.
#pragma once

#include "chat/services/catchup_ports.h"
#include "chat/services/message_service.h"

#include <QMutex>
#include <QObject>
#include <QPointer>

#include <memory>

namespace orvo::backend {
class BackendSession;
class RestClient;
class StorageClient;
class SupabaseQueryService;
}  // namespace orvo::backend

namespace orvo::chat {

class ChatDatabase;
class EncryptionService;
class GroupKeyService;
class MessageReencryption;
class MessageUpdates;
class RekeySignals;
class StaleDecryptionRetry;
class StatusClock;

class DecryptionRecovery : public QObject {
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
        QString documentsFolder;
        StatusClock* clock = nullptr;
    };
    explicit DecryptionRecovery(Parts parts, QObject* parent = nullptr);
    ~DecryptionRecovery() override;

    // UI thread, before the service starts; hooks the caller set stay its own.
    void plug(MessageServiceHooks& hooks, CatchupPorts& ports);
    // On the service's thread, once the UPDATE merge exists: the retry of locked messages.
    void attachServiceSide(MessageUpdates& updates, decltype(CatchupPorts::query) query, QObject* parent);
    // Any thread.
    void retryStale(const QString& conversationId);

    [[nodiscard]] MessageReencryption& reencryption() { return *reencryption_; }
    [[nodiscard]] RekeySignals& rekeys() { return *rekeys_; }

private:
    Parts parts_;
    std::unique_ptr<backend::StorageClient> storage_;
    std::unique_ptr<MessageReencryption> reencryption_;
    std::unique_ptr<RekeySignals> rekeys_;
    // Set on the service's thread, read from both.
    struct StaleHolder {
        QMutex mutex;
        QPointer<StaleDecryptionRetry> retry;
    };
    std::shared_ptr<StaleHolder> stale_;
};

}  // namespace orvo::chat
