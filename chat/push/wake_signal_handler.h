// The wake-up path of a push: a wake signal names a conversation; the handler
// skips wakes it has fully processed, keeps two runs of this worker off one
// conversation for 30 s, reads the conversation's new messages straight from
// the backend (since the newest stored one, at most 50) and hands them to the
// processing. A failed or empty sync leaves the conversation for the next
// start and shows a fallback notification unless the chat is muted; a wake
// counts as processed only after its whole sync succeeded. Lives on the push
// worker's thread with that worker's DatabaseService and preference store.
#pragma once

#include "backend/client/rest_query.h"
#include "backend/client/supabase_query_service.h"
#include "chat/push/wake_signal.h"
#include "chat/push/wake_sync_records.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPromise>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace orvo::chat {

class DatabaseService;
struct Message;

struct WakeSyncPorts {
    using Reply = std::function<void(const backend::QueryResult&)>;
    // A bounded backend read (the worker's own client).
    std::function<void(const QString& label, const backend::RestQuery& query, int timeoutMs, QObject* context,
                       Reply done)>
        query;
    // The worker's backend start; answers whether an authenticated session is in place.
    std::function<void(const QString& url, const QString& key, QObject* context, std::function<void(bool)> done)>
        startBackend;
    // The backend client's signed-in user; none without one.
    std::function<std::optional<QString>()> signedInUser;
    // Decrypts, stores, notifies, acknowledges and downloads what the sync read.
    std::function<QFuture<void>(const QList<WakeConversation>& conversations, bool editWake, const QString& senderName)>
        processConversations;
    // The fallback notification: message type, conversation, sender id, sender name.
    std::function<void(const QString&, const QString&, const QString&, const QString&)> showFallback;
};

class WakeSignalHandler : public QObject {
    Q_OBJECT
public:
    static constexpr int kLockSeconds = 30;
    static constexpr int kBatchCap = 50;
    static constexpr int kReadTimeoutMs = 30000;
    static constexpr int kFallbackReadTimeoutMs = 15000;

    WakeSignalHandler(DatabaseService& store, QSettings& preferences, WakeSyncPorts ports, QObject* parent = nullptr);
    ~WakeSignalHandler() override;

    // Completes when the wake is handled; fails when it failed before or
    // after the sync's own failure path (the push handler logs it).
    [[nodiscard]] QFuture<void> _processWakeSignal(const PushData& data);

    // The first instant the sync reads from: the newest stored message's server
    // time, else its creation time less 5 minutes, else now less 10 minutes; UTC.
    [[nodiscard]] static QDateTime sinceTime(const std::optional<Message>& newest, const QDateTime& nowUtc);

    // Local time; tests move it.
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }
    [[nodiscard]] WakeSyncRecords& records() { return records_; }

private:
    struct Run;
    using RunPtr = std::shared_ptr<Run>;

    void afterSenderName(const RunPtr& run);
    void afterBackend(const RunPtr& run);
    void sync(const RunPtr& run);
    void readBoth(const RunPtr& run, const QDateTime& since);
    void afterReads(const RunPtr& run);
    void afterEarlyChat(const RunPtr& run);
    void buildConversation(const RunPtr& run, QJsonObject row);
    void nameAndProcess(const RunPtr& run, WakeConversation entry);
    void process(const RunPtr& run, const WakeConversation& entry);
    void succeeded(const RunPtr& run);
    void syncFailed(const RunPtr& run, const QString& error);
    void emptySync(const RunPtr& run);
    void fallbackUnlessMuted(const RunPtr& run, const QString& mutedLog, const QString& shownLog);
    void release(const RunPtr& run);
    void finish(const RunPtr& run, const std::optional<QString>& error = std::nullopt);
    void read(const QString& label, const backend::RestQuery& query, int timeoutMs,
              std::function<void(const backend::QueryResult&)> done);

    DatabaseService& store_;
    QSettings& preferences_;
    WakeSyncPorts ports_;
    WakeSyncRecords records_;
    // Conversation to the local time its sync began; this worker only.
    QHash<QString, QDateTime> _conversationLockTimestamps;
    std::function<QDateTime()> now_;
};

struct WakeSignalHandler::Run {
    WakeSignal wake;
    QString userId;
    QDateTime startedAt;
    bool locked = false;
    QDateTime lockedAt;
    std::optional<backend::QueryResult> messages;
    std::optional<backend::QueryResult> conversation;
    std::shared_ptr<QPromise<void>> promise = std::make_shared<QPromise<void>>();
    bool done = false;
};

}  // namespace orvo::chat
