// What the push path keeps between wakes in the preference store: which wakes
// were fully processed (messages, re-wraps and edits, newest 100 of each), the
// conversations left for the next start, the failed inserts, the time of the
// last good sync and the last failure. Every list holds an entry at most once
// and drops its oldest entries past its size. Lives on the push worker's
// thread; the store must outlive it.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class QSettings;

namespace orvo::chat {

class WakeSyncRecords {
public:
    static constexpr const char* kPendingConversations = "pending_sync_conversations";
    static constexpr const char* kProcessedMessages = "processed_message_ids";
    static constexpr const char* kProcessedRewraps = "processed_rewrap_ids";
    static constexpr const char* kProcessedEdits = "processed_message_edit_ids";
    static constexpr const char* kFailedInserts = "bg_failed_inserts";
    static constexpr const char* kLastSync = "last_background_sync";
    static constexpr const char* kLastError = "last_background_error";
    static constexpr const char* kSyncInProgress = "sync_in_progress";
    static constexpr const char* kSyncStartedAt = "sync_started_at";
    static constexpr const char* kSocialStale = "friendship_cache_stale";
    static constexpr int kProcessedKept = 100;
    static constexpr int kFailedInsertsKept = 200;

    // Which list a wake's message belongs to, and under which key.
    struct WakeKey {
        const char* list;
        QString key;
    };
    // "<id>|<editedAt>" for an edit with a time, the id in the re-wrap list
    // for "rewrapped", else the id in the message list.
    [[nodiscard]] static WakeKey keyOf(const QString& messageId, const QString& messageEvent, const QString& editedAt);

    explicit WakeSyncRecords(QSettings& store) : store_(store) {}

    [[nodiscard]] bool isProcessed(const WakeKey& key) const;
    void markProcessed(const WakeKey& key);
    // False when the conversation was already listed.
    bool addPendingConversation(const QString& conversationId);
    [[nodiscard]] QStringList pendingConversations() const;
    // The list's size after adding "<conversation>|<message>".
    int addFailedInsert(const QString& conversationId, const QString& messageId);
    void recordSuccess(const QDateTime& at);
    void recordFailure(const QString& error, const QDateTime& at);
    // True when a foreground sync's busy flag was set (it is then cleared).
    bool clearForegroundSyncFlag();

    [[nodiscard]] QStringList list(const char* key) const;

private:
    // Appends unless present; keeps the newest `keep`. False when present.
    bool append(const char* key, const QString& value, int keep);

    QSettings& store_;
};

}  // namespace orvo::chat
