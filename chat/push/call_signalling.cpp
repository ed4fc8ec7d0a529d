// The call path's second half: the ringing signal, the wait for an answer
// (the caller's inbox, the screen's events and the 35 s limit race; the first
// ends it), the answers sent back, and the missed-call record.
#include "chat/push/incoming_call_handler.h"

#include "chat/services/database_service.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTimer>

#include <iterator>

namespace orvo::chat {

namespace {

const QString kCallPrefix = QStringLiteral("CALL_INVITE_BG: ");
const QString kMissedPrefix = QStringLiteral("CALL_MISSED_BG: ");

QJsonDocument one(const QJsonObject& object) { return QJsonDocument(object); }

// A text as a JSON string literal.
QString quoted(const QString& text)
{
    // The array lets Qt do the escaping, and cutting the first and last character removes its
    // brackets: a"b becomes ["a\"b"] and then "a\"b", quotes included.
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

}  // namespace

// Tells the caller that this device rings, and opens the wait only when both delivery paths have
// reported, whether or not they succeeded. From then on the time limit, the inbox and the screen's
// events can each end the call; they check `waiting` or end in complete(), which acts once per
// call.
void IncomingCallHandler::signal(const CallPtr& call)
{
    const QJsonObject ringing{{QStringLiteral("signalType"), QStringLiteral("call:ringing")}, {QStringLiteral("callId"), call->id}};
    sendToPeer(call, ringing, [this, call] {
        call->waiting = true;
        // The context for the timer, the inbox callbacks and the screen connections below; when
        // complete() resets it, they all stop together.
        call->listeners = std::make_unique<QObject>();
        // Running out of time only completes the call: no reject is sent, and the stored invite
        // stays.
        QTimer::singleShot(answerWaitMs_, call->listeners.get(), [this, call] { complete(call); });
        call->inbox = QStringLiteral("call:") + call->calleeId;
        if (ports_.subscribe) {
            ports_.subscribe(
                call->inbox, call->listeners.get(), [this, call](const QJsonObject& message) { onInbox(call, message); },
                [call](const QString& status, const QString& error) {
                    Logger::info(kCallPrefix + QStringLiteral("inbox status=%1 err=%2").arg(status, error));
                });
        } else {
            // Without an inbox the wait still stands, and the screen or the time limit can end it.
            Logger::warning(kCallPrefix + QStringLiteral("inbox subscribe failed: no realtime client"));
        }
        if (!screen_) return;
        QObject* guard = call->listeners.get();
        // The screen's signals carry just an id and reach every waiting call's connections, so
        // each call has to pick out its own.
        const auto mine = [call](const QString& id) { return id == call->id; };
        connect(screen_.data(), &IncomingCallScreen::accepted, guard, [this, call, mine](const QString& id) {
            if (!mine(id) || !call->waiting) return;
            // Accepting leaves a flag beside the stored invite and sends the caller nothing from
            // here. It is synced before complete(), so whoever waits on the future finds it in the
            // store. For call c1 the key is pending_call_accept_c1.
            preferences_.setValue(QLatin1String(kAcceptPrefix) + call->id, call->id);
            preferences_.sync();
            Logger::info(kCallPrefix + QStringLiteral("actionCallAccept → flag persisted"));
            complete(call);
        });
        connect(screen_.data(), &IncomingCallScreen::declined, guard, [this, call, mine](const QString& id) {
            // A decline and the screen's own time-out take the same path and differ only in the
            // reason sent and stored.
            if (mine(id) && call->waiting) answer(call, QStringLiteral("declined"));
        });
        connect(screen_.data(), &IncomingCallScreen::timedOut, guard, [this, call, mine](const QString& id) {
            if (mine(id) && call->waiting) answer(call, QStringLiteral("missed"));
        });
    });
}

// Takes the signal from the message's `payload` object, or from the message itself when there is
// none. The inbox belongs to the user and not to one call, so signals with another call id are
// passed over, as are types other than cancel and hangup. A match does not end the call yet; it
// starts the server check at attempt 0.
void IncomingCallHandler::onInbox(const CallPtr& call, const QJsonObject& message)
{
    const QJsonValue payload = message.value(QStringLiteral("payload"));
    const QJsonObject signal = payload.isObject() ? payload.toObject() : message;
    if (signal.value(QStringLiteral("callId")).toString() != call->id) return;
    const QString type = signal.value(QStringLiteral("signalType")).toString();
    if (type == QLatin1String("call:cancel") || type == QLatin1String("call:hangup")) confirmPeerEnd(call, type, 0);
}

// Looks for the caller's row at once and then after each pause: attempts 0, 1 and 2 are followed
// by 250, 750 and 2000 ms, and attempt 3 is the last. That makes at most four queries with 3 s of
// pauses between them. A failed query counts like an empty one and uses up an attempt.
void IncomingCallHandler::confirmPeerEnd(const CallPtr& call, const QString& type, int attempt)
{
    // The caller's row may land a moment after his broadcast.
    static constexpr int kPausesMs[] = {250, 750, 2000};
    if (!call->waiting) return;
    // Matches the kind of row sendToPeer() writes, with the two users the other way round: here
    // the caller is the sender. A change to these columns has to be made in both places.
    const auto check = backend::RestQuery::from(QStringLiteral("call_signals"))
                           .select(QStringLiteral("id"))
                           .eq(QStringLiteral("call_id"), call->id)
                           .eq(QStringLiteral("from_user_id"), call->callerId)
                           .eq(QStringLiteral("to_user_id"), call->calleeId)
                           .eq(QStringLiteral("signal_type"), type)
                           .limit(1);
    send(QStringLiteral("bg_call_end_check"), check, [this, call, type, attempt](const backend::QueryResult& result) {
        if (result.success && result.data.isArray() && !result.data.toArray().isEmpty())
            return dismissAndComplete(call, QStringLiteral("peer_") + type);
        // The call may have ended while the query ran, and `listeners` is null after that. Using
        // it as the timer's context also drops a pending retry when the call completes.
        if (attempt < int(std::size(kPausesMs)) && call->waiting && call->listeners) {
            QTimer::singleShot(kPausesMs[attempt], call->listeners.get(),
                               [this, call, type, attempt] { confirmPeerEnd(call, type, attempt + 1); });
            return;
        }
        Logger::warning(kCallPrefix + QStringLiteral("%1 for %2 is not its caller's on the server; the call goes on").arg(type, call->id));
    });
}

// Sends the reject, then updates the `calls` row, then forgets the invite and completes. Each step
// starts when the one before has reported, and a failure along the way is logged without stopping
// the rest. `reason` ("declined" or "missed") serves as the signal's reason and as both `status`
// and `end_reason` in the row.
void IncomingCallHandler::answer(const CallPtr& call, const QString& reason)
{
    // Only one answer: the wait is closed to other events at once.
    call->waiting = false;
    const QJsonObject reject{{QStringLiteral("signalType"), QStringLiteral("call:reject")},
                             {QStringLiteral("callId"), call->id},
                             {QStringLiteral("reason"), reason}};
    sendToPeer(call, reject, [this, call, reason] {
        const auto update = backend::RestQuery::from(QStringLiteral("calls"))
                                .update(one({{QStringLiteral("status"), reason},
                                             {QStringLiteral("end_reason"), reason},
                                             {QStringLiteral("ended_at"), now_().toUTC().toString(Qt::ISODateWithMs)}}))
                                .eq(QStringLiteral("id"), call->id);
        send(QStringLiteral("bg_call_status"), update, [this, call](const backend::QueryResult& result) {
            if (!result.success) Logger::debug(kCallPrefix + QStringLiteral("server status update failed: ") + result.error);
            removeInvite(call->id);
            complete(call);
        });
    });
}

void IncomingCallHandler::dismissAndComplete(const CallPtr& call, const QString& reason)
{
    // A cancel and a hangup can each have a check under way for the same call; the second one
    // confirmed stops here.
    if (!call->waiting) return;
    Logger::info(kCallPrefix + QStringLiteral("dismissing CallKit for %1 — reason=%2").arg(call->id, reason));
    // The peer ended the call, so the screen has to be told to stop ringing; after a decline or
    // time-out the event came from the screen itself.
    if (screen_) screen_->endCall(call->id);
    removeInvite(call->id);
    complete(call);
}

// Sends one signal by two routes, a realtime broadcast and a `call_signals` row, and calls `sent`
// once both have reported. One route is enough for delivery, and even a failure of both is only
// logged, so the caller's next step still runs.
void IncomingCallHandler::sendToPeer(const CallPtr& call, const QJsonObject& signal, std::function<void()> sent)
{
    const QString type = signal.value(QStringLiteral("signalType")).toString(QStringLiteral("<unknown>"));
    const QString peer = call->callerId;
    const QString channel = QStringLiteral("call:") + peer;
    // An unset value means no report yet, an empty text means success, and anything else is the
    // error.
    struct Both {
        std::optional<QString> broadcast;
        std::optional<QString> rest;
    };
    auto both = std::make_shared<Both>();
    const auto settle = [both, type, sent] {
        // A missing port reports at once, before the other route has even started; this check
        // holds `sent` back until both values are there.
        if (!both->broadcast || !both->rest) return;
        if (!both->broadcast->isEmpty() && !both->rest->isEmpty())
            Logger::warning(kCallPrefix + QStringLiteral("send %1 FAILED on BOTH paths (broadcast=%2 rest=%3)")
                                              .arg(type, *both->broadcast, *both->rest));
        sent();
    };
    const auto broadcastDone = [both, type, channel, settle](const QString& error) {
        if (error.isEmpty()) Logger::info(kCallPrefix + QStringLiteral("broadcast %1 to %2 OK").arg(type, channel));
        else Logger::debug(kCallPrefix + QStringLiteral("broadcast %1 failed: %2").arg(type, error));
        both->broadcast = error;
        settle();
    };
    // The context is the handler and not `listeners`, which does not exist yet when the ringing
    // signal goes out.
    if (ports_.broadcast) ports_.broadcast(channel, signal, this, broadcastDone);
    else broadcastDone(QStringLiteral("no realtime client"));
    // This device speaks for the callee, so the callee is the sender and the caller the receiver.
    const auto row = backend::RestQuery::from(QStringLiteral("call_signals"))
                         .insert(one({{QStringLiteral("call_id"), call->id},
                                      {QStringLiteral("from_user_id"), call->calleeId},
                                      {QStringLiteral("to_user_id"), peer},
                                      {QStringLiteral("signal_type"), type},
                                      {QStringLiteral("payload"), signal}}));
    send(QStringLiteral("bg_call_signal_row"), row, [both, type, channel, settle](const backend::QueryResult& result) {
        if (result.success) Logger::info(kCallPrefix + QStringLiteral("REST %1 to %2 OK").arg(type, channel));
        else Logger::debug(kCallPrefix + QStringLiteral("REST %1 failed: %2").arg(type, result.error));
        // A failure without a text still needs one, since settle() reads an empty string as
        // success.
        both->rest = result.success ? QString() : (result.error.isEmpty() ? QStringLiteral("failed") : result.error);
        settle();
    });
}

// Records a missed call in four steps: make sure the chat exists, insert the system message,
// update the chat's preview, then mark the `calls` row as recorded. Trouble with the chat or the
// preview is logged and the chain goes on; a failed insert ends it. Each of these ends finishes
// the promise, so a failure shows up in the log and not in the future.
QFuture<void> IncomingCallHandler::_writeMissedCallSystemMessage(const PushData& data)
{
    const QString callId = data.value(QStringLiteral("callId"));
    const QString conversation = data.value(QStringLiteral("conversation_id"));
    const QString caller = data.value(QStringLiteral("sender_id"));
    if (callId.isEmpty() || conversation.isEmpty() || caller.isEmpty()) {
        Logger::warning(kMissedPrefix + QStringLiteral("missing callId / conversation / caller, skipping local insert"));
        return QtFuture::makeReadyFuture();
    }
    // The callee is taken from the signed-in session, not from the push; without one there is no
    // user to own the chat.
    const std::optional<QString> me = ports_.signedInUser ? ports_.signedInUser() : std::nullopt;
    if (!me) {
        Logger::warning(kMissedPrefix + QStringLiteral("no auth user, skipping local insert"));
        return QtFuture::makeReadyFuture();
    }
    // Written by hand: the keys keep their order.
    const QString content = QStringLiteral("{\"k\":\"call\",\"kind\":\"audio\",\"status\":\"missed\",\"caller_id\":%1,"
                                           "\"callee_id\":%2,\"call_id\":%3}")
                                .arg(quoted(caller), quoted(*me), quoted(callId));
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // The continuations take the QFuture itself and not its value. Qt skips a continuation that
    // takes a value when the step before threw, and then nothing would finish the promise.
    store_.getOrCreateChatForConversation(conversation, *me, ChatEnsureOptions{false, caller})
        .then(this, [this, promise, callId, conversation, content, caller](QFuture<Chat> chat) {
            try {
                // Rethrows what the step stored, which is what brings its error into the catch
                // below.
                chat.waitForFinished();
            } catch (const std::exception& error) {
                Logger::debug(kMissedPrefix + QStringLiteral("getOrCreateChatForConversation failed: ") + QString::fromUtf8(error.what()));
            }
            store_.insertLocalCallSystemMessage(callId, conversation, content, caller)
                .then(this, [this, promise, callId, conversation](QFuture<std::optional<Message>> inserted) {
                    std::optional<Message> row;
                    try {
                        row = inserted.result();
                    } catch (const std::exception& error) {
                        Logger::warning(kMissedPrefix + QStringLiteral("insertLocalCallSystemMessage failed: ") + QString::fromUtf8(error.what()));
                        promise->finish();
                        return;
                    }
                    // With no row returned there is no creation time for the preview, so the chain
                    // ends here, without the preview update and the server mark.
                    if (!row) {
                        Logger::info(kMissedPrefix + QStringLiteral("wrote local system message for call ") + callId);
                        promise->finish();
                        return;
                    }
                    store_.updateChatLastMessage(conversation, callId, row->createdAt).then(this, [this, promise, callId](QFuture<void> done) {
                        try {
                            done.waitForFinished();
                        } catch (const std::exception& error) {
                            Logger::debug(kMissedPrefix + QStringLiteral("updateChatLastMessage failed: ") + QString::fromUtf8(error.what()));
                        }
                        Logger::info(kMissedPrefix + QStringLiteral("wrote local system message for call ") + callId);
                        // Sent only after the insert gave a row, so the server does not hear of a
                        // record that was not made. A failed preview update does not hold it back.
                        const auto ack = backend::RestQuery::from(QStringLiteral("calls"))
                                             .update(one({{QStringLiteral("callee_recorded_at"), now_().toUTC().toString(Qt::ISODateWithMs)}}))
                                             .eq(QStringLiteral("id"), callId);
                        send(QStringLiteral("bg_call_missed_ack"), ack, [promise, callId](const backend::QueryResult& result) {
                            if (!result.success)
                                Logger::debug(kMissedPrefix + QStringLiteral("ACK %1 failed (cron will clean up): %2").arg(callId, result.error));
                            promise->finish();
                        });
                    });
                });
        });
    return promise->future();
}

}  // namespace orvo::chat
