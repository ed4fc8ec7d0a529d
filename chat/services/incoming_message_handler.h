// The receive path: one row of the backend's `messages` table written by
// another user becomes one stored, readable local message, notified and
// acknowledged "delivered" exactly once, whichever road (realtime frame,
// repeated frame, backfill) brings it and however often. Rows that must not
// be ingested (own, stored already, wiped, from before the user joined) are
// dropped; reactions apply to their parent and are never stored. A body that
// cannot be decrypted is stored locked and reported "decryption_failed", and
// is never acknowledged "delivered"; one whose keys could not be read (a
// locked keyring) is stored locked too, unreported, and tried again until
// they read, also after a restart. Lives on the message service's thread;
// owned by the message service.
#pragma once

#include "chat/database/chat_message.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/users_tables.h"
#include "chat/services/incoming_message_ports.h"
#include "chat/services/incoming_message_row.h"
#include "chat/services/status_continuation.h"

#include "base/sqlite/date_time.h"

#include <QFuture>
#include <QPromise>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>

#include <memory>
#include <optional>
#include <variant>

class QTimer;

namespace orvo::chat {

class ChatDatabase;
class DatabaseService;
class MessageStatusManager;
struct Message;

class IncomingMessageHandler : public QObject {
    Q_OBJECT
public:
    // The user's own join time in a group: none (not filtered), a time, or pending.
    struct JoinedAt {
        std::optional<sql::DateTime> time;
        bool pending = false;
    };

    IncomingMessageHandler(ChatDatabase& database, MessageStatusManager& statuses, QString userId,
                           IncomingMessagePorts ports, QObject* parent = nullptr);
    ~IncomingMessageHandler() override;

    // Completes when the row is handled; fails only for `fromSync` (the backfill sees it).
    QFuture<void> _handleIncomingMessage(const QJsonObject& row, bool fromSync = false);
    void invalidateOwnJoinedAtCache(const QString& conversationId);
    [[nodiscard]] bool hasCachedJoinedAt(const QString& conversationId) const
    {
        return ownJoinedAtCache_.contains(conversationId);
    }
    [[nodiscard]] int inProgress() const { return int(_processingMessageIds.size()); }
    // The backfill leaves rows the live path is handling to it.
    [[nodiscard]] bool isProcessing(const QString& messageId) const { return _processingMessageIds.contains(messageId); }
    // The user's own join time in a group (cached), as the backfill asks it.
    void ownJoinedAt(const QString& conversationId, std::function<void(const JoinedAt&)> done)
    {
        _getOwnJoinedAt(conversationId, std::move(done));
    }

    // A page from the sync, handled together. `openAhead` reads which rows are
    // stored already (its answer) and opens the others' bodies ahead, in parts;
    // while the batch is open, rows from the sync are kept back at the store
    // step (their futures answer at once) and stored in slices, one
    // transaction each, while later rows are handled, the last by
    // `endSyncBatch`; then notified in the page's order and acknowledged in
    // one call. It answers false when a slice's store failed; `stored` hears
    // the same as soon as every slice's store answered, before the last rows
    // are notified.
    void beginSyncBatch();
    void openAhead(const QJsonArray& rows, std::function<void(const QSet<QString>& stored)> done);
    [[nodiscard]] bool isParked(const QString& messageId) const { return batch_.parkedIds.contains(messageId); }
    // Whether the conversation's clear on this device hides a row made then;
    // while a batch is open each conversation's clear is read once.
    [[nodiscard]] bool hiddenByClear(const QString& conversationId, const QDateTime& createdAt);
    [[nodiscard]] QFuture<bool> endSyncBatch(std::function<void(bool stored)> stored = {});
    // The "delivered" acknowledgements of the stored batches, in one call per
    // hundred; `answered`, when given, once every call answered.
    void sendBatchAcknowledgements(std::function<void()> answered = {});
    // A stored message the server still holds "sent" (the process ended between
    // its store and its acknowledgement): `status`, the local one, goes with the
    // next call of sendBatchAcknowledgements.
    void acknowledgeAgain(const QString& messageId, const QString& status, bool group);

    // Texts stored waiting for their keys by an earlier run: their server rows
    // are read again and tried as those received now are. Once, at the start.
    void resumeWaitingForKeys();
    // A stored text still locked here whose newer server row (its sender's
    // rewrite or refusal) did not open only because the keys could not be
    // read: it waits for them too, unreported.
    void waitForKeysWith(const QJsonObject& serverRow);

    static const QString kLockedPlaceholder;
    static const QString kReplyUnavailable;

private:
    struct Job;
    using JobPtr = std::shared_ptr<Job>;
    struct BatchEnd;
    struct OpenAheadPass;
    struct SyncBatch {
        bool open = false;
        QSet<QString> absent;  // not stored when the page was read
        // Sealed text -> what opened it and the plain text; keyed by the
        // ciphertext alone, so a look-up neither copies nor joins the texts.
        struct Opened {
            IncomingDecryption request;
            QString text;
        };
        QMultiHash<QString, Opened> opened;
        QSet<QString> wholeChats;
        QSet<QString> knownSenders;
        QList<JobPtr> parked;
        QSet<QString> parkedIds;
        QHash<QString, std::optional<QDateTime>> clearedAt;
        QHash<QString, IncomingMessageRow> rows;  // read by openAhead
        std::shared_ptr<BatchEnd> end;  // shared by its slices
    };

    void afterLookup(const JobPtr& job);
    void checkMembership(const JobPtr& job);
    void _getOwnJoinedAt(const QString& conversationId, std::function<void(const JoinedAt&)> done);
    void decryptReply(const JobPtr& job);
    void decryptBody(const JobPtr& job, int attempt);
    void afterDecryption(const JobPtr& job);
    void decryptFilename(const JobPtr& job);
    void systemSideEffects(const JobPtr& job);
    // A chat that needs no repair for a row of this sender.
    [[nodiscard]] static bool wholeFor(const std::optional<Chat>& chat, const QString& senderId);
    void ensureChat(const JobPtr& job);
    void _ensureSenderProfile(const JobPtr& job);
    void insert(const JobPtr& job);
    void afterInsert(const JobPtr& job);
    // The users a notification may name, by id, as its texts look them up.
    struct NotificationNames {
        QHash<QString, QString> mention;
        QHash<QString, QString> member;
        QHash<QString, User> users;
        [[nodiscard]] static NotificationNames of(const std::vector<User>& users);
    };
    [[nodiscard]] static QStringList notificationNameIds(const JobPtr& job);
    [[nodiscard]] IncomingNotification notificationFor(const JobPtr& job, const NotificationNames& names) const;
    [[nodiscard]] bool notifiedWhenMuted(const JobPtr& job) const;
    void notifyAndAcknowledge(const JobPtr& job);
    // As notifyAndAcknowledge, with the chats and names the page's store read.
    void notifyFromPage(const JobPtr& job, const QSet<QString>& mutedChats, const NotificationNames& names);
    void afterNotification(const JobPtr& job, bool activeHere);
    void acknowledge(const JobPtr& job);
    // The server hears the message is "delivered" (group ones earn their receipt too).
    void sendDelivered(const QString& messageId, bool group);
    void gatherAcknowledgement(const JobPtr& job);
    void gatherNotification(const JobPtr& job, const IncomingNotification& notification);
    void startDownload(const JobPtr& job);
    // Completes a media message that arrived without its storage path.
    void _enrichMediaMessage(const QString& messageId);
    [[nodiscard]] std::optional<QString> startMediaDownload(const IncomingDownload& download, QString* error);
    void handleReaction(const JobPtr& job);
    void applyReaction(const JobPtr& job, bool parentStored, const QString& parentSender);
    void notifyReaction(const JobPtr& job, const QString& parentSender);
    void _updateChatPreviewForReaction(const JobPtr& job);
    void _reportDecryptionFailure(const QString& messageId);
    // Bodies whose keys could not be read: stored locked, tried again later.
    void waitForKeys(const JobPtr& job, const QString& error);
    void keepWaitingForKeys(const QString& messageId, const IncomingMessageRow& row);
    void scheduleKeysRetry(bool again);
    void retryWaitingForKeys();
    void readBackWaitingForKeys();
    // The rows read back wait again.
    void takeReadBack(const QJsonArray& rows);
    void readBackEnded(bool complete);
    // `next` runs only while the stored copy is still locked.
    void whileStillLocked(const QString& messageId, std::function<void(const Message&)> next);
    void openedOnceKeysRead(const QString& messageId, const IncomingMessageRow& row, const QString& text);
    void failedOnceKeysRead(const QString& messageId, const IncomingMessageRow& row);
    void _logGroupMembershipSnapshotOnDecryptFailure(const QString& conversationId, int epoch, const QString& messageId);
    void readKnown(const QJsonArray& rows, const std::shared_ptr<OpenAheadPass>& pass);
    void openBodies(const QList<IncomingDecryption>& requests, const std::shared_ptr<OpenAheadPass>& pass);
    [[nodiscard]] std::optional<QString> openedAhead(const IncomingDecryption& request) const;
    void park(const JobPtr& job, const ChatMessage& message);
    void storeParked(const std::shared_ptr<BatchEnd>& end, const QList<JobPtr>& jobs);
    void endOfBatchJob(const std::shared_ptr<BatchEnd>& end);
    void finish(const JobPtr& job);
    void fail(const JobPtr& job, const QString& error);
    template <class T, class Next>
    void await(QFuture<T> future, const JobPtr& job, Next next);

    ChatDatabase& database_;
    MessageStatusManager& statuses_;
    QString userId_;
    IncomingMessagePorts ports_;
    std::unique_ptr<DatabaseService> store_;
    QSet<QString> _processingMessageIds;
    QHash<QString, JoinedAt> ownJoinedAtCache_;
    SyncBatch batch_;
    QHash<QString, IncomingMessageRow> waitingForKeys_;
    QTimer* keysRetry_ = nullptr;
    int keysRetryMs_ = 0;
    bool keysRound_ = false;  // a retry of them (or their read-back) is under way
    bool keysReadBack_ = false;  // those stored by an earlier run still to be read back
    // Their payload is built when sent: most are "delivered" with nothing else.
    struct PendingAcks {
        QStringList ids;
        QHash<qsizetype, QJsonObject> again;  // by place in ids: an entry acknowledged again, as it goes
        QSet<QString> groups;
    };
    PendingAcks pendingAcks_;
};

struct IncomingMessageHandler::Job {
    QJsonObject json;
    bool fromSync = false;
    QString id;
    IncomingMessageRow row;
    QString content;
    bool locked = false;
    bool refused = false;  // locked, and its sender said it cannot seal it again
    bool waitsForKeys = false;  // locked only because the keys could not be read
    std::optional<QString> replyPreview;
    std::optional<QString> filename;
    sql::DateTime createdAt;
    MessageType type;
    bool download = false;
    bool deferred = false;
    std::shared_ptr<QPromise<void>> promise = std::make_shared<QPromise<void>>();
    bool held = false;  // the id is in the processing set
    bool done = false;
    bool released = false;  // kept back for the batch's store; its future answered
    std::optional<ChatMessage> message;  // the row to store, while kept back
    std::shared_ptr<BatchEnd> batchEnd;  // the batch that stored it
    qsizetype batchIndex = 0;           // its place in that batch
};

template <class T, class Next>
void IncomingMessageHandler::await(QFuture<T> future, const JobPtr& job, Next next)
{
    whenDone(future, this, [this, job, next](QFuture<T> done) {
        try {
            if constexpr (std::is_void_v<T>) {
                done.waitForFinished();
                next();
            } else {
                next(done.result());
            }
        } catch (const std::exception& error) {
            fail(job, QString::fromUtf8(error.what()));
        }
    });
}

}  // namespace orvo::chat
