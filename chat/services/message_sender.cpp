/*
 * Takes an outgoing message from request to server row: it is written to the local database as
 * "sending", put behind older unsent messages, sealed, inserted in `messages`, and its local
 * status is then updated. The steps are asynchronous and hand one shared Send along, so the state
 * of a send lives there; what sends share in the object is the in-flight count and the recent
 * membership answers. A failure after the local write either marks the row "failed" for the user
 * to retry or leaves it "sending" for the outbox. The paths meet in finish, which answers the
 * caller's future.
 */
#include "chat/services/message_sender.h"

#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "backend/client/supabase_query_service.h"
#include "chat/database/message_queries.h"
#include "chat/services/conversation_kinds.h"
#include "chat/services/conversation_membership.h"
#include "chat/services/database_service.h"
#include "chat/services/db_lock_retry.h"
#include "chat/services/encryption_service.h"
#include "chat/services/future_failure.h"
#include "chat/services/group_key_service.h"
#include "chat/services/outgoing_text.h"
#include "chat/services/status_continuation.h"
#include "chat/services/text_sealer.h"
#include "chat/services/transient_network_exception.h"
#include "chat/transfer/message_transfer_state.h"
#include "chat/utils/logger.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QPromise>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <utility>

namespace orvo::chat {

namespace {

// Turns the outcome of a future into text: empty for success, else what the stored exception says.
// setStatus takes the empty string to mean that the write worked.
QString whatOf(const QFuture<void>& done)
{
    try {
        // The copy shares the state of the future, and waiting on it rethrows a stored exception,
        // which is how the error is read.
        QFuture<void>(done).waitForFinished();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        // Something thrown that is no std::exception still has to give a filled text, or the
        // caller would take the failure for a success.
        return QStringLiteral("unknown error");
    }
    return {};
}

// The backend could not be reached: the message waits for the outbox.
bool isUnreachable(const QString& error)
{
    return TransientNetworkException::isTransientText(error) || TransientNetworkException::isOfflineLikeError(error);
}

// Hands the server's `created_at` to the local row. A value that does not parse writes nothing, so
// the local time stays; the result of the write is dropped, as no send waits for it.
void keepServerTime(ChatDatabase& database, const QString& messageId, const QJsonObject& row)
{
    bool ok = false;
    const sql::DateTime time = sql::DateTime::fromIsoString(row.value(QStringLiteral("created_at")).toString(), &ok);
    if (ok) (void)MessageTransferState(database).updateMessageServerTimestamp(messageId, time);
}

}  // namespace

// What the local step found and did in its one task on the database's worker.
struct MessageSender::Local {
    std::optional<Message> message;  // the id's row before this send
    std::optional<Chat> chat;        // the conversation's chat as stored
    bool stored = false;             // the new row was written
    std::vector<Message> older;      // waiting "sending" before it, once stored
};

// The state of one send, held by a shared pointer that the callbacks capture, so it lives until
// the last of them lets go. The steps fill it in order: `chat` must be set before encryptAndInsert
// reads it, and `sealed` before insertRemote does.
struct MessageSender::Send {
    TextSendRequest request;
    QString id;
    Chat chat;
    bool isGroup = false;
    std::optional<QString> recipient;
    Sealed sealed;
    bool insertedAgain = false;  // once after the open circuit refused an insert to a host that answers
    // Started in sendMessage and ended in finish. True means that the row is on the server; false
    // covers a failed send as well as one that waits for the outbox.
    QPromise<bool> promise;
};

MessageSender::MessageSender(MessageSenderParts parts, QObject* parent) : QObject(parent), parts_(std::move(parts))
{
    // These five are used without a further check. An empty `userId`, a missing `pendingQueue` and
    // a missing `updateStatus` are allowed and handled where they are used.
    if (!parts_.data || !parts_.encryption || !parts_.groupKeys || !parts_.rest || !parts_.queries)
        throw std::invalid_argument("message sender without its services");
}

MessageSender::~MessageSender() = default;

// Builds the row for the server. The readable text is not in it: `content` goes empty, and the
// text travels sealed in `encrypted_content` with its metadata beside it. Optional columns are
// left out of the JSON when they have no value, rather than sent as null.
QJsonObject MessageSender::remoteRow(const TextSendRequest& request, const QString& messageId, const QString& senderId,
                                     const Sealed& sealed)
{
    QJsonObject row{{QStringLiteral("id"), messageId},
                    {QStringLiteral("conversation_id"), request.conversationId},
                    {QStringLiteral("sender_id"), senderId},
                    {QStringLiteral("content"), QString()},
                    {QStringLiteral("encrypted_content"), sealed.content.encrypted},
                    {QStringLiteral("encryption_metadata"), sealed.content.toJson()},
                    {QStringLiteral("is_encrypted"), true},
                    {QStringLiteral("message_type"), request.messageType},
                    {QStringLiteral("status"), QStringLiteral("sent")},
                    {QStringLiteral("status_order"), 1},
                    {QStringLiteral("is_forwarded"), request.isForwarded},
                    {QStringLiteral("forward_count"), qint64(request.forwardCount)},
                    {QStringLiteral("is_announcement"), false}};
    // Present when the sealer reports an epoch; a group text can be opened only with the key of
    // its epoch, so the number has to travel with it.
    if (sealed.epoch) row.insert(QStringLiteral("encryption_epoch"), *sealed.epoch);
    if (request.replyToMessageId) row.insert(QStringLiteral("reply_to_message_id"), *request.replyToMessageId);
    // The preview is sealed as a text of its own, so it needs its own metadata column; the two are
    // written together or not at all.
    if (sealed.preview) {
        row.insert(QStringLiteral("encrypted_reply_preview"), sealed.preview->encrypted);
        row.insert(QStringLiteral("reply_encryption_metadata"), sealed.preview->toJson());
    }
    if (request.forwardedFrom && !request.forwardedFrom->isEmpty())
        row.insert(QStringLiteral("forwarded_from"), *request.forwardedFrom);
    return row;
}

// Starts a send and returns its future while the work goes on. A request that brings its own
// message id can be a retry, which storeLocally finds out from the database; a missing or empty id
// gets a fresh UUID.
QFuture<bool> MessageSender::sendMessage(const TextSendRequest& request)
{
    auto send = std::make_shared<Send>();
    send->request = request;
    send->id = request.providedMessageId && !request.providedMessageId->isEmpty()
                   ? *request.providedMessageId
                   : QUuid::createUuid().toString(QUuid::WithoutBraces);
    send->promise.start();
    // Counted per id, as the same id can be sent again while an earlier send of it still runs: two
    // sends make 2, the first finish leaves 1, and the second removes the entry.
    ++inFlight_[send->id];
    QFuture<bool> result = send->promise.future();
    // A reference into the send's own copy: the crop below reaches the local row and the sealed
    // text alike, so both hold the same words, while the caller's request stays whole.
    QString& content = send->request.content;
    // The size counts UTF-16 units, not visible characters: an emoji outside the basic plane
    // counts as 2. Other message types pass uncropped.
    if (request.messageType == QLatin1String("text") && content.size() > OutgoingText::kMaxTextUnits) {
        const qsizetype before = content.size();
        content = OutgoingText::cropText(content);
        Logger::warning(QStringLiteral("sendMessage: cropping oversize text from %1 to %2 chars — id=%3")
                            .arg(before).arg(content.size()).arg(send->id));
    }
    // Without a user, safetyNet finishes the send before this method returns, so the caller gets a
    // future that is already answered and `sendFinished` has been emitted by then.
    if (parts_.userId.isEmpty()) {
        safetyNet(send, QStringLiteral("No authenticated user available"));
        return result;
    }
    storeLocally(send);
    return result;
}

// First try, with no chat id given, so the task looks before it writes. If it stored the row, the
// send goes on in afterStored. If the id already had a row, this is a retry and the row is not
// written again. If the id is new but the chat is missing or incomplete, the chat is fetched or
// created first and storeInChat writes the row.
void MessageSender::storeLocally(const SendPtr& send)
{
    auto task = storeTask(send, std::nullopt);
    const auto run = [database = &parts_.data->database(), task] { return database->run(task); };
    whenDone(DbLockRetry::run<Local>(this, run), this, [this, send](QFuture<Local> done) {
        QString error;
        const auto local = futureResult(done, error);
        if (!local) return safetyNet(send, error);
        if (local->stored) return afterStored(send, *local);
        const bool retry = local->message.has_value();
        // A retry with a complete stored chat can go on at once; with an incomplete chat or none
        // it takes the way through getOrCreateChatForConversation below.
        if (retry && local->chat && ConversationMembership::isCompleteAsStored(*local->chat))
            return retryInChat(send, *local->chat);
        QFuture<Chat> chat;
        // A throw from the call itself and a failure carried by its future both end in safetyNet,
        // so neither leaves the send unanswered.
        try {
            chat = parts_.data->getOrCreateChatForConversation(send->request.conversationId, parts_.userId);
        } catch (const std::exception& failure) {
            return safetyNet(send, QString::fromUtf8(failure.what()));
        }
        whenDone(chat, this, [this, send, retry](QFuture<Chat> made) {
            QString error;
            const auto chat = futureResult(made, error);
            if (!chat) return safetyNet(send, error);
            if (retry) return retryInChat(send, *chat);
            storeInChat(send, *chat);
        });
    });
}

// Builds the work for the database's worker. What it needs is read from the send here and captured
// by value, so the task touches neither this object nor the Send while it runs.
std::function<MessageSender::Local(ChatDatabaseBase&)> MessageSender::storeTask(const SendPtr& send,
                                                                                const std::optional<QString>& chatId) const
{
    const TextSendRequest& request = send->request;
    OutgoingMessageExtras extras;
    extras.replyToMessageId = request.replyToMessageId;
    // Cut by the same function as in seal, so the preview stored here and the one sealed for the
    // recipient are the same text.
    if (request.replyToMessageId && request.replyPreviewContent)
        extras.replyPreview = OutgoingText::cutReplyPreview(*request.replyPreviewContent);
    extras.replyMediaPath = request.replyMediaPath;
    extras.replyMessageType = request.replyMessageType;
    extras.isForwarded = request.isForwarded;
    extras.forwardedFrom = request.forwardedFrom;
    extras.forwardCount = request.forwardCount;
    const QString conversationId = request.conversationId;
    // Without a chat id the conversation's id takes its place. That holds because the task then
    // looks the chat up by this same key and writes nothing unless it finds it.
    const DatabaseService::OutgoingTextRow text = parts_.data->outgoingTextRow(
        chatId.value_or(conversationId), request.content, parts_.userId, request.messageType, send->id, extras);
    const auto readOlder = olderFirst_.read;
    // Without a chat given: the id's row and the conversation's chat first,
    // and the new row only when there is none and the chat is complete.
    return [text, readOlder, conversationId, known = chatId.has_value()](ChatDatabaseBase& db) {
        Local local;
        const QString& id = text.row.id.value();
        if (!known) {
            local.message = db.messages().findByKey(id);
            local.chat = db.chats().findByKey(conversationId);
            // `stored` stays false on this return, and that is how storeLocally knows that nothing
            // was written; `message` and `chat` tell it why.
            if (local.message || !local.chat || !ConversationMembership::isCompleteAsStored(*local.chat)) return local;
        }
        (void)DatabaseService::storeOutgoingText(db, text);
        local.stored = true;
        try {
            // The reader is optional; without it `older` stays empty and goAfterOlder goes
            // straight on to encrypting.
            if (readOlder) local.older = readOlder(db, conversationId, id);
        } catch (const std::exception& error) {
            // Stored all the same; nothing known to wait behind.
            Logger::warning(QStringLiteral("Older unsent messages unreadable: ") + QString::fromUtf8(error.what()));
        }
        return local;
    };
}

// Second try, once the chat is known: the task skips its lookups and writes the row under the
// chat's own id.
void MessageSender::storeInChat(const SendPtr& send, const Chat& chat)
{
    // Set before the task runs, as a task with a given chat id leaves `local.chat` empty and
    // afterStored would have nothing to fill it from.
    send->chat = chat;
    auto task = storeTask(send, chat.id);
    const auto run = [database = &parts_.data->database(), task] { return database->run(task); };
    whenDone(DbLockRetry::run<Local>(this, run), this, [this, send](QFuture<Local> done) {
        QString error;
        const auto local = futureResult(done, error);
        if (!local) return safetyNet(send, error);
        afterStored(send, *local);
    });
}

// The id's row is there already, so nothing is stored and older messages are not looked at. The
// status write comes first, and encrypting follows even if that write fails, as setStatus goes on
// either way.
void MessageSender::retryInChat(const SendPtr& send, const Chat& chat)
{
    send->chat = chat;
    // A retry of the same id starts again from "sending".
    setStatus(send, QStringLiteral("sending"), [this, send] { encryptAndInsert(send); });
}

void MessageSender::afterStored(const SendPtr& send, const Local& local)
{
    // Filled when the task looked the chat up itself; after storeInChat it is empty, and the chat
    // set there must stay.
    if (local.chat) send->chat = *local.chat;
    Logger::info(QStringLiteral("Message ") + send->id + QStringLiteral(" saved locally with \"sending\" status"));
    goAfterOlder(send, local.older);
}

// Keeps the order within a conversation: older messages still "sending" go first, and this one
// follows when their future answers true. With none waiting, or no sender for them, it goes at
// once.
void MessageSender::goAfterOlder(const SendPtr& send, const std::vector<Message>& older)
{
    if (older.empty() || !olderFirst_.send) return encryptAndInsert(send);
    whenDone(olderFirst_.send(older), this, [this, send](QFuture<bool> went) {
        bool clear = false;
        try {
            // Rethrows a failure of the older sends. That is taken as clear, so an error there
            // does not hold this message back.
            clear = went.result();
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("Older unsent messages unreadable: ") + QString::fromUtf8(error.what()));
            clear = true;  // nothing known to wait behind
        }
        if (clear) return encryptAndInsert(send);
        // Older ones still cannot go: this one waits behind them for the outbox.
        Logger::info(QStringLiteral("Message ") + send->id + QStringLiteral(" waits behind older unsent messages"));
        // No status is written here, so the row keeps "sending"; the future answers false although
        // nothing has failed.
        finish(send, false);
    });
}

// Decides for whom the text is sealed. A group needs no single recipient. A direct text takes the
// recipient of the request, then the participant of the local chat, and asks the server last: a
// request without a recipient in a chat whose participant is "unknown" ends in lookUpRecipient.
void MessageSender::encryptAndInsert(const SendPtr& send)
{
    const TextSendRequest& request = send->request;
    runBackgroundAccessCheck(send);
    send->isGroup = send->chat.type == QLatin1String("group");
    SealTarget target{parts_.userId, request.conversationId, send->isGroup, std::nullopt};
    if (send->isGroup) return seal(send, target);
    target.recipient = request.recipientId;
    const std::optional<QString>& peer = send->chat.participantId;
    // Null, empty and the word "unknown" all mean that the peer is not known yet; taken as an id,
    // the word would be sealed for as if it were a user.
    const bool placeholder = !peer || peer->isEmpty() || *peer == QLatin1String("unknown");
    if (!target.recipient && !placeholder) target.recipient = peer;
    if (target.recipient) {
        // The chat learns its peer here, so that a later send can find it locally. The send does
        // not wait for this write.
        if (peer == QStringLiteral("unknown")) (void)parts_.data->updateChatParticipant(send->chat.id, *target.recipient);
        return seal(send, target);
    }
    // The local chat does not know the peer (made while offline): the server's members decide.
    lookUpRecipient(*parts_.queries, *parts_.rest, this, request.conversationId, parts_.userId,
                    [this, send, target, peer](std::optional<QString> recipient, const QString& error) mutable {
                        // No recipient with an empty error is an answer, not a failure: it passes
                        // on to seal without a recipient, and the outcome there decides.
                        if (!error.isEmpty()) {
                            // Out of reach is not "no recipient": the outbox tries again.
                            return sealFailed(send, {std::nullopt,
                                                     isUnreachable(error) ? SealFailure::unreachable : SealFailure::noRecipient,
                                                     error});
                        }
                        target.recipient = recipient;
                        if (target.recipient && peer == QStringLiteral("unknown"))
                            (void)parts_.data->updateChatParticipant(send->chat.id, *target.recipient);
                        seal(send, target);
                    });
}

// Calls `done` with the id of the other member, or with none. The error text tells two kinds of
// none apart: empty means the server answered and no other member was found, filled means the
// query failed.
void MessageSender::lookUpRecipient(backend::SupabaseQueryService& queries, backend::RestClient& rest, QObject* context,
                                    const QString& conversationId, const QString& me, Recipient done)
{
    queries.query(QStringLiteral("get_conversation_participants"), rest, ConversationKinds::participantsQuery(conversationId),
                  3, std::chrono::seconds(10), context, [me, done](const backend::QueryResult& result) {
                      if (!result.success) {
                          Logger::error(QStringLiteral("❌ Failed to get conversation participants: ") + result.error);
                          // A failed query without a text of its own gets one, since an empty
                          // error would be read as an answer from the server.
                          return done(std::nullopt, result.error.isEmpty() ? QStringLiteral("query failed") : result.error);
                      }
                      done(ConversationKinds::firstOtherMember(result.data.toArray(), me), {});
                  });
}

// Seals the message text and, when there is one, the reply preview in a single call, so one
// outcome decides for both and one epoch covers them.
void MessageSender::seal(const SendPtr& send, const SealTarget& target)
{
    const TextSendRequest& request = send->request;
    QStringList texts{request.content};
    const bool withPreview = request.replyPreviewContent && !request.replyPreviewContent->isEmpty();
    if (withPreview) texts << OutgoingText::cutReplyPreview(*request.replyPreviewContent);
    TextSealer(*parts_.encryption, *parts_.groupKeys)
        .seal(target, texts, this, [this, send, withPreview](const SealOutcome& outcome) {
            if (outcome.sealed) {
                // The texts come back in the order they went in: 0 is the message, 1 the preview.
                // Index 1 exists only when a preview was given, hence the captured `withPreview`.
                send->sealed.content = outcome.sealed->texts.at(0);
                if (withPreview) send->sealed.preview = outcome.sealed->texts.at(1);
                send->sealed.epoch = outcome.sealed->epoch;
                return insertRemote(send);
            }
            sealFailed(send, outcome);
        });
}

// Sorts failures by whether a later try can work without the user. `unreachable` and
// `keysUnreadable` finish without touching the status, so the row stays "sending" for the outbox;
// the others write "failed" and wait for the user.
void MessageSender::sealFailed(const SendPtr& send, const SealOutcome& outcome)
{
    const QString& error = outcome.error;
    // finish runs after the status write has ended, so whoever hears the answer can already read
    // "failed" from the database, unless that write itself went wrong.
    const auto fail = [this, send] { setStatus(send, QStringLiteral("failed"), [this, send] { finish(send, false); }); };
    switch (outcome.failure) {
    case SealFailure::noDeviceKeys:
        Logger::error(QStringLiteral("Group send aborted: no device keys yet for ") + parts_.userId +
                      QStringLiteral(" — marking as failed"));
        return fail();
    case SealFailure::noRecipient:
        Logger::error(QStringLiteral("No recipient key found - marking as failed (user can retry manually)"));
        return fail();
    case SealFailure::unreachable:
        // Only the backend was out of reach: the outbox sends it again.
        if (send->isGroup)
            Logger::warning(QStringLiteral("Group text send deferred (offline): ") + error + QStringLiteral(" — keeping message ") +
                            send->id + QStringLiteral(" as `sending` for auto-retry on reconnect"));
        else
            Logger::warning(QStringLiteral("Encryption deferred (offline) - keeping message ") + send->id +
                            QStringLiteral(" as `sending` for the outbox: ") + error);
        return finish(send, false);
    case SealFailure::keysUnreadable:
        // Never a new key pair over the stored one: the outbox tries again until the store answers.
        Logger::error(QStringLiteral("Message ") + send->id + QStringLiteral(" kept as `sending` until the keys can be read: ") + error);
        return finish(send, false);
    // Both go on to the common ending below. As there is no default, a compiler can point out a
    // new SealFailure value that is not handled here.
    case SealFailure::none:
    case SealFailure::other:
        break;
    }
    if (send->isGroup)
        Logger::error(QStringLiteral("Group E2EE failed for ") + send->request.conversationId +
                      QStringLiteral(" — marking message as failed (user can retry): ") + error);
    else
        Logger::error(QStringLiteral("Encryption failed - marking as failed (user can retry manually): ") + error);
    fail();
}

// The row carries the message's own id, so sending it again does not add a second row: the server
// refuses the duplicate, which counts as arrived. Other errors leave open whether the row was
// written before the answer was lost, so they are probed and not trusted.
void MessageSender::insertRemote(const SendPtr& send)
{
    const QJsonObject row = remoteRow(send->request, send->id, parts_.userId, send->sealed);
    const backend::RestQuery insert = backend::RestQuery::from(QStringLiteral("messages"))
                                          .insert(QJsonDocument(row), backend::Returning::representation)
                                          .single();
    parts_.queries->query(
        QStringLiteral("insert_text_message"), *parts_.rest, insert, 3, std::chrono::milliseconds(parts_.insertTimeoutMs),
        this, [this, send](const backend::QueryResult& result) {
            if (result.success) {
                // "sent" is queued first: the send is answered once it is written.
                setStatus(send, QStringLiteral("sent"), [this, send] { finish(send, true); });
                keepServerTime(parts_.data->database(), send->id, result.data.toObject());
                Logger::info(QStringLiteral("Message sent to Supabase successfully: ") + send->id);
                if (send->isGroup)
                    Logger::info(QStringLiteral("DELIVERY_AUDIT: group_send mid=%1 conv=%2 type=%3 encrypted=true epoch=%4")
                                     .arg(send->id.left(8), send->request.conversationId, send->request.messageType)
                                     .arg(send->sealed.epoch.value_or(-1)));
                return;
            }
            // Asked ahead of the general failure: a duplicate already proves that the row is on
            // the server, so no probe is needed.
            if (result.thrown && result.thrown->isUniqueViolation()) return onDuplicate(send);
            const QString error = QStringLiteral("Failed to insert text message: ") + result.error;
            recoverAmbiguousInsert(send, error, isUnreachable(result.error));
        });
}

// An earlier attempt got the row through, so the send counts as a success whatever this read
// gives. It only fetches the server's time and status, since the message may have moved past
// "sent" in the meantime.
void MessageSender::onDuplicate(const SendPtr& send)
{
    Logger::info(QStringLiteral("Message ") + send->id + QStringLiteral(" already on server (duplicate key recovery)"));
    parts_.rest->send(backend::RestQuery::from(QStringLiteral("messages"))
                          .select(QStringLiteral("created_at, status"))
                          .eq(QStringLiteral("id"), send->id)
                          .maybeSingle(),
                      this, [this, send](const backend::RestResponse& response) {
                          QString status = QStringLiteral("sent");
                          if (response.ok() && response.data.isObject()) {
                              const QJsonObject row = response.data.toObject();
                              keepServerTime(parts_.data->database(), send->id, row);
                              // The default given to toString keeps "sent" when the column is
                              // missing or holds no string.
                              status = row.value(QStringLiteral("status")).toString(status);
                          }
                          setStatus(send, status, [this, send] { finish(send, true); });
                      });
}

// Settles an insert that failed without saying whether the row was written. A row found by the
// probe makes the send a success: if the insert timed out and the probe reads "delivered", that
// status is stored and the future answers true. With no row found, the send is inserted once more,
// left "sending" or marked "failed", tested in that order.
void MessageSender::recoverAmbiguousInsert(const SendPtr& send, const QString& error, bool offline)
{
    probeMessageOnServer(*parts_.rest, this, send->id, parts_.probeTimeoutMs, [this, send, error, offline](std::optional<QString> status, QString probeError) {
        const QString& id = send->id;
        // The probe reached the host: the circuit opened while it was away has nothing left to guard.
        if (probeError.isEmpty()) parts_.queries->noteHostAnswered();
        if (status) {
            Logger::info(QStringLiteral("Insert error was ambiguous — %1 is on the server (status=%2); treating send as "
                                        "successful: %3").arg(id, *status, error));
            return setStatus(send, *status, [this, send] { finish(send, true); });
        }
        const bool refusedByCircuit = error.contains(QLatin1String(backend::SupabaseQueryService::kCircuitOpenError));
        // std::exchange sets the flag and returns its old value: the first refusal reads false and
        // inserts again, a second one reads true and falls through, so the two methods cannot call
        // each other without end. It stands last so that the flag is spent only when the other
        // conditions hold.
        if (probeError.isEmpty() && refusedByCircuit && !std::exchange(send->insertedAgain, true)) {
            // The insert never left: the backend is back, so the text goes now, not at the outbox's next pass.
            Logger::info(QStringLiteral("Insert of %1 was refused by the open circuit, the server answers: sending it again").arg(id));
            return insertRemote(send);
        }
        // `offline` counts even when the probe got an answer: the insert failed on the connection
        // and left no row, so a later try can still work.
        if (!probeError.isEmpty() || offline) {
            // Only the backend was out of reach: the outbox sends it again.
            Logger::warning(QStringLiteral("Insert of %1 did not reach the server (%2) — kept `sending` for the "
                                           "outbox: %3").arg(id, probeError.isEmpty() ? QStringLiteral("offline") : probeError, error));
            return finish(send, false);
        }
        Logger::error(QStringLiteral("Insert failed and ") + id +
                      QStringLiteral(" is NOT on the server — marking as failed (user can retry manually): ") + error);
        // Reached when the probe got an answer, found no row, and the insert's error does not look
        // like a connection fault.
        setStatus(send, QStringLiteral("failed"), [this, send] { finish(send, false); });
    });
}

// Asks whether the row exists and reports by reply or by deadline. A status means it is there.
// Neither a status nor an error means the server answered that it is not. An error means that
// nothing is known, and callers must not read it as absence.
void MessageSender::probeMessageOnServer(backend::RestClient& rest, QObject* context, const QString& messageId,
                                         int timeoutMs, Probed done)
{
    // The answer is dropped with its context when the time is up.
    auto* attempt = new QObject(context);
    // Kept on the heap and shared, as both callbacks run after this method has returned.
    auto answered = std::make_shared<bool>(false);
    auto* deadline = new QTimer(attempt);  // ends with the attempt, never lingers registered
    deadline->setSingleShot(true);
    deadline->start(timeoutMs);
    connect(deadline, &QTimer::timeout, attempt, [attempt, answered, done] {
        *answered = true;
        done(std::nullopt, QStringLiteral("probe timed out"));
        attempt->deleteLater();
    });
    rest.send(backend::RestQuery::from(QStringLiteral("messages"))
                          .select(QStringLiteral("id, status"))
                          .eq(QStringLiteral("id"), messageId)
                          .limit(1)
                          .maybeSingle(),
                      attempt, [attempt, answered, done](const backend::RestResponse& response) {
                          // deleteLater leaves `attempt` alive until control is back in the event
                          // loop, so a reply can still come in after the deadline; without this
                          // check `done` would run a second time.
                          if (*answered) return;
                          *answered = true;
                          attempt->deleteLater();
                          if (!response.ok()) return done(std::nullopt, response.error->message);
                          // An answer without an object means no such row, and the empty error
                          // marks this as known absence, which is what lets recoverAmbiguousInsert
                          // go on to "failed".
                          if (!response.data.isObject()) return done(std::nullopt, {});
                          const QJsonValue status = response.data.toObject().value(QStringLiteral("status"));
                          // A row without a readable status still proves that the insert arrived,
                          // so it counts as "sent".
                          done(status.isString() ? status.toString() : QStringLiteral("sent"), {});
                      });
}

// Asks the server for this user's participant row, unless the last yes for the conversation is
// younger than `kAccessCheckFreshMs`. The answer goes to the log and to `memberSince_`.
void MessageSender::runBackgroundAccessCheck(const SendPtr& send)
{
    const QString conversationId = send->request.conversationId;
    // Its answer never changes a send: a membership confirmed a moment ago is
    // not asked again for every text (on a busy server the check delays the insert).
    const auto confirmed = memberSince_.constFind(conversationId);
    if (confirmed != memberSince_.cend() && QDateTime::currentMSecsSinceEpoch() - *confirmed < kAccessCheckFreshMs)
        return;
    const QString messageId = send->id;
    const QString type = send->request.messageType;
    // A timer of zero puts the query off to a later turn of the event loop, so encryptAndInsert
    // goes on to its sealing first.
    QTimer::singleShot(0, this, [this, conversationId, messageId, type] {
        Logger::info(QStringLiteral("BACKGROUND: Starting network operations for %1 message %2").arg(type, messageId));
        const backend::RestQuery check = backend::RestQuery::from(QStringLiteral("participants"))
                                             .select(QStringLiteral("conversation_id"))
                                             .eq(QStringLiteral("user_id"), parts_.userId)
                                             .eq(QStringLiteral("conversation_id"), conversationId)
                                             .limit(1);
        parts_.queries->query(
            QStringLiteral("validate_conversation_access"), *parts_.rest, check, 3, std::chrono::seconds(10), this,
            [this, conversationId, messageId, type](const backend::QueryResult& result) {
                // A failed query says nothing about membership, so an earlier yes is kept. An
                // empty answer is a no: the entry is removed, and the next send asks again.
                if (!result.success) {
                    Logger::error(QStringLiteral("Failed to validate access: ") + result.error);
                    return;
                }
                if (result.data.toArray().isEmpty()) {
                    memberSince_.remove(conversationId);
                    Logger::warning(QStringLiteral("BACKGROUND: User not participant in conversation %1 - message %2 may fail")
                                        .arg(conversationId, messageId));
                    return;
                }
                memberSince_.insert(conversationId, QDateTime::currentMSecsSinceEpoch());
                Logger::info(QStringLiteral("BACKGROUND: Network operations complete for %1 message %2").arg(type, messageId));
            });
    });
}

// Takes over when the local store failed or there is no user. It tries to keep the text, first as
// a failed message in the database, then in `pendingQueue`. Nothing goes to the server from here,
// so the future answers false on each way out.
void MessageSender::safetyNet(const SendPtr& send, const QString& error)
{
    Logger::error(QStringLiteral("STORAGE ERROR: Failed to save message locally: ") + error);
    const QString me = parts_.userId;
    // Without a user there is no owner to store the text under, and the fallback rows are written
    // as type "text", so other types end here.
    if (me.isEmpty() || send->request.messageType != QLatin1String("text")) return finish(send, false);
    // Shared by the three ways the database can still fail below: a throw, a chat that could not
    // be had, and a row that was not written.
    const auto lastResort = [this, send, me](const QString& failure) {
        Logger::error(QStringLiteral("SAFETY NET: Could not save failed message: ") + failure);
        if (parts_.pendingQueue)
            parts_.pendingQueue->save(send->request.content, send->request.conversationId, send->id,
                                      QStringLiteral("text"), me);
        finish(send, false);
    };
    QFuture<Chat> chat;
    try {
        // Fetched anew, as the row needs a chat id and `send->chat` may still be unset when
        // storeLocally gave up.
        chat = parts_.data->getOrCreateChatForConversation(send->request.conversationId, me);
    } catch (const std::exception& failure) {
        return lastResort(QString::fromUtf8(failure.what()));
    }
    whenDone(chat, this, [this, send, me, lastResort](QFuture<Chat> made) {
        QString failure;
        const auto local = futureResult(made, failure);
        if (!local) return lastResort(failure);
        // The row keeps the send's id, so a retry with that id finds it in storeTask and takes the
        // retry path instead of adding a second row.
        const MessagesCompanion row = PendingMessageQueue::failedRow(
            send->id, local->id, me, QStringLiteral("text"), send->request.content, std::nullopt,
            sql::DateTime::currentDateTime(), parts_.data->getNextSequenceNumber());
        whenDone(MessageQueries(parts_.data->database()).sendMessage(row), this,
                 [this, send, lastResort](QFuture<QString> stored) {
                     QString failure;
                     if (!futureResult(stored, failure)) return lastResort(failure);
                     Logger::info(QStringLiteral("SAFETY NET: Saved failed message to DB — user can retry"));
                     finish(send, false);
                 });
    });
}

// Writes the local status, through `updateStatus` when one was given, and then runs `then` whether
// or not the write worked: a status that is not written is logged, but it must not leave the
// caller's future unanswered.
void MessageSender::setStatus(const SendPtr& send, const QString& status, std::function<void()> then)
{
    QFuture<void> written = parts_.updateStatus ? parts_.updateStatus(send->id, status)
                                                : parts_.data->updateMessageStatus(send->id, status);
    whenDone(written, this, [send, status, then](QFuture<void> done) {
        if (const QString error = whatOf(done); !error.isEmpty())
            Logger::warning(QStringLiteral("Status %1 of %2 not written: %3").arg(status, send->id, error));
        then();
    });
}

// Ends a send and must run once for each: a second call would lower the count of another send with
// the same id.
void MessageSender::finish(const SendPtr& send, bool onServer)
{
    // Lowered before the promise is answered, so code that runs on the answer or on the signal no
    // longer finds this send counted.
    if (--inFlight_[send->id] <= 0) inFlight_.remove(send->id);
    send->promise.addResult(onServer);
    send->promise.finish();
    emit sendFinished(send->id, onServer);
}

}  // namespace orvo::chat
