/*
 * Sends membership queries to the backend and turns the JSON answers into typed rows. call() is
 * the common road: it moves the request to the REST client's thread, races the answer against a
 * timer and settles one shared promise with whichever comes first. The typed methods chain a
 * conversion onto its future, so a failure skips the conversion and reaches the caller as
 * MembershipCallFailed.
 */
#include "chat/services/membership_backend.h"

#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"

#include <QJsonObject>
#include <QPromise>
#include <QTimer>

#include <memory>

namespace orvo::chat {

using backend::RestQuery;

namespace {

// Settles a call's promise once, from its answer or its time-out.
struct PendingCall {
    // Shared by the timer and the answer callback. If both are dropped unsettled, the promise's
    // destructor cancels the future, so a waiter is still released.
    QPromise<QJsonValue> promise;
    bool settled = false;

    void succeed(const QJsonValue& value)
    {
        // Whoever comes first wins; a late answer after the time-out, or the reverse, finds the
        // flag set and does nothing.
        if (std::exchange(settled, true)) return;
        promise.addResult(value);
        promise.finish();
    }
    void fail(const QString& message, bool transport)
    {
        if (std::exchange(settled, true)) return;
        promise.setException(std::make_exception_ptr(MembershipCallFailed(message, transport)));
        promise.finish();
    }
};

}  // namespace

// An empty status counts as accepted, covering rows where none was recorded; any other text, such
// as "pending", makes the row inactive.
bool ParticipantRow::isActive() const
{
    return !left && (inviteStatus.isEmpty() || inviteStatus == QLatin1String("accepted"));
}

MembershipBackend::MembershipBackend(backend::BackendSession& session, backend::RestClient& rest)
    : session_(session), rest_(rest)
{
}

QString MembershipBackend::signedInUserId() const
{
    return session_.isSignedIn() ? session_.userId() : QString();
}

QFuture<QJsonValue> MembershipBackend::call(const QString& label, const RestQuery& query) const
{
    auto pending = std::make_shared<PendingCall>();
    pending->promise.start();
    QFuture<QJsonValue> future = pending->promise.future();
    // The client and the time-out are copied into locals so that the queued work does not capture
    // `this`.
    backend::RestClient* rest = &rest_;
    const int timeoutMs = int(timeout_.count());
    // Runs on the client's thread: directly when the caller is already there, otherwise queued.
    // `attempt` has to be created inside, as a QObject must live in its parent's thread.
    QMetaObject::invokeMethod(rest, [rest, pending, query, label, timeoutMs] {
        // The answer is dropped once the call has timed out and this is gone.
        auto* attempt = new QObject(rest);
        // `attempt` is the timer's context, so deleting it after an answer also cancels the
        // time-out.
        QTimer::singleShot(timeoutMs, attempt, [pending, label, timeoutMs, attempt] {
            pending->fail(QStringLiteral("%1: no answer within %2 ms").arg(label).arg(timeoutMs), true);
            attempt->deleteLater();
        });
        rest->send(query, attempt, [pending, label, attempt](const backend::RestResponse& response) {
            if (response.error) {
                const backend::BackendError& e = *response.error;
                // Both values go into one arg() call, so a "%1" inside the server's message is not
                // replaced. The code stands in for an empty message.
                pending->fail(QStringLiteral("%1: %2").arg(label, e.message.isEmpty() ? e.code : e.message),
                              e.isTransport());
            } else {
                pending->succeed(response.data);
            }
            attempt->deleteLater();
        });
    });
    return future;
}

std::optional<QString> MembershipBackend::textOf(const QJsonValue& value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

QFuture<std::optional<ConversationRow>> MembershipBackend::conversationRow(const QString& conversationId) const
{
    return call(QStringLiteral("conversations"), RestQuery::from(QStringLiteral("conversations"))
                                                     .select(QStringLiteral("is_group, name, avatar_url"))
                                                     .eq(QStringLiteral("id"), conversationId)
                                                     .maybeSingle())
        .then([](const QJsonValue& data) -> std::optional<ConversationRow> {
            // No matching row gives something other than an object, which becomes nullopt rather
            // than an error. A missing "is_group" reads as false.
            if (!data.isObject()) return std::nullopt;
            const QJsonObject row = data.toObject();
            return ConversationRow{row.value(QStringLiteral("is_group")).toBool(),
                                   textOf(row.value(QStringLiteral("name"))),
                                   textOf(row.value(QStringLiteral("avatar_url")))};
        });
}

QList<ParticipantRow> MembershipBackend::participantRows(const QJsonValue& data)
{
    QList<ParticipantRow> rows;
    // An answer that is not an array yields an empty list.
    for (const QJsonValue& value : data.toArray()) {
        const QJsonObject row = value.toObject();
        const QString role = row.value(QStringLiteral("role")).toString();
        const QJsonValue left = row.value(QStringLiteral("left_at"));
        // A missing, null or empty "left_at" means still a member. {"user_id": "u1", "left_at":
        // null} becomes u1 with role "member", not left and without a status, hence active.
        rows.append({row.value(QStringLiteral("user_id")).toString(), role.isEmpty() ? QStringLiteral("member") : role,
                     !left.isNull() && !left.isUndefined() && !left.toString().isEmpty(),
                     row.value(QStringLiteral("invite_status")).toString()});
    }
    return rows;
}

QStringList MembershipBackend::activeIds(const QList<ParticipantRow>& rows)
{
    QStringList ids;
    for (const ParticipantRow& row : rows) {
        if (row.isActive()) ids.append(row.userId);
    }
    return ids;
}

QFuture<QList<ParticipantRow>> MembershipBackend::participants(const QString& conversationId) const
{
    return call(QStringLiteral("participants"), RestQuery::from(QStringLiteral("participants"))
                                                    .select(QStringLiteral("user_id, role, left_at, invite_status"))
                                                    .eq(QStringLiteral("conversation_id"), conversationId))
        .then([](const QJsonValue& data) { return participantRows(data); });
}

QFuture<QStringList> MembershipBackend::activeMembers(const QString& conversationId) const
{
    // The continuation has no context object and may run on the thread that settles the call, so
    // it only uses its argument and a static method.
    return participants(conversationId).then([](const QList<ParticipantRow>& rows) { return activeIds(rows); });
}

}  // namespace orvo::chat
