/*
 * Stores chat messages in the local database, keeps the chat row's preview and unread count in
 * step with them, and answers queries for messages whose status or decryption is unfinished. An
 * incoming message is turned into a row on the caller's side, waits in inTurn for the names its
 * preview needs, and is then written by store in one transaction; an own text goes through
 * outgoingTextRow and storeOutgoingText instead. Work on the tables runs as tasks given to
 * database_.run, so results arrive through futures. Later status changes pass statusMayReplace,
 * and the placeholder text together with the encryption_error marker tells which messages still
 * wait for keys.
 */
#include "chat/services/database_service.h"

#include "chat/database/chat_queries.h"
#include "chat/database/message_preview.h"
#include "chat/database/message_queries.h"
#include "chat/database/chat_time_text.h"
#include "chat/services/message_preview_texts.h"
#include "chat/services/message_status.h"
#include "chat/services/membership_backend.h"
#include "chat/services/message_sequence.h"
#include "chat/utils/logger.h"

#include "base/sqlite/sql_error.h"
#include "base/sqlite/transaction.h"

#include <QSettings>
#include <QUrl>

#include <sqlite3.h>

namespace orvo::chat {

namespace {

// The object's name in the media bucket of a public address, or empty.
QString mediaObjectOf(const QString& address)
{
    // Local file paths end here, and so does the empty string rowOf passes for a message without
    // media.
    if (!address.startsWith(QLatin1String("http"))) return {};
    static const QString kMarker = QStringLiteral("/storage/v1/object/public/media_files/");
    // Taking only the path drops any query string, and full decoding gives the object's plain
    // name: a path ending in "/public/media_files/u1/a%20b.jpg?t=5" yields "u1/a b.jpg".
    const QString path = QUrl(address).path(QUrl::FullyDecoded);
    const qsizetype at = path.indexOf(kMarker);
    return at < 0 ? QString() : path.mid(at + kMarker.size());
}

// Missing metadata, a missing key and a null value all give nullopt, so rowOf leaves the column
// unset. An empty string under the key still counts as a value.
std::optional<QString> metadataText(const ChatMessage& message, const char* key)
{
    if (!message.encryptionMetadata) return std::nullopt;
    const QVariant value = message.encryptionMetadata->value(QLatin1String(key));
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toString();
}

}  // namespace

// Needs SQLite's extended code, since the plain constraint code would also cover NOT NULL or
// foreign key failures, which must not pass for "already stored". A clash on a unique column other
// than the primary key counts as a duplicate too.
bool DatabaseService::isDuplicate(const std::exception& error)
{
    if (const auto* sqlError = dynamic_cast<const sql::SqlError*>(&error)) {
        return sqlError->extendedCode() == SQLITE_CONSTRAINT_PRIMARYKEY ||
               sqlError->extendedCode() == SQLITE_CONSTRAINT_UNIQUE;
    }
    return false;
}

// Members are initialised in the order the class declares them, not the order written here.
// context_ must therefore stay declared before membership_ and conversations_, which take its raw
// pointer. preferences may be null; getNextSequenceNumber then opens the default settings.
DatabaseService::DatabaseService(ChatDatabase& database, ActiveChat activeChat, QSettings* preferences)
    : database_(database),
      activeChat_(std::move(activeChat)),
      preferences_(preferences),
      context_(std::make_unique<QObject>()),
      membership_(std::make_unique<ConversationMembership>(*this, context_.get())),
      conversations_(std::make_unique<ConversationRequests>(*this, context_.get())),
      reactions_(std::make_shared<MessageReactions>(database, preferences)),
      deletion_(database)
{
}

// Defined here because destroying the unique_ptr members needs their complete types.
DatabaseService::~DatabaseService() = default;

// Another call destroys the previous MembershipBackend, so a reference to it must not be kept
// across calls.
void DatabaseService::attachBackend(backend::BackendSession& session, backend::RestClient& rest)
{
    backend_ = std::make_unique<MembershipBackend>(session, rest);
}

// Numbers rows made on this device: outgoing texts and local call messages. Received messages take
// their number from createdAt instead. Without injected preferences the counter lives in the
// application's default QSettings.
qint64 DatabaseService::getNextSequenceNumber()
{
    if (preferences_) return MessageSequence::next(*preferences_);
    QSettings preferences;
    return MessageSequence::next(preferences);
}

std::optional<QString> DatabaseService::_extractEncryptionIv(const ChatMessage& message)
{
    return metadataText(message, "iv");
}

std::optional<QString> DatabaseService::_extractEncryptionAuthTag(const ChatMessage& message)
{
    return metadataText(message, "authTag");
}

// Builds the row without touching the database, so it can run before the task is queued. Optional
// fields without a value stay unset in the companion. A message without a status is stored as
// "delivered", and one without reactions gets an empty JSON object.
MessagesCompanion DatabaseService::rowOf(const ChatMessage& m, qint64 sequenceNumber,
                                         const std::optional<sql::DateTime>& serverTime)
{
    MessagesCompanion row =
        MessagesCompanion::insert(m.id, m.conversationId, m.senderId, m.messageType.name(),
                                  m.status.value_or(QStringLiteral("delivered")),
                                  m.reactions.value_or(QStringLiteral("{}")),
                                  MessagePreviewTexts::mentionsJsonFromContent(m.content), QStringLiteral("[]"));
    row.content = std::optional<QString>(m.content);
    if (m.mediaPath) row.mediaPath = m.mediaPath;
    // The object the server row names, kept as an own send keeps it: a re-seal
    // from this device then overwrites the object the recipients have.
    if (const QString object = mediaObjectOf(m.mediaPath.value_or(QString())); !object.isEmpty())
        row.remoteMediaPath = std::optional(object);
    if (m.originalFilename) row.originalFilename = m.originalFilename;
    if (m.mediaSize) row.mediaSize = m.mediaSize;
    if (m.mediaDuration) row.mediaDuration = m.mediaDuration;
    if (m.waveformData) row.waveformData = m.waveformData;
    if (m.thumbnailPath) row.videoThumbnailPath = m.thumbnailPath;
    if (m.videoDimensions) row.videoDimensions = m.videoDimensions;
    if (m.replyToMessageId) row.replyToMessageId = m.replyToMessageId;
    // A longer decrypted reply preview would refuse the whole message.
    if (m.replyPreview) row.replyPreview = MessagePreview::cut(m.replyPreview, MessagePreview::replyLimit);
    row.isForwarded = m.isForwarded;
    row.forwardCount = m.forwardCount;
    // An empty forwardedFrom is treated like a missing one, so the column does not get an empty
    // name.
    if (m.forwardedFrom && !m.forwardedFrom->isEmpty()) row.forwardedFrom = m.forwardedFrom;
    row.isEdited = m.isEdited;
    if (m.editedAt) row.editedAt = m.editedAt;
    row.isAnnouncement = m.isAnnouncement;
    // Derived from the type, so the flag and the stored type name cannot disagree.
    row.isSystemMessage = m.messageType == MessageType::system;
    if (m.systemMessageType) row.systemMessageType = m.systemMessageType;
    // State that belongs to this device or comes later: a newly stored message starts undeleted
    // and unstarred, whatever the incoming message says.
    row.isDeleted = false;
    row.deletedForEveryone = false;
    row.isStarred = false;
    row.createdAt = m.createdAt;
    row.updatedAt = m.updatedAt;
    // Assigned even when there is no server time, unlike the guarded fields around it.
    row.serverTimestamp = serverTime;
    row.sequenceNumber = sequenceNumber;
    row.isEncrypted = m.isEncrypted;
    if (m.encryptedContent) row.encryptedContent = m.encryptedContent;
    if (const auto iv = _extractEncryptionIv(m)) row.iv = iv;
    if (const auto tag = _extractEncryptionAuthTag(m)) row.authTag = tag;
    if (m.downloadStatus) row.downloadStatus = std::optional<QString>(downloadStatusName(*m.downloadStatus));
    if (m.downloadProgress) row.downloadProgress = m.downloadProgress;
    if (m.downloadStartedAt) row.downloadStartedAt = m.downloadStartedAt;
    return row;
}

// Only writes log lines; the insert goes on whatever is found here. Both insert paths call it
// before queuing, so it also logs for messages that turn out to be duplicates.
void DatabaseService::logBeforeInsert(const ChatMessage& m)
{
    if (m.messageType == MessageType::document) {
        Logger::info(QStringLiteral("insertMessage: Starting insert for DOCUMENT message ") + m.id);
    }
    const char* label = m.messageType == MessageType::voice ? "PHASE 6.1: Voice"
                        : m.messageType == MessageType::image ? "PHASE 6.5: Image"
                        : m.messageType == MessageType::video ? "PHASE 6.5: Video"
                                                              : nullptr;
    // Only voice, image and video messages whose media is still a remote address go on; for those
    // a download status is expected.
    if (!label || !m.mediaPath || !m.mediaPath->startsWith(QLatin1String("http"))) return;
    if (m.downloadStatus) {
        Logger::info(QStringLiteral("%1 message using background download system: %2").arg(QLatin1String(label), m.id));
    } else {
        Logger::warning(QStringLiteral("%1 message without downloadStatus (unexpected): %2").arg(QLatin1String(label), m.id));
        Logger::warning(QStringLiteral("This message may be from old system - keeping remote URL"));
    }
}

// Chooses the names for a system sentence in order: those resolved before the insert, else those
// found in the local database, else none. It reads the database, so it belongs inside a database
// task. The announcement prefix goes on before the cut, so it counts towards the length limit.
QString DatabaseService::chatPreviewOn(ChatDatabaseBase& db, const Insert& insert, const std::optional<QString>& currentUserId)
{
    const ChatMessage& m = insert.message;
    const MessagePreviewTexts::Names names =
        insert.names ? *insert.names
        : m.messageType == MessageType::system ? localSentenceNamesOn(db, m.content)
                                               : MessagePreviewTexts::Names();
    QString preview = MessagePreviewTexts::previewText(m.messageType.name(), m.content, currentUserId, names);
    if (m.isAnnouncement) preview = MessagePreviewTexts::announcementPrefixed(preview);
    // A long group sentence would refuse the whole message.
    return MessagePreview::forChat(preview);
}

void DatabaseService::writeChatPreviewOn(ChatDatabaseBase& db, const ChatMessage& m, const QString& preview)
{
    // A system message is written to the chat row without a sender, so its preview is not
    // attributed to the user who caused it.
    const bool system = m.messageType == MessageType::system;
    ChatQueries::writeLastMessage(db, m.conversationId, m.id, preview, system ? std::nullopt : std::optional(m.senderId),
                                  m.createdAt);
}

// Writes the message, the chat's preview and its unread state together, so a failure in one step
// never reaches the commit. The message insert must stay first: a message delivered twice throws
// there, before the preview is rewritten or the unread count raised a second time.
void DatabaseService::store(ChatDatabaseBase& db, const Insert& insert)
{
    const ChatMessage& m = insert.message;
    // Everything read before the transaction, so it holds only the three writes.
    const std::optional<User> currentUser =
        db.users().selectOne(QStringLiteral("WHERE \"is_current_user\" = 1 LIMIT 1"));
    const std::optional<QString> currentUserId = currentUser ? std::optional(currentUser->id) : std::nullopt;
    // Without a current-user row this is false, and the message is handled as one from somebody
    // else.
    const bool own = currentUserId && *currentUserId == m.senderId;
    const QString preview = chatPreviewOn(db, insert, currentUserId);

    sql::Transaction tx(db.connection());
    db.messages().insert(insert.row);
    writeChatPreviewOn(db, m, preview);
    if (own) {
        Logger::info(QStringLiteral("UNREAD DEBUG: Message from current user - no unread count change"));
    } else {
        // activeChatId was captured when the insert was requested, not when this task runs. An
        // empty optional equals no conversation id, so with no chat open the count goes up.
        const bool inChat = insert.activeChatId == m.conversationId;
        Logger::info(QStringLiteral("Incoming message from other user - checking if should increment unread count"));
        Logger::info(QStringLiteral("UNREAD DEBUG: currentActiveChatId=%1, messageConversationId=%2, isUserInThisChat=%3")
                         .arg(insert.activeChatId.value_or(QStringLiteral("null")), m.conversationId,
                              inChat ? QStringLiteral("true") : QStringLiteral("false")));
        if (inChat) {
            Logger::info(QStringLiteral("User is CURRENTLY in chat %1 - NOT incrementing unread count").arg(m.conversationId));
            // Done in the same transaction as the insert, so the new message and the cleared
            // unread state become visible together.
            ChatQueries::markReadOn(db, m.conversationId);
            Logger::info(QStringLiteral("Chat marked as read since user is actively viewing"));
        } else {
            Logger::info(QStringLiteral("INCREMENTING unread count for chat %1 - user NOT in this chat").arg(m.conversationId));
            ChatQueries::incrementUnreadOn(db, m.conversationId);
            Logger::info(QStringLiteral("Unread count incremented successfully"));
        }
    }
    tx.commit();
    Logger::info(QStringLiteral("Message inserted with proper chat updates: ") + m.id);
    if (m.messageType == MessageType::document) {
        Logger::info(QStringLiteral("insertMessage: DOCUMENT message successfully saved to database: ") + m.id);
    }
}

// Prepares the row and the active chat at once, then lets inTurn supply the sentence names before
// the database task is queued. A message id that is already stored makes the future fail;
// insertMessageIfNew is the variant that accepts repeats.
QFuture<void> DatabaseService::insertMessage(const ChatMessage& message, const std::optional<sql::DateTime>& serverTime)
{
    logBeforeInsert(message);
    // A received message sorts by the server's creation time (then by id), so
    // every device shows one order; the local counter numbers only own sends,
    // by their send time in the same unit, until the server's copy arrives.
    const qint64 sequenceNumber = message.createdAt.toMSecsSinceEpoch();
    // activeChat_ is an optional callback and is asked here, on the caller's side, because the
    // database task only sees the copied answer.
    Insert insert{message, rowOf(message, sequenceNumber, serverTime), activeChat_ ? activeChat_() : std::nullopt, {}};
    // When no names come for this id, insert.names stays unset and chatPreviewOn falls back to its
    // own lookup. The lambda moves insert out, so it can serve only one run.
    return inTurn({message}, [this, insert = std::move(insert)](const SentenceNames& names) mutable {
        if (names.contains(insert.message.id)) insert.names = names.value(insert.message.id);
        return database_.run([insert = std::move(insert)](ChatDatabaseBase& db) { insertOn(db, insert); });
    });
}

// Logs and rethrows the same exception, so insertNewOn can still read its SQLite code. A duplicate
// therefore also leaves these error lines before insertNewOn accepts it.
void DatabaseService::insertOn(ChatDatabaseBase& db, const Insert& insert)
{
    try {
        store(db, insert);
    } catch (const std::exception& error) {
        Logger::error(QStringLiteral("insertMessage: FATAL ERROR inserting message %1: %2")
                          .arg(insert.message.id, QString::fromUtf8(error.what())));
        Logger::error(QStringLiteral("insertMessage: Message type: ") + insert.message.messageType.name());
        throw;
    }
}

// Drops the stored-or-not answer. A failure skips the continuation and passes on to the returned
// future, so errors other than duplicates still reach the caller.
QFuture<void> DatabaseService::insertMessageIfNotExists(const ChatMessage& message,
                                                        const std::optional<sql::DateTime>& serverTime)
{
    return insertMessageIfNew(message, serverTime).then(QtFuture::Launch::Sync, [](bool) {});
}

// Tries the insert and reads the outcome from the exception instead of looking the id up first, so
// the database's own constraint decides even if another writer stored the message meanwhile.
// Returns false for a duplicate and rethrows anything else.
bool DatabaseService::insertNewOn(ChatDatabaseBase& db, const Insert& insert, MessageReactions& reactions)
{
    bool stored = true;
    try {
        insertOn(db, insert);
    } catch (const std::exception& error) {
        // Known by SQLite's constraint code, not by the wording of its message.
        if (!isDuplicate(error)) {
            Logger::error(QStringLiteral("IDEMPOTENT: Unexpected error inserting message %1: %2")
                              .arg(insert.message.id, QString::fromUtf8(error.what())));
            Logger::error(QStringLiteral("IDEMPOTENT: Message type: ") + insert.message.messageType.name());
            throw;
        }
        Logger::info(QStringLiteral("IDEMPOTENT: Message %1... already exists, skipping insert").arg(insert.message.id.left(8)));
        stored = false;
    }
    // Reactions that came before their message apply once it is stored.
    reactions.applyPendingReactionsOn(db, insert.message.id);
    return stored;
}

// Gives true when this call stored the message and false when it was already there, so a caller
// can act once per message.
QFuture<bool> DatabaseService::insertMessageIfNew(const ChatMessage& message,
                                                  const std::optional<sql::DateTime>& serverTime)
{
    logBeforeInsert(message);
    const qint64 sequenceNumber = message.createdAt.toMSecsSinceEpoch();
    Insert insert{message, rowOf(message, sequenceNumber, serverTime), activeChat_ ? activeChat_() : std::nullopt, {}};
    return inTurn({message}, [this, insert = std::move(insert)](const SentenceNames& names) mutable {
        if (names.contains(insert.message.id)) insert.names = names.value(insert.message.id);
        // The task shares ownership of the reactions object, which keeps it alive until the task
        // has run, and it does not use this service.
        return database_.run([insert = std::move(insert), reactions = reactions_](ChatDatabaseBase& db) {
            return insertNewOn(db, insert, *reactions);
        });
    });
}

// Stored as message content and compared for exact equality by the key and retry queries and by
// holdForKeys. If the text changed, rows holding the old one would no longer match.
const QString DatabaseService::encryptedPlaceholder = QStringLiteral("\U0001F510 Message encrypted - refresh keys needed");

namespace {

int statusRank(const QString& status)
{
    return MessageStatus::rank(StatusOrder::messageStore, status);
}

// Date-times are compared as instants: the stored texts come in several forms.
const QString kNewestFirst = QStringLiteral(" ORDER BY julianday(\"created_at\") DESC, \"created_at\" DESC");

// Runs a read and turns a failure into a logged line and an empty Result. Callers cannot tell
// "none found" from "query failed", so an empty answer must not be taken as proof that nothing is
// there.
template <typename Result, typename Work>
QFuture<Result> readOrLog(ChatDatabase& database, QString failureLine, Work work)
{
    return database.run([failureLine = std::move(failureLine), work = std::move(work)](ChatDatabaseBase& db) {
        try {
            return work(db);
        } catch (const std::exception& error) {
            Logger::error(failureLine + QString::fromUtf8(error.what()));
            return Result();
        }
    });
}

}  // namespace

// Decides whether a new status may overwrite the stored one; the special cases must come before
// the rank comparison, and their order matters. With "decryption_failed" stored, "sending" and
// "sent" are accepted, "decryption_failed" itself is accepted, and "delivered" is stopped by the
// last check. A failed send may go back to "sending" for another try.
bool DatabaseService::statusMayReplace(const QString& current, const QString& status)
{
    const auto is = [](const QString& text, const char* name) { return text == QLatin1String(name); };
    if (is(status, "failed") && (is(current, "sending") || is(current, "pending"))) return true;
    if (is(status, "sending") && (is(current, "failed") || is(current, "decryption_failed"))) return true;
    if (is(status, "sent") && is(current, "decryption_failed")) return true;
    if (is(status, "decryption_failed")) return true;
    if (is(current, "decryption_failed")) return false;
    // Strictly greater, so a repeated or late lower status changes nothing: "delivered" on a
    // "delivered" row is refused and the time stored first stays.
    return statusRank(status) > statusRank(current);
}

// Reads the row and writes the status in one transaction, so the rule is judged against the row
// being changed. An unknown message or a refused status finishes the future normally without a
// write, and the caller is not told.
QFuture<void> DatabaseService::updateMessageStatus(const QString& messageId, const QString& status,
                                                   const std::optional<sql::DateTime>& timestamp)
{
    std::optional<sql::DateTime> time = timestamp;
    // Only these two statuses get the current time when the caller has none; others are passed on
    // without one.
    if (!time && (status == QLatin1String("delivered") || status == QLatin1String("read"))) {
        time = sql::DateTime::currentDateTime().toUtc();
    }
    return database_.run([messageId, status, time](ChatDatabaseBase& db) {
        sql::Transaction tx(db.connection());
        const std::optional<Message> row = db.messages().findByKey(messageId);
        if (!row || !statusMayReplace(row->status, status)) return;
        MessageQueries::writeStatus(db, messageId, status, time);
        tx.commit();
    });
}

QFuture<std::optional<Message>> DatabaseService::getMessageById(const QString& messageId)
{
    return MessageQueries(database_).getMessageById(messageId);
}

QFuture<std::vector<Message>> DatabaseService::getMessagesForChat(const QString& conversationId, int limit)
{
    return MessageQueries(database_).getMessagesForChat(conversationId, limit);
}

// Rows already marked as read are left out, since they have no further delivery step to wait for.
// Newest come first.
QFuture<std::vector<Message>> DatabaseService::getSentMessagesNeedingStatusUpdate(const QString& userId)
{
    return readOrLog<std::vector<Message>>(
        database_, QStringLiteral("Error querying sent messages needing status update: "), [userId](ChatDatabaseBase& db) {
            auto rows = db.messages().select(
                QStringLiteral("WHERE \"sender_id\" = ? AND \"status\" IN ('sent', 'delivered')") + kNewestFirst, {userId});
            Logger::info(QStringLiteral("LOCAL: Found %1 sent messages needing status update").arg(rows.size()));
            return rows;
        });
}

QFuture<QStringList> DatabaseService::getRecentReceivedTextMessageIds(const QString& userId)
{
    // 259,200,000,000 microseconds are 259,200 seconds, or 3 days of 86,400 seconds. The bound
    // goes through julianday like the stored times, so differing text forms still compare as
    // instants. The query returns at most the 300 newest ids.
    const QString since = ChatTimeText::write(
        sql::DateTime::fromMicrosSinceEpoch(sql::DateTime::currentDateTime().toMicrosSinceEpoch() - 259'200'000'000LL, true));
    return readOrLog<QStringList>(
        database_, QStringLiteral("Error querying recent received text message ids: "), [userId, since](ChatDatabaseBase& db) {
            QStringList ids;
            const auto rows = db.connection().query(
                "SELECT \"id\" FROM \"messages\" WHERE \"type\" = 'text' AND \"is_deleted\" = 0 AND \"sender_id\" != ? "
                "AND julianday(\"created_at\") > julianday(?) ORDER BY julianday(\"created_at\") DESC, \"created_at\" DESC "
                "LIMIT 300",
                {userId, since});
            for (const auto& row : rows) ids << row.find(QStringLiteral("id"))->text();
            return ids;
        });
}

// Maps message id to ciphertext for received texts that failed to decrypt and still show nothing
// readable. A row without stored ciphertext is included with an empty string, so callers must
// expect empty values. The hash keeps no order.
QFuture<QHash<QString, QString>> DatabaseService::getLockedReceivedTextCiphers(const QString& userId)
{
    return readOrLog<QHash<QString, QString>>(
        database_, QStringLiteral("Error querying locked received texts: "), [userId](ChatDatabaseBase& db) {
            QHash<QString, QString> ciphers;
            for (const Message& m : db.messages().select(
                     QStringLiteral("WHERE \"type\" = 'text' AND \"is_deleted\" = 0 AND \"is_encrypted\" = 1 AND \"sender_id\" != ? "
                                    "AND \"status\" = 'decryption_failed' AND (\"content\" IS NULL OR \"content\" = '' OR \"content\" = ?)"),
                     {userId, encryptedPlaceholder}))
                ciphers.insert(m.id, m.encryptedContent.value_or(QString()));
            return ciphers;
        });
}

// Marker kept in the encryption_error column: holdForKeys sets it, stopWaitingForKeys removes it
// and getReceivedWaitingForKeys selects by it. It is persisted, so a changed value would orphan
// rows already marked.
const QString DatabaseService::kWaitsForKeys = QStringLiteral("keys_unreadable");

// Marks a message as waiting for keys, and returns true only if it did.
QFuture<bool> DatabaseService::holdForKeys(const QString& messageId)
{
    return database_.run([messageId](ChatDatabaseBase& db) {
        sql::Transaction tx(db.connection());
        const std::optional<Message> row = db.messages().findByKey(messageId);
        // The content is checked inside the transaction: if the message is gone, or its
        // placeholder was replaced by real text meanwhile, it must not be marked as undecryptable
        // again.
        if (!row || row->content != std::optional(encryptedPlaceholder)) return false;
        // The status has to be in place along with the marker, because getReceivedWaitingForKeys
        // asks for both.
        if (row->status != MessageStatus::decryptionFailed)
            MessageQueries::writeStatus(db, messageId, MessageStatus::decryptionFailed, std::nullopt);
        MessagesCompanion change;
        change.encryptionError = std::optional(kWaitsForKeys);
        db.messages().update(change, QStringLiteral("\"id\" = ?"), {messageId});
        tx.commit();
        return true;
    });
}

// Matches on the marker as well as the id, so a different error recorded for the message is kept.
// A message that is not waiting is left as it is.
QFuture<void> DatabaseService::stopWaitingForKeys(const QString& messageId)
{
    return database_.run([messageId](ChatDatabaseBase& db) {
        MessagesCompanion change;
        // An explicitly assigned empty optional clears the column; a field left unassigned would
        // not be part of the change.
        change.encryptionError = std::optional<QString>();
        db.messages().update(change, QStringLiteral("\"id\" = ? AND \"encryption_error\" = ?"), {messageId, kWaitsForKeys});
    });
}

// Lists waiting messages oldest first, so a retry can go through them in the order they were
// written. The placeholder and status are tested besides the marker, so a message that became
// readable drops out even if its marker was never cleared.
QFuture<QStringList> DatabaseService::getReceivedWaitingForKeys(const QString& userId)
{
    return readOrLog<QStringList>(
        database_, QStringLiteral("Error querying messages waiting for keys: "), [userId](ChatDatabaseBase& db) {
            QStringList ids;
            const auto rows = db.connection().query(
                "SELECT \"id\" FROM \"messages\" WHERE \"encryption_error\" = ? AND \"status\" = 'decryption_failed' "
                "AND \"content\" = ? AND \"is_deleted\" = 0 AND \"sender_id\" != ? "
                "ORDER BY julianday(\"created_at\"), \"created_at\"",
                {kWaitsForKeys, encryptedPlaceholder, userId});
            for (const auto& row : rows) ids << row.find(QStringLiteral("id"))->text();
            return ids;
        });
}

// Finds encrypted messages of one conversation that have no readable content, at most the 40
// newest. Unlike the key queries above, it does not look at sender, status or marker, so own
// messages and never-tried ones are included. Reactions are left out.
QFuture<std::vector<Message>> DatabaseService::findStaleEncryptedMessagesForRetry(const QString& conversationId)
{
    return readOrLog<std::vector<Message>>(
        database_, QStringLiteral("findStaleEncryptedMessagesForRetry: "), [conversationId](ChatDatabaseBase& db) {
            return db.messages().select(
                QStringLiteral("WHERE \"conversation_id\" = ? AND \"is_encrypted\" = 1 AND \"is_deleted\" = 0 AND "
                               "\"type\" != 'reaction' AND (\"content\" IS NULL OR \"content\" = '' OR \"content\" = ?)") +
                    kNewestFirst + QStringLiteral(" LIMIT 40"),
                {conversationId, encryptedPlaceholder});
        });
}

// Names only the messages table as its source, because the query reads nothing else; a query
// joined with another table would have to list that one too. Deleted messages disappear from the
// list even if their star is still set.
ChatWatch DatabaseService::watchStarredMessages(const QString& conversationId, QObject* context,
                                                std::function<void(const std::vector<Message>&)> onList)
{
    return database_.watch(
        {QStringLiteral("messages")},
        [conversationId](ChatDatabaseBase& db) {
            return db.messages().select(
                QStringLiteral("WHERE \"conversation_id\" = ? AND \"is_starred\" = 1 AND \"is_deleted\" = 0 "
                               "ORDER BY julianday(\"created_at\"), \"created_at\""),
                {conversationId});
        },
        context, std::move(onList));
}

QFuture<void> DatabaseService::setMessageStarred(const QString& messageId, bool starred)
{
    // The task receives only a ChatDatabaseBase, while the notification is sent through
    // ChatDatabase, hence the extra pointer. It must stay valid until the task has run.
    ChatDatabase* database = &database_;
    return database_.run([messageId, starred, database](ChatDatabaseBase& db) {
        MessagesCompanion change;
        change.isStarred = starred;
        change.updatedAt = sql::DateTime::currentDateTime();
        (void)db.messages().update(change, QStringLiteral("\"id\" = ?"), {messageId});
        // Comes after the update, so a watcher that reads again, such as the starred list, finds
        // the new flag.
        database->notifyTablesChanged();
    });
}

// A failed write is logged and swallowed, so the future finishes normally either way;
// setMessageStarred lets the error through instead.
QFuture<void> DatabaseService::setMessageAnnouncementFlag(const QString& messageId, bool announcement)
{
    return database_.run([messageId, announcement](ChatDatabaseBase& db) {
        try {
            MessagesCompanion change;
            change.isAnnouncement = announcement;
            change.updatedAt = sql::DateTime::currentDateTime();
            (void)db.messages().update(change, QStringLiteral("\"id\" = ?"), {messageId});
        } catch (const std::exception& error) {
            Logger::error(QStringLiteral("\u274C setMessageAnnouncementFlag: ") + QString::fromUtf8(error.what()));
        }
    });
}

// The row is built while the capture is evaluated, before the task is queued. Creation time and
// sequence number therefore follow the order of the calls, not the moment the database gets to
// them.
QFuture<Message> DatabaseService::sendTextMessage(const QString& conversationId, const QString& content,
                                                  const QString& senderId, const QString& typeName,
                                                  const QString& messageId, const OutgoingMessageExtras& extras)
{
    return database_.run([text = outgoingTextRow(conversationId, content, senderId, typeName, messageId, extras)](
                             ChatDatabaseBase& db) { return storeOutgoingText(db, text); });
}

// Prepares everything an own text needs, including the cut chat preview, so that storeOutgoingText
// has only database work left. One time is used for the message's created and updated columns and
// for the chat row.
DatabaseService::OutgoingTextRow DatabaseService::outgoingTextRow(const QString& conversationId, const QString& content,
                                                                  const QString& senderId, const QString& typeName,
                                                                  const QString& messageId,
                                                                  const OutgoingMessageExtras& extras)
{
    const sql::DateTime now = sql::DateTime::currentDateTime();
    // GIFs show a fixed label and contacts an icon with the contact's name, since their content is
    // not the text to display. Every other type name is previewed as plain text.
    QString preview = typeName == QLatin1String("gif")       ? MessagePreviewTexts::mediaTypeDisplayText(typeName)
                      : typeName == QLatin1String("contact") ? QStringLiteral("\U0001F464 ") +
                                                                   MessagePreviewTexts::contactPreviewName(content)
                                                             : MessagePreviewTexts::previewText(QStringLiteral("text"),
                                                                                                content, std::nullopt, {});
    // Starts as "sending", the same status storeOutgoingText puts on the chat row;
    // updateMessageStatus moves the message on from there.
    MessagesCompanion row = MessagesCompanion::insert(messageId, conversationId, senderId, typeName,
                                                      QStringLiteral("sending"), QStringLiteral("{}"),
                                                      MessagePreviewTexts::mentionsJsonFromContent(content),
                                                      QStringLiteral("[]"));
    row.content = std::optional<QString>(content);
    if (extras.replyToMessageId) row.replyToMessageId = extras.replyToMessageId;
    if (extras.replyPreview) row.replyPreview = extras.replyPreview;
    if (extras.replyMediaPath) row.replyMediaPath = extras.replyMediaPath;
    if (extras.replyMessageType) row.replyMessageType = extras.replyMessageType;
    row.isForwarded = extras.isForwarded;
    row.forwardCount = extras.forwardCount;
    if (extras.forwardedFrom) row.forwardedFrom = extras.forwardedFrom;
    // The loop takes pointers from one list, so the listed fields must share one type. isForwarded
    // is absent because the extras decide it.
    for (auto* flag : {&row.isAnnouncement, &row.isEdited, &row.isDeleted, &row.deletedForEveryone, &row.isStarred,
                       &row.isSystemMessage}) {
        *flag = false;
    }
    row.createdAt = now;
    row.updatedAt = now;
    row.sequenceNumber = getNextSequenceNumber();
    return {std::move(row), MessagePreview::forChat(preview), now};
}

// Inserts the message and updates the chat row in one transaction, then returns the stored row. A
// messageId already in use makes the insert throw, so the preview stays untouched and the caller's
// future fails.
Message DatabaseService::storeOutgoingText(ChatDatabaseBase& db, const OutgoingTextRow& text)
{
    const MessagesCompanion& row = text.row;
    const std::optional<User> currentUser = db.users().selectOne(QStringLiteral("WHERE \"is_current_user\" = 1 LIMIT 1"));
    const QString& sender = row.senderId.value();
    const QString& chatId = row.conversationId.value();
    sql::Transaction tx(db.connection());
    db.messages().insert(row);
    ChatQueries::writeLastMessage(db, chatId, row.id.value(), text.chatPreview, sender, text.time, QStringLiteral("sending"));
    // With no current user it cannot be told whether the sender is someone else, so the unread
    // count is left alone.
    if (!currentUser) {
        Logger::warning(QStringLiteral(
            "UNREAD: getCurrentUser() returned NULL - skipping unread increment to prevent false positive"));
    } else if (currentUser->id == sender) {
        Logger::debug(QStringLiteral("UNREAD: Skipped increment - message from current user (sender: %1)").arg(sender));
    } else {
        ChatQueries::incrementUnreadOn(db, chatId);
        Logger::debug(QStringLiteral("UNREAD: Incremented for message from other user (sender: %1, current: %2)")
                          .arg(sender, currentUser->id));
    }
    tx.commit();
    // Read back so the caller gets the message as the table holds it. The dereference relies on
    // the row having just been committed under this id.
    return *db.messages().findByKey(row.id.value());
}

// Uses the call id as the message id, so a call gets at most one such message. Gives nullopt when
// one is already stored and the new row otherwise. The chat's preview and unread count are not
// changed here.
QFuture<std::optional<Message>> DatabaseService::insertLocalCallSystemMessage(const QString& callId,
                                                                              const QString& conversationId,
                                                                              const QString& content,
                                                                              const QString& senderId)
{
    const sql::DateTime now = sql::DateTime::currentDateTime();
    MessagesCompanion row = MessagesCompanion::insert(callId, conversationId, senderId, QStringLiteral("system"),
                                                      QStringLiteral("sent"), QStringLiteral("{}"), QStringLiteral("[]"),
                                                      QStringLiteral("[]"));
    row.content = std::optional<QString>(content);
    row.isSystemMessage = true;
    row.systemMessageType = std::optional<QString>(QStringLiteral("call"));
    row.isForwarded = false;
    row.forwardCount = 0;
    for (auto* flag : {&row.isEdited, &row.isDeleted, &row.deletedForEveryone, &row.isStarred, &row.isEncrypted}) {
        *flag = false;
    }
    row.createdAt = now;
    row.updatedAt = now;
    row.sequenceNumber = getNextSequenceNumber();
    // Shared so the task can be copied without copying the row; const because the test and the
    // insert only read it.
    auto rowPtr = std::make_shared<const MessagesCompanion>(std::move(row));
    // The existence test and the insert run in one task on the worker, so two
    // calls through this instance cannot both pass the test.
    return database_.run([rowPtr](ChatDatabaseBase& db) -> std::optional<Message> {
        const QString& id = rowPtr->id.value();
        // The usual repeat ends here without an exception. The catch below still has to handle
        // duplicates, since a writer outside this worker can store the same id between this test
        // and the insert.
        if (db.messages().findByKey(id)) return std::nullopt;
        try {
            sql::Transaction tx(db.connection());
            db.messages().insert(*rowPtr);
            tx.commit();
        } catch (const std::exception& error) {
            if (isDuplicate(error)) return std::nullopt;  // another instance stored it meanwhile
            throw;
        }
        return db.messages().findByKey(id);
    });
}

}  // namespace orvo::chat
