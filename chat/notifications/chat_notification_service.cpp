/*
 * Turns incoming messages and social events into desktop notifications and turns a click on one
 * into opening its conversation. A message is first deduplicated and recorded under one lock,
 * partly in QSettings and partly in memory; then the chat is read for a group title, and a queued
 * call on the service's thread words and shows the result. Messages of one conversation share a
 * notification key, so the notification carries a running count and recent lines. Turn numbers
 * given to records and clears keep a slow title lookup from bringing back a cleared notification.
 * Clicks that cannot be served at once are stored in QSettings.
 */
#include "chat/notifications/chat_notification_service.h"

#include "base/workers/worker_pool.h"
#include "chat/utils/shown_name.h"
#include "chat/database/chat_queries.h"
#include "chat/notifications/desktop_notifier.h"
#include "chat/notifications/notification_wording.h"
#include "chat/services/reaction_scroll_target.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace orvo::chat {

namespace {

QString noteText(const char* utf8) { return QString::fromUtf8(utf8); }

// The receive path writes from its thread while the screens clear: each
// read-change-write of the records takes its turn.
QMutex& recordsLock()
{
    // One lock for all instances, and not recursive: code that holds it must not call a method
    // that takes it, such as clearNotificationsForConversation.
    static QMutex lock;
    return lock;
}

// Older versions kept each conversation's lines (the message texts) under
// this key; they are read once into memory and removed.
const QString kOldMessagesPrefix = QStringLiteral("notification_messages_");
QString idsKey(const QString& c) { return QStringLiteral("notification_ids_") + c; }
QString summaryKey(const QString& c) { return QStringLiteral("notification_summary_") + c; }

const QString kShownIds = QStringLiteral("notif_shown_message_ids");

using Line = ChatNotificationService::Line;

// The summary lines of each conversation's notification, in memory only: a
// message's text never reaches the preference file. Under the records lock.
QHash<QString, QList<Line>>& recentLines()
{
    // A reference into this map is good only while the lock is held, as another insertion may move
    // the entries.
    static QHash<QString, QList<Line>> lines;
    return lines;
}

// Moves what an older version left in the preferences into memory (under the records lock).
void takeOldLines(QSettings& settings)
{
    // childKeys() returns a list of its own, so removing keys inside the loop does not disturb it.
    for (const QString& key : settings.childKeys()) {
        if (!key.startsWith(kOldMessagesPrefix)) continue;
        const QString c = key.mid(kOldMessagesPrefix.size());
        QStringList lines = settings.value(key).toStringList();
        if (lines.size() > ChatNotificationService::kExpandedLines) lines = lines.mid(lines.size() - ChatNotificationService::kExpandedLines);
        // Written whole, the sender inside.
        QList<Line> kept;
        // The sender stays empty because the text already begins with it; compose() then adds no
        // second name.
        for (const QString& line : lines) kept.append(Line{{}, line});
        recentLines().insert(c, kept);
        settings.remove(key);
    }
}
const QString kSocialKeys = QStringLiteral("processed_social_notifications");

template <class T>
QList<T> appendKeepingNewest(QList<T> list, const T& value, int keep)
{
    list.append(value);
    // Drops from the front: [a, b, c] plus d with keep 3 has size 4, so mid(1) leaves [b, c, d].
    if (list.size() > keep) list = list.mid(list.size() - keep);
    return list;
}

// True for "42" or "-7", false for "42a" and for an empty string. Ids of this shape are left out
// of the shown-message check, so messages carrying them are notified each time they arrive.
bool isWholeNumber(const QString& id)
{
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    return digits.match(id).hasMatch();
}

// Taken under the records lock, so turns follow the records' order.
quint64 nextTurn()
{
    static std::atomic<quint64> turn{0};
    // Starts at 1, so 0 can stand for "never cleared" in present().
    return ++turn;
}

qint64 nextIndividualId()
{
    // The time in milliseconds, with a turn counter so two in one millisecond differ.
    static std::atomic<quint32> turn{0};
    const QString seed = QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('#') +
                         QString::number(turn.fetch_add(1));
    return ChatNotificationService::hash30(seed);
}

}  // namespace

QString ChatNotificationService::conversationKey(const QString& conversationId)
{
    return QStringLiteral("conversation_") + conversationId;
}

QString ChatNotificationService::socialKey(const QString& dedupKey) { return QStringLiteral("social_") + dedupKey; }

// Gives a number from 0 to 1073741823, the low 30 bits of the hash, so it is never negative and
// fits a signed 32-bit id. Different strings can share a value.
qint64 ChatNotificationService::hash30(const QString& value)
{
    // FNV-1a over the UTF-8 bytes: the same on every run and platform.
    quint32 hash = 2166136261u;
    for (const char byte : value.toUtf8()) {
        // Through quint8, because a signed char such as 0xC3 would widen to 0xFFFFFFC3 and change
        // the result between platforms.
        hash ^= quint8(byte);
        // Unsigned overflow is intended here: the product is taken modulo 2^32.
        hash *= 16777619u;
    }
    return qint64(hash & 0x3FFFFFFFu);
}

// The limit counts UTF-16 units and not visible characters, and the dots come on top of it. A text
// of exactly the limit is returned unchanged.
QString ChatNotificationService::cutBody(const QString& value)
{
    if (value.size() <= kBodyLimit) return value;
    // Never half of a character written as a surrogate pair (most emoji).
    const qsizetype keep = value.at(kBodyLimit - 1).isHighSurrogate() ? kBodyLimit - 1 : kBodyLimit;
    return value.left(keep) + QStringLiteral("...");
}

ChatNotificationService::ChatNotificationService(ChatDatabase& database, DesktopNotifier& notifier,
                                                 std::function<std::optional<QString>(const QString&)> avatarPath,
                                                 std::shared_ptr<const NotificationWording> wording, QObject* parent)
    : QObject(parent),
      database_(database),
      notifier_(&notifier),
      avatarPath_(std::move(avatarPath)),
      wording_(wording ? std::move(wording) : std::make_shared<const NotificationWording>())
{
    // The notifier reports a click by the key it was shown under; onActivated() looks that key up
    // in `taps_`.
    connect(&notifier, &DesktopNotifier::activated, this, &ChatNotificationService::onActivated);
    takeStoredLines();
}

void ChatNotificationService::takeStoredLines()
{
    // Under the lock because another instance or the receive thread may already be recording.
    QMutexLocker lock(&recordsLock());
    QSettings settings;
    takeOldLines(settings);
}

ChatNotificationService::~ChatNotificationService() = default;

void ChatNotificationService::setOpenConversation(std::function<bool(const ConversationOpenRequest&)> open)
{
    // May be left unset, and may answer false when the screens are not ready; in both cases the
    // request is stored for later.
    open_ = std::move(open);
}

// Tests and marks in one step: the first call for an id answers false and stores it, the next
// answers true. The caller must hold the records lock, or two handlers could both see the id as
// new. An empty or whole-number id answers false and is not stored.
bool ChatNotificationService::alreadyShown(const QString& messageId)
{
    if (messageId.isEmpty() || isWholeNumber(messageId)) return false;
    QSettings settings;
    const QStringList shown = settings.value(kShownIds).toStringList();
    if (shown.contains(messageId)) {
        Logger::info(noteText("NOTIFICATION DEDUP: notification for %1 already shown — skipping (race between BG and FG "
                          "handlers)")
                         .arg(messageId));
        return true;
    }
    // Marked before anything is displayed, so a message whose notification is later dropped is not
    // offered again.
    settings.setValue(kShownIds, appendKeepingNewest(shown, messageId, kShownIdsKept));
    return false;
}

// Adds one message to its conversation's records and returns a snapshot for display, with its own
// copy of the lines. The caller holds the records lock and has already ruled out duplicates and an
// empty conversation id.
ChatNotificationService::Grouped ChatNotificationService::record(QSettings& settings, const IncomingNotification& n)
{
    const QString c = n.conversationId;
    Grouped grouped;
    grouped.message = n;
    grouped.body = cutBody(n.body);
    grouped.id = nextIndividualId();
    const Line line{n.isSystemMessage ? QString() : n.senderName, grouped.body};
    QStringList ids = settings.value(idsKey(c)).toStringList();
    // The lines belong to the summary the stored ids make up; none: a new one.
    QList<Line>& lines = recentLines()[c];
    // The ids live in the preferences and the lines only in memory. With 3 lines and 2 ids the
    // oldest line goes; with no ids all of them go, so a new summary does not show old text. After
    // a restart it is the other way round: many ids, no lines yet.
    if (lines.size() > ids.size()) lines = lines.mid(lines.size() - ids.size());
    lines = appendKeepingNewest(lines, line, kExpandedLines);
    grouped.lines = lines;
    ids << QString::number(grouped.id);
    settings.setValue(idsKey(c), ids);
    // Counts ids, not lines, so it goes on growing past kExpandedLines and across restarts until
    // the conversation is cleared.
    grouped.count = ids.size();
    settings.setValue(summaryKey(c), QString::number(hash30(c)));
    // Drawn while the lock is still held; a clear that comes later is then sure to get a higher
    // number.
    grouped.turn = nextTurn();
    return grouped;
}

// Returns the new notification's id, or nothing for an empty conversation id or a message already
// shown. The id comes back before the display, which is queued and may still be dropped by a
// clear.
std::optional<qint64> ChatNotificationService::showGroupedNotification(const IncomingNotification& n)
{
    const QString c = n.conversationId;
    Logger::info(QStringLiteral("NOTIFICATION: Attempting to create notification for conversation: ") + c);
    if (c.isEmpty()) return std::nullopt;
    Grouped grouped;
    {
        // Check and record share one hold of the lock. It ends before display(), so the database
        // read does not keep other writers waiting.
        QMutexLocker lock(&recordsLock());
        if (alreadyShown(n.messageId)) return std::nullopt;
        QSettings settings;
        grouped = record(settings, n);
    }
    Logger::info(QStringLiteral("NOTIFICATION CREATE: Individual ID = %1 tracked for conversation: %2").arg(grouped.id).arg(c));
    display(grouped);
    return grouped.id;
}

void ChatNotificationService::showGroupedNotifications(const QList<IncomingNotification>& notifications)
{
    // Recording syncs the preferences file: on the pool, so the receive path
    // goes on meanwhile; the desktop shows them from this object's thread.
    whenDone(QtConcurrent::run(orvo::workerPool(), [notifications] { return recordPage(notifications); }), this,
             [this](QFuture<QList<Grouped>> recorded) {
                 // Back on this object's thread, one display for each conversation in the page.
                 for (const Grouped& grouped : recorded.result()) display(grouped);
             });
}

// Records a whole page and returns one entry per conversation, the last, in order of first
// appearance. For messages A1, B1, A2 with nothing stored before, the result is A (message A2,
// count 2) and then B (count 1). It is called without an instance, so the pool job does not depend
// on the service still being there.
QList<ChatNotificationService::Grouped> ChatNotificationService::recordPage(const QList<IncomingNotification>& notifications)
{
    QHash<QString, Grouped> last;
    QStringList order;
    {
        QMutexLocker lock(&recordsLock());
        QSettings settings;
        QStringList shown = settings.value(kShownIds).toStringList();
        for (const IncomingNotification& n : notifications) {
            const QString c = n.conversationId;
            if (c.isEmpty()) continue;
            // The same rule as in alreadyShown(), applied to a local list that is written back
            // once after the loop. Since the list grows as the page is read, an id repeated within
            // the page is caught too. The two places must stay in step.
            if (!n.messageId.isEmpty() && !isWholeNumber(n.messageId)) {
                if (shown.contains(n.messageId)) continue;
                shown = appendKeepingNewest(shown, n.messageId, kShownIdsKept);
            }
            if (!last.contains(c)) order << c;
            // Replaces the earlier entry of the conversation; its line and id are not lost, as
            // record() has already put them into the summary.
            last.insert(c, record(settings, n));
        }
        // Still under the lock: released earlier, another writer could add ids that this value
        // would then overwrite.
        settings.setValue(kShownIds, shown);
    }
    Logger::info(QStringLiteral("NOTIFICATION: %1 messages recorded for %2 conversations in one pass")
                     .arg(notifications.size()).arg(order.size()));
    QList<Grouped> grouped;
    for (const QString& c : order) grouped << last.value(c);
    return grouped;
}

void ChatNotificationService::display(const Grouped& grouped)
{
    // The title is read and decided where the chat file answers; only the
    // showing is left for this object's thread.
    QPointer<ChatNotificationService> self(this);
    ChatQueries(database_).getChatById(grouped.message.conversationId)
        .then(QtFuture::Launch::Sync, [self, grouped](QFuture<std::optional<Chat>> read) {
            // Three states: nothing for a chat that is not a group, is unknown or could not be
            // read; an empty string for a group without a name; otherwise the group's name.
            std::optional<QString> groupName;
            try {
                // result() rethrows a failed read. That costs only the group title: the
                // notification is still shown, under the sender's name.
                if (const std::optional<Chat> chat = read.result(); chat && chat->type == QLatin1String("group"))
                    groupName = chat->name.value_or(QString()).trimmed();
            } catch (const std::exception& error) {
                Logger::warning(QStringLiteral("NOTIFICATION: Could not resolve chat for group title: ") +
                                QString::fromUtf8(error.what()));
            }
            Logger::info(QStringLiteral("Grouped notifications created for conversation: %1 (%2 messages)")
                             .arg(grouped.message.conversationId)
                             .arg(grouped.count));
            if (!self) return;
            // Queued even when the read was done before this continuation
            // was attached and it runs on this object's thread: shown at
            // once, it would escape a clear that comes right after the show.
            // Worded there too: the program's language is read on its thread.
            QMetaObject::invokeMethod(
                self.data(),
                [self, grouped, groupName] {
                    // Checked again, since the service may have gone between the queuing and this
                    // call.
                    if (self) self->present(grouped, self->compose(grouped, groupName));
                },
                Qt::QueuedConnection);
        });
}

// Builds the title and text and changes no state. A single message gives just its body; from the
// second on, the title carries the count and the body becomes several lines.
DesktopNotification ChatNotificationService::compose(const Grouped& grouped,
                                                     const std::optional<QString>& groupName) const
{
    const NotificationWording& words = *wording_;
    const IncomingNotification& n = grouped.message;
    const QString sender = shownName(n.senderName);
    QString title = sender;
    // A nameless group gets the general wording, not the sender's name; the sender then appears in
    // the body.
    if (groupName) title = groupName->isEmpty() ? words.groupChat() : shownName(*groupName);
    QString body = words.body(grouped.body);
    // Before the marks below, so that they wrap the name as well: a mention in a group goes in as
    // "Ann: hi". In a chat of two the title already names the sender.
    if (groupName && !n.isSystemMessage) body = sender + QStringLiteral(": ") + body;
    if (!n.isSystemMessage) {
        // An announcement that also mentions the user is worded as an announcement only.
        if (n.isAnnouncement)
            body = words.announcement(body);
        else if (n.isMention)
            body = words.mention(body);
    }
    const qsizetype k = grouped.count;
    const qsizetype kept = grouped.lines.size();
    DesktopNotification shown;
    shown.summary = title;
    shown.body = body;
    shown.actionText = words.open();
    // `k` may be larger than `kept`: after a restart there can be 6 stored ids and a single line,
    // giving a title that counts 6 above one listed message.
    if (k > 1) {
        shown.summary = words.countedTitle(title, k);
        QStringList expanded{words.latest(body)};
        // Newest first, and at most kExpandedLines. The lines are kept unworded and pass through
        // the wording here, at the time of showing.
        for (qsizetype i = kept - 1; i >= 0 && i >= kept - kExpandedLines; --i) {
            const Line& line = grouped.lines.at(i);
            const QString lineBody = words.body(line.body);
            expanded << (line.sender.isEmpty() ? lineBody : shownName(line.sender) + QStringLiteral(": ") + lineBody);
        }
        // Added only when there are more messages than lines can be listed.
        if (k > kExpandedLines) expanded << words.messageCount(k);
        shown.body = expanded.join(QLatin1Char('\n'));
    }
    return shown;
}

// Last step, on the service's thread: drops what was cleared meanwhile, remembers what a click
// should do, then shows.
void ChatNotificationService::present(const Grouped& grouped, DesktopNotification shown)
{
    const IncomingNotification& n = grouped.message;
    // Opened (and so cleared) while the title was looked up: nothing to show.
    if (grouped.turn <= clearedUpTo_.value(n.conversationId)) return;
    if (avatarPath_) shown.imagePath = avatarPath_(n.senderId).value_or(QString());
    const QString key = conversationKey(n.conversationId);
    // Stored before the notification goes out, so a click always finds its entry. A newer message
    // replaces it, so the click leads to the latest sender. The fields must keep the order in
    // which _handleNotificationTap() splits them.
    taps_.insert(key, Tap{n.conversationId + QLatin1Char('|') + n.senderId + QLatin1Char('|') + n.senderName, grouped.id});
    if (notifier_) notifier_->show(key, shown);
    emit this->grouped(n.conversationId);
}

// Closes the notification, forgets its click target and empties the records, so the next message
// starts again at a count of 1. Answers true even when there was nothing to clear.
bool ChatNotificationService::clearNotificationsForConversation(const QString& c)
{
    Logger::info(QStringLiteral("Clearing notifications for conversation: ") + c);
    const QString key = conversationKey(c);
    if (notifier_) notifier_->close(key);
    taps_.remove(key);
    QMutexLocker lock(&recordsLock());
    // Drawn under the lock: each record made before has a lower number and is refused by
    // present(), even when its title lookup is still under way.
    clearedUpTo_.insert(c, nextTurn());
    QSettings settings;
    const int stored = int(settings.value(idsKey(c)).toStringList().size());
    settings.remove(idsKey(c));
    settings.remove(summaryKey(c));
    settings.remove(kOldMessagesPrefix + c);
    recentLines().remove(c);
    Logger::info(QStringLiteral("NOTIFICATION CLEAR: %1 notifications cleared for conversation: %2").arg(stored).arg(c));
    return true;
}

// Clears every conversation that has ids or lines, then whatever else can still be clicked, such
// as social notifications. The lists of shown message ids and social keys are kept, so what was
// cleared does not pop up again as new.
void ChatNotificationService::clearAll()
{
    QStringList conversations;
    {
        // The names are only collected here. The lock has to be free again before the loop below,
        // because each clear takes it itself and would otherwise wait forever.
        QMutexLocker lock(&recordsLock());
        QSettings settings;
        // An empty conversation leaves the bare prefix "notification_ids_", so the key
        // "notification_ids_42" gives "42".
        const QString ids = idsKey(QString());
        for (const QString& key : settings.childKeys())
            if (key.startsWith(ids)) conversations << key.mid(ids.size());
        // Finds conversations with lines in memory but no stored ids, which taking over old lines
        // can leave.
        for (auto it = recentLines().cbegin(); it != recentLines().cend(); ++it)
            if (!conversations.contains(it.key())) conversations << it.key();
    }
    for (const QString& c : conversations) clearNotificationsForConversation(c);
    // The conversations' own entries are already gone, so no clear is repeated for them.
    for (auto it = taps_.cbegin(); it != taps_.cend(); ++it)
        if (notifier_) notifier_->close(it.key());
    taps_.clear();
}

// Posts one event under a key of its own; social events are not grouped or counted. The same
// `dedupKey` is shown once for as long as it stays among the newest kSocialKeysKept.
void ChatNotificationService::showSocialNotification(const QString& body, const QString& dedupKey,
                                                     const QString& payload, const QString& title)
{
    {
        QMutexLocker lock(&recordsLock());
        QSettings settings;
        const QStringList posted = settings.value(kSocialKeys).toStringList();
        if (posted.contains(dedupKey)) {
            Logger::info(QStringLiteral("SOCIAL NOTIF: skip duplicate ") + dedupKey);
            return;
        }
        settings.setValue(kSocialKeys, appendKeepingNewest(posted, dedupKey, kSocialKeysKept));
    }
    const QString key = socialKey(dedupKey);
    // Derived from the key, so it is the same on every run, unlike a message's id, which changes
    // with the time and a counter.
    const qint64 id = hash30(dedupKey);
    taps_.insert(key, Tap{payload, id});
    DesktopNotification shown{title, cutBody(body), {}, QStringLiteral("im"), wording_->open()};
    if (notifier_) notifier_->show(key, shown);
    Logger::info(QStringLiteral("SOCIAL NOTIF: posted %1 id=%2").arg(dedupKey).arg(id));
}

// Reads a push's fields and posts one of three known events; any other event is ignored without a
// trace. A missing field reads as an empty string.
void ChatNotificationService::postSocialEventFromPush(const QVariantMap& data)
{
    const auto field = [&data](const char* name) { return data.value(QString::fromLatin1(name)).toString(); };
    const QString event = field("messageEvent");
    const QString actorId = field("actorId");
    const QString groupName = field("groupName").trimmed();
    const QString conversationId = field("conversationId");
    QString createdAt = field("createdAt");
    // The time is part of the dedup key. A push delivered twice with the same createdAt shows
    // once, while a second request from the same person at another time shows again.
    if (createdAt.trimmed().isEmpty()) createdAt = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    QString title = field("actorName");
    if (title.isEmpty()) title = wording_->someone();
    if (event == QLatin1String("friend_request")) {
        // The payload leaves the time out: it says only what to open, in the colon form that
        // _routeSocialTap() reads.
        showSocialNotification(wording_->friendRequest(),
                               QStringLiteral("friend_request|%1|%2").arg(actorId, createdAt),
                               QStringLiteral("social:friend_request:") + actorId, title);
    } else if (event == QLatin1String("friend_accepted")) {
        showSocialNotification(wording_->friendAccepted(),
                               QStringLiteral("friend_accepted|%1|%2").arg(actorId, createdAt),
                               QStringLiteral("social:friend_accepted:") + actorId, title);
    } else if (event == QLatin1String("group_invite")) {
        showSocialNotification(wording_->groupInvite(groupName), QStringLiteral("group_invite|%1|%2|%3").arg(conversationId, actorId, createdAt),
                               QStringLiteral("social:group_invite:%1:%2").arg(conversationId, actorId), title);
    }
}

void ChatNotificationService::onActivated(const QString& key)
{
    const auto it = taps_.constFind(key);
    if (it == taps_.cend()) return;
    // A copy, because opening the conversation may clear its notification and so remove this entry
    // while it is still being used.
    const Tap tap = *it;
    _handleNotificationTap(tap.payload, tap.id);
}

// Routes a click by its payload. "social:" goes to the social handler; the rest is conversation,
// sender and name, optionally followed by a message id, as in "c1|u7|Ann". Two fields are the
// minimum.
void ChatNotificationService::_handleNotificationTap(const QString& payload, const std::optional<qint64>& notificationId)
{
    Logger::info(QStringLiteral("UNIFIED HANDLER: Notification tapped with payload: ") + payload);
    if (payload.startsWith(QLatin1String("social:"))) return _routeSocialTap(payload);
    const QStringList parts = payload.split(QLatin1Char('|'));
    if (parts.size() < 2) {
        Logger::warning(QStringLiteral("UNIFIED: Invalid payload format: %1 (expected conversationId|senderId|senderName)")
                            .arg(payload));
        return;
    }
    ConversationOpenRequest request{parts.at(0), parts.at(1),
                                    parts.size() > 2 ? parts.at(2) : QStringLiteral("Unknown User"), std::nullopt};
    if (parts.size() > 3 && !parts.at(3).isEmpty())
        request.scrollToMessageId = parts.at(3);
    else
        request.scrollToMessageId = ReactionScrollTarget::consume(notificationId);
    Logger::info(QStringLiteral("UNIFIED: Navigating to conversation: %1 from sender: %2 (%3)%4")
                     .arg(request.conversationId, request.senderId, request.senderName,
                          request.scrollToMessageId ? QStringLiteral(" scrollTo=") + *request.scrollToMessageId
                                                    : QString()));
    // Without a callback, or when it answers false, the request is kept for later.
    if (open_ && open_(request)) return;
    Logger::info(QStringLiteral("UNIFIED: Navigation callback not ready, storing pending navigation"));
    _storePendingNavigation(request);
}

void ChatNotificationService::_storePendingNavigation(const ConversationOpenRequest& request)
{
    // There is one slot: a second click before the first is picked up replaces it.
    QSettings settings;
    settings.setValue(QStringLiteral("pending_conversation_id"), request.conversationId);
    settings.setValue(QStringLiteral("pending_sender_id"), request.senderId);
    settings.setValue(QStringLiteral("pending_sender_name"), request.senderName);
    if (request.scrollToMessageId)
        settings.setValue(QStringLiteral("pending_scroll_message_id"), *request.scrollToMessageId);
    else
        settings.remove(QStringLiteral("pending_scroll_message_id"));
    // Set after the other fields, so that whoever sees the flag finds the values that belong to
    // it.
    settings.setValue(QStringLiteral("has_pending_navigation"), true);
    Logger::info(QStringLiteral("UNIFIED: Stored pending navigation for conversation: ") + request.conversationId);
}

// Stores a social click and never opens anything itself. "social:friend_request:u3" gives the kind
// and the actor u3.
void ChatNotificationService::_routeSocialTap(const QString& payload)
{
    const QStringList parts = payload.split(QLatin1Char(':'));
    if (parts.size() < 3 || parts.at(0) != QLatin1String("social")) {
        Logger::warning(QStringLiteral("SOCIAL TAP: malformed payload: ") + payload);
        return;
    }
    const QString kind = parts.at(1);
    QString actor = parts.at(2);
    std::optional<QString> conversation;
    // An invitation has the conversation before the actor: "social:group_invite:c9:u3" means
    // conversation c9, actor u3. With only three parts, c9 would pass for the actor, so that form
    // is refused.
    if (kind == QLatin1String("group_invite")) {
        if (parts.size() < 4) {
            Logger::warning(QStringLiteral("SOCIAL TAP: malformed group_invite payload: ") + payload);
            return;
        }
        conversation = parts.at(2);
        actor = parts.at(3);
    }
    QSettings settings;
    settings.setValue(QStringLiteral("pending_social_kind"), kind);
    settings.setValue(QStringLiteral("pending_social_actor_id"), actor);
    if (conversation)
        settings.setValue(QStringLiteral("pending_social_conversation_id"), *conversation);
    else
        settings.remove(QStringLiteral("pending_social_conversation_id"));
    settings.setValue(QStringLiteral("has_pending_social_navigation"), true);
    Logger::info(noteText("SOCIAL TAP: stored pending — kind=") + kind);
}

}  // namespace orvo::chat

#include "moc_chat_notification_service.cpp"
