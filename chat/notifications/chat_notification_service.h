// The chat's notifications on the desktop: one notification per conversation
// that sums up its unseen messages (replaced in place as they come), social
// notifications (friend requests, accepted requests, group invitations), the
// clearing of a conversation's notification when it is opened, and taps. A
// tap on a message notification opens the conversation through the open
// callback; only while none is set does it leave the pending-navigation
// record for the screens. The records (ids, never message texts) live in the
// preference store; the summary lines are kept in memory only.
// Lives on the UI thread; `showGroupedNotification` may be called from any
// thread (the receive path's): its records are written at once, the desktop
// shows it shortly after on this object's thread.
#pragma once

#include "chat/services/incoming_message_ports.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace orvo::chat {

class ChatDatabase;
class DesktopNotifier;
class NotificationWording;
struct DesktopNotification;

struct ConversationOpenRequest {
    QString conversationId;
    QString senderId;
    QString senderName;
    std::optional<QString> scrollToMessageId;
};

class ChatNotificationService : public QObject {
    Q_OBJECT
public:
    static constexpr int kShownIdsKept = 200;
    static constexpr int kSocialKeysKept = 100;
    static constexpr int kExpandedLines = 5;
    // A message's text is cut to this many characters and "...".
    static constexpr int kBodyLimit = 100;

    // Moves the summary lines (message texts) an older version kept in the
    // preferences into memory and removes them from the file. At program
    // start, so a run that never opens the chat clears them too; again by
    // each service. Any thread.
    static void takeStoredLines();

    // Keys of the desktop notifier.
    [[nodiscard]] static QString conversationKey(const QString& conversationId);
    [[nodiscard]] static QString socialKey(const QString& dedupKey);
    // A stable non-negative 30-bit hash.
    [[nodiscard]] static qint64 hash30(const QString& text);
    [[nodiscard]] static QString cutBody(const QString& text);

    // `avatarPath`: a user's cached picture, or none; may be empty.
    // `wording`: the notifications' words; none: English.
    ChatNotificationService(ChatDatabase& database, DesktopNotifier& notifier,
                            std::function<std::optional<QString>(const QString& userId)> avatarPath = {},
                            std::shared_ptr<const NotificationWording> wording = {}, QObject* parent = nullptr);
    ~ChatNotificationService() override;

    // The individual notification's id, or none (already shown, or failed).
    [[nodiscard]] std::optional<qint64> showGroupedNotification(const IncomingNotification& notification);
    // Many at once, recorded as one after another would be, with one write of
    // the records made on the pool; then each conversation's notification is
    // shown once, as the last left it.
    void showGroupedNotifications(const QList<IncomingNotification>& notifications);
    // True when the conversation's records were removed. UI thread.
    bool clearNotificationsForConversation(const QString& conversationId);
    // Every conversation's notification closed and its records removed (sign-out).
    void clearAll();

    void showSocialNotification(const QString& body, const QString& dedupKey, const QString& payload,
                                const QString& title);
    // A push message's data: "messageEvent", "actorName", "actorId", "groupName",
    // "conversationId", "createdAt". Other events are ignored.
    void postSocialEventFromPush(const QVariantMap& data);

    // Where a tap on a message notification goes; none: the pending record.
    // `open` answers whether it took the request.
    void setOpenConversation(std::function<bool(const ConversationOpenRequest&)> open);
    void _handleNotificationTap(const QString& payload, const std::optional<qint64>& notificationId);

signals:
    // A grouped notification went to the desktop (tests, benchmarks).
    void grouped(const QString& conversationId);

public:
    // A line of a conversation's summary: its sender (none for a system
    // message) and its body as written, worded when shown.
    struct Line {
        QString sender;
        QString body;
    };

private:
    struct Grouped {
        IncomingNotification message;
        QString body;  // cut
        QList<Line> lines;  // the newest kExpandedLines, in memory only
        qsizetype count = 0;  // messages in the conversation's notification
        qint64 id = 0;
        quint64 turn = 0;  // order of recording
    };
    // Appends the message to its conversation's records (under the records lock).
    static Grouped record(QSettings& settings, const IncomingNotification& n);
    // Any thread: the page's records, and the last of each conversation in order.
    [[nodiscard]] static QList<Grouped> recordPage(const QList<IncomingNotification>& notifications);
    struct Tap {
        QString payload;
        qint64 id = 0;
    };

    [[nodiscard]] bool alreadyShown(const QString& messageId);
    void display(const Grouped& grouped);
    // The grouped text (UI thread). `groupName`: the group's trimmed name
    // (maybe empty); none for a direct conversation.
    [[nodiscard]] DesktopNotification compose(const Grouped& grouped, const std::optional<QString>& groupName) const;
    void present(const Grouped& grouped, DesktopNotification shown);
    void onActivated(const QString& key);
    void _routeSocialTap(const QString& payload);
    void _storePendingNavigation(const ConversationOpenRequest& request);

    ChatDatabase& database_;
    QPointer<DesktopNotifier> notifier_;
    std::function<std::optional<QString>(const QString&)> avatarPath_;
    std::shared_ptr<const NotificationWording> wording_;
    std::function<bool(const ConversationOpenRequest&)> open_;
    QHash<QString, Tap> taps_;  // by notifier key
    // Per conversation, the last recording turn its clearing removed; a
    // notification recorded before it is not shown. UI thread.
    QHash<QString, quint64> clearedUpTo_;
};

}  // namespace orvo::chat
