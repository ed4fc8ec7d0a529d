/*
 * Turns keyed show and close requests into asynchronous D-Bus calls, with an entry per key holding
 * the service's id, whether a `Notify` is unanswered, and what to do once it is answered. Texts
 * shown before the capabilities reply wait in their entries, and that reply sends them. After
 * that, `show` goes through `send`, and the reply reaches `answered`, which records the id and
 * then carries out a postponed close or sends the newest waiting text. `keysById_` is the reverse
 * map that leads the service's signals back to a key, so it has to change together with the ids in
 * `entries_`.
 */
#include "chat/notifications/freedesktop_notifier.h"

#include "chat/utils/logger.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>
#include <QVariantMap>

namespace orvo::chat {

namespace {

QDBusMessage serviceCall(const char* method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(FreedesktopNotifier::service),
                                          QString::fromLatin1(FreedesktopNotifier::path),
                                          QString::fromLatin1(FreedesktopNotifier::interfaceName),
                                          QString::fromLatin1(method));
}

}  // namespace

NotificationsBusProxy::NotificationsBusProxy(const QDBusConnection& bus, QObject* parent)
    : QDBusAbstractInterface(QString::fromLatin1(FreedesktopNotifier::service),
                             QString::fromLatin1(FreedesktopNotifier::path),
                             FreedesktopNotifier::interfaceName, bus, parent)
{
}

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QString appName, QObject* parent)
    : DesktopNotifier(parent), bus_(std::move(bus)), appName_(std::move(appName))
{
    if (!bus_.isConnected()) {
        Logger::warning(QStringLiteral("Desktop notifications: no session bus"));
        return;
    }
    // The proxy only receives signals; method calls go out through `bus_`. It stays null without a
    // bus, which makes `show` do nothing.
    proxy_ = new NotificationsBusProxy(bus_, this);
    connect(proxy_, &NotificationsBusProxy::ActionInvoked, this, &FreedesktopNotifier::onAction);
    connect(proxy_, &NotificationsBusProxy::NotificationClosed, this, &FreedesktopNotifier::onClosed);
    askCapabilities();
}

FreedesktopNotifier::~FreedesktopNotifier() = default;

QString FreedesktopNotifier::bodyFor(const QString& text, const QStringList& capabilities)
{
    // Message text is the sender's: with markup on, "<a href=...>" would be a link.
    return capabilities.contains(QStringLiteral("body-markup")) ? text.toHtmlEscaped() : text;
}

// Id 0 means that no notification is known for the key: not answered yet, or closed since.
std::optional<uint> FreedesktopNotifier::idOf(const QString& key) const
{
    const auto it = entries_.constFind(key);
    if (it == entries_.cend() || it->id == 0) return std::nullopt;
    return it->id;
}

void FreedesktopNotifier::askCapabilities()
{
    if (askingCapabilities_ || !proxy_) return;
    askingCapabilities_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(serviceCall("GetCapabilities")), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        askingCapabilities_ = false;
        const QDBusPendingReply<QStringList> reply = *done;
        if (reply.isError())
            Logger::warning(QStringLiteral("Desktop notifications: no capabilities: ") + reply.error().message());
        else
            capabilities_ = reply.value();
        // Without an answer: plain text, no actions; the service may still show them.
        capabilitiesKnown_ = true;
        // The list is emptied before sending. A key closed while waiting has no entry and is
        // skipped; one shown as A, B, A is listed once, in its first place, and sends its latest
        // text.
        for (const QString& key : std::exchange(waiting_, {})) {
            const auto it = entries_.find(key);
            if (it != entries_.end() && !it->asking && it->next) send(key, *std::exchange(it->next, std::nullopt));
        }
        emit settled();
    });
}

void FreedesktopNotifier::show(const QString& key, const DesktopNotification& notification)
{
    if (!proxy_) return;
    Entry& entry = entries_[key];
    // A new show cancels a close still waiting for the reply: show, close, show before the answer
    // ends with the last text replacing the first.
    entry.closeWanted = false;
    if (!capabilitiesKnown_ || entry.asking) {
        if (!capabilitiesKnown_ && !waiting_.contains(key)) waiting_.append(key);
        entry.next = notification;  // only the newest text matters
        return;
    }
    send(key, notification);
}

// Callers make sure that no `Notify` of this key is unanswered. Otherwise both calls could carry
// id 0 and create two notifications.
void FreedesktopNotifier::send(const QString& key, const DesktopNotification& notification)
{
    Entry& entry = entries_[key];
    entry.asking = true;
    QStringList actions;
    // Actions are pairs of identifier and label; `onAction` accepts this same "default"
    // identifier.
    if (capabilities_.contains(QStringLiteral("actions"))) actions << QStringLiteral("default") << notification.actionText;
    // The urgency hint must travel as a D-Bus byte, hence the explicit `uchar`; 1 is normal.
    QVariantMap hints{{QStringLiteral("category"), notification.category},
                      {QStringLiteral("desktop-entry"), appName_},
                      {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    if (!notification.imagePath.isEmpty())
        hints.insert(QStringLiteral("image-path"), QUrl::fromLocalFile(notification.imagePath).toString());
    QDBusMessage call = serviceCall("Notify");
    // The argument order and integer types form the call's D-Bus signature. An `entry.id` of 0
    // asks for a new notification, another value replaces that one, and -1 leaves the expiry to
    // the service.
    call << appName_ << entry.id << QString() << notification.summary
         << bodyFor(notification.body, capabilities_) << actions << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<uint> reply = *done;
        if (reply.isError()) {
            Logger::warning(QStringLiteral("Desktop notification not shown: ") + reply.error().message());
            // A failure must also end the asking state, or later shows of the key would wait
            // forever.
            answered(key, std::nullopt);
        } else {
            answered(key, reply.value());
        }
        emit settled();
    });
}

void FreedesktopNotifier::answered(const QString& key, std::optional<uint> id)
{
    const auto it = entries_.find(key);
    if (it == entries_.end()) return;
    Entry& entry = *it;
    entry.asking = false;
    // If the notification was closed while the call was pending, `entry.id` is 0 here, so even a
    // reply repeating the old id, say 7, is mapped again.
    if (id && *id != entry.id) {
        if (entry.id != 0) keysById_.remove(entry.id);
        entry.id = *id;
        keysById_.insert(*id, key);
    }
    // The close had to wait because a first show has no id until its reply. With reply 7, the
    // mapping is dropped, 7 is closed and the entry goes.
    if (entry.closeWanted) {
        if (entry.id != 0) {
            keysById_.remove(entry.id);
            sendClose(entry.id);
        }
        entries_.erase(it);
        return;
    }
    if (entry.next) send(key, *std::exchange(entry.next, std::nullopt));
}

void FreedesktopNotifier::close(const QString& key)
{
    const auto it = entries_.find(key);
    if (it == entries_.end()) return;
    // Erasing the entry now would lose the id that the reply brings, leaving the notification on
    // screen. Dropping the waiting text keeps it from being sent afterwards.
    if (it->asking) {
        it->closeWanted = true;
        it->next.reset();
        return;
    }
    if (it->id != 0) {
        keysById_.remove(it->id);
        sendClose(it->id);
    }
    entries_.erase(it);
}

void FreedesktopNotifier::sendClose(uint id)
{
    QDBusMessage call = serviceCall("CloseNotification");
    call << id;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        if (done->isError()) Logger::warning(QStringLiteral("Desktop notification not closed: ") + done->error().message());
        emit settled();
    });
}

void FreedesktopNotifier::onClosed(uint id, uint reason)
{
    const QString key = keysById_.take(id);
    if (key.isEmpty()) return;  // not ours, or already closed by us
    const auto it = entries_.find(key);
    if (it != entries_.end() && it->id == id) {
        // The next show makes a new notification.
        it->id = 0;
        // An entry with a call pending or a text waiting must survive, since `answered` or the
        // capabilities reply still needs it.
        if (!it->asking && !it->next) entries_.erase(it);
    }
    Logger::debug(QStringLiteral("Desktop notification %1 closed (reason %2)").arg(id).arg(reason));
    emit closed(key);
}

void FreedesktopNotifier::onAction(uint id, const QString& action)
{
    const QString key = keysById_.value(id);
    // The signal reports other programs' notifications too; their ids have no key here.
    if (key.isEmpty() || action != QLatin1String("default")) return;
    emit activated(key);
}

}  // namespace orvo::chat

#include "moc_freedesktop_notifier.cpp"
