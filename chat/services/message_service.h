// One signed-in user's message service: the realtime channel
// "messages_<user id>" with its four listeners, kept alive by a
// `ChannelKeeper` (heartbeat and rebuilds), the status reconciliation and
// backfill timers, the background-write port, and the status services
// (acknowledgements, retry queue, status gate). Lives on the chat session's
// own thread with its own event loop; nothing here locks. Made and disposed
// by `ChatSession`.
#pragma once

#include "backend/client/backend_config.h"
#include "chat/services/channel_keeper.h"
#include "chat/services/chat_current_user.h"
#include "chat/services/status_rpc.h"
#include "chat/transfer/worker_ports.h"

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace orvo::backend {
class RealtimeChannel;
class RealtimeClient;
struct PostgresChange;
}  // namespace orvo::backend

namespace orvo::chat {

class ChatDatabase;
class DeliveryAcknowledgmentService;
class MessageStatusManager;
class StatusRetryQueueService;

// A new `group_encryption_epochs` row as the listener reads it.
struct GroupEpochInsert {
    QString conversationId;
    int epoch = 0;
    // None without a text conversation id or a numeric epoch (3.0 reads as 3).
    [[nodiscard]] static std::optional<GroupEpochInsert> fromRecord(const QJsonObject& record);
};

// What the listeners and timers run; the receive, catch-up and recovery work
// plugs in here. Each is optional.
struct MessageServiceHooks {
    std::function<void(const QJsonObject& row)> handleIncomingMessage;
    std::function<void(const backend::PostgresChange& change)> routeMessageUpdate;
    // `retryStale`: also retry stale decryption in the conversation (not after a rebuild).
    std::function<void(const GroupEpochInsert& insert, const QString& userId, bool retryStale)> onGroupEpochInserted;
    std::function<void(const QJsonObject& row, const QString& userId)> handleGroupPeerRekeySignal;
    std::function<void(const QString& userId)> catchUpMissedPeerRekeySignals;
    std::function<QFuture<void>()> recoverPendingMessages;
    std::function<QFuture<void>()> reconcileMessageStatuses;
    // The backfill through the sync coordinator; true when it completed.
    std::function<QFuture<bool>()> requestSync;
    // Whether the program is in the foreground (the periodic backfill runs only then).
    std::function<bool()> isForeground;
    // The conversation open on top, and its refresh keeping the loaded window.
    std::function<std::optional<QString>()> activeChatId;
    std::function<void(const QString& conversationId)> refreshActiveChat;
    // A user's profile was stored by hydration: views showing that user read it again.
    std::function<void(const QString& userId)> userProfileHydrated;
    // A forced reachability check of the backend (the network health probe).
    std::function<void(std::function<void(bool)>)> probe;
};

struct MessageServiceSettings {
    backend::BackendConfig backend;
    QByteArray accessToken;
    QString userId;
    ChannelTimings timings;
    StatusClock* clock = nullptr;   // none: the system clock
    StatusTimings statusTimings;
    std::vector<int> socketRetryDelaysMs;  // empty: the client's own
};

class MessageService : public QObject {
    Q_OBJECT
public:
    MessageService(ChatDatabase& database, StatusBatchSender sendStatuses, MessageServiceSettings settings,
                   MessageServiceHooks hooks, QObject* parent = nullptr);
    ~MessageService() override;

    // Opens the channel and starts the timers and the first backfill.
    void initialize();
    // A socket to this service's server opened ahead of initialize(); before it.
    void adoptRealtime(std::unique_ptr<backend::RealtimeClient> client);
    void dispose();
    void setAccessToken(const QByteArray& token);
    // A conversation came back to the front: the channel is rebuilt at once
    // (with all four listeners, through the keeper) and statuses reconciled.
    // Completes when done; never fails.
    [[nodiscard]] QFuture<void> quickRefreshSubscription();

    [[nodiscard]] const QString& userId() const { return settings_.userId; }
    [[nodiscard]] MessageStatusManager& statusManager() { return *_statusManager; }
    [[nodiscard]] DeliveryAcknowledgmentService& deliveryService() { return *_deliveryService; }
    [[nodiscard]] StatusRetryQueueService& retryQueue() { return *statusRetryQueue_; }
    [[nodiscard]] ChannelKeeper& keeper() { return *keeper_; }
    [[nodiscard]] backend::RealtimeClient* realtime() const { return realtime_.get(); }
    [[nodiscard]] backend::RealtimeChannel* channel() const { return _messagesChannel; }
    [[nodiscard]] bool hasTimers() const;
    [[nodiscard]] bool isDisposed() const { return disposed_; }
    // Periodic backfills started (the foreground rule's tests).
    [[nodiscard]] int periodicSyncRuns() const { return periodicSyncRuns_; }

    void _markSubscriptionActive() { keeper_->markActive(); }
    // A background writer stored or changed rows ("inserted", "download_update", "upload_update").
    void _handleBgWriteSignal(const PortMessage& message);

signals:
    // The channel of this service reached "subscribed".
    void subscribed();
    // A listener heard a change (after marking the channel active).
    void changeHeard(const QString& table, const QString& event);

private:
    void openChannel(int generation, bool rebuilt);
    void closeChannel();
    void _startStatusReconciliation();
    void _startPeriodicSync();
    void armReconciliation();
    void armPeriodicSync();
    // The start's rekey catch-up and first backfill, once.
    void runAfterJoin();
    void runInitialBackfill();
    void requestBackfill(const char* failureText);
    void _setupBgWritePort();
    void _teardownBgWritePort();

    ChatDatabase& database_;
    MessageServiceSettings settings_;
    MessageServiceHooks hooks_;
    StatusClock& clock_;
    FixedChatCurrentUser currentUser_;
    std::unique_ptr<DeliveryAcknowledgmentService> _deliveryService;
    std::unique_ptr<StatusRetryQueueService> statusRetryQueue_;
    std::unique_ptr<MessageStatusManager> _statusManager;
    std::unique_ptr<backend::RealtimeClient> realtime_;
    backend::RealtimeChannel* _messagesChannel = nullptr;
    std::unique_ptr<ChannelKeeper> keeper_;
    std::unique_ptr<StatusTimer> _statusReconciliationTimer;
    std::unique_ptr<StatusTimer> _periodicSyncTimer;
    // Set from the start until the first channel's answer; its deadline runs the catch-up anyway.
    std::unique_ptr<StatusTimer> afterJoin_;
    static constexpr qint64 kFirstCatchUpDeadlineMs = 10000;
    // A rebuild's rekey catch-up waits for a rebuilt channel's join answer.
    bool rekeyAfterRebuild_ = false;
    bool firstCatchUpRan_ = false;  // the start's catch-up went out (at the join or at its deadline)
    QSet<QString> _processingMessageIds;
    QHash<QString, QString> _messageStatusCache;
    int periodicSyncRuns_ = 0;
    bool bgPortHeld_ = false;
    bool disposed_ = false;
};

}  // namespace orvo::chat
