/*
 * Builds a notification from a message's result map and hands it to the platform port, unless the
 * chat is on screen or muted. The work is a chain of asynchronous steps: look up mentioned names,
 * compose, check the screen, check the mute, request. One shared promise runs through the chain,
 * and each way out finishes it, because the caller waits for it before starting its next
 * notification. Errors from the lookups and the port are logged or passed over and do not reach
 * the caller. The fallback goes straight to the port, with no lookups or checks.
 */
#include "chat/push/background_notifier.h"

#include "chat/database/chat_queries.h"
#include "chat/push/background_notification_texts.h"
#include "chat/services/active_chat_manager.h"
#include "chat/services/database_service.h"
#include "chat/services/reaction_scroll_target.h"
#include "chat/utils/logger.h"

#include <QDateTime>
#include <QPromise>
#include <QTimer>

namespace orvo::chat {

namespace {

// A missing key gives an empty string, so absent and empty fields are treated alike.
QString textOf(const QVariantMap& map, const char* key) { return map.value(QLatin1String(key)).toString(); }

bool truthy(const QVariant& value)
{
    // Values that are not bools are compared as text, so a number 1 from the JSON row counts as
    // true, while "TRUE" does not.
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    return value.toString() == QLatin1String("1") || value.toString() == QLatin1String("true");
}

// A mentioned user's shown name: display name, else user name, trimmed.
QString mentionName(const User& user)
{
    const QString display = user.displayName.trimmed();
    return display.isEmpty() ? user.username.trimmed() : display;
}

}  // namespace

// The store, the port and the state are held but not owned, so they must outlive the notifier.
BackgroundNotifier::BackgroundNotifier(DatabaseService& store, PushNotificationPort& port, const ApplicationState* state,
                                       std::optional<QString> me, QObject* parent)
    : QObject(parent), store_(store), port_(port), state_(state), me_(std::move(me))
{
}

QFuture<void> BackgroundNotifier::_createNotificationForMessage(const QString& conversationId, const QVariantMap& result,
                                                                const QString& senderName)
{
    // Shared because the continuations are copied into one another and a QPromise can only be
    // moved.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    // "type" wins over "message_type", and "text" stands in when both are missing or empty.
    const QString type = !textOf(result, "type").isEmpty()           ? textOf(result, "type")
                         : !textOf(result, "message_type").isEmpty() ? textOf(result, "message_type")
                                                                     : QStringLiteral("text");
    const QString content = textOf(result, "content");
    QStringList ids = NotificationTexts::mentionedUserIds(content);
    // The mention of everyone is no user id, so it is taken out before the user lookup.
    ids.removeAll(QStringLiteral("all"));
    // Captures by copy: the arguments are references that may be gone when the read completes. If
    // the read fails, `names` stays empty and the notification still goes ahead.
    ChatQueries(store_.database()).getUsersByIds(ids).then(this, [=, this](QFuture<std::vector<User>> read) {
        NotificationTexts::Names names;
        try {
            for (const User& user : read.result())
                if (const QString name = mentionName(user); !name.isEmpty()) names.insert(user.id, name);
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("NOTIFICATION: mention names unavailable: ") + QString::fromUtf8(error.what()));
        }
        IncomingNotification n;
        n.conversationId = conversationId;
        n.messageId = textOf(result, "id");
        n.senderId = textOf(result, "sender_id");
        n.senderName = senderName;
        // Tested on the raw content, since the body has its mention markup already replaced by
        // names.
        n.isMention = me_ && NotificationTexts::contentMentionsUser(content, *me_);
        n.isAnnouncement = truthy(result.value(QStringLiteral("is_announcement")));
        n.isSystemMessage = BackgroundNotificationTexts::isSystemMessage(type, content);
        n.body = BackgroundNotificationTexts::messageBody(type, content, truthy(result.value(QStringLiteral("is_edited"))),
                                                          me_, senderName, names);
        // Holds for every kind of message, mentions and announcements included. Without a state
        // object the app counts as not resumed, so nothing is held back here.
        if (state_ && state_->isResumed() && ActiveChatManager::instance().currentChatId() == conversationId) {
            Logger::info(QStringLiteral("BULLETPROOF: Skipping notification - user is viewing chat %1 in foreground")
                             .arg(conversationId));
            // Finished even though nothing was shown; otherwise the caller's sequence would wait
            // for ever.
            promise->finish();
            return;
        }
        store_.isChatMutedNow(conversationId).then(this, [=, this](QFuture<bool> muted) {
            bool isMuted = false;
            try {
                isMuted = muted.result();
            } catch (const std::exception&) {
                // A failed mute test does not hold the notification back.
            }
            // In a muted chat a plain message stops here, while one that mentions the user or is
            // an announcement goes on.
            if (isMuted && !n.isMention && !n.isAnnouncement) {
                Logger::info(QStringLiteral("NOTIFICATION: Suppressed by per-chat mute for %1 (messageId=%2)")
                                 .arg(conversationId, n.messageId.left(8)));
                promise->finish();
                return;
            }
            request(n, result, promise);
        });
    });
    return future;
}

void BackgroundNotifier::request(const IncomingNotification& notification, const QVariantMap& result,
                                 const std::shared_ptr<QPromise<void>>& promise)
{
    // The id only: the body is the decrypted text and must stay out of the log file.
    Logger::info(QStringLiteral("Creating notification for message %1...").arg(notification.messageId.left(8)));
    // Stays empty when the port throws, which also keeps the scroll target below from being set.
    std::optional<qint64> shown;
    try {
        shown = port_.showGroupedNotification(notification);
    } catch (const std::exception& error) {
        Logger::error(QStringLiteral("NOTIFICATION: request failed: ") + QString::fromUtf8(error.what()));
    }
    const QString parent = textOf(result, "parent_message_id");
    const QString type = textOf(result, "type");
    // Ties the shown notification's id to the message that was reacted to. Without an id or a
    // parent there is nothing to tie.
    if (shown && type == QLatin1String("reaction") && !parent.isEmpty()) ReactionScrollTarget::set(*shown, parent);
    // Finishing late spaces out the requests of a caller that waits for each one: at the default
    // 100 ms, three notifications take at least 300 ms. A failed request waits as well.
    QTimer::singleShot(pauseMs_, this, [promise] { promise->finish(); });
}

void BackgroundNotifier::showFallback(const QString& messageType, const QString& conversationId, const QString& senderId,
                                      const QString& senderName)
{
    IncomingNotification n;
    n.conversationId = conversationId;
    n.body = BackgroundNotificationTexts::fallbackBody(messageType);
    // There is no message to name, so the clock supplies an id that differs between fallbacks
    // raised in different milliseconds.
    n.messageId = QString::number(QDateTime::currentMSecsSinceEpoch());
    n.senderId = senderId;
    n.senderName = senderName;
    try {
        (void)port_.showGroupedNotification(n);
    } catch (const std::exception& error) {
        Logger::error(QStringLiteral("NOTIFICATION: fallback failed: ") + QString::fromUtf8(error.what()));
    }
}

}  // namespace orvo::chat
