// After the file is stored: the message row written to the server (retried,
// and probed when an answer is lost), and what the server's row settles here.
#include "chat/transfer/background_upload_manager.h"

#include "chat/database/chat_database.h"
#include "chat/services/database_service.h"
#include "chat/services/status_continuation.h"
#include "chat/transfer/background_upload_parts.h"
#include "chat/transfer/transfer_callbacks.h"
#include "chat/utils/logger.h"

#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "backend/client/storage_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <cmath>

namespace orvo::chat {

namespace {

using upload_parts::kMediaTypes;

// A missing key and a value that isn't a string both come back as an empty string, so callers
// can't tell absent from empty here; where that matters they test contains() first, as for
// authTag.
QString text(const QJsonObject& object, const char* key) { return object.value(QLatin1String(key)).toString(); }

}  // namespace

// Builds the row from its arguments alone and writes nothing. Encryption is settled first, because
// the caption, the file name and the metadata object all depend on it. A refusal can come after
// some fields are already in the row, so callers must test `refusal` before using `row`.
BackgroundUploadManager::RemoteRow BackgroundUploadManager::remoteRowOf(const Message& message, const QString& publicUrl,
                                                                        const QJsonObject& metadata)
{
    RemoteRow out;
    QString iv = text(metadata, "iv");
    std::optional<QString> tag;
    // IV and tag are taken from the same source. If the task's metadata has an IV but no authTag,
    // the tag stays unset and is not filled from the message, since a tag belongs to the
    // encryption that used its own IV.
    if (!iv.isEmpty()) {
        if (metadata.contains(QStringLiteral("authTag"))) tag = text(metadata, "authTag");
    } else {
        iv = message.iv.value_or(QString());
        tag = message.authTag;
    }
    // Either sign is enough: an IV found above, or the row's own flag. A row flagged encrypted
    // whose IV is gone therefore still counts as encrypted and can't slip into the plain text
    // branches below.
    const bool encrypted = !iv.isEmpty() || message.isEncrypted;
    const QString& type = message.type;
    // Recipients could not decrypt media without its IV. Example: metadata is empty, the message
    // has no IV and isEncrypted is true, so `iv` is empty while `encrypted` holds, and the row is
    // refused.
    if (kMediaTypes.contains(type) && encrypted && iv.isEmpty()) {
        out.ivMissing = true;
        out.refusal = QStringLiteral("Refusing to ship encrypted media %1 with null IV").arg(message.id);
        return out;
    }
    QJsonObject encryption;
    if (encrypted) {
        encryption.insert(QStringLiteral("iv"), iv);
        if (tag) encryption.insert(QStringLiteral("authTag"), *tag);
    }
    QJsonObject& row = out.row;
    row.insert(QStringLiteral("id"), message.id);
    row.insert(QStringLiteral("conversation_id"), message.conversationId);
    row.insert(QStringLiteral("sender_id"), message.senderId);
    const QString caption = message.content.value_or(QString());
    if (encrypted) {
        // The caption travels only sealed, under an IV of its own.
        row.insert(QStringLiteral("content"), QString());
        if (!caption.isEmpty()) {
            const QString sealed = text(metadata, "captionEncrypted");
            const QString captionIv = text(metadata, "captionIv");
            // The caption's IV must differ from the file's, as using one IV twice under the same
            // key breaks common authenticated ciphers. With file IV "A", a caption IV of "A" or an
            // empty one is refused, and "B" passes.
            if (sealed.isEmpty() || captionIv.isEmpty() || captionIv == iv) {
                out.refusal = QStringLiteral("Caption of %1 is not encrypted").arg(message.id);
                return out;
            }
            row.insert(QStringLiteral("encrypted_content"), sealed);
            encryption.insert(QStringLiteral("captionIv"), captionIv);
            if (metadata.contains(QStringLiteral("captionAuthTag")))
                encryption.insert(QStringLiteral("captionAuthTag"), text(metadata, "captionAuthTag"));
        }
    } else {
        row.insert(QStringLiteral("content"), caption);
    }
    row.insert(QStringLiteral("type"), type);
    row.insert(QStringLiteral("message_type"), type);
    row.insert(QStringLiteral("media_url"), publicUrl);
    row.insert(QStringLiteral("is_encrypted"), encrypted);
    row.insert(QStringLiteral("encryption_metadata"), encryption);
    row.insert(QStringLiteral("status"), QStringLiteral("sent"));
    row.insert(QStringLiteral("is_forwarded"), message.isForwarded);
    row.insert(QStringLiteral("forward_count"), message.forwardCount);
    if (message.forwardedFrom && !message.forwardedFrom->isEmpty())
        row.insert(QStringLiteral("forwarded_from"), *message.forwardedFrom);
    // JSON numbers are read as doubles, so the epoch is cut to a whole number before it is
    // written: 3.0 and 3.7 both go out as 3. Without the key in the metadata the column is left
    // out of the row.
    if (metadata.contains(QStringLiteral("groupEncryptionEpoch")))
        row.insert(QStringLiteral("encryption_epoch"),
                   qint64(std::trunc(metadata.value(QStringLiteral("groupEncryptionEpoch")).toDouble())));
    if (type == QLatin1String("voice") || type == QLatin1String("video")) {
        // An unknown duration is written as an explicit null, so the key is present in each voice
        // or video row. The default QJsonValue() used for the waveform, size, MIME type and file
        // name below is also null.
        if (message.mediaDuration) row.insert(QStringLiteral("media_duration"), *message.mediaDuration);
        else row.insert(QStringLiteral("media_duration"), QJsonValue::Null);
    }
    if (type == QLatin1String("voice"))
        row.insert(QStringLiteral("waveform_data"), message.waveformData ? QJsonValue(*message.waveformData) : QJsonValue());
    if (type == QLatin1String("image") || type == QLatin1String("video") || type == QLatin1String("document"))
        row.insert(QStringLiteral("media_size"), message.mediaSize ? QJsonValue(*message.mediaSize) : QJsonValue());
    if (type == QLatin1String("document")) {
        row.insert(QStringLiteral("media_mime_type"),
                   message.mediaMimeType ? QJsonValue(*message.mediaMimeType) : QJsonValue());
        const QString name = message.originalFilename.value_or(QString());
        if (encrypted && !name.isEmpty()) {
            // "<ciphertext>:<iv>:<tag>", sealed by the send path with the conversation's key.
            const QString sealed = text(metadata, "encryptedFilename");
            // Splitting keeps empty parts, so a missing encryptedFilename gives one part and is
            // refused, as is a plain name such as "report.pdf". "c:i:t" gives three parts and
            // passes.
            if (sealed.split(QLatin1Char(':')).size() != 3) {
                out.refusal = QStringLiteral("File name of %1 is not encrypted").arg(message.id);
                return out;
            }
            row.insert(QStringLiteral("original_filename"), sealed);
        } else {
            // Reached for unencrypted documents and for encrypted ones with an empty or absent
            // name, where there is nothing to hide. An absent name becomes null, while one that is
            // present but empty stays an empty string.
            row.insert(QStringLiteral("original_filename"), message.originalFilename ? QJsonValue(name) : QJsonValue());
        }
    }
    if (message.replyToMessageId) row.insert(QStringLiteral("reply_to_message_id"), *message.replyToMessageId);
    // The reply preview is copied as already sealed in the metadata, with its own IV and tag in a
    // separate object, apart from those of the file and the caption.
    if (metadata.contains(QStringLiteral("replyEncrypted"))) {
        row.insert(QStringLiteral("encrypted_reply_preview"), metadata.value(QStringLiteral("replyEncrypted")));
        row.insert(QStringLiteral("reply_encryption_metadata"),
                   QJsonObject{{QStringLiteral("iv"), metadata.value(QStringLiteral("replyIv"))},
                               {QStringLiteral("authTag"), metadata.value(QStringLiteral("replyAuthTag"))}});
    }
    return out;
}

// Runs once the bytes are stored, but the insert waits for this message's turn in its
// conversation's line. The task is captured by value because the step may run after this call has
// returned.
void BackgroundUploadManager::onUploadComplete(const TransferTask& task)
{
    Logger::info(QStringLiteral("Upload complete: ") + task.taskId);
    // The row is read when its turn comes: a cancel or delete while it waited counts.
    line_.whenFirst(task.taskId, [this, task] { insertUploaded(task); });
}

// Reads the row afresh, then decides in order: read failed, row deleted, upload cancelled, nobody
// signed in, no path for the type, and last the insert. The cancelled check must come before the
// insert, which is the step that shows the message to its recipients.
void BackgroundUploadManager::insertUploaded(const TransferTask& task)
{
    const QString id = task.taskId;
    // A manager gone before the row is read drops the step (a contexted
    // continuation asserts on it).
    whenDone(parts_.database.getMessageById(id), this, [this, task, id](QFuture<std::optional<Message>> read) {
        std::optional<Message> message;
        try {
            // result() rethrows an exception stored in the future; catching it here turns a failed
            // database read into a failed upload.
            message = read.result();
        } catch (const std::exception& error) {
            failPostUpload(id, QString::fromUtf8(error.what()));
            return;
        }
        if (!message) {
            // Deleted here while its file went up: the file has no message left to belong to.
            failPostUpload(id, QStringLiteral("Message not found in database: ") + id);
            removeCancelledObject(task);
            return;
        }
        const QString me = parts_.session.userId();
        // The name kept on the row when the send chose it; a row stored before has the derived one.
        const bool kept = message->remoteMediaPath && !message->remoteMediaPath->isEmpty();
        // Gives no path when nobody is signed in, even if the row keeps one. It captures locals by
        // reference, so it may be called only inside this continuation; the storage callback below
        // takes a copy of the path instead.
        const auto storedPath = [&]() -> std::optional<QString> {
            if (me.isEmpty()) return std::nullopt;
            return kept ? message->remoteMediaPath : storagePathFor(message->type, me, id);
        };
        if (message->uploadStatus == QLatin1String("cancelled")) {
            // The line is left before the remote delete is asked for, so later sends in the
            // conversation don't wait on storage.
            line_.leave(id);
            Logger::info(QStringLiteral("Upload completed but was cancelled - deleting file from storage: ") + id);
            const auto path = storedPath();
            if (!me.isEmpty() && path) {
                parts_.storage.remove(QString::fromLatin1(kBucket), {*path}, this, [path](const backend::StorageResponse& r) {
                    if (r.ok()) Logger::info(QStringLiteral("Deleted cancelled file from storage: ") + *path);
                    else Logger::error(QStringLiteral("Failed to delete cancelled file from storage: ") + r.error->message);
                });
            }
            return;
        }
        const auto path = storedPath();
        // This test has to come before the one for the path: without a user the path is empty too,
        // and the error would wrongly blame the message type.
        if (me.isEmpty()) return failPostUpload(id, QStringLiteral("No current user"));
        if (!path) return failPostUpload(id, QStringLiteral("Unsupported message type: ") + message->type);
        const QString publicUrl = parts_.storage.publicUrl(QString::fromLatin1(kBucket), *path).toString();
        Logger::info(QStringLiteral("Public URL (%1): %2").arg(message->type, publicUrl));
        // Text that isn't valid JSON parses to an empty object. remoteRowOf then falls back to the
        // IV and tag of the message row, but refuses an encrypted message that has a caption, as
        // its sealed form is found only in the metadata.
        const QJsonObject metadata = QJsonDocument::fromJson(task.metaData.toUtf8()).object();
        (void)state_.updateMessageUploadStatus(id, QStringLiteral("completed"), {1.0, std::nullopt, std::nullopt});
        // Attempts count from 1. The callback deletes the temporary file only after the insert
        // succeeded, and then leaves the line so that the next send can go up.
        insertWithRetry(*message, publicUrl, metadata, 1, [this, id](std::optional<QString> error) {
            if (error) return failPostUpload(id, *error);
            deleteTempEncryptedFile(tempFolder(), id);
            Logger::info(QStringLiteral("UPLOAD COMPLETE: ") + id);
            line_.leave(id);
        });
    });
}

// Calls `done` once the insert has succeeded, failed for good or run out of attempts. Arguments
// are captured by value since a retry runs long after the caller's references are gone, so each
// attempt sends the message as it was first read.
void BackgroundUploadManager::insertWithRetry(const Message& message, const QString& publicUrl,
                                              const QJsonObject& metadata, int attempt,
                                              std::function<void(std::optional<QString>)> done)
{
    insertOnce(message, publicUrl, metadata,
               [this, message, publicUrl, metadata, attempt, done](std::optional<QString> error, bool final) {
                   if (!error) return done(std::nullopt);
                   // With kInsertAttempts at 4, failures of attempts 1, 2 and 3 schedule another
                   // one after insertRetryDelay(1), (2) and (3), and a failure of attempt 4 is
                   // reported. This keeps the delay's argument within 1 to 3.
                   if (final || attempt >= kInsertAttempts) return done(error);
                   Logger::warning(QStringLiteral("Insert retry for %1: %2").arg(message.id, *error));
                   schedule_(insertRetryDelay(attempt, uniform_()), this, [this, message, publicUrl, metadata, attempt, done] {
                       insertWithRetry(message, publicUrl, metadata, attempt + 1, done);
                   });
               });
}

// Makes one attempt. `done` gets no error when the row is on the server, an error with `final`
// true when a retry can't help, and an error with `final` false when it may. A failed request is
// not taken at its word: a duplicate key or a row found by the probe counts as success.
void BackgroundUploadManager::insertOnce(const Message& message, const QString& publicUrl, const QJsonObject& metadata,
                                         std::function<void(std::optional<QString>, bool)> done)
{
    const QString id = message.id;
    Logger::info(QStringLiteral("Inserting message to Supabase: %1 (type: %2, mediaSize: %3)")
                     .arg(id, message.type, message.mediaSize ? QString::number(*message.mediaSize) : QStringLiteral("null")));
    const RemoteRow remote = remoteRowOf(message, publicUrl, metadata);
    if (!remote.refusal.isEmpty()) {
        // Nothing was sent, so there is nothing to probe for, and a retry would refuse again.
        if (remote.ivMissing) {
            Logger::error(QStringLiteral("INSERT GUARD: Refusing to ship %1 (type=%2) with null IV \u2014 task metadata "
                                         "empty and DB iv was wiped. Marking as failed.")
                              .arg(id, message.type));
            (void)state_.updateMessageUploadStatus(
                id, QStringLiteral("failed"),
                {std::nullopt, std::nullopt,
                 QStringLiteral("Encryption metadata lost (IV missing) \u2014 message cannot be decrypted by recipients")});
        }
        return done(remote.refusal, true);
    }
    if (metadata.contains(QStringLiteral("replyEncrypted")))
        Logger::info(QStringLiteral("REPLY: Using encrypted reply preview from taskMetaData for ") + id);
    // The stored row is asked for in the reply, as its created_at and status are what
    // handleServerResponse copies into the local database.
    const auto query = backend::RestQuery::from(QStringLiteral("messages"))
                           .insert(QJsonDocument(QJsonArray{remote.row}), backend::Returning::representation)
                           .select()
                           .single();
    parts_.rest.send(query, this, [this, id, done](const backend::RestResponse& response) {
        if (response.ok()) {
            Logger::info(QStringLiteral("Message inserted to Supabase: ") + id);
            handleServerResponse(id, response.data.toObject());
            return done(std::nullopt, false);
        }
        // The id is already taken, typically by an earlier attempt whose answer was lost. Example:
        // attempt 1 stores the row but its reply and the probe both time out, then attempt 2 lands
        // here and ends as a success.
        if (response.error->isUniqueViolation()) {
            Logger::info(QStringLiteral("Message %1 already on server (duplicate key recovery)").arg(id));
            const auto read = backend::RestQuery::from(QStringLiteral("messages"))
                                  .select(QStringLiteral("created_at, status"))
                                  .eq(QStringLiteral("id"), id)
                                  .single();
            parts_.rest.send(read, this, [this, id, done](const backend::RestResponse& existing) {
                // Failing to read the existing row doesn't undo the success, since the duplicate
                // key already showed that the id is there. The message is then marked "sent" and
                // keeps its local timestamp.
                if (existing.ok()) handleServerResponse(id, existing.data.toObject());
                else (void)parts_.database.updateMessageStatus(id, QStringLiteral("sent"));
                done(std::nullopt, false);
            });
            return;
        }
        const QString error = backend::BackendSession::errorText(*response.error);
        // The error may have struck after the server stored the row, for instance when the
        // connection dropped before the reply. Looking the id up settles this before the message
        // is retried or reported as failed.
        probe(id, [this, id, error, done](std::optional<QJsonObject> row) {
            if (row) {
                Logger::info(QStringLiteral("Insert error was ambiguous \u2014 %1 is on the server; treating as success: %2")
                                 .arg(id, error));
                handleServerResponse(id, *row);
                return done(std::nullopt, false);
            }
            Logger::error(QStringLiteral("Failed to insert message to Supabase: ") + error);
            // Not final: having found no row, or had no answer, the probe leaves room for another
            // attempt. If the row was stored after all, the duplicate key branch above catches it.
            done(error, false);
        });
    });
}

// Races the lookup against kProbeTimeout. A timeout, a failed request and an absent row all give
// none, so none means "not confirmed" and not "surely absent".
void BackgroundUploadManager::probe(const QString& messageId, std::function<void(std::optional<QJsonObject>)> done)
{
    // One answer: the row, or none at the time-out or on failure.
    auto once = std::make_shared<std::function<void(std::optional<QJsonObject>)>>(std::move(done));
    // Context of both the timer and the request, so deleting it drops whichever is still pending.
    // As a child of this manager it also goes when the manager does, and `done` is then not
    // called.
    auto* guard = new QObject(this);
    QTimer::singleShot(kProbeTimeout, guard, [once, guard, messageId] {
        Logger::warning(QStringLiteral("Probe for %1 failed: timed out").arg(messageId));
        // Whichever side comes first takes the callback and leaves an empty one behind. The other
        // finds nothing to call in the time before deleteLater takes effect.
        if (auto d = std::exchange(*once, {})) d(std::nullopt);
        guard->deleteLater();
    });
    const auto query = backend::RestQuery::from(QStringLiteral("messages"))
                           .select(QStringLiteral("id, created_at, status"))
                           .eq(QStringLiteral("id"), messageId)
                           .limit(1)
                           .maybeSingle();
    parts_.rest.send(query, guard, [once, guard, messageId](const backend::RestResponse& response) {
        guard->deleteLater();
        auto d = std::exchange(*once, {});
        if (!d) return;
        if (!response.ok()) {
            Logger::warning(QStringLiteral("Probe for %1 failed: %2")
                                .arg(messageId, backend::BackendSession::errorText(*response.error)));
            return d(std::nullopt);
        }
        // No matching row is a valid answer that carries no object, and it becomes none here.
        d(response.data.isObject() ? std::optional(response.data.toObject()) : std::nullopt);
    });
}

// Takes created_at and status from a full inserted row or from the short selections of the
// duplicate read and the probe, which is why both of those ask for these two columns.
void BackgroundUploadManager::handleServerResponse(const QString& messageId, const QJsonObject& row)
{
    const QString createdAt = row.value(QStringLiteral("created_at")).toString();
    if (!createdAt.isEmpty()) {
        bool ok = false;
        const sql::DateTime serverTime = sql::DateTime::fromIsoString(createdAt, &ok);
        // The local timestamp is replaced only when the server's value parses; a missing or
        // malformed one leaves it as it was.
        if (ok) (void)state_.updateMessageServerTimestamp(messageId, serverTime);
    }
    // A reply without a status still means the row is stored, so it counts as "sent". Any other
    // status is taken over as it stands, since a row found on a retry may have moved on already.
    const QString status = row.value(QStringLiteral("status")).toString();
    (void)parts_.database.updateMessageStatus(messageId, status.isEmpty() ? QStringLiteral("sent") : status);
}

}  // namespace orvo::chat
