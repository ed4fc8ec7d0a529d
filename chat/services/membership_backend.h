// The chat data service's road to the backend's membership tables and
// procedures: each call is sent on the backend client's own thread, bounded by
// `kCallTimeout`, and answered as a future; a hung call fails with a time-out
// instead of stalling whatever waits for it. Holds references to the session
// and its REST client, which must outlive it. Any thread.
#pragma once

#include "chat/services/chat_creation_plan.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace orvo::backend {
class BackendSession;
class RestClient;
class RestQuery;
}  // namespace orvo::backend

namespace orvo::chat {

// A failed backend call; `transport` when no server answered (or in time).
class MembershipCallFailed : public std::runtime_error {
public:
    MembershipCallFailed(const QString& message, bool transport)
        : std::runtime_error(message.toStdString()), transport(transport)
    {
    }
    bool transport;
};

// One `participants` row.
struct ParticipantRow {
    QString userId;
    QString role;  // "member" when empty
    bool left = false;
    QString inviteStatus;

    // Not left and invitation accepted (or none recorded).
    [[nodiscard]] bool isActive() const;
};

class MembershipBackend {
public:
    static constexpr std::chrono::milliseconds kCallTimeout{15000};

    MembershipBackend(backend::BackendSession& session, backend::RestClient& rest);

    // Tests shorten it.
    void setCallTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    [[nodiscard]] backend::BackendSession& session() const { return session_; }
    // The signed-in user's id, empty when nobody is signed in.
    [[nodiscard]] QString signedInUserId() const;

    // The decoded answer, or MembershipCallFailed naming `label`.
    [[nodiscard]] QFuture<QJsonValue> call(const QString& label, const backend::RestQuery& query) const;

    [[nodiscard]] QFuture<std::optional<ConversationRow>> conversationRow(const QString& conversationId) const;
    [[nodiscard]] QFuture<QList<ParticipantRow>> participants(const QString& conversationId) const;
    [[nodiscard]] QFuture<QStringList> activeMembers(const QString& conversationId) const;

    [[nodiscard]] static QList<ParticipantRow> participantRows(const QJsonValue& data);
    [[nodiscard]] static QStringList activeIds(const QList<ParticipantRow>& rows);
    // A JSON text value, none for null or another type.
    [[nodiscard]] static std::optional<QString> textOf(const QJsonValue& value);

private:
    backend::BackendSession& session_;
    backend::RestClient& rest_;
    std::chrono::milliseconds timeout_ = kCallTimeout;
};

}  // namespace orvo::chat
