/*
 * Follows a group's participants and its name and picture for an open screen. Both public watches
 * build a REST query and pass it to `follow`, which opens a realtime channel and uses its events
 * purely as a signal to run that query again. The rows that come back go to the watch's own
 * callback, which reduces them to what the screen needs. The returned subscription owns the watch:
 * dropping it removes the channel. The socket is shared by all watches and belongs to this object.
 */
#include "app/features/chat/session_group_watch.h"

#include "backend/client/backend_session.h"
#include "backend/client/realtime_channel.h"
#include "backend/client/realtime_client.h"
#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonObject>

namespace orvo {

namespace {

// Leaves its channel when dropped (the screen closed).
class ChannelSubscription final : public ChatSubscription {
public:
    ChannelSubscription(backend::RealtimeClient& client, backend::RealtimeChannel* channel)
        : client_(&client), channel_(channel)
    {
    }
    // Both pointers are weak, since the client, a child of the `SessionGroupWatch`, may be
    // destroyed before the screen drops its subscription. Then there is nothing left to remove.
    ~ChannelSubscription() override
    {
        if (client_ && channel_) client_->removeChannel(channel_);
    }

private:
    QPointer<backend::RealtimeClient> client_;
    QPointer<backend::RealtimeChannel> channel_;
};

}  // namespace

SessionGroupWatch::SessionGroupWatch(backend::BackendSession& backend, backend::RestClient& rest, QObject* parent)
    : QObject(parent), backend_(backend), rest_(rest)
{
}

SessionGroupWatch::~SessionGroupWatch() = default;

bool SessionGroupWatch::holdsMember(const QJsonArray& rows, const QString& userId)
{
    // A row without "user_id" reads as "", so an empty id would match it and count as a member.
    if (userId.isEmpty()) return false;
    // A removed member's row stays, marked with when they left.
    for (const QJsonValue& row : rows) {
        const QJsonObject member = row.toObject();
        const QJsonValue left = member.value(QStringLiteral("left_at"));
        // A key that is absent reads as undefined and a stored null as null; both mean the member
        // has not left. For "u1", a row with "left_at" null gives true, and one with a time in it
        // is passed over while the search goes on.
        if (member.value(QStringLiteral("user_id")).toString() == userId && (left.isNull() || left.isUndefined()))
            return true;
    }
    return false;
}

backend::RealtimeClient& SessionGroupWatch::realtime()
{
    // Made at the first watch, so a screen that follows no group opens no socket. The parent owns
    // it; `realtime_` only observes.
    if (!realtime_) realtime_ = new backend::RealtimeClient(backend_, this);
    return *realtime_;
}

std::unique_ptr<ChatSubscription> SessionGroupWatch::watchMembership(const QString& conversationId,
                                                                     std::function<void(bool member)> changed)
{
    const auto read = backend::RestQuery::from(QStringLiteral("participants"))
                          .select(QStringLiteral("user_id,left_at"))
                          .eq(QStringLiteral("conversation_id"), conversationId);
    QPointer<SessionGroupWatch> self(this);
    return follow(QStringLiteral("participants"), QStringLiteral("conversation_id=eq.") + conversationId, read,
                  [self, changed = std::move(changed)](const QJsonArray& rows) {
                      // A delivery with nobody signed in says nothing of this user.
                      if (!self || !self->backend_.isSignedIn()) return;
                      // The user id is read at each delivery, not when the watch began. An empty
                      // answer gives false, so a user with no row at all is reported as not a
                      // member.
                      changed(holdsMember(rows, self->backend_.userId()));
                  });
}

std::unique_ptr<ChatSubscription> SessionGroupWatch::watchConversation(
    const QString& conversationId, std::function<void(const QString& name, const std::optional<QString>& photo)> changed)
{
    const auto read = backend::RestQuery::from(QStringLiteral("conversations"))
                          .select(QStringLiteral("name,photo_url"))
                          .eq(QStringLiteral("id"), conversationId);
    return follow(QStringLiteral("conversations"), QStringLiteral("id=eq.") + conversationId, read,
                  [changed = std::move(changed)](const QJsonArray& rows) {
                      // No row means nothing can be said about the name, so the screen is not
                      // called and keeps what it shows. A null or empty "photo_url", by contrast,
                      // is reported as nullopt.
                      if (rows.isEmpty()) return;
                      const QJsonObject row = rows.first().toObject();
                      const QString photo = row.value(QStringLiteral("photo_url")).toString();
                      changed(row.value(QStringLiteral("name")).toString(),
                              photo.isEmpty() ? std::nullopt : std::optional<QString>(photo));
                  });
}

std::unique_ptr<ChatSubscription> SessionGroupWatch::follow(const QString& table, const QString& filter,
                                                            const backend::RestQuery& read, Rows rows)
{
    // The counter keeps channel names apart even for two watches on the same table:
    // "screen-participants-1", then "screen-participants-2".
    backend::RealtimeChannel* channel =
        realtime().channel(QStringLiteral("screen-%1-%2").arg(table).arg(++channels_));
    // Only the newest read counts: answers can come back out of order.
    auto asked = std::make_shared<int>(0);
    QPointer<SessionGroupWatch> self(this);
    QPointer<backend::RealtimeChannel> guard(channel);
    auto reread = [self, guard, read, asked, rows = std::move(rows), table] {
        if (!self || !guard) return;
        // The counter is behind a shared pointer because `reread` is copied into both handlers
        // below, and the copies must count together.
        const int mine = ++*asked;
        self->rest_.send(read, guard.data(), [asked, mine, rows, table](const backend::RestResponse& answer) {
            // With reads 1 and 2 under way `*asked` is 2: answer 2 is delivered, and answer 1 is
            // dropped whether it comes before or after. The test stands ahead of the error check,
            // so a superseded read's failure is not logged either.
            if (mine != *asked) return;
            if (!answer.ok()) {
                chat::Logger::warning(QStringLiteral("Group %1 read failed: %2").arg(table, answer.error->message));
                return;
            }
            rows(answer.data.toArray());
        });
    };
    // The listener is set before `subscribe`, so it is in place once the join is reported. Changes
    // made before the join are covered by the read that the join starts, later ones by this
    // handler.
    channel->onPostgresChanges(QStringLiteral("*"), QStringLiteral("public"), table, filter,
                               [reread](const backend::PostgresChange&) { reread(); });
    channel->subscribe([reread, table](backend::ChannelStatus status, const QString& error) {
        if (status == backend::ChannelStatus::subscribed) return reread();
        // `closed` passes without a word; any other status is logged with its name and error, and
        // no read is started.
        if (status != backend::ChannelStatus::closed)
            chat::Logger::warning(
                QStringLiteral("Group %1 watch: %2 %3").arg(table, backend::channelStatusName(status), error));
    });
    return std::make_unique<ChannelSubscription>(realtime(), channel);
}

}  // namespace orvo
