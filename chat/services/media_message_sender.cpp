/*
 * Takes a media message from request to upload: a local row is stored as "sending", the file is
 * encrypted into a temporary one, and the upload manager takes that over. Each step runs in the
 * callback of the one before and passes the shared Send along, until finish() settles the result.
 * The result is true when the upload manager took the message or the server already has it, not
 * when it is delivered. A lasting failure sets the row to "failed"; a passing one, such as being
 * offline, leaves it "sending" for a later try. An id already stored takes the retry path.
 */
#include "chat/services/media_message_sender.h"

#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "backend/client/supabase_query_service.h"
#include "chat/database/chat_queries.h"
#include "chat/database/message_preview.h"
#include "chat/database/message_queries.h"
#include "chat/services/database_service.h"
#include "chat/services/db_lock_retry.h"
#include "chat/services/future_failure.h"
#include "chat/services/media_path_resolver.h"
#include "chat/services/message_sender.h"
#include "chat/services/outgoing_text.h"
#include "chat/services/pending_message_queue.h"
#include "chat/services/send_limiter.h"
#include "chat/services/status_continuation.h"
#include "chat/services/transient_network_exception.h"
#include "chat/transfer/background_upload_manager.h"
#include "chat/transfer/message_transfer_state.h"
#include "chat/utils/logger.h"

#include "base/sqlite/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>
#include <QPromise>
#include <QUuid>

#include <cmath>

namespace orvo::chat {

namespace {

bool isKind(const QString& type, const char* kind) { return type == QLatin1String(kind); }

// "image" (stickers too), "video", "voice" or "document": the words of the log lines.
QString kindWord(const QString& type) { return isKind(type, "sticker") ? QStringLiteral("image") : type; }

}  // namespace

// The state of one send, shared by the callbacks of its steps, which keep it alive from one to the
// next.
struct MediaMessageSender::Send {
    MediaSendRequest request;
    QString id;
    Chat chat;
    // Filled in by prepareAndEnqueue before the encryption; stays empty for a group, which has no
    // single peer.
    std::optional<QString> recipient;
    // The encrypted copy, named after the message id. It is set just before the encryption starts
    // and is empty until then.
    QString tempFile;
    // Taken when the send is asked for: several picked at once keep their order
    // though their local stores finish in any order.
    sql::DateTime createdAt;
    qint64 sequenceNumber = 0;
    // The upload manager took the file (or the stored object's row) and with it the send's place in line.
    bool handedOver = false;
    // Settled by finish(). A QPromise destroyed before that cancels its future, so a waiter is not
    // left hanging when the send is dropped.
    QPromise<bool> promise;
    [[nodiscard]] bool isGroup() const { return chat.type == QLatin1String("group"); }
    [[nodiscard]] QString word() const { return kindWord(request.type); }
};

MediaMessageSender::MediaMessageSender(MediaMessageSenderParts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts))
{
    // Checked once here, since the later steps use these services without looking. updateStatus
    // and pendingQueue may be absent and are tested where they are used.
    if (!parts_.data || !parts_.uploads || !parts_.rest || !parts_.queries || !parts_.crypto.encryption ||
        !parts_.crypto.groupKeys)
        throw std::invalid_argument("media sender without its services");
    if (!parts_.limiter) parts_.limiter = &SendLimiter::instance();
}

MediaMessageSender::~MediaMessageSender()
{
    // The limiter outlives this sender: a stage still open gives its slot back,
    // and a waiter it goes to passes it straight on.
    ending_ = true;
    // Sends this sender will not finish hold no place in the upload line.
    for (auto it = inFlight_.constBegin(); it != inFlight_.constEnd(); ++it) parts_.uploads->leaveInsertLine(it.key());
    // Moved out before the loop, because finishing a stage can set off other work, which then
    // cannot change the list being walked.
    const QList<std::weak_ptr<QPromise<bool>>> stages = std::exchange(openStages_, {});
    for (const std::weak_ptr<QPromise<bool>>& open : stages) {
        const std::shared_ptr<QPromise<bool>> stage = open.lock();
        // A stage with no callback left holding it is gone already, and a finished one must not
        // get a second result.
        if (!stage || stage->future().isFinished()) continue;
        stage->addResult(false);
        stage->finish();
    }
}

// Takes the time, the sequence number, the place in the insert line and the entry in inFlight_
// before any step that waits, so sends are ordered by when they were asked for. A refused send
// also returns its future, already settled with false.
QFuture<bool> MediaMessageSender::send(const MediaSendRequest& request)
{
    auto send = std::make_shared<Send>();
    send->request = request;
    const auto& provided = request.options.providedMessageId;
    // An empty id counts as none and gets a new one.
    send->id = provided && !provided->isEmpty() ? *provided : QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A second send of an id under way (a retry tapped twice, the outbox
    // beside the screen) shares the first: one file, one upload.
    if (const auto running = inFlight_.constFind(send->id); running != inFlight_.constEnd()) {
        Logger::info(QStringLiteral("%1 message %2 is being sent already").arg(send->word(), send->id));
        return *running;
    }
    // Makes the times rise strictly, by at least one microsecond. If the last send had 5000000 and
    // the clock still reads 5000000, or was set back, this one gets 5000001.
    send->createdAt = std::max(sql::DateTime::currentDateTime(),
                               sql::DateTime::fromMicrosSinceEpoch(lastCreatedAt_.toMicrosSinceEpoch() + 1));
    lastCreatedAt_ = send->createdAt;
    send->sequenceNumber = parts_.data->getNextSequenceNumber();
    parts_.uploads->joinInsertLine(request.conversationId, send->id);
    send->promise.start();
    QFuture<bool> result = send->promise.future();
    // Registered before the checks below, because they end in finish(), which removes the entry
    // and gives up the place in line.
    inFlight_.insert(send->id, result);
    if (parts_.userId.isEmpty()) {
        Logger::error(QStringLiteral("❌ Cannot send %1 message: No authenticated user").arg(send->word()));
        finish(send, false);
        return result;
    }
    // The bucket path is not used here; asking for it shows whether the type can be stored at all.
    // "audio" is refused by name as well, and forwardCopy sends such messages as "voice".
    if (!OutgoingMediaFile::mediaStorageBucketPath(send->id, request.type, parts_.userId) || isKind(request.type, "audio")) {
        Logger::error(QStringLiteral("❌ Cannot send media of type \"%1\"").arg(request.type));
        finish(send, false);
        return result;
    }
    Logger::info(QStringLiteral("Sending %1 message %2 to conversation %3").arg(send->word(), send->id, request.conversationId));
    if (isKind(request.type, "video")) checkAccessThenStore(send);
    else storeLocally(send);
    return result;
}

// Asks the server whether the user belongs to the conversation before a video is stored. A refusal
// comes before any row exists, so the result is false and no failed message is left behind.
void MediaMessageSender::checkAccessThenStore(const SendPtr& send)
{
    const backend::RestQuery member = backend::RestQuery::from(QStringLiteral("participants"))
                                          .select(QStringLiteral("conversation_id"))
                                          .eq(QStringLiteral("user_id"), parts_.userId)
                                          .eq(QStringLiteral("conversation_id"), send->request.conversationId)
                                          .limit(1);
    parts_.queries->query(QStringLiteral("validate_conversation_access"), *parts_.rest, member, 3, std::chrono::seconds(10),
                          this, [this, send](const backend::QueryResult& result) {
                              // Only the server's "not a member" refuses: a video written offline is kept for the outbox.
                              if (result.success && result.data.toArray().isEmpty()) {
                                  Logger::error(QStringLiteral("❌ Cannot send video message: User not participant in conversation ") +
                                                send->request.conversationId);
                                  return finish(send, false);
                              }
                              if (!result.success) Logger::error(QStringLiteral("Failed to validate access: ") + result.error);
                              storeLocally(send);
                          });
}

// Looks the id up to tell a new message from a retry, and finds or makes the local chat for both,
// since the later steps read send->chat.
void MediaMessageSender::storeLocally(const SendPtr& send)
{
    whenDone(parts_.data->getMessageById(send->id), this, [this, send](QFuture<std::optional<Message>> found) {
        QString error;
        // Two levels: no outer value means the read failed, while an outer value without an inner
        // one means there is no such row. Mixing them up would insert a message that may exist
        // already.
        const auto existing = futureResult(found, error);
        if (!existing) return lastChance(send, error);
        QFuture<Chat> chat;
        // The call can throw before it returns a future, and the future can fail later; both cases
        // end in lastChance.
        try {
            chat = parts_.data->getOrCreateChatForConversation(send->request.conversationId, parts_.userId);
        } catch (const std::exception& failure) {
            return lastChance(send, QString::fromUtf8(failure.what()));
        }
        whenDone(chat, this, [this, send, stored = *existing](QFuture<Chat> made) {
            QString error;
            const auto local = futureResult(made, error);
            if (!local) return lastChance(send, error);
            send->chat = *local;
            if (stored) return resendStored(send, *stored);
            storeNew(send);
        });
    });
}

// Inserts the new row, makes it the chat's last message, and then lets the send wait for its slot.
void MediaMessageSender::storeNew(const SendPtr& send)
{
    const MediaSendRequest& r = send->request;
    const sql::DateTime now = send->createdAt;
    MessagesCompanion row = storedRow(r, send->id, send->chat.id, parts_.userId, send->sequenceNumber, now);
    // Chosen once: every later step (upload, cancel, resend, re-seal) reads it from the row.
    row.remoteMediaPath = OutgoingMediaFile::newStoragePath(r.type, parts_.userId, r.conversationId);
    const QString preview = MessagePreview::forChat(previewText(r));
    ChatDatabase& database = parts_.data->database();
    // The store can run after this function has returned, so the row, the preview and the time are
    // captured by value.
    const auto store = [&database, row, preview, now] {
        return database.run([row, preview, now](ChatDatabaseBase& db) {
            // Both writes share one transaction: the chat must not name a last message whose row
            // was not inserted.
            sql::Transaction tx(db.connection());
            db.messages().insert(row);
            ChatQueries::writeLastMessage(db, row.conversationId.value(), row.id.value(), preview, row.senderId.value(), now,
                                          QStringLiteral("sending"));
            tx.commit();
            return true;
        });
    };
    whenDone(DbLockRetry::run<bool>(this, store), this, [this, send](QFuture<bool> stored) {
        QString error;
        if (!futureResult(stored, error)) return lastChance(send, error);
        Logger::info(QStringLiteral("%1 message %2 saved locally").arg(send->word(), send->id));
        enterStage(send);
    });
}

// Handles an id that already has a row, asking the server first. If the server knows the message,
// its status is copied and the send counts as done. If the server cannot be asked, the row stays
// as it is. If the message is not there, either the finished upload is used or the file is
// encrypted again.
void MediaMessageSender::resendStored(const SendPtr& send, const Message& stored)
{
    Logger::info(QStringLiteral("🔄 RETRY: %1 message already exists: ").arg(send->word()) + send->id);
    // The server's row, when there is one, names the stored object under its IV: it stays.
    MessageSender::probeMessageOnServer(
        *parts_.rest, this, send->id, parts_.probeTimeoutMs,
        [this, send, stored](std::optional<QString> status, QString probeError) {
            if (status) {
                Logger::info(QStringLiteral("🔄 RETRY: %1 is on the server already (status=%2)").arg(send->id, *status));
                return setStatus(send, *status, [this, send] { finish(send, true); });
            }
            // Without an answer the message may well be on the server, so the row's IV and keys
            // must not be cleared yet.
            if (!probeError.isEmpty()) {
                Logger::warning(QStringLiteral("🌐 %1 resend deferred (offline): %2 — keeping message %3 as `sending`")
                                    .arg(send->word(), probeError, send->id));
                return finish(send, false);
            }
            // Both are needed to use the stored object again: "completed" says the bytes are
            // there, and the IV is needed to open them. A completed upload with an empty IV is
            // cleaned up and encrypted afresh.
            const bool bytesStored = stored.uploadStatus == QLatin1String("completed") && stored.iv && !stored.iv->isEmpty();
            if (!bytesStored) cleanupEncryptionData(stored);
            Logger::info(QStringLiteral("🔄 RETRY: Resetting message status to sending for: ") + send->id);
            setStatus(send, QStringLiteral("sending"), [this, send, stored, bytesStored] {
                if (bytesStored) return insertStoredObject(send, stored);
                const QString& type = send->request.type;
                // A "cancelled" left from the earlier attempt would make prepareAndEnqueue stop
                // the retry, so the upload status is reset before the stage opens. The stage opens
                // even if this write fails.
                if (!isKind(type, "video") && !isKind(type, "document")) return enterStage(send);
                Logger::info(QStringLiteral("🔄 RETRY: Reset uploadStatus to pending for: ") + send->id);
                whenDone(MessageTransferState(parts_.data->database()).updateMessageUploadStatus(send->id, QStringLiteral("pending")),
                         this, [this, send](QFuture<void>) { enterStage(send); });
            });
        });
}

// Runs the preparation in a slot of the limiter, so the number of files being encrypted at once is
// the limiter's to decide. The slot belongs to the future that prepareAndEnqueue returns, which
// therefore has to be settled on every path.
void MediaMessageSender::enterStage(const SendPtr& send)
{
    // A waiter handed a slot after this sender ended passes it straight on.
    QFuture<bool> staged = parts_.limiter->run<bool>([sender = QPointer<MediaMessageSender>(this), send] {
        // The pointer alone is not enough: QPointer is cleared in QObject's destructor, after this
        // class's own destructor body has run. In between, ending_ turns the waiter away.
        return sender && !sender->ending_ ? sender->prepareAndEnqueue(send) : QtFuture::makeReadyFuture(false);
    });
    whenDone(staged, this, [this, send](QFuture<bool> stage) {
        QString error;
        const std::optional<bool> enqueued = futureResult(stage, error);
        // No value means the stage threw, and nobody has written a status yet. A plain false means
        // the stage already chose between "failed" and "sending", so the status is left alone.
        if (!enqueued) {
            Logger::error(QStringLiteral("❌ %1 encryption/upload enqueue failed: %2").arg(send->word(), error));
            return setStatus(send, QStringLiteral("failed"), [this, send] { finish(send, false); });
        }
        if (*enqueued) Logger::info(QStringLiteral("✅ %1 message enqueued for background upload: %2").arg(send->word(), send->id));
        finish(send, *enqueued);
    });
}

// Finds the peer of a direct chat, trying the cheapest source first: the request, the local chat,
// then the server. The flag given to `then` is true when the server could not be reached, which is
// different from having no recipient. `then` may run before this call returns.
void MediaMessageSender::withRecipient(const SendPtr& send, std::function<void(std::optional<QString>, bool)> then)
{
    if (send->isGroup()) return then(std::nullopt, false);
    if (send->request.options.recipientId) return then(send->request.options.recipientId, false);
    const std::optional<QString>& peer = send->chat.participantId;
    if (peer && !peer->isEmpty() && *peer != QLatin1String("unknown")) return then(peer, false);
    // The local chat does not know the peer (made while offline): the server's members decide.
    MessageSender::lookUpRecipient(*parts_.queries, *parts_.rest, this, send->request.conversationId, parts_.userId,
                                   [this, send, then](std::optional<QString> recipient, const QString& error) {
                                       // Out of reach is not "no recipient": the outbox tries again.
                                       if (!error.isEmpty())
                                           return then(std::nullopt, TransientNetworkException::isTransientText(error) ||
                                                                         TransientNetworkException::isOfflineLikeError(error));
                                       // Replaces the "unknown" in the local chat, so that later
                                       // sends need no lookup. The result is not waited for, since
                                       // this send has its recipient already.
                                       if (recipient && send->chat.participantId == QStringLiteral("unknown"))
                                           (void)parts_.data->updateChatParticipant(send->chat.id, *recipient);
                                       then(recipient, false);
                                   });
}

// One stage: find the recipient, check the row, encrypt, and hand over to the upload manager. The
// future gives true through startUpload and false when the send stops earlier. The callbacks share
// the promise, and openStages_ keeps weak references for the destructor to settle.
QFuture<bool> MediaMessageSender::prepareAndEnqueue(const SendPtr& send)
{
    auto stage = std::make_shared<QPromise<bool>>();
    stage->start();
    // Ended stages are dropped here, so the list does not grow with each send.
    openStages_.removeIf([](const std::weak_ptr<QPromise<bool>>& open) { return open.expired(); });
    openStages_.append(stage);
    const auto yield = [stage](bool value) {
        stage->addResult(value);
        stage->finish();
    };
    // Writes the status first and settles the stage after it, so the row's new status has been
    // tried by the time the result is announced.
    const auto fail = [this, send, yield] { setStatus(send, QStringLiteral("failed"), [yield] { yield(false); }); };
    withRecipient(send, [this, send, stage, yield, fail](std::optional<QString> recipient, bool unreachable) {
        if (unreachable) {
            Logger::warning(QStringLiteral("🌐 %1 send deferred (offline) — keeping message %2 as `sending` for auto-retry "
                                           "on reconnect").arg(send->word(), send->id));
            return yield(false);
        }
        if (!send->isGroup() && !recipient) {
            Logger::warning(QStringLiteral("⚠️ No recipient key found - marking as failed (user can retry manually)"));
            return fail();
        }
        send->recipient = recipient;
        whenDone(parts_.data->getMessageById(send->id), this, [this, send, stage, yield, fail](QFuture<std::optional<Message>> read) {
            QString error;
            const auto row = futureResult(read, error);
            // Waiting for a slot and looking up the recipient take time, in which the message can
            // be cancelled or deleted, so the row is read again. A cancelled one becomes "failed"
            // and a removed one ends without a write. If the read itself fails, the send goes on.
            if (row && *row && (*row)->uploadStatus == QLatin1String("cancelled")) {
                Logger::info(QStringLiteral("⛔ Send cancelled before file read: ") + send->id);
                return fail();
            }
            if (row && !*row) return stopGone(send, yield);
            setProgress(send->id, 0.1);
            Logger::info(QStringLiteral("📊 %1: Progress 10% - Starting file-to-file encryption...").arg(send->word().toUpper()));
            const QString folder = parts_.uploads->tempFolder();
            QDir().mkpath(folder);
            // The name depends on the id alone, so a retry writes to the same place. inFlight_
            // lets one send per id run, so two do not share the file.
            send->tempFile = QDir(folder).filePath(send->id + QStringLiteral(".enc"));
            const MediaSendRequest& r = send->request;
            OutgoingMediaFile::Texts texts;
            // The same texts per kind as insertStoredObject seals: no caption for voice, and a
            // file name for documents alone.
            if (!isKind(r.type, "voice")) texts.caption = r.caption;
            texts.replyPreview = r.options.replyPreviewContent;
            if (isKind(r.type, "document")) texts.fileName = r.fileName;
            const SealTarget target{parts_.userId, r.conversationId, send->isGroup(), send->recipient};
            OutgoingMediaFile(parts_.crypto, *parts_.data)
                .prepare(target, r.filePath, send->tempFile, send->id, texts, this,
                         [this, send, stage](const OutgoingMediaFile::Outcome& outcome) { afterEncryption(send, outcome, stage); });
        });
    });
    return stage->future();
}

// Takes the result of the encryption and either ends the stage or leads on to the upload.
void MediaMessageSender::afterEncryption(const SendPtr& send, const OutgoingMediaFile::Outcome& outcome,
                                         const std::shared_ptr<QPromise<bool>>& stage)
{
    const auto yield = [stage](bool value) {
        stage->addResult(value);
        stage->finish();
    };
    const auto fail = [this, send, yield] { setStatus(send, QStringLiteral("failed"), [yield] { yield(false); }); };
    if (!outcome.metadata) {
        // Sorts failures by whether waiting can help. An unreachable server and unreadable keys
        // leave the row "sending" and just give the slot back; a missing recipient and the rest
        // mark it "failed".
        switch (outcome.failure) {
        case SealFailure::noRecipient:
            Logger::warning(QStringLiteral("⚠️ No recipient key found - marking as failed (user can retry manually)"));
            return fail();
        case SealFailure::unreachable:
            Logger::warning(QStringLiteral("🌐 %1 send deferred (offline): %2 — keeping message %3 as `sending` for "
                                           "auto-retry on reconnect").arg(send->word(), outcome.error, send->id));
            return yield(false);
        case SealFailure::keysUnreadable:
            Logger::error(QStringLiteral("%1 message %2 kept as `sending` until the keys can be read: %3")
                              .arg(send->word(), send->id, outcome.error));
            return yield(false);
        default:
            Logger::error(QStringLiteral("❌ %1 encryption/upload enqueue failed: %2").arg(send->word(), outcome.error));
            return fail();
        }
    }
    // Encrypting a large file can take long, so the check made before it is repeated. From here on
    // there is an encrypted file to remove when the send stops.
    whenDone(parts_.data->getMessageById(send->id), this, [this, send, outcome, yield, fail](QFuture<std::optional<Message>> read) {
        QString error;
        const auto row = futureResult(read, error);
        if (row && *row && (*row)->uploadStatus == QLatin1String("cancelled")) {
            Logger::info(QStringLiteral("⛔ Send cancelled after encryption: ") + send->id);
            QFile::remove(send->tempFile);
            return fail();
        }
        if (row && !*row) {
            QFile::remove(send->tempFile);
            return stopGone(send, yield);
        }
        Logger::info(QStringLiteral("✅ STATE: Media prepared for upload (metadata saved where applicable)"));
        setProgress(send->id, 0.5);
        Logger::info(QStringLiteral("📊 %1: Progress 50% - Preparing background upload...").arg(send->word().toUpper()));
        const std::optional<Message> stored = row ? *row : std::nullopt;
        keptStoragePath(send, stored, [this, send, outcome, yield, fail](std::optional<QString> path) {
            if (!path) {
                QFile::remove(send->tempFile);
                Logger::error(QStringLiteral("❌ %1 encryption/upload enqueue failed: no storage path").arg(send->word()));
                return fail();
            }
            startUpload(send, *outcome.metadata, *path, yield, fail);
        });
    });
}

// Gives `then` the storage name to upload under: the one in the row or, if it has none, a new one
// that is first written to the row. None means that no name could be made or kept.
void MediaMessageSender::keptStoragePath(const SendPtr& send, const std::optional<Message>& stored,
                                         std::function<void(std::optional<QString>)> then)
{
    if (stored && stored->remoteMediaPath && !stored->remoteMediaPath->isEmpty()) return then(stored->remoteMediaPath);
    // A row without one (kept by the outbox, or stored before names were
    // random) has no bytes on the server yet: its upload gets a fresh name, kept first.
    const std::optional<QString> path = OutgoingMediaFile::newStoragePath(send->request.type, parts_.userId,
                                                                          send->request.conversationId);
    if (!path) return then(std::nullopt);
    const QString id = send->id;
    const auto keep = parts_.data->database().run([id, name = *path](ChatDatabaseBase& db) {
        db.connection().execute("UPDATE \"messages\" SET \"remote_media_path\" = ? WHERE \"id\" = ?",
                                {sql::SqlValue(name), sql::SqlValue(id)});
        return true;
    });
    whenDone(keep, this, [path, then](QFuture<bool> kept) {
        QString error;
        // A name that was not saved is not used: later steps read it from the row and would not
        // find the uploaded object.
        if (!futureResult(kept, error)) {
            Logger::error(QStringLiteral("The media object's name could not be kept: ") + error);
            return then(std::nullopt);
        }
        then(path);
    });
}

// Hands the encrypted file to the upload manager and settles the stage.
void MediaMessageSender::startUpload(const SendPtr& send, const QJsonObject& metadata, const QString& path,
                                     std::function<void(bool)> yield, std::function<void()> fail)
{
    const QString url = parts_.uploads->buildSupabaseUploadUrl(path);
    whenDone(parts_.uploads->startMediaUpload(metadata, send->tempFile, send->request.type, send->id, url), this,
             [send, yield, fail](QFuture<std::optional<QString>> started) {
                 QString error;
                 const auto task = futureResult(started, error);
                 // Covers both a start that failed with an error and one that gave no task id. In
                 // either case nothing will pick up the encrypted file, so it is removed.
                 if (!task || !*task) {
                     QFile::remove(send->tempFile);
                     Logger::error(QStringLiteral("❌ %1 encryption/upload enqueue failed: Failed to enqueue upload task")
                                       .arg(send->word()));
                     return fail();
                 }
                 Logger::info(QStringLiteral("✅ %1 upload enqueued with task ID: %2").arg(send->word(), **task));
                 // Set before the stage is settled, because that leads to finish(), which would
                 // otherwise take the message out of the insert line while its upload is under
                 // way.
                 send->handedOver = true;
                 yield(true);
             });
}

// Finishes a message whose file is uploaded but whose row the server does not have. The texts are
// sealed again and joined with the IV and tag kept in the local row. It runs without a limiter
// slot, as no file is encrypted.
void MediaMessageSender::insertStoredObject(const SendPtr& send, const Message& stored)
{
    // The bytes are in storage under the row's IV: nothing is encrypted or uploaded again.
    Logger::info(QStringLiteral("✅ CLEANUP: uploadStatus=completed — preserving iv/authTag for ") + send->id);
    OutgoingMediaFile::Texts texts;
    if (!isKind(stored.type, "voice")) texts.caption = stored.content;
    texts.replyPreview = stored.replyPreview;
    if (isKind(stored.type, "document")) texts.fileName = stored.originalFilename;
    bool epochKnown = false;
    // The key id holds a group's epoch as text: "7" gives 7. An absent or empty one fails to parse
    // and leaves epochKnown false, which stops a group send below.
    const int epoch = stored.keyId.value_or(QString()).toInt(&epochKnown);
    const SealTarget target{parts_.userId, send->request.conversationId, send->isGroup(), send->request.options.recipientId};
    const auto seal = [this, send, stored, texts, target, epochKnown, epoch](std::optional<QString> recipient, bool unreachable) {
        // resendStored has already set the row to "sending", so ending here without a status write
        // leaves it ready for the next try.
        if (unreachable) return finish(send, false);
        SealTarget withPeer = target;
        withPeer.recipient = recipient;
        OutgoingMediaFile(parts_.crypto, *parts_.data)
            .sealTexts(withPeer, texts, epochKnown ? std::optional(epoch) : std::nullopt, this,
                       [this, send, stored](const OutgoingMediaFile::Outcome& outcome) {
                           if (!outcome.metadata) {
                               if (outcome.failure == SealFailure::unreachable) return finish(send, false);
                               Logger::error(QStringLiteral("❌ %1 resend failed: %2").arg(send->word(), outcome.error));
                               return setStatus(send, QStringLiteral("failed"), [this, send] { finish(send, false); });
                           }
                           QJsonObject metadata = *outcome.metadata;
                           // These must be the values the stored bytes were encrypted with; fresh
                           // ones would not open them. The IV is present, as resendStored checked
                           // it before coming here.
                           metadata.insert(QStringLiteral("iv"), *stored.iv);
                           metadata.insert(QStringLiteral("algorithm"), QStringLiteral("AES-GCM"));
                           if (stored.authTag) metadata.insert(QStringLiteral("authTag"), *stored.authTag);
                           // Set before finish(), which would otherwise give up the message's
                           // place in the insert line.
                           send->handedOver = true;
                           parts_.uploads->completeStoredUpload(send->id, metadata);
                           finish(send, true);
                       });
    };
    if (send->isGroup()) {
        if (!epochKnown) {
            Logger::error(QStringLiteral("❌ %1 resend failed: the group epoch of the stored bytes is unknown").arg(send->word()));
            return setStatus(send, QStringLiteral("failed"), [this, send] { finish(send, false); });
        }
        return seal(std::nullopt, false);
    }
    withRecipient(send, seal);
}

// Clears what an earlier attempt's encryption left behind: its file and the row's IV, tag and key
// id. It must not run for a completed upload, whose object could not be opened without them. The
// storage name stays in the row, so the new upload goes to the same one.
void MediaMessageSender::cleanupEncryptionData(const Message& stored)
{
    const QString id = stored.id;
    Logger::info(QStringLiteral("🧹 CLEANUP: Starting encryption cleanup for message: ") + id);
    const QString encrypted = stored.encryptedMediaPath.value_or(QString());
    // Only a file of the chat's own: the row's text never picks what is deleted.
    if (!encrypted.isEmpty() && !encrypted.startsWith(QLatin1String("http")) && QFile::exists(encrypted) &&
        isChatOwnFile(encrypted)) {
        if (QFile::remove(encrypted)) Logger::info(QStringLiteral("✅ CLEANUP: Deleted encrypted file: ") + encrypted);
        else Logger::warning(QStringLiteral("⚠️ CLEANUP: Could not delete encrypted file: ") + encrypted);
    }
    (void)parts_.data->database().run([id](ChatDatabaseBase& db) {
        return db.connection().execute(
            "UPDATE \"messages\" SET \"iv\" = NULL, \"auth_tag\" = NULL, \"key_id\" = NULL, \"encrypted_content\" = NULL, "
            "\"encrypted_media_path\" = NULL, \"encryption_error\" = NULL, \"is_encrypted\" = 0, "
            "\"encryption_status\" = 'none' WHERE \"id\" = ?",
            {sql::SqlValue(id)});
    });
}

// Compares canonical paths, with links and ".." resolved, so a path that merely starts with the
// folder's text but leads out of it does not match.
bool MediaMessageSender::isChatOwnFile(const QString& path) const
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString temp = QFileInfo(parts_.uploads->tempFolder()).canonicalFilePath();
    // The added slash keeps "/a/tmp2/f" from matching "/a/tmp". An unresolved temp folder is
    // empty, and the prefix would then be "/", which fits any absolute path on Unix, hence the
    // empty test.
    if (!temp.isEmpty() && canonical.startsWith(temp + QLatin1Char('/'))) return true;
    try {
        return MediaPathResolver::isInsideMediaFolders(path);
    } catch (const std::logic_error&) {
        // Where the media folders cannot be told, the file counts as foreign and is not deleted.
        return false;
    }
}

// Used when the usual local store fails. It tries to save a plain "failed" row that the user can
// retry and, if that fails too, puts the message in the pending queue. The send's result is false
// in each case.
void MediaMessageSender::lastChance(const SendPtr& send, const QString& error)
{
    const MediaSendRequest& r = send->request;
    Logger::error(QStringLiteral("❌ Send %1 message completely failed: %2").arg(send->word(), error));
    const QString me = parts_.userId;
    if (me.isEmpty()) return finish(send, false);
    const QString content = isKind(r.type, "voice") ? QString() : r.caption.value_or(QString());
    // The end for three failures: the chat call throws, its future fails, or the row cannot be
    // written. Without a pending queue, the log line is what remains.
    const auto lastResort = [this, send, me, content](const QString& failure) {
        Logger::error(QStringLiteral("SAFETY NET: Could not save failed %1 message: %2").arg(send->word(), failure));
        if (parts_.pendingQueue)
            parts_.pendingQueue->save(content, send->request.conversationId, send->id, send->request.type, me,
                                      send->request.filePath);
        finish(send, false);
    };
    QFuture<Chat> chat;
    try {
        chat = parts_.data->getOrCreateChatForConversation(r.conversationId, me);
    } catch (const std::exception& failure) {
        return lastResort(QString::fromUtf8(failure.what()));
    }
    whenDone(chat, this, [this, send, me, content, lastResort](QFuture<Chat> made) {
        QString failure;
        const auto local = futureResult(made, failure);
        if (!local) return lastResort(failure);
        const MediaSendRequest& r = send->request;
        // Keeps the send's id, so a retry finds this row, but takes the time and sequence number
        // anew.
        MessagesCompanion row = PendingMessageQueue::failedRow(send->id, local->id, me, r.type, content, r.filePath,
                                                               sql::DateTime::currentDateTime(),
                                                               parts_.data->getNextSequenceNumber());
        // resend() rebuilds the request from the row, so the duration, file name and type are
        // added here; without them a retry would go out with these fields empty.
        if (isKind(r.type, "video") || isKind(r.type, "voice")) row.mediaDuration = r.durationMs;
        if (isKind(r.type, "document")) {
            row.originalFilename = std::optional<QString>(r.fileName);
            row.mediaMimeType = std::optional<QString>(r.mimeType);
        }
        whenDone(MessageQueries(parts_.data->database()).sendMessage(row), this,
                 [this, send, lastResort](QFuture<QString> stored) {
                     QString failure;
                     if (!futureResult(stored, failure)) return lastResort(failure);
                     Logger::info(QStringLiteral("SAFETY NET: Saved failed %1 message to DB — user can retry").arg(send->word()));
                     // Stored "failed", not sent: the screen marks its entry failed.
                     finish(send, false);
                 });
    });
}

// The row was removed while the send ran (the message deleted, its chat
// cleared): nothing is left to send, and no row is written again.
void MediaMessageSender::stopGone(const SendPtr& send, const std::function<void(bool)>& yield)
{
    Logger::info(QStringLiteral("⛔ Send stopped, its message is gone: ") + send->id);
    yield(false);
}

// Writes the status through updateStatus if one was given, else through the data service, and then
// runs `then`. A failed write is logged and `then` runs all the same, so a send does not hang on
// its status.
void MediaMessageSender::setStatus(const SendPtr& send, const QString& status, std::function<void()> then)
{
    QFuture<void> written = parts_.updateStatus ? parts_.updateStatus(send->id, status)
                                                : parts_.data->updateMessageStatus(send->id, status);
    whenDone(written, this, [send, status, then](QFuture<void> done) {
        if (const QString error = futureFailure(done); !error.isEmpty())
            Logger::warning(QStringLiteral("Status %1 of %2 not written: %3").arg(status, send->id, error));
        then();
    });
}

// The send does not wait for this write, and a failure ends in the log, since the progress is for
// display and decides nothing here.
void MediaMessageSender::setProgress(const QString& messageId, double fraction)
{
    whenDone(MessageTransferState(parts_.data->database()).updateMessageUploadProgress(messageId, fraction), this,
             [messageId, fraction](QFuture<void> done) {
                 try {
                     // The future is finished already, so this does not block; it rethrows a
                     // stored exception, which the handler below logs.
                     done.waitForFinished();
                     Logger::info(QStringLiteral("📊 PHASE 4: Updated progress for %1: %2%")
                                      .arg(messageId).arg(std::lround(fraction * 100.0)));
                 } catch (const std::exception& error) {
                     Logger::warning(QStringLiteral("⚠️ PHASE 4: Failed to update progress for %1: %2")
                                         .arg(messageId, QString::fromUtf8(error.what())));
                 }
             });
}

// Where a send ends, whatever its outcome. The inFlight_ entry goes first: settling the promise
// and the signal can both lead to a new try of the same id, which must start afresh and not be
// given this finished future. The place in the insert line is given up unless the upload manager
// has taken the message over.
void MediaMessageSender::finish(const SendPtr& send, bool enqueued)
{
    inFlight_.remove(send->id);
    if (!send->handedOver) parts_.uploads->leaveInsertLine(send->id);
    send->promise.addResult(enqueued);
    send->promise.finish();
    emit sendFinished(send->id, enqueued);
}

}  // namespace orvo::chat
