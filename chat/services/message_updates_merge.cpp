// Rows the server changed that are already here: plaintext edits, announcement
// flags, and the merge of an existing row with its reactions.
#include "chat/services/message_updates.h"
#include "chat/services/message_updates_parts.h"

#include "backend/client/realtime_channel.h"
#include "chat/database/chat_database.h"
#include "chat/database/chat_message.h"
#include "chat/database/message_queries.h"
#include "chat/services/conversation_kinds.h"
#include "chat/services/database_service.h"
#include "chat/services/encryption_service.h"
#include "chat/services/incoming_message_row.h"
#include "chat/services/media_auto_download_prefs.h"
#include "chat/services/message_patches.h"
#include "chat/services/status_continuation.h"
#include "chat/transfer/message_transfer_state.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>

namespace orvo::chat {

// Every path after a successful claim has to end in finish, which takes the id out of
// _serverUpdateInFlight and completes the future. The future carries no result and no error: read
// and write failures are logged here and the caller just sees it complete.
QFuture<void> MessageUpdates::_maybeApplyPlaintextMessageEditFromServer(const QJsonObject& row)
{
    auto promise = updates_detail::updatePromise<void>();
    QFuture<void> future = promise->future();
    const std::optional<QString> claimed = claim(row);
    // Without a claim this call owns no in-flight entry, so it completes at once and must not
    // remove the id.
    if (!claimed) {
        promise->finish();
        return future;
    }
    const QString id = *claimed;
    const auto finish = [this, id, promise] {
        _serverUpdateInFlight.remove(id);
        promise->finish();
    };
    whenDone(MessageQueries(database_).getMessageById(id), this, [this, row, id, finish](QFuture<std::optional<Message>> read) {
        try {
            const std::optional<Message> local = read.result();
            // sameOrigin logs a warning when it refuses, so it comes last: only a row whose text
            // message is stored here can cause that line.
            if (!local || local->type != QLatin1String("text") || !updates_detail::sameOrigin(row, *local)) return finish();
            const QString content = updates_detail::updateText(row, "content");
            const ChatMessage::EditMetadata edit = ChatMessage::editMetadataFromServerMap(row.toVariantMap());
            // Null local content counts as empty. Stored "hi", not edited, against a server "hi"
            // marked edited still goes on to the write because the flag differs; the same row
            // arriving again stops here. A difference in editedAt alone is not a reason to write.
            if (content == local->content.value_or(QString()) && edit.isEdited == local->isEdited) return finish();
            whenDone(MessagePatches(database_).updateMessageAfterPlaintextEditFromServer(id, content, edit.isEdited, edit.editedAt),
                     this, [this, id, finish](QFuture<void> written) {
                         try {
                             // waitForFinished rethrows a failed write, so listeners are notified
                             // only once the new body is stored.
                             written.waitForFinished();
                             notifyChanged();
                             Logger::info(QStringLiteral("📝 TEXT EDIT (plaintext): applied server body for ") + id);
                         } catch (const std::exception& error) {
                             Logger::warning(QStringLiteral("_maybeApplyPlaintextMessageEditFromServer: ") + QString::fromUtf8(error.what()));
                         }
                         // Outside the try block, so a failed write releases the id too and a
                         // later row for this message can be handled.
                         finish();
                     });
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("_maybeApplyPlaintextMessageEditFromServer: ") + QString::fromUtf8(error.what()));
            finish();
        }
    });
    return future;
}

// Unlike the plaintext edit, this one takes no claim and removes nothing from
// _serverUpdateInFlight, so each path only has to finish the promise. Failures are logged, not
// passed on.
QFuture<void> MessageUpdates::_maybeApplyAnnouncementFlagChangeFromServer(const QJsonObject& row)
{
    auto promise = updates_detail::updatePromise<void>();
    QFuture<void> future = promise->future();
    const QString id = updates_detail::updateText(row, "id");
    if (id.isEmpty()) {
        promise->finish();
        return future;
    }
    // Only a JSON true counts: 1, "true", null and a missing key all compare unequal and give
    // false.
    const bool flag = row.value(QStringLiteral("is_announcement")) == QJsonValue(true);
    whenDone(MessageQueries(database_).getMessageById(id), this, [this, row, id, flag, promise](QFuture<std::optional<Message>> read) {
        try {
            const std::optional<Message> local = read.result();
            // The flag is compared before the origin, so a row that would change nothing ends here
            // without a mismatch warning.
            if (!local || local->isAnnouncement == flag || !updates_detail::sameOrigin(row, *local)) return promise->finish();
            auto written = database_.run([id, flag](ChatDatabaseBase& db) {
                // Only the flag and the update time are filled in; the companion carries no other
                // field of the message.
                MessagesCompanion change;
                change.isAnnouncement = flag;
                change.updatedAt = sql::DateTime::currentDateTime();
                (void)db.messages().update(change, QStringLiteral("\"id\" = ?"), {id});
            });
            whenDone(written, this, [this, id, flag, promise](QFuture<void> f) {
                try {
                    f.waitForFinished();
                    notifyChanged();
                    Logger::info(QStringLiteral("📣 ANNOUNCEMENT flag → %1 applied from server for %2")
                                     .arg(QLatin1String(flag ? "true" : "false"), id));
                } catch (const std::exception& error) {
                    Logger::warning(QStringLiteral("_maybeApplyAnnouncementFlagChangeFromServer: ") + QString::fromUtf8(error.what()));
                }
                promise->finish();
            });
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("_maybeApplyAnnouncementFlagChangeFromServer: ") + QString::fromUtf8(error.what()));
            promise->finish();
        }
    });
    return future;
}

// First of three stages that pass one shared Merge along: reactions and forward details here, then
// mergeEdits, then mergeRetryDecryption, which gives the result. The future yields true if some
// stage changed the stored message, false if none did, and an exception if a write waited on here
// fails. The promise must be settled once, so a stage either hands the merge on or settles it, not
// both.
QFuture<bool> MessageUpdates::_mergeExistingMessageFromServer(const QJsonObject& row, const Message& local)
{
    auto merge = std::make_shared<Merge>();
    merge->row = row;
    merge->local = local;
    merge->kind = kindOf(row, false);
    QFuture<bool> future = merge->promise->future();
    try {
        // Gives the same false as a merge that found nothing to change, so callers cannot tell the
        // two apart.
        if (!signedInAndReady() || merge->kind == QLatin1String("reaction")) {
            updates_detail::updateGive(merge->promise, false);
            return future;
        }
    } catch (const std::exception& error) {
        updates_detail::updateFail(merge->promise, error);
        return future;
    }
    // A row naming another author or conversation is no version of this
    // message: none of its fields is taken (mergeEdits says so once).
    if (updates_detail::updateText(row, "sender_id") != local.senderId ||
        updates_detail::updateText(row, "conversation_id") != local.conversationId) {
        // Nothing is written yet, so changed is still false: mergeEdits logs the mismatch and sets
        // the kind to "foreign", which makes mergeRetryDecryption finish with false.
        mergeEdits(merge);
        return future;
    }
    const ReactionMap server = _parseReactionsMapFromServer(row.value(QStringLiteral("reactions")));
    const ReactionMap mine = _parseReactions(local.reactions);
    QList<QFuture<void>> writes;
    // Empty server reactions never clear local ones.
    if (!server.empty() && !_reactionMapsEqual(server, mine)) {
        writes << MessageReactions(database_, nullptr).updateMessageReactions(local.id, server);
        // Set before the write has completed. That is fine for the result, since a failed write
        // ends the merge with an exception and the flag is then not read.
        merge->changed = true;
    }
    const ChatMessage::ForwardMetadata forward = ChatMessage::forwardMetadataFromServerMap(row.toVariantMap());
    // A missing and an empty forwardedFrom count as equal, so that difference alone writes
    // nothing. A forwardCount going from 2 to 3 writes all three values together.
    if (forward.isForwarded != local.isForwarded || forward.forwardCount != local.forwardCount ||
        forward.forwardedFrom.value_or(QString()) != local.forwardedFrom.value_or(QString())) {
        writes << MessagePatches(database_).updateMessageForwardMetadata(local.id, forward.isForwarded,
                                                                         forward.forwardedFrom, forward.forwardCount);
        merge->changed = true;
    }
    // With no writes queued, whenAll returns a future that is already finished with an empty list,
    // so the merge moves on to the edits by the same path.
    whenDone(QtFuture::whenAll(writes.begin(), writes.end()), this, [this, merge](QFuture<QList<QFuture<void>>> all) {
        try {
            // whenAll only reports that the writes have ended, not that they succeeded. Waiting on
            // each one rethrows its error, which keeps mergeEdits from running after a failed
            // write.
            for (QFuture<void> write : all.result()) write.waitForFinished();
            mergeEdits(merge);
        } catch (const std::exception& error) {
            updates_detail::updateFail(merge->promise, error);
        }
    });
    return future;
}

// Second stage: decides whether the server's body replaces the stored one. Every branch leads to
// mergeRetryDecryption or to updateFail; a branch that simply returned would leave the caller's
// future pending.
void MessageUpdates::mergeEdits(const std::shared_ptr<Merge>& merge)
{
    const QJsonObject& row = merge->row;
    const Message& local = merge->local;
    if (!updates_detail::sameOrigin(row, local)) {
        merge->kind = QStringLiteral("foreign");
        return mergeRetryDecryption(merge);
    }
    // Other kinds have no text edit to take, but a locked one may still be opened by the last
    // stage.
    if (merge->kind != QLatin1String("text")) return mergeRetryDecryption(merge);
    if (updates_detail::updateFlag(row.value(QStringLiteral("is_encrypted")))) {
        whenDone(_maybeApplyTextMessageCryptoRefreshFromServer(row), this, [this, merge](QFuture<bool> refreshed) {
            try {
                // A true here also tells the last stage to skip its own decryption, as the refresh
                // has already rewritten the message.
                if (refreshed.result()) merge->changed = true;
                mergeRetryDecryption(merge);
            } catch (const std::exception& error) {
                updates_detail::updateFail(merge->promise, error);
            }
        });
        return;
    }
    // A plaintext row that is not marked edited leaves the stored body alone, even if its content
    // differs.
    if (!updates_detail::updateFlag(row.value(QStringLiteral("is_edited")))) return mergeRetryDecryption(merge);
    const QString content = updates_detail::updateText(row, "content");
    const QString localText = local.content.value_or(QString());
    // With a stored "hello", an edited row whose content and encrypted_content are both empty is
    // ignored and "hello" stays. If the stored text is empty too, nothing can be lost, so the row
    // goes on and its edited flag can still be written.
    if (content.isEmpty() && updates_detail::updateText(row, "encrypted_content").isEmpty() && !localText.isEmpty()) {
        Logger::info(QStringLiteral("🔄 SYNC MERGE: ignoring empty edit of %1 — the server row was wiped").arg(local.id));
        return mergeRetryDecryption(merge);
    }
    const ChatMessage::EditMetadata edit = ChatMessage::editMetadataFromServerMap(row.toVariantMap());
    if (content == localText && edit.isEdited == local.isEdited) return mergeRetryDecryption(merge);
    whenDone(MessagePatches(database_).updateMessageAfterPlaintextEditFromServer(local.id, content, edit.isEdited, edit.editedAt),
             this, [this, merge](QFuture<void> written) {
                 try {
                     written.waitForFinished();
                     // Set only after the write has succeeded, so the last stage notifies for it
                     // and does not try to decrypt over the new body.
                     merge->changed = true;
                     mergeRetryDecryption(merge);
                 } catch (const std::exception& error) {
                     updates_detail::updateFail(merge->promise, error);
                 }
             });
}

// Last stage: tries once more to open a message that is still locked, then settles the merge. It
// works from the copy of the message read before the merge, so changed is its only sign that an
// earlier stage has written something.
void MessageUpdates::mergeRetryDecryption(const std::shared_ptr<Merge>& merge)
{
    const Message& local = merge->local;
    const auto finish = [this, merge] {
        // Notifies once for the whole merge, however many stages wrote something.
        if (merge->changed) {
            notifyChanged();
            Logger::info(QStringLiteral("🔄 SYNC MERGE: updated message ") + merge->local.id);
        }
        updates_detail::updateGive(merge->promise, merge->changed);
    };
    const QString content = local.content.value_or(QString());
    // One waiting for its keys is the receive path's, which delivers it once it opens.
    const bool waitsForKeys = local.encryptionError == std::optional(DatabaseService::kWaitsForKeys);
    // A refresh above may already have unlocked it.
    if (merge->changed || !local.isEncrypted || local.type == QLatin1String("reaction") ||
        merge->kind == QLatin1String("foreign") ||
        (!content.isEmpty() && content != updates_detail::kUpdateLocked) || waitsForKeys)
        return finish();
    // Reached only by an encrypted message from the right origin that no earlier stage changed,
    // whose body is empty or the lock notice and which is not waiting for keys. A body such as
    // "hello" has already been opened and is not decrypted again.
    whenDone(_decryptTextFromServerMessageRow(merge->row), this, [this, merge, finish](QFuture<CryptoOutcome<QString>> read) {
        try {
            const CryptoOutcome<QString> opened = read.result();
            const std::optional<QString>& text = opened.value;
            // Refused by its sender, but not tried here yet with keys that read: it waits for them.
            const bool refused = !updates_detail::updateReadable(text) && IncomingMessageRow::refusedIn(merge->row);
            // A refused text that is left for its keys falls through to the plain finish below, so
            // the stored copy stays locked for a later try.
            if (refused && !leftForKeys(merge->row, merge->local, opened))
                return markNotLoadable(merge->row, merge->local, [merge, finish](bool marked) {
                    // markNotLoadable passes false when it declines or its write fails; the merge
                    // then reports only what it had changed before.
                    merge->changed = merge->changed || marked;
                    finish();
                });
            // Readable excludes empty text and anything starting with the lock sign, so a lock
            // notice is not saved as the message's decrypted text.
            if (!updates_detail::updateReadable(text)) return finish();
            whenDone(MessagePatches(database_).updateMessagePlaintextAfterDecryption(merge->local.id, *text), this,
                     [merge, finish](QFuture<void> written) {
                         written.waitForFinished();
                         merge->changed = true;
                         finish();
                     });
        } catch (const std::exception& error) {
            updates_detail::updateFail(merge->promise, error);
        }
    });
}

// Accepts the reactions either as a JSON object or as a string holding one. Any other value, a
// missing key included, gives an empty map, which the merge takes as no news and not as an order
// to clear.
ReactionMap MessageUpdates::_parseReactionsMapFromServer(const QJsonValue& value)
{
    QJsonObject object;
    if (value.isObject()) {
        object = value.toObject();
    } else if (value.isString() && !value.toString().isEmpty() && value.toString() != QLatin1String("{}")) {
        const QJsonDocument decoded = QJsonDocument::fromJson(value.toString().toUtf8());
        if (!decoded.isObject()) return {};
        object = decoded.object();
    } else {
        return {};
    }
    ReactionMap map;
    for (auto it = object.begin(); it != object.end(); ++it) {
        QStringList users;
        // A value that is not an array yields no users, but its key is kept. Ids that are not
        // strings are turned into text: {"👍": ["a", 7]} becomes 👍 with "a" and "7".
        for (const QJsonValue& user : it.value().toArray())
            users << (user.isString() ? user.toString() : user.toVariant().toString());
        map.emplace_back(it.key(), users);
    }
    return map;
}

// Reads the stored column with the same rules as the server's value, so the two maps can be
// compared. Unlike there, text that is no JSON object is logged as an error before it counts as no
// reactions.
ReactionMap MessageUpdates::_parseReactions(const QString& text)
{
    if (text.isEmpty() || text == QLatin1String("{}")) return {};
    const QJsonDocument decoded = QJsonDocument::fromJson(text.toUtf8());
    if (!decoded.isObject()) {
        Logger::error(QStringLiteral("❌ Error parsing reactions: not a JSON object"));
        return {};
    }
    return _parseReactionsMapFromServer(decoded.object());
}

// Order matters neither among the emoji nor among their users: 👍 by a, b equals 👍 by b, a. It
// keeps a mere reordering by the server from causing a write and a notification.
bool MessageUpdates::_reactionMapsEqual(const ReactionMap& a, const ReactionMap& b)
{
    if (a.size() != b.size()) return false;
    // Looking up a's keys in b is enough: the sizes are equal and keys parsed from a JSON object
    // do not repeat, so b cannot hold an extra one.
    for (const auto& [emoji, users] : a) {
        const auto other = std::find_if(b.begin(), b.end(), [&](const auto& entry) { return entry.first == emoji; });
        if (other == b.end() || other->second.size() != users.size()) return false;
        const QSet<QString> left(users.begin(), users.end());
        const QSet<QString> right(other->second.begin(), other->second.end());
        if (left != right) return false;
    }
    return true;
}

}  // namespace orvo::chat
