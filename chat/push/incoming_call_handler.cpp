/*
 * Takes a call invite from the push to the point where the caller is told of the ringing: it
 * checks the invite, shows the screen, stores the invite, starts the backend and looks for a block
 * before it hands over to signal(). One shared Call goes through these asynchronous steps and
 * holds the promise behind the returned future. Whichever way a call ends, it has to pass through
 * complete(), or that future stays open. What the invite step stores under the call id,
 * removeInvite() takes away again.
 */
#include "chat/push/incoming_call_handler.h"

#include "chat/services/database_service.h"
#include "chat/services/orvo_chat.h"
#include "chat/utils/logger.h"

#include <QJsonDocument>
#include <QPromise>
#include <QSettings>
#include <QTimer>

namespace orvo::chat {


CallKitTheme resolveCallKitTheme()
{
    return {QStringLiteral("#000000"), QStringLiteral("#FFFFFF"), QStringLiteral("#FFFFFF")};
}

namespace {

const QString kPrefix = QStringLiteral("CALL_INVITE_BG: ");

// Tries the form with milliseconds first, then the plain one. Text that fits neither gives no
// value, which the invite check treats as no expiry. Qt reads a time without an offset as local
// time, so callers convert to UTC before comparing: 12:00:00+02:00 counts as 10:00 UTC.
std::optional<QDateTime> instantOf(const QString& text)
{
    QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid()) parsed = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!parsed.isValid()) return std::nullopt;
    return parsed;
}

}  // namespace

IncomingCallHandler::IncomingCallHandler(DatabaseService& store, QSettings& preferences, IncomingCallScreen& screen,
                                         CallSignalPorts ports, QObject* parent)
    : QObject(parent),
      store_(store),
      preferences_(preferences),
      screen_(&screen),
      ports_(std::move(ports)),
      now_([] { return QDateTime::currentDateTimeUtc(); })
{
}

IncomingCallHandler::~IncomingCallHandler() = default;

QByteArray IncomingCallHandler::inviteJson(const PushData& data, const QString& shownName, const QDateTime& receivedAt)
{
    // Written by hand: the keys keep their order for the reader.
    const auto text = [&](const char* key) { return QJsonValue(data.value(QLatin1String(key))); };
    // The name is the one shown on the screen, with its fallback, not the raw text of the push. A
    // missing `kind` is stored as "audio".
    QList<QPair<QString, QJsonValue>> fields = {
        {QStringLiteral("callId"), text("callId")},
        {QStringLiteral("callerId"), text("callerId")},
        {QStringLiteral("calleeId"), text("calleeId")},
        {QStringLiteral("callerDisplayName"), shownName},
        {QStringLiteral("callerAvatarUrl"), text("callerAvatarUrl")},
        {QStringLiteral("conversationId"), text("conversationId")},
        {QStringLiteral("kind"), data.value(QStringLiteral("kind")).isEmpty() ? QStringLiteral("audio") : data.value(QStringLiteral("kind"))},
        {QStringLiteral("createdAt"), text("createdAt")},
        {QStringLiteral("expiresAt"), text("expiresAt")},
    };
    fields.append({QStringLiteral("receivedAt"), receivedAt.toLocalTime().toString(Qt::ISODateWithMs)});
    QByteArray out("{");
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i) out += ',';
        // QJsonObject sorts its keys, so each field is written as an object of its own and loses
        // its braces: {"callId":"c1"} adds "callId":"c1" to the list.
        const QByteArray pair = QJsonDocument(QJsonObject{{fields[i].first, fields[i].second}}).toJson(QJsonDocument::Compact);
        out += pair.mid(1, pair.size() - 2);
    }
    return out + '}';
}

// Shows and stores the invite before any network step, so ringing does not wait for the backend.
// The future is taken before the first check, because even a dropped invite returns it, already
// finished.
QFuture<void> IncomingCallHandler::_processIncomingCallInvite(const PushData& data)
{
    auto call = std::make_shared<Call>();
    call->promise->start();
    QFuture<void> future = call->promise->future();
    Logger::info(kPrefix + QStringLiteral("received call.invite via FCM data push"));
    call->id = data.value(QStringLiteral("callId"));
    if (call->id.isEmpty()) {
        Logger::warning(kPrefix + QStringLiteral("missing callId, dropping"));
        complete(call);
        return future;
    }
    const QString expiresAt = data.value(QStringLiteral("expiresAt"));
    // Only a readable expiry that has passed drops the invite; at the exact instant it still
    // rings.
    if (const std::optional<QDateTime> expiry = instantOf(expiresAt); expiry && now_().toUTC() > expiry->toUTC()) {
        Logger::info(kPrefix + QStringLiteral("expired invite (expiresAt=%1), dropping").arg(expiresAt));
        complete(call);
        return future;
    }
    const QString given = data.value(QStringLiteral("callerDisplayName"));
    // Trimming serves the test alone: a name of blanks becomes "Incoming call", while a real name
    // keeps its spacing.
    const QString shown = given.trimmed().isEmpty() ? QStringLiteral("Incoming call") : given;
    IncomingCallRequest request;
    request.id = call->id;
    request.callerName = shown;
    if (!data.value(QStringLiteral("callerAvatarUrl")).isEmpty()) request.avatarUrl = data.value(QStringLiteral("callerAvatarUrl"));
    request.theme = resolveCallKitTheme();
    try {
        // A missing screen takes the same path as one that fails to show. Neither ends the call:
        // the invite is still stored and the signalling still runs.
        if (!screen_) throw std::runtime_error("no incoming-call screen");
        screen_->showIncomingCall(request);
        Logger::info(kPrefix + QStringLiteral("incoming-call screen shown for ") + call->id);
    } catch (const std::exception& error) {
        Logger::warning(kPrefix + QStringLiteral("showing the incoming-call screen failed: ") + QString::fromUtf8(error.what()));
    }
    // Written ahead of the checks below, so an invite without user ids or backend settings stays
    // stored though its signalling is skipped. For call c1 the JSON goes under
    // pending_call_invite_c1, and pending_call_invite_latest holds c1.
    preferences_.setValue(QLatin1String(kInvitePrefix) + call->id, QString::fromUtf8(inviteJson(data, shown, QDateTime::currentDateTime())));
    preferences_.setValue(QLatin1String(kLatestInvite), call->id);
    preferences_.sync();
    if (const QString offer = data.value(QStringLiteral("sdpOffer")); !offer.isEmpty()) {
        Logger::info(kPrefix + QStringLiteral("SDP offer embedded in push (%1 chars)").arg(offer.size()));
        if (ports_.keepOffer) ports_.keepOffer(call->id, offer);
        else Logger::warning(kPrefix + QStringLiteral("no secret store: SDP offer not kept"));
    }
    Logger::info(kPrefix + QStringLiteral("invite persisted (async prefs) for ") + call->id);
    call->callerId = data.value(QStringLiteral("callerId"));
    call->calleeId = data.value(QStringLiteral("calleeId"));
    if (call->callerId.isEmpty() || call->calleeId.isEmpty()) {
        Logger::warning(kPrefix + QStringLiteral("missing callerId/calleeId, skipping signaling"));
        complete(call);
        return future;
    }
    const QString url = preferences_.value(QLatin1String(OrvoChat::kUrlPreference)).toString();
    const QString key = preferences_.value(QLatin1String(OrvoChat::kAnonKeyPreference)).toString();
    if (url.isEmpty() || key.isEmpty()) {
        Logger::warning(kPrefix + QStringLiteral("no Supabase creds in prefs"));
        complete(call);
        return future;
    }
    // Without a start port the query and realtime ports are used as they are.
    if (!ports_.startBackend) {
        afterInit(call);
        return future;
    }
    // The start's result is not looked at; if requests fail afterwards, the block check logs it
    // and the call goes on.
    ports_.startBackend(url, key, this, [this, call](bool) { afterInit(call); });
    return future;
}

// Runs when the screen may already be ringing, so a block has to end the call there and remove the
// stored invite. Only a row that was found stops the call; a failed check lets it go on to
// signal().
void IncomingCallHandler::afterInit(const CallPtr& call)
{
    // A block counts while its `unblocked_at` is null, so lifted blocks do not match.
    const auto blocked = backend::RestQuery::from(QStringLiteral("blocked_users"))
                             .select(QStringLiteral("id"))
                             .eq(QStringLiteral("blocker_id"), call->calleeId)
                             .eq(QStringLiteral("blocked_id"), call->callerId)
                             .where(backend::RestFilter::is(QStringLiteral("unblocked_at"), QVariant()))
                             .limit(1);
    send(QStringLiteral("bg_call_block_check"), blocked, [this, call](const backend::QueryResult& result) {
        if (!result.success) {
            Logger::warning(kPrefix + QStringLiteral("block check skipped: ") + result.error);
        } else if (!result.data.toArray().isEmpty()) {
            Logger::info(kPrefix + QStringLiteral("caller %1 is blocked — dismissing CallKit, not ringing").arg(call->callerId));
            if (screen_) screen_->endCall(call->id);
            removeInvite(call->id);
            return complete(call);
        }
        signal(call);
    });
}

// The one way to the query port for both halves of the handler, with a limit of 15 s per request.
// Without a port `done` runs before this returns, so callers must have their state ready before
// they call.
void IncomingCallHandler::send(const QString& label, const backend::RestQuery& query,
                               std::function<void(const backend::QueryResult&)> done)
{
    if (!ports_.query) return done(backend::QueryResult::failure(QStringLiteral("no backend client")));
    ports_.query(label, query, 15000, this, std::move(done));
}

void IncomingCallHandler::removeInvite(const QString& callId)
{
    preferences_.remove(QLatin1String(kInvitePrefix) + callId);
    // The marker goes only while it still names this call: if c2 came in after c1, ending c1
    // leaves it at c2.
    if (preferences_.value(QLatin1String(kLatestInvite)).toString() == callId) preferences_.remove(QLatin1String(kLatestInvite));
    preferences_.sync();
    if (ports_.keepOffer) ports_.keepOffer(callId, {});
}

// The common end of each call. The time limit, the screen, the peer and a late reply can all lead
// here, and `done` makes every run after the first do nothing, so the inbox is left and the
// promise finished once.
void IncomingCallHandler::complete(const CallPtr& call)
{
    if (call->done) return;
    call->done = true;
    call->waiting = false;
    // The callbacks tied to this object hold the Call, and the Call owns the object; the reset
    // breaks that circle.
    call->listeners.reset();
    // The name is empty until signal() opens the wait, so calls dropped earlier have no channel to
    // leave.
    if (!call->inbox.isEmpty() && ports_.leave) ports_.leave(call->inbox);
    if (!call->inbox.isEmpty()) Logger::info(kPrefix + QStringLiteral("signaling loop done for ") + call->id);
    call->promise->finish();
}

}  // namespace orvo::chat
