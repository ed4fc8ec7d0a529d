/*
 * Takes an incoming message row through a chain of asynchronous steps until it is stored, shown
 * and acknowledged, or dropped. A shared Job carries the row and what each step found: lookup of a
 * stored copy, clear and membership checks, opening the text, side effects of system messages,
 * chat, sender profile, insert, notification, acknowledgement. A step either calls the next one or
 * leaves through finish or fail, which settle the job's promise and give its id back. Rows of an
 * open sync page use the lookups kept in batch_ and are parked instead of being stored one by one.
 */
#include "chat/services/incoming_message_handler.h"

#include "chat/database/chat_database.h"
#include "chat/database/chat_queries.h"
#include "chat/services/active_chat_manager.h"
#include "chat/services/clear_chat_tombstone.h"
#include "chat/services/database_service.h"
#include "chat/services/encryption_service.h"
#include "chat/services/group_sender_cache.h"
#include "chat/services/incoming_message_handler_parts.h"
#include "chat/services/media_auto_download_prefs.h"
#include "chat/services/message_preview_texts.h"
#include "chat/services/message_status_manager.h"
#include "chat/services/notification_texts.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPromise>
#include <QTimer>

#include <stdexcept>

namespace orvo::chat {

const QString IncomingMessageHandler::kLockedPlaceholder = DatabaseService::encryptedPlaceholder;
const QString IncomingMessageHandler::kReplyUnavailable = QStringLiteral("Reply preview unavailable");

namespace {

using incoming_parts::utf8Text;

std::optional<sql::DateTime> instantOf(const QString& text) { return IncomingMessageRow::instantOf(text); }

// A nickname of blanks counts as none: with nickname "  " and display name "Ann" the result is
// "Ann". "Unknown User" stands only for a missing row.
QString senderNameOf(const std::optional<User>& user)
{
    if (!user) return QStringLiteral("Unknown User");
    const QString nickname = user->nickname.value_or(QString()).trimmed();
    return nickname.isEmpty() ? user->displayName : nickname;
}

// Takes the first name that is not blank, in the order nickname, display name, user name. The
// result is empty when all three are blank, and the caller then leaves the user out.
QString mentionNameOf(const User& user)
{
    for (const QString& name : {user.nickname.value_or(QString()), user.displayName, user.username})
        if (!name.trimmed().isEmpty()) return name.trimmed();
    return {};
}

}  // namespace

// The database and the status manager are kept by reference and must outlive the handler.
IncomingMessageHandler::IncomingMessageHandler(ChatDatabase& database, MessageStatusManager& statuses, QString userId,
                                               IncomingMessagePorts ports, QObject* parent)
    : QObject(parent),
      database_(database),
      statuses_(statuses),
      userId_(std::move(userId)),
      ports_(std::move(ports)),
      store_(std::make_unique<DatabaseService>(database, [] { return ActiveChatManager::instance().currentChatId(); }))
{
    // Without a query port the store gets no profile reader.
    if (!ports_.query) return;
    // Group sentences name members this device never met from their profiles.
    store_->setProfilesRead([this](const backend::RestQuery& query) {
        // Shared because QPromise can only be moved, while the callback holding it must be
        // copyable.
        auto answer = std::make_shared<QPromise<QJsonValue>>();
        answer->start();
        // One attempt of at most five seconds.
        ports_.query(QStringLiteral("group_sentence_profiles"), query, 1, 5000, this,
                     [answer](const backend::QueryResult& result) {
                         if (result.success) answer->addResult(result.data);
                         else answer->setException(std::make_exception_ptr(std::runtime_error(result.error.toStdString())));
                         // Needed after the result and after the exception alike; without it
                         // whoever waits for the future would not be released.
                         answer->finish();
                     });
        return answer->future();
    });
}

IncomingMessageHandler::~IncomingMessageHandler() = default;

// Starts the job for one row. The future finishes when the row is settled, which includes rows
// that are skipped, dropped or doubled; it carries an error only for a row of the sync.
QFuture<void> IncomingMessageHandler::_handleIncomingMessage(const QJsonObject& row, bool fromSync)
{
    auto job = std::make_shared<Job>();
    job->json = row;
    job->fromSync = fromSync;
    job->promise->start();
    QFuture<void> future = job->promise->future();
    // A page of the sync logs its rows together.
    if (!fromSync || !batch_.open)
        Logger::info(fromSync ? utf8Text("📨 SYNC: Incoming message") : utf8Text("📨 REAL-TIME: Incoming message"));
    const QJsonValue id = row.value(QStringLiteral("id"));
    job->id = id.toString();
    // The same message can arrive live and through the sync at the same time. The second one ends
    // here at once and does not wait for the first. A row whose id is not a string is neither
    // checked nor entered in the set.
    if (id.isString() && _processingMessageIds.contains(job->id)) {
        Logger::info(QStringLiteral("🔄 DEDUP: Message %1 currently being processed, skipping").arg(job->id));
        job->promise->finish();
        return future;
    }
    if (id.isString()) {
        _processingMessageIds.insert(job->id);
        // Marks this job as the one that entered the id. finish removes the id only for such a
        // job, so a doubled row cannot free the id of the one still at work.
        job->held = true;
    }
    try {
        if (ports_.moduleInitialized && !ports_.moduleInitialized())
            throw std::logic_error("OrvoChat not initialized. Call OrvoChat.initialize() first.");
        // The end iterator stands for "not read yet": a live row, or a sync row the page did not
        // read beforehand, is parsed here. Parsing may throw, which ends the job through fail.
        const auto read = batch_.open && fromSync ? batch_.rows.constFind(job->id) : batch_.rows.constEnd();
        job->row = read != batch_.rows.constEnd() ? *read : IncomingMessageRow::read(row);
    } catch (const std::exception& error) {
        fail(job, QString::fromUtf8(error.what()));
        return future;
    }
    // The user's own messages are not taken in by this road, and without a signed-in user nothing
    // is.
    if (userId_.isEmpty() || job->row.senderId == userId_) {
        finish(job);
        return future;
    }
    // A page read just now said it is not stored; the store step would still see a copy.
    if (batch_.open && fromSync && batch_.absent.contains(job->id)) {
        afterLookup(job);
        return future;
    }
    await(store_->getMessageById(job->id), job, [this, job](const std::optional<Message>& stored) {
        if (stored) {
            Logger::info(utf8Text("💾 Message already in local DB, skipping: ") + job->id);
            return finish(job);
        }
        afterLookup(job);
    });
    return future;
}

// Drops rows that must not be stored before any key or backend query is spent on them, and settles
// the creation time.
void IncomingMessageHandler::afterLookup(const JobPtr& job)
{
    const IncomingMessageRow& row = job->row;
    if (row.metadataRecovered) Logger::info(utf8Text("🔐 METADATA: Recovered encryption metadata from iv/auth_tag for ") + job->id);
    job->content = row.content;
    if (row.isWiped()) {
        Logger::info(QStringLiteral("⏭️ WIPED-ROW: %1 has no content/ciphertext/media — server already wiped it; not "
                                    "ingesting an empty bubble").arg(job->id));
        return finish(job);
    }
    // The time has to be valid from here on: the clear check, the membership check and the insert
    // all use it.
    const std::optional<sql::DateTime> created = instantOf(row.createdAtText);
    if (!created) return fail(job, QStringLiteral("created_at is not a valid time: ") + row.createdAtText);
    job->createdAt = *created;
    if (hiddenByClear(row.conversationId, created->toQDateTime())) {
        Logger::info(QStringLiteral("⏭️ CLEARED: %1 predates the clear of %2; not stored").arg(job->id, row.conversationId));
        return finish(job);
    }
    checkMembership(job);
}

// Only group messages with an epoch are held against the user's own join time. System rows and
// rows without an epoch go straight on.
void IncomingMessageHandler::checkMembership(const JobPtr& job)
{
    const IncomingMessageRow& row = job->row;
    if (!row.epoch || row.isSystem()) return decryptReply(job);
    _getOwnJoinedAt(row.conversationId, [this, job](const JoinedAt& joined) {
        const IncomingMessageRow& r = job->row;
        // A pending invitation puts every such message before the membership. Otherwise the
        // comparison is strict: with a join at 10:00:00 a message of 09:59:59 is dropped and one
        // of 10:00:00 is kept. When neither is known, as after a failed query, nothing is dropped.
        const bool before = joined.pending || (joined.time && job->createdAt < *joined.time);
        if (before) {
            Logger::info(QStringLiteral("⏭️ OUT_PERIOD: Dropping group message %1 — created_at=%2 is before own "
                                        "joined_at=%3 in %4 (epoch %5)")
                             .arg(job->id, job->createdAt.toIsoString(),
                                  joined.pending ? QStringLiteral("pending invite") : joined.time->toIsoString(),
                                  r.conversationId, QString::number(*r.epoch)));
            return finish(job);
        }
        decryptReply(job);
    });
}

// Finds when the user joined the conversation, from the cache or from the participants row that
// has no leaving time. A cached answer is given inside this call, so `done` may run before it
// returns.
void IncomingMessageHandler::_getOwnJoinedAt(const QString& conversationId, std::function<void(const JoinedAt&)> done)
{
    if (ownJoinedAtCache_.contains(conversationId)) return done(ownJoinedAtCache_.value(conversationId));
    // An empty answer filters nothing, so a handler without a query port keeps the message.
    if (!ports_.query) return done({});
    const auto query = backend::RestQuery::from(QStringLiteral("participants"))
                           .select(QStringLiteral("joined_at, invite_status"))
                           .eq(QStringLiteral("conversation_id"), conversationId)
                           .eq(QStringLiteral("user_id"), userId_)
                           .where(backend::RestFilter::is(QStringLiteral("left_at"), QVariant()))
                           .maybeSingle();
    ports_.query(QStringLiteral("fetch_own_joined_at"), query, 2, 10000, this,
                 [this, conversationId, done](const backend::QueryResult& result) {
                     if (!result.success) {
                         Logger::info(QStringLiteral("⚠️ _getOwnJoinedAt: query failed for %1 — not caching, not filtering")
                                          .arg(conversationId));
                         return done({});
                     }
                     // A successful query that finds no row leaves both fields unset, and that
                     // answer is cached like a join time until it is invalidated.
                     JoinedAt joined;
                     const QJsonObject row = result.data.toObject();
                     if (row.value(QStringLiteral("invite_status")) == QStringLiteral("pending")) joined.pending = true;
                     else if (row.value(QStringLiteral("joined_at")).isString())
                         joined.time = instantOf(row.value(QStringLiteral("joined_at")).toString());
                     // A pending invitation is asked again: its acceptance may come from another device
                     // or before any system message about it.
                     if (!joined.pending) ownJoinedAtCache_.insert(conversationId, joined);
                     done(joined);
                 });
}

// While a page is open the clear time of a conversation is read once and kept in the batch; 50
// rows of one chat cost one read. Outside a page it is read for each row.
bool IncomingMessageHandler::hiddenByClear(const QString& conversationId, const QDateTime& createdAt)
{
    if (!batch_.open) return ClearChatTombstone::hides(conversationId, createdAt);
    auto cleared = batch_.clearedAt.find(conversationId);
    if (cleared == batch_.clearedAt.end())
        cleared = batch_.clearedAt.insert(conversationId, ClearChatTombstone::clearedAt(conversationId));
    return ClearChatTombstone::hides(*cleared, createdAt);
}

// The next group message of the conversation asks the server again.
void IncomingMessageHandler::invalidateOwnJoinedAtCache(const QString& conversationId)
{
    ownJoinedAtCache_.remove(conversationId);
}

// Does what a system message brings with it besides its sentence, then goes on. Each path ends in
// ensureChat, so a body that is not a JSON object is still stored as a message.
void IncomingMessageHandler::systemSideEffects(const JobPtr& job)
{
    if (!job->row.isSystem()) return ensureChat(job);
    const QJsonDocument decoded = QJsonDocument::fromJson(job->content.toUtf8());
    if (!decoded.isObject()) return ensureChat(job);
    QJsonObject body = decoded.object();
    // The actor is the row's sender as the server knows him, whatever the body
    // names: one member cannot tell of another's doing.
    if (body.contains(QStringLiteral("by")) && body.value(QStringLiteral("by")).toString() != job->row.senderId) {
        Logger::warning(QStringLiteral("⚠️ SYSTEM: %1 names %2 as its actor; shown as its sender %3")
                            .arg(job->id, body.value(QStringLiteral("by")).toString(), job->row.senderId));
        // Corrected before anything below reads "by", and written back to the job, because insert
        // stores the job's content and not the row's.
        body.insert(QStringLiteral("by"), job->row.senderId);
        job->content = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    const QString kind = body.value(QStringLiteral("k")).toString();
    const QString conversation = job->row.conversationId;
    const QJsonValue by = body.value(QStringLiteral("by"));
    // A missing key or a value that is not an array reads as an empty list, so the answer is
    // false.
    const auto listHoldsMe = [&](const char* key) {
        for (const QJsonValue& id : body.value(QLatin1String(key)).toArray())
            if (id.toString() == userId_) return true;
        return false;
    };
    // The user's own membership changed: its join time (or pending invite) is asked again.
    if ((kind == QLatin1String("group_member_added") && listHoldsMe("added")) ||
        (kind == QLatin1String("group_member_removed") && listHoldsMe("removed")) ||
        ((kind == QLatin1String("group_member_left") || kind == QLatin1String("group_member_joined")) &&
         by.toString() == userId_))
        invalidateOwnJoinedAtCache(conversation);
    // The name comes from the server's row, whoever the message says renamed it.
    if (kind == QLatin1String("group_name_changed") && ports_.refreshGroupMetadata) ports_.refreshGroupMetadata(conversation);
    // Just the joining of a named member has work to wait for; the other kinds go on at once.
    if (kind != QLatin1String("group_member_joined") || !by.isString()) return ensureChat(job);
    const QString member = by.toString();
    // The invitation of the joined member is removed first and the participants are read again
    // after that. A failed removal is logged and stops neither the sync nor the message.
    whenDone(ChatQueries(database_).deleteGroupInvite(conversation, member), this, [this, job, conversation, member](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("group_member_joined: deleteGroupInvite(%1) failed: %2")
                                .arg(member, QString::fromUtf8(error.what())));
        }
        if (ports_.syncGroupParticipants) ports_.syncGroupParticipants(conversation);
        ensureChat(job);
    });
}

// Makes sure the conversation has a usable chat row before the message refers to it. Without the
// port the step is passed over.
void IncomingMessageHandler::ensureChat(const JobPtr& job)
{
    if (!ports_.ensureChat) return _ensureSenderProfile(job);
    // The sender is part of the key because a direct chat is whole only for the member it names:
    // "c1|u2" says nothing about a row of c1 sent by u3.
    const QString wholeKey = job->row.conversationId + QLatin1Char('|') + job->row.senderId;
    if (batch_.open && batch_.wholeChats.contains(wholeKey)) return _ensureSenderProfile(job);
    await(store_->getChatById(job->row.conversationId), job, [this, job, wholeKey](const std::optional<Chat>& chat) {
        // A chat that needs no repair is used as it is, without asking the backend's side.
        const bool whole = wholeFor(chat, job->row.senderId);
        if (whole && batch_.open) batch_.wholeChats.insert(wholeKey);
        if (whole) return _ensureSenderProfile(job);
        // The port's answer is an error text, and an empty one means success. A message with an
        // epoch tells it that the conversation is a group.
        ports_.ensureChat(job->row.conversationId, job->row.senderId, job->row.epoch.has_value(), this,
                          [this, job](const QString& error) {
                              if (!error.isEmpty()) return fail(job, error);
                              _ensureSenderProfile(job);
                          });
    });
}

// A group needs a participant list other than "[]", and a direct chat must name this sender. A
// missing chat, or one of another type, is not whole and goes to the repair.
bool IncomingMessageHandler::wholeFor(const std::optional<Chat>& chat, const QString& senderId)
{
    return chat && ((chat->type == QLatin1String("group") && chat->participantIds != QLatin1String("[]")) ||
                    (chat->type == QLatin1String("direct") && chat->participantId == senderId));
}

// Gives the sender a local row before the message is stored. A failed profile read or a failed
// write of that row does not hold the message back; it is inserted all the same.
void IncomingMessageHandler::_ensureSenderProfile(const JobPtr& job)
{
    const QString sender = job->row.senderId;
    if (batch_.open && batch_.knownSenders.contains(sender)) return insert(job);
    await(store_->getUserById(sender), job, [this, job, sender](const std::optional<User>& known) {
        if (known && batch_.open) batch_.knownSenders.insert(sender);
        // With no row and no query port there is nowhere to ask, so the message is stored without
        // a row for its sender.
        if (known || !ports_.query) return insert(job);
        const auto query = backend::RestQuery::from(QStringLiteral("profiles"))
                               .select(QStringLiteral("id, username, display_name"))
                               .eq(QStringLiteral("id"), sender)
                               .single();
        // One attempt of three seconds, since the message waits for it.
        ports_.query(QStringLiteral("fetch_sender_profile"), query, 1, 3000, this,
                     [this, job, sender](const backend::QueryResult& result) {
                         const QJsonObject row = result.data.toObject();
                         // Used when the read fails or finds nothing: sender u7 becomes "Unknown
                         // Contact" with the user name "user_u7".
                         QString display = QStringLiteral("Unknown Contact");
                         QString username = QStringLiteral("user_") + sender;
                         if (!result.success || row.isEmpty()) {
                             Logger::info(utf8Text("⚠️ Profile fetch failed, creating fallback for ") + sender);
                         } else {
                             const QString name = row.value(QStringLiteral("display_name")).toString();
                             const QString user = row.value(QStringLiteral("username")).toString();
                             // The display name wins, then the user name, then the fallback. A
                             // profile with an empty display name and the user name "ann" is
                             // stored as "ann" in both fields.
                             display = !name.isEmpty() ? name : !user.isEmpty() ? user : display;
                             if (!user.isEmpty()) username = user;
                         }
                         whenDone(store_->upsertUser(display, sender, username), this, [this, job, sender](QFuture<void> done) {
                             try {
                                 done.waitForFinished();
                             } catch (const std::exception& error) {
                                 Logger::error(QStringLiteral("❌ _ensureSenderProfile failed for %1: %2")
                                                   .arg(sender, QString::fromUtf8(error.what())));
                             }
                             insert(job);
                         });
                     });
    });
}

// Builds the message from the row and then lays over it what the steps found: the opened text, the
// type, the file name and the reply preview. The job's values must come after toChatMessage, or
// the row's would stand.
void IncomingMessageHandler::insert(const JobPtr& job)
{
    const IncomingMessageRow& row = job->row;
    ChatMessage m = row.toChatMessage(job->createdAt);
    m.id = job->id;
    m.content = job->content;
    m.messageType = job->type;
    if (row.kind == QLatin1String("document")) m.originalFilename = job->filename;
    m.replyPreview = job->replyPreview;
    if (row.isSystem()) {
        // Parsed from the job's content, which already holds the corrected actor. A body without a
        // string "k" leaves the type as it was.
        const QJsonObject body = QJsonDocument::fromJson(job->content.toUtf8()).object();
        if (body.value(QStringLiteral("k")).isString()) m.systemMessageType = body.value(QStringLiteral("k")).toString();
    }
    // The status is stored as downloading before the download begins; startDownload runs only at
    // the end of the chain. A deferred file is stored as pending.
    if (job->download) {
        m.downloadStatus = DownloadStatus::downloading;
        m.downloadProgress = 0.0;
        m.downloadStartedAt = sql::DateTime::currentDateTime();
    } else if (job->deferred) {
        m.downloadStatus = DownloadStatus::pending;
    }
    // Both conditions are needed: a live message that arrives while a page is open still takes the
    // direct way below.
    if (batch_.open && job->fromSync) return park(job, m);
    await(store_->insertMessageIfNew(m, job->createdAt), job, [this, job, m](bool stored) {
        const QString id = job->id;
        // From here the stored row itself answers for the message, so the id can be given back.
        // `held` is cleared with it, or finish would later remove an id that a newer job had
        // entered in the meantime.
        _processingMessageIds.remove(id);
        job->held = false;
        // Another road stored it first: that road notified and acknowledged.
        if (!stored) return finish(job);
        Logger::info(utf8Text("✅ Message saved to DB: ") + id);
        if (ports_.announce) {
            // The id is set on the announced object explicitly, whatever toJson wrote under that
            // key.
            QJsonObject announced = m.toJson();
            announced.insert(QStringLiteral("id"), id);
            ports_.announce(announced);
        }
        afterInsert(job);
    });
}

// Splits stored messages by whether their text could be opened. An opened one goes straight to its
// notification and acknowledgement.
void IncomingMessageHandler::afterInsert(const JobPtr& job)
{
    if (!job->locked) return notifyAndAcknowledge(job);
    // A locked message is never acknowledged "delivered": its sender would
    // take that for a success and never re-encrypt it. The local status is
    // the sticky "decryption_failed", so no later reconciliation sends it either.
    // The failure is reported only now: the sender's rewrite answering it
    // comes as an update of this row, which must be here to take it (a row
    // parked in a backfill page until its end missed a quick answer for good).
    // One waiting for its keys is marked so with its status, for a later start to find.
    if (job->waitsForKeys) {
        // Queued only when the row really took the mark. The notification follows in both cases.
        await(store_->holdForKeys(job->id), job, [this, job](bool held) {
            if (held) keepWaitingForKeys(job->id, job->row);
            notifyAndAcknowledge(job);
        });
        return;
    }
    // A refused message gets the same local status, but its failure is not reported.
    await(store_->updateMessageStatus(job->id, QStringLiteral("decryption_failed")), job, [this, job] {
        if (!job->refused) _reportDecryptionFailure(job->id);
        notifyAndAcknowledge(job);
    });
}

// One id may stand in the list twice, for instance a sender who also appears in the sentence.
QStringList IncomingMessageHandler::notificationNameIds(const JobPtr& job)
{
    // The names a notification may show: the sender, the mentioned, the named members.
    QStringList ids{job->row.senderId};
    ids += NotificationTexts::mentionedUserIds(job->content);
    if (job->row.isSystem()) ids += MessagePreviewTexts::idsNamedBy(job->content);
    return ids;
}

// Builds three tables from one read of the users. A user whose names are all blank is missing from
// the mention names but still has a label and a row in the other two.
IncomingMessageHandler::NotificationNames IncomingMessageHandler::NotificationNames::of(const std::vector<User>& users)
{
    NotificationNames names;
    for (const User& user : users) {
        if (const QString name = mentionNameOf(user); !name.isEmpty()) names.mention.insert(user.id, name);
        names.member.insert(user.id, MessagePreviewTexts::localLabelFor(user));
        names.users.insert(user.id, user);
    }
    return names;
}

IncomingNotification IncomingMessageHandler::notificationFor(const JobPtr& job, const NotificationNames& names) const
{
    IncomingNotification n;
    n.conversationId = job->row.conversationId;
    // Members are named as the group's sentences last named them, else as the local rows do.
    NotificationTexts::Names members = names.member;
    // QHash::insert replaces the value of a key that is already there. With "Ann" in the local
    // rows and "Annie" in the cache, the notification says "Annie".
    if (job->type == MessageType::system) members.insert(GroupSenderCache::get(job->row.conversationId));
    n.body = NotificationTexts::notificationBody(job->type.name(), job->content, userId_, names.mention, members);
    n.messageId = job->id;
    n.senderId = job->row.senderId;
    const auto sender = names.users.constFind(job->row.senderId);
    // A sender without a local row is shown as "Unknown User".
    n.senderName = senderNameOf(sender == names.users.constEnd() ? std::nullopt : std::optional<User>(*sender));
    n.isSystemMessage = job->type == MessageType::system;
    n.isMention = NotificationTexts::contentMentionsUser(job->content, userId_);
    // Only the JSON value true counts; a missing field, the text "true" or the number 1 does not.
    n.isAnnouncement = job->row.raw.value(QStringLiteral("is_announcement")) == QJsonValue(true);
    return n;
}

// A mention of the user or an announcement gets through a muted chat. The single road and the page
// road both ask here, so that they decide alike.
bool IncomingMessageHandler::notifiedWhenMuted(const JobPtr& job) const
{
    return NotificationTexts::contentMentionsUser(job->content, userId_) ||
           job->row.raw.value(QStringLiteral("is_announcement")) == QJsonValue(true);
}

// Nothing is shown for the chat the user has open, or without a notify port, but the message is
// still acknowledged.
void IncomingMessageHandler::notifyAndAcknowledge(const JobPtr& job)
{
    const IncomingMessageRow& row = job->row;
    const bool activeHere = ActiveChatManager::instance().currentChatId() == row.conversationId;
    if (activeHere || !ports_.notify) return afterNotification(job, activeHere);
    whenDone(store_->isChatMutedNow(row.conversationId), this, [this, job](QFuture<bool> muted) {
        // Stays false when the read throws, so a failed read leads to a notification and not to
        // silence.
        bool isMuted = false;
        try {
            isMuted = muted.result();
        } catch (const std::exception&) {
        }
        if (isMuted && !notifiedWhenMuted(job)) return afterNotification(job, false);
        whenDone(ChatQueries(database_).getUsersByIds(notificationNameIds(job)), this,
                 [this, job](QFuture<std::vector<User>> read) {
                     try {
                         const IncomingNotification n = notificationFor(job, NotificationNames::of(read.result()));
                         // A job of a page adds its notification to the page's; another is sent at
                         // once and its result is not waited for.
                         if (job->batchEnd) gatherNotification(job, n);
                         else (void)ports_.notify(n);
                     } catch (const std::exception& error) {
                         Logger::error(utf8Text("❌ NOTIFICATION: Failed: ") + QString::fromUtf8(error.what()));
                     }
                     // Outside the try, so a notification that fails does not stop the
                     // acknowledgement.
                     afterNotification(job, false);
                 });
    });
}

// The page's form of notifyAndAcknowledge: the muted chats and the names are handed in instead of
// being read for each message. The conditions of the two must stay the same.
void IncomingMessageHandler::notifyFromPage(const JobPtr& job, const QSet<QString>& mutedChats,
                                            const NotificationNames& names)
{
    const QString& conversation = job->row.conversationId;
    const bool activeHere = ActiveChatManager::instance().currentChatId() == conversation;
    if (!activeHere && ports_.notify && (!mutedChats.contains(conversation) || notifiedWhenMuted(job)))
        gatherNotification(job, notificationFor(job, names));
    afterNotification(job, activeHere);
}

// Ends the chain for a stored message: acknowledgement, read mark, avatar, download. A live
// message that stayed locked is not acknowledged.
void IncomingMessageHandler::afterNotification(const JobPtr& job, bool activeHere)
{
    if (job->batchEnd) gatherAcknowledgement(job);
    else if (!job->locked) acknowledge(job);
    // A message that arrives in the open chat counts as read at once. This follows the delivered
    // status, and a locked message is left out because its text cannot be read.
    if (activeHere && !job->locked) {
        (void)statuses_.updateMessageStatus(job->id, QStringLiteral("read"), StatusUpdateSource::autoRead, false,
                                            QDateTime::currentDateTimeUtc());
    }
    if (ports_.syncAvatar && !job->batchEnd) ports_.syncAvatar(job->row.senderId);
    startDownload(job);
    // Must stay last, since it settles the promise and may complete the page.
    finish(job);
}

// Sets the local status and tells the server, without either waiting for the other. A local update
// that fails or is rejected is logged, and the server still hears of the delivery.
void IncomingMessageHandler::acknowledge(const JobPtr& job)
{
    const QString id = job->id;
    whenDone(statuses_.updateMessageStatus(id, QStringLiteral("delivered"), StatusUpdateSource::sync, false,
                                           QDateTime::currentDateTimeUtc()),
             this, [id](QFuture<bool> done) {
            try {
                if (!done.result()) Logger::error(QStringLiteral("❌ DELIVERY ACK: Local status update failed for %1: rejected").arg(id));
            } catch (const std::exception& error) {
                Logger::error(QStringLiteral("❌ DELIVERY ACK: Local status update failed for %1: %2")
                                  .arg(id, QString::fromUtf8(error.what())));
            }
        });
    sendDelivered(id, job->row.epoch.has_value());
    Logger::info(QStringLiteral("📬 DELIVERY ACK: Sent for %1 (type: %2)").arg(id, job->row.kind));
}

void IncomingMessageHandler::sendDelivered(const QString& messageId, bool group)
{
    if (!ports_.sendStatuses) return;
    const QJsonArray payload{QJsonObject{{QStringLiteral("message_id"), messageId}, {QStringLiteral("status"), QStringLiteral("delivered")}}};
    // For a direct message this is a set that is present but empty, not an absent one: it says
    // that no id in the payload belongs to a group.
    const std::optional<QSet<QString>> groups = group ? std::optional(QSet<QString>{messageId}) : QSet<QString>{};
    ports_.sendStatuses(payload, groups, this, [messageId](const QJsonObject& answer) {
        // An answer without "success" counts as a failure too, and it is only logged.
        if (answer.value(QStringLiteral("success")) != QJsonValue(true))
            Logger::error(QStringLiteral("❌ DELIVERY ACK: Server ack failed for %1: %2")
                              .arg(messageId, QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact))));
    });
}

// Settles a job once; `done` makes a second call harmless. It gives the id back if the job still
// holds it, finishes the promise unless `released` says it no longer should, and tells the page
// last, when this job has nothing left open.
void IncomingMessageHandler::finish(const JobPtr& job)
{
    if (job->done) return;
    job->done = true;
    if (job->held) _processingMessageIds.remove(job->id);
    job->held = false;
    if (!job->released) job->promise->finish();
    if (job->batchEnd) endOfBatchJob(job->batchEnd);
}

// Ends a job with an error. Only a sync row passes the error on through its future; for a live row
// the future finishes normally and the error stays in the log. The exception has to be set before
// finish, which completes the promise.
void IncomingMessageHandler::fail(const JobPtr& job, const QString& error)
{
    if (job->done) return;
    Logger::info(utf8Text("❌ Error processing incoming message: ") + error);
    if (job->fromSync && !job->released) job->promise->setException(std::make_exception_ptr(std::runtime_error(error.toStdString())));
    finish(job);
}

}  // namespace orvo::chat
