/*
 * Seals an outgoing media message for upload and answers, through one `done` call, with the upload
 * metadata or a classified failure. `prepare` picks the group or the direct path. The group path
 * gets a key first, seals the texts with it and then encrypts the file; the direct path lets
 * `sealTexts` do the texts before the file. Both merge the file's metadata into that of the texts
 * and end in `storeIv`, whose row update must succeed before success is reported. The asynchronous
 * steps carry a copy of the object, so the services and the database it points to must outlive
 * them.
 */
#include "chat/services/outgoing_media_file.h"

#include "backend/client/storage_client.h"
#include "chat/crypto/crypto_primitives.h"
#include "chat/database/chat_database.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/services/database_service.h"
#include "chat/services/encryption_service.h"
#include "chat/services/group_key_service.h"
#include "chat/services/outgoing_text.h"
#include "chat/services/status_continuation.h"
#include "chat/services/transient_network_exception.h"
#include "chat/utils/logger.h"

#include <QFile>
#include <QPointer>

#include <memory>

namespace orvo::chat {

namespace {

// Length of the tag that ends the sealed bytes; `colonForm` cuts there.
constexpr int kSealTagBytes = 16;

// Sorts an error text into the failure kind the caller acts on. Unreadable keys are asked about
// first, so such an error is never reported as a network one; what matches neither test becomes
// `other`. The empty metadata is what marks the outcome as failed.
OutgoingMediaFile::Outcome failedWith(const QString& error)
{
    if (EncryptionService::isKeysUnreadable(error)) return {std::nullopt, SealFailure::keysUnreadable, error};
    const bool unreachable =
        TransientNetworkException::isTransientText(error) || TransientNetworkException::isOfflineLikeError(error);
    return {std::nullopt, unreachable ? SealFailure::unreachable : SealFailure::other, error};
}

// The one test for a text being present. `textList` and `appendSealedTexts` both use it, so an
// empty text is left out of both and the sealed list stays in step.
bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// "<ciphertext>:<iv>:<tag>", the tag split off the sealed bytes.
QString colonForm(const EncryptedData& sealed)
{
    const QByteArray bytes = CryptoPrimitives::fromBase64(sealed.encrypted).value_or(QByteArray());
    // With 36 sealed bytes the first 20 are the ciphertext and the last 16 the tag. Input shorter
    // than a tag gives a body of 0, never a negative length.
    const qsizetype body = std::max<qsizetype>(0, bytes.size() - kSealTagBytes);
    return CryptoPrimitives::toBase64(bytes.left(body)) + QLatin1Char(':') + sealed.iv + QLatin1Char(':') +
           CryptoPrimitives::toBase64(bytes.mid(body));
}

}  // namespace

namespace {

// The folder of a media type, shared by the old and the new path forms. An unlisted type gives
// none, which both path functions pass on to their callers.
std::optional<QString> kindFolder(const QString& type)
{
    static const QHash<QString, QString> kFolders{{QStringLiteral("voice"), QStringLiteral("encrypted_voice_messages")},
                                                  {QStringLiteral("audio"), QStringLiteral("encrypted_voice_messages")},
                                                  {QStringLiteral("image"), QStringLiteral("encrypted_image_messages")},
                                                  {QStringLiteral("video"), QStringLiteral("encrypted_video_messages")},
                                                  {QStringLiteral("document"), QStringLiteral("encrypted_document_messages")},
                                                  {QStringLiteral("sticker"), QStringLiteral("encrypted_sticker_messages")}};
    const auto folder = kFolders.constFind(type);
    if (folder == kFolders.constEnd()) return std::nullopt;
    return *folder;
}

}  // namespace

// Built from the message's own fields alone, so the same message gives the same path each time:
// image `m7` of sender `u1` is at `encrypted_image_messages/u1/m7.enc`.
std::optional<QString> OutgoingMediaFile::mediaStorageBucketPath(const QString& messageId, const QString& type,
                                                                 const QString& senderId)
{
    const auto folder = kindFolder(type);
    if (!folder) return std::nullopt;
    return *folder + QLatin1Char('/') + senderId + QLatin1Char('/') + messageId + QStringLiteral(".enc");
}

// Each call draws a new random name, so a second call for the same message gives another path. The
// result has to be kept on the row, since `storagePathOf` cannot derive it again.
std::optional<QString> OutgoingMediaFile::newStoragePath(const QString& type, const QString& senderId,
                                                         const QString& conversationId)
{
    const auto folder = kindFolder(type);
    if (!folder) return std::nullopt;
    // The conversation's folder lets the bucket's policies list an object to its members only.
    return QStringList{*folder, senderId, conversationId, backend::StorageClient::unguessablePart() + QStringLiteral(".enc")}
        .join(QLatin1Char('/'));
}

std::optional<QString> OutgoingMediaFile::storagePathOf(const Message& message, const QString& senderId)
{
    // The kept path wins: a random name can be found nowhere else. An empty one counts as missing
    // and falls back to the derived form.
    if (message.remoteMediaPath && !message.remoteMediaPath->isEmpty()) return message.remoteMediaPath;
    return mediaStorageBucketPath(message.id, message.type, senderId);
}

// Order matters here: sealing keeps it and `appendSealedTexts` reads the results back by position.
// A change to the order or to a condition must be made in both.
QStringList OutgoingMediaFile::textList(const Texts& texts)
{
    QStringList list;
    if (hasText(texts.caption)) list << *texts.caption;
    // Cut before sealing, so the sealed preview holds at most 100 units: one of 150 becomes its
    // first 97 and "...".
    if (hasText(texts.replyPreview)) list << OutgoingText::cutReplyPreview(*texts.replyPreview);
    if (hasText(texts.fileName)) list << *texts.fileName;
    return list;
}

void OutgoingMediaFile::appendSealedTexts(QJsonObject& metadata, const Texts& texts,
                                          const std::vector<EncryptedData>& sealed)
{
    // Sealed values are taken in turn, one for each text present. With a caption and a file name
    // but no reply, the caption takes entry 0 and the name entry 1. `at` throws if the list is
    // shorter than the texts call for.
    std::size_t next = 0;
    const auto take = [&]() -> const EncryptedData& { return sealed.at(next++); };
    if (hasText(texts.caption)) {
        // Sealed as a text message's content is (tag inside), under its own IV.
        const EncryptedData& caption = take();
        metadata.insert(QStringLiteral("captionEncrypted"), caption.encrypted);
        metadata.insert(QStringLiteral("captionIv"), caption.iv);
        if (caption.authTag) metadata.insert(QStringLiteral("captionAuthTag"), *caption.authTag);
    }
    if (hasText(texts.replyPreview)) {
        const EncryptedData& reply = take();
        metadata.insert(QStringLiteral("replyEncrypted"), reply.encrypted);
        metadata.insert(QStringLiteral("replyIv"), reply.iv);
        // Without a separate tag the key is still written, as JSON null, whereas `captionAuthTag`
        // is left out in that case.
        metadata.insert(QStringLiteral("replyAuthTag"), reply.authTag ? QJsonValue(*reply.authTag) : QJsonValue());
    }
    if (hasText(texts.fileName)) metadata.insert(QStringLiteral("encryptedFilename"), colonForm(take()));
}

void OutgoingMediaFile::prepare(const SealTarget& target, const QString& input, const QString& output,
                                const QString& messageId, const Texts& texts, QObject* context, Done done)
{
    if (target.group) return prepareGroup(target, input, output, messageId, texts, context, std::move(done));
    // Only a direct send needs a recipient, so the check comes after the group branch;
    // `prepareDirect` relies on it when it dereferences the recipient.
    if (!target.recipient || target.recipient->isEmpty())
        return done({std::nullopt, SealFailure::noRecipient, QStringLiteral("no recipient")});
    prepareDirect(target, input, output, messageId, texts, context, std::move(done));
}

void OutgoingMediaFile::sealTexts(const SealTarget& target, const Texts& texts, std::optional<int> epoch,
                                  QObject* context, Done done)
{
    // Both services are required even for a direct target, because `TextSealer` is built from
    // references to the two.
    if (!parts_.encryption || !parts_.groupKeys) return done(failedWith(QStringLiteral("no encryption service")));
    if (target.group && epoch) {
        // Under the epoch the stored bytes were sealed with: the row names one.
        return parts_.groupKeys->loadOrFetchGroupSymmetricKey(
            target.conversationId, target.userId, *epoch, context, [texts, epoch, done](const CryptoOutcome<SecureBytes>& key) {
                if (!key.ok()) return done(failedWith(key.error));
                // The epoch is written even when there are no texts, so the metadata of a group
                // message names its key either way.
                QJsonObject metadata{{QStringLiteral("groupEncryptionEpoch"), *epoch}};
                // Encryption reports failure by throwing. The exception is turned into an outcome
                // here, so that `done` still gets its answer.
                try {
                    std::vector<EncryptedData> sealed;
                    for (const QString& text : textList(texts))
                        sealed.push_back(GroupKeyService::encryptGroupMessage(text, *key.value));
                    appendSealedTexts(metadata, texts, sealed);
                } catch (const std::exception& error) {
                    return done(failedWith(QString::fromUtf8(error.what())));
                }
                done({metadata, SealFailure::none, {}});
            });
    }
    // Reached by direct targets and by a group without a given epoch; the sealer then chooses the
    // key and reports its own failure kind, which is passed on unchanged.
    TextSealer(*parts_.encryption, *parts_.groupKeys)
        .seal(target, textList(texts), context, [texts, done](const SealOutcome& outcome) {
            if (!outcome.sealed) return done({std::nullopt, outcome.failure, outcome.error});
            QJsonObject metadata;
            appendSealedTexts(metadata, texts, outcome.sealed->texts);
            done({metadata, SealFailure::none, {}});
        });
}

// Runs in four steps: the device keys are checked, the group's send key is obtained, the texts and
// the file are sealed under that one key, and the IV is stored. A failure at any of them ends the
// send with a single `done`.
void OutgoingMediaFile::prepareGroup(const SealTarget& target, const QString& input, const QString& output,
                                     const QString& messageId, const Texts& texts, QObject* context, Done done)
{
    // Never a plain upload: without the module's keys the send fails.
    if (parts_.moduleStarted && !parts_.moduleStarted())
        return done({std::nullopt, SealFailure::other,
                     QStringLiteral("Cannot send group media: the chat module has not started")});
    EncryptionService* encryption = parts_.encryption;
    GroupKeyService* groupKeys = parts_.groupKeys;
    if (!encryption || !groupKeys) return done(failedWith(QStringLiteral("no encryption service")));
    const QString conversation = target.conversationId;
    // The answers may come after this object is gone: they hold a copy.
    auto self = std::make_shared<OutgoingMediaFile>(*this);
    // Continues once the send key is there. It is defined ahead of the `hasUserKeys` call below
    // because that call's callback hands it to the key service.
    const auto onKey = [self, encryption, input, output, messageId, texts, context, done,
                        conversation](const CryptoOutcome<GroupSendKey>& key) {
        if (!key.ok()) {
            Logger::error(QStringLiteral("❌ Group media E2EE failed for %1 — failing send: %2").arg(conversation, key.error));
            return done(failedWith(key.error));
        }
        QJsonObject metadata;
        try {
            std::vector<EncryptedData> sealed;
            for (const QString& text : textList(texts))
                sealed.push_back(GroupKeyService::encryptGroupMessage(text, key.value->groupKey));
            appendSealedTexts(metadata, texts, sealed);
        } catch (const std::exception& error) {
            return done(failedWith(QString::fromUtf8(error.what())));
        }
        // Copied out so the file's callback can hold it by value, without relying on `key`, which
        // is only a reference to this callback's argument.
        const int epoch = key.value->epoch;
        encryption->encryptFileToFileWithGroupKey(
            key.value->groupKey, input, output, context,
            [self, messageId, epoch, metadata, context, done, conversation, output](const CryptoOutcome<EncryptedData>& file) {
                if (!file.ok()) {
                    // Whatever was written of the output is removed, so a failed encryption leaves
                    // no partial file behind for an upload to pick up.
                    QFile::remove(output);
                    Logger::error(QStringLiteral("❌ Group media E2EE failed for %1 — failing send: %2").arg(conversation, file.error));
                    return done(failedWith(file.error));
                }
                QJsonObject full = metadata;
                const QJsonObject media = file.value->toJsonMediaMetadata();
                for (auto it = media.begin(); it != media.end(); ++it) full.insert(it.key(), it.value());
                // Inserted after the merge, so the epoch of the key really used stands even if the
                // file's metadata brought the same name.
                full.insert(QStringLiteral("groupEncryptionEpoch"), epoch);
                self->storeIv(messageId, file.value->iv, epoch, full, context, done);
            });
    };
    encryption->hasUserKeys(target.userId, context, [groupKeys, target, context, onKey, done](const CryptoOutcome<bool>& keys) {
        // Only a definite "no keys" stops the send here. When the question itself failed, the send
        // goes on and the key service's own error decides the outcome.
        if (keys.ok() && !*keys.value)
            return done({std::nullopt, SealFailure::noDeviceKeys,
                         QStringLiteral("Cannot send group media: device keys not yet available")});
        groupKeys->ensureGroupEncryptionForSend(target.userId, target.conversationId, context, onKey);
    });
}

void OutgoingMediaFile::prepareDirect(const SealTarget& target, const QString& input, const QString& output,
                                      const QString& messageId, const Texts& texts, QObject* context, Done done)
{
    EncryptionService* encryption = parts_.encryption;
    // The texts first: a key the backend cannot give is known before the file's work.
    auto self = std::make_shared<OutgoingMediaFile>(*this);
    sealTexts(target, texts, std::nullopt, context, [self, encryption, target, input, output, messageId, context, done](const Outcome& sealed) {
        // Passed on as it came, so the caller sees the sealer's failure kind. Getting past this
        // line also means `encryption` is not null, since `sealTexts` refuses a missing service.
        if (!sealed.metadata) return done(sealed);
        encryption->encryptFileToFile(
            target.conversationId, target.userId, input, output, *target.recipient, context,
            [self, messageId, metadata = *sealed.metadata, context, done, output](const CryptoOutcome<EncryptedData>& file) {
                if (!file.ok()) {
                    QFile::remove(output);
                    return done(failedWith(file.error));
                }
                QJsonObject full = metadata;
                const QJsonObject media = file.value->toJsonMediaMetadata();
                // `insert` replaces an existing value, so on an equal name the file's metadata
                // wins over that of the texts.
                for (auto it = media.begin(); it != media.end(); ++it) full.insert(it.key(), it.value());
                // No epoch is given for a direct message, so the row names no key.
                self->storeIv(messageId, file.value->iv, std::nullopt, full, context, done);
            });
    });
}

// Last step of both paths. The metadata is only carried through, to be handed out once the write
// has finished; a database error withholds it, so no upload starts from metadata whose IV was not
// saved.
void OutgoingMediaFile::storeIv(const QString& messageId, const QString& iv, std::optional<int> epoch,
                                QJsonObject metadata, QObject* context, Done done)
{
    // The row keeps what the stored bytes need: their IV and a group's epoch.
    QFuture<bool> written = data_.database().run([messageId, iv, epoch](ChatDatabaseBase& db) {
        MessagesCompanion change;
        change.iv = std::optional<QString>(iv);
        change.authTag = std::optional<QString>();
        change.isEncrypted = true;
        change.encryptionStatus = QStringLiteral("encrypted");
        // The epoch is kept as decimal text, 7 as "7"; a direct message has none.
        change.keyId = epoch ? std::optional<QString>(QString::number(*epoch)) : std::optional<QString>();
        return db.messages().update(change, QStringLiteral("\"id\" = ?"), {messageId}) > 0;
    });
    whenDone(written, context, [metadata, done](QFuture<bool> stored) {
        try {
            (void)stored.result();
        } catch (const std::exception& error) {
            return done({std::nullopt, SealFailure::other, QString::fromUtf8(error.what())});
        }
        done({metadata, SealFailure::none, {}});
    });
}

}  // namespace orvo::chat
