/*
 * Adds up the unread counts of the chats it reads, shows the sum on the launcher, sends it to the
 * backend and then emits it. The read and the push both answer later, so `running_` stays set
 * across them and `again_` remembers that a sync was asked meanwhile.
 */
#include "chat/notifications/unread_badge.h"

#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "chat/database/chat_queries.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QDBusMessage>
#include <QJsonObject>
#include <QVariantMap>

#include <algorithm>

namespace orvo::chat {

UnreadBadge::UnreadBadge(backend::BackendSession& backend, backend::RestClient& rest, ChatDatabase& database,
                         QDBusConnection bus, QString desktopEntry, QObject* parent)
    : QObject(parent), backend_(backend), rest_(rest), database_(database), bus_(std::move(bus)),
      desktopEntry_(std::move(desktopEntry))
{
}

void UnreadBadge::sync()
{
    // However many calls arrive during a run, they set the same flag: three calls lead to one
    // further run.
    if (running_) {
        again_ = true;
        return;
    }
    run();
}

void UnreadBadge::stop()
{
    // Nothing sets this back, so the object stays stopped. A push already sent still ends with its
    // total.
    stopped_ = true;
    again_ = false;
}

void UnreadBadge::run()
{
    if (stopped_ || !backend_.isSignedIn()) return emit synced(-1);
    running_ = true;
    whenDone(ChatQueries(database_).getAllChats(), this, [this](QFuture<std::vector<Chat>> read) {
        // Checked before the result is used, since the session may have ended during the read.
        if (stopped_) {
            running_ = false;
            return emit synced(-1);
        }
        int total = 0;
        try {
            // `result()` rethrows a failed read, hence the try. Negative counts add nothing: 3, -1
            // and 2 give 5.
            for (const Chat& chat : read.result()) total += std::max(0, int(chat.unreadCount));
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("BadgeService.sync failed: ") + QString::fromUtf8(error.what()));
            running_ = false;
            emit synced(-1);
            if (std::exchange(again_, false)) run();
            return;
        }
        showOnLauncher(total);
        const auto query = backend::RestQuery::rpc(QStringLiteral("reset_badge_count"),
                                                   QJsonDocument(QJsonObject{{QStringLiteral("p_count"), total}}));
        rest_.send(query, this, [this, total](const backend::RestResponse& answer) {
            // A failed push is only logged; the launcher already shows the total, and `synced`
            // still carries it.
            if (!answer.ok())
                Logger::warning(QStringLiteral("BadgeService.reset_badge_count RPC failed: ") + answer.error->message);
            running_ = false;
            emit synced(total);
            if (std::exchange(again_, false)) run();
        });
    });
}

void UnreadBadge::showOnLauncher(int total)
{
    if (!bus_.isConnected()) return;
    QDBusMessage update = QDBusMessage::createSignal(QStringLiteral("/com/orvo/orvo/launcher"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    // At a total of 0 the count is sent with `count-visible` false, which takes the badge away.
    update << QStringLiteral("application://%1.desktop").arg(desktopEntry_)
           << QVariantMap{{QStringLiteral("count"), qint64(total)}, {QStringLiteral("count-visible"), total > 0}};
    if (!bus_.send(update)) Logger::debug(QStringLiteral("Launcher badge not sent"));
}

}  // namespace orvo::chat

#include "moc_unread_badge.cpp"
