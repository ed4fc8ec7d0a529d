// A group's rows on the backend followed for an open conversation screen:
// its participants (is the signed-in user still one of them) and its name
// and picture. Each watch is a realtime channel of its own on one socket of
// the screens' (made on first use); every change heard, and the join
// itself, reads the rows again, so what the screen is told is always the
// server's whole answer, never a guess from one row. UI thread.
#pragma once

#include "app/features/chat/pages/chat_screen_services.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QJsonArray;

namespace orvo::backend {
class BackendSession;
class RealtimeClient;
class RestClient;
class RestQuery;
}  // namespace orvo::backend

namespace orvo {

class SessionGroupWatch final : public QObject {
public:
    SessionGroupWatch(backend::BackendSession& backend, backend::RestClient& rest, QObject* parent = nullptr);
    ~SessionGroupWatch() override;

    [[nodiscard]] std::unique_ptr<ChatSubscription> watchMembership(const QString& conversationId,
                                                                    std::function<void(bool member)> changed);
    [[nodiscard]] std::unique_ptr<ChatSubscription> watchConversation(
        const QString& conversationId, std::function<void(const QString& name, const std::optional<QString>& photo)> changed);

    // Whether `rows` (participants' "user_id" and "left_at") hold `userId` as a member who has not left.
    [[nodiscard]] static bool holdsMember(const QJsonArray& rows, const QString& userId);

private:
    using Rows = std::function<void(const QJsonArray& rows)>;
    [[nodiscard]] std::unique_ptr<ChatSubscription> follow(const QString& table, const QString& filter,
                                                           const backend::RestQuery& read, Rows rows);
    [[nodiscard]] backend::RealtimeClient& realtime();

    backend::BackendSession& backend_;
    backend::RestClient& rest_;
    QPointer<backend::RealtimeClient> realtime_;
    int channels_ = 0;
};

}  // namespace orvo
