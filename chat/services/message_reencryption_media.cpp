/*
 * Seals an own media message again from its local file and stores the result over the same storage
 * object. After the shared gate in start, callbacks pass one job along: the file is found, the
 * keys renewed, the file encrypted and uploaded, then the server row and last the local row
 * rewritten. A step that fails calls finish, which leads to finishMedia; the job's prepared and
 * committed flags tell it whether the local row must be put back.
 */
#include "backend/client/storage_client.h"
#include "chat/database/chat_database.h"
#include "chat/services/database_service.h"
#include "chat/services/media_path_resolver.h"
#include "chat/services/message_patches.h"
#include "chat/services/message_reencryption.h"
#include "chat/services/message_reencryption_job.h"
#include "chat/services/outgoing_media_file.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvo::chat {

namespace {

const QString kMediaBucket = QStringLiteral("media_files");

// The local row as it was before the new IV was stored: a rewrap that ends
// before the server row changed leaves nothing of itself behind.
QFuture<bool> restoreLocalCrypto(ChatDatabase& database, const Message& before)
{
    // The message is captured by value, so the worker does not reach into the job. Status and
    // content are not among the fields written back.
    return database.run([before](ChatDatabaseBase& db) {
        MessagesCompanion change;
        change.iv = before.iv;
        change.authTag = before.authTag;
        change.keyId = before.keyId;
        change.isEncrypted = before.isEncrypted;
        change.encryptionStatus = before.encryptionStatus;
        return db.messages().update(change, QStringLiteral("\"id\" = ?"), {before.id}) > 0;
    });
}

}  // namespace

QFuture<bool> MessageReencryption::reencryptMediaMessageInPlaceAfterDecryptFailure(const QString& messageId)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    // The file and path checks come before prepareKeys, so a message that cannot be sealed does
    // not rotate the group's epoch or drop the peer's keys.
    start(messageId, true, [this](const JobPtr& job) {
        const Message& m = job->message;
        // Without its file no attempt can seal it again: the recipient is told at once.
        if (!m.mediaPath || m.mediaPath->isEmpty()) {
            Logger::warning(QStringLiteral("🔐 MEDIA REWRAP: no local mediaPath for ") + job->id);
            refuseReseal(job->id);
            return finish(job, false);
        }
        job->input = MediaPathResolver::resolve(*m.mediaPath);
        if (job->input.isEmpty() || !QFileInfo(job->input).isFile()) {
            Logger::warning(QStringLiteral("🔐 MEDIA REWRAP: local file missing for %1 at %2").arg(job->id, job->input));
            refuseReseal(job->id);
            return finish(job, false);
        }
        // Sealed again in place: the object keeps the name the recipient has.
        const std::optional<QString> path = OutgoingMediaFile::storagePathOf(m, parts_.userId);
        if (!path) {
            Logger::warning(QStringLiteral("🔐 MEDIA REWRAP: no storage path for type ") + m.type);
            return finish(job, false);
        }
        job->storagePath = *path;
        const QString folder = QDir(parts_.documentsFolder).filePath(QStringLiteral("temp_uploads"));
        QDir().mkpath(folder);
        // The name follows the message id, so m1 gives temp_uploads/m1.rewrap.enc. output is set
        // only here; a job that ends earlier leaves finishMedia no file to remove.
        job->output = QDir(folder).filePath(job->id + QStringLiteral(".rewrap.enc"));
        prepareKeys(job, [this, job] { encryptFile(job); });
    }, promise);
    return future;
}

void MessageReencryption::encryptFile(const JobPtr& job)
{
    const Message& m = job->message;
    OutgoingMediaFile::Texts texts;
    // The texts beside the file were sealed with the old key too: seal them again.
    if (m.type != QLatin1String("voice") && m.content && isReadablePlaintext(*m.content)) texts.caption = m.content;
    if (m.replyToMessageId && !m.replyToMessageId->isEmpty()) texts.replyPreview = m.replyPreview;
    if (m.type == QLatin1String("document")) texts.fileName = m.originalFilename;
    const SealTarget target{parts_.userId, m.conversationId, job->group,
                            job->group ? std::nullopt : std::optional<QString>(job->recipient)};
    OutgoingMediaFile file({&parts_.encryption, &parts_.groupKeys, {}}, *data_);
    // Set before prepare runs, not after it succeeds: the local row may already hold the new IV
    // when encryption fails, and finishMedia must then restore it.
    job->prepared = true;
    file.prepare(target, job->input, job->output, job->id, texts, this, [this, job](const OutgoingMediaFile::Outcome& outcome) {
        if (!outcome.metadata) {
            if (outcome.error.isEmpty()) Logger::warning(QStringLiteral("🔐 MEDIA REWRAP: encryption helper returned null for ") + job->id);
            else Logger::error(QStringLiteral("🔐 MEDIA REWRAP: failed for %1: %2").arg(job->id, outcome.error));
            return finish(job, false);
        }
        uploadFile(job, *outcome.metadata);
    });
}

void MessageReencryption::uploadFile(const JobPtr& job, const QJsonObject& metadata)
{
    QFile file(job->output);
    if (!file.open(QIODevice::ReadOnly)) {
        Logger::error(QStringLiteral("🔐 MEDIA REWRAP: failed for %1: %2").arg(job->id, file.errorString()));
        return finish(job, false);
    }
    // The ciphertext is held in memory from here on, since the upload starts only after the old
    // object's download has answered.
    const QByteArray bytes = file.readAll();
    file.close();
    // The old object stays until the new one is stored over it: a failed
    // upload must not take the file away from every member. Its bytes are
    // kept to put back should the row not follow the new object.
    parts_.storage.download(kMediaBucket, job->storagePath, this, [this, job, metadata, bytes](const backend::StorageResponse& old) {
        // A failed download does not stop the rewrap; it only means there is nothing to put back.
        // The flag is separate from the bytes because an empty object can be read too.
        job->hasPreviousObject = old.ok();
        if (old.ok()) job->previousObject = old.bytes;
        backend::StorageClient::FileOptions options;
        // upsert lets the upload replace the object already stored at that path.
        options.upsert = true;
        parts_.storage.upload(kMediaBucket, job->storagePath, bytes, options, this, [this, job, metadata](const backend::StorageResponse& answer) {
            if (!answer.ok()) {
                Logger::error(QStringLiteral("🔐 MEDIA REWRAP: failed for %1: upload: %2").arg(job->id, answer.error->message));
                return finish(job, false);
            }
            writeMediaRow(job, metadata);
        });
    });
}

void MessageReencryption::writeMediaRow(const JobPtr& job, const QJsonObject& metadata)
{
    QJsonObject values{{"encryption_metadata", metadata}, {"is_encrypted", true}, {"status", "sent"}};
    const QJsonValue epoch = metadata.value(QStringLiteral("groupEncryptionEpoch"));
    // A direct message clears the column. A group writes it only for a whole number: 7 passes,
    // while 7.5 makes toInt return 0, the two differ and the column stays out of the update, as it
    // does when the metadata has no epoch.
    if (!job->group) values.insert(QStringLiteral("encryption_epoch"), QJsonValue());
    else if (epoch.isDouble() && epoch.toDouble() == double(epoch.toInt())) values.insert(QStringLiteral("encryption_epoch"), epoch.toInt());
    updateServerRow(QStringLiteral("media_rewrap_in_place"), job->id, values, [this, job, metadata](const QString& error) {
        if (!error.isEmpty()) {
            Logger::warning(QStringLiteral("🔐 MEDIA REWRAP: server UPDATE failed: ") + error);
            if (!job->hasPreviousObject) return finish(job, false);
            // The row still describes the old ciphertext, which the upload has just replaced, so
            // the old bytes go back over the new ones. The job ends false whether or not that
            // works.
            backend::StorageClient::FileOptions options;
            options.upsert = true;
            parts_.storage.upload(kMediaBucket, job->storagePath, job->previousObject, options, this,
                                  [this, job](const backend::StorageResponse& back) {
                if (!back.ok()) Logger::error(QStringLiteral("🔐 MEDIA REWRAP: old object not put back for %1: %2").arg(job->id, back.error->message));
                finish(job, false);
            });
            return;
        }
        // Set before the local writes: once the server row is new, finishMedia must not restore
        // the old IV, even if the patch below fails.
        job->committed = true;
        const QString iv = metadata.value(QStringLiteral("iv")).toString();
        const QJsonValue tag = metadata.value(QStringLiteral("authTag"));
        auto patched = MessagePatches(parts_.database)
                           .updateMessageEncryptionMetadata(job->id, iv, tag.isString() ? std::optional(tag.toString()) : std::nullopt);
        whenDone(patched, this, [this, job](QFuture<void> done) {
            // A failed local patch is logged and the status update still follows; the job ends
            // true because the object and its server row are already new.
            try {
                done.waitForFinished();
            } catch (const std::exception& e) {
                Logger::warning(QStringLiteral("🔐 MEDIA REWRAP: local metadata not stored for %1: %2").arg(job->id, QString::fromUtf8(e.what())));
            }
            whenDone(data_->updateMessageStatus(job->id, QStringLiteral("sent")), this, [this, job](QFuture<void>) {
                parts_.database.notifyTablesChanged();
                Logger::info(QStringLiteral("🔐 MEDIA REWRAP: completed in place for %1 (%2)").arg(job->id, job->message.type));
                // The new metadata dropped any refusal mark: a later failure may be answered again.
                refused_.remove(job->id);
                emit rewrapped(job->id);
                finish(job, true);
            });
        });
    });
}

// Runs for success and failure alike. After a failed upload prepared is true and committed false,
// so the local row is restored; a job stopped by a missing file has both false and goes straight
// to then. The restore's own result is ignored, so the promise is settled either way.
void MessageReencryption::finishMedia(const JobPtr& job, std::function<void()> then)
{
    if (!job->output.isEmpty()) QFile::remove(job->output);
    if (job->committed || !job->prepared) return then();
    // The new IV went onto the local row with the encryption; the stored bytes still need the old one.
    whenDone(restoreLocalCrypto(parts_.database, job->message), this, [then](QFuture<bool>) { then(); });
}

}  // namespace orvo::chat
