// `DesktopNotifier` over the freedesktop notification service on the session
// bus: `Notify` with the key's id as replaces-id, so a key is one notification
// replaced in place; `CloseNotification`; the "default" action when the
// service offers actions; body text escaped when the service reads body
// markup. Only the service's own signals about our own ids are heard. Calls
// never block; a second show of a key while the first is unanswered waits for
// its id, so a key never becomes two notifications. UI thread.
#pragma once

#include "chat/notifications/desktop_notifier.h"

#include <QDBusAbstractInterface>
#include <QDBusConnection>
#include <QHash>
#include <QStringList>

#include <optional>

namespace orvo::chat {

// The service's signals; connecting to them adds the bus match for the
// service's name only.
class NotificationsBusProxy : public QDBusAbstractInterface {
    Q_OBJECT
public:
    NotificationsBusProxy(const QDBusConnection& bus, QObject* parent);

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);
};

class FreedesktopNotifier final : public DesktopNotifier {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.Notifications";
    static constexpr const char* path = "/org/freedesktop/Notifications";
    static constexpr const char* interfaceName = "org.freedesktop.Notifications";

    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QString appName = QStringLiteral("orvo"), QObject* parent = nullptr);
    ~FreedesktopNotifier() override;

    void show(const QString& key, const DesktopNotification& notification) override;
    void close(const QString& key) override;

    // Empty until the service answered `GetCapabilities`.
    [[nodiscard]] const QStringList& capabilities() const { return capabilities_; }
    // The service's id of the key's notification, while it shows.
    [[nodiscard]] std::optional<uint> idOf(const QString& key) const;
    // The plain text as the service reads it: escaped when it reads markup.
    [[nodiscard]] static QString bodyFor(const QString& text, const QStringList& capabilities);

signals:
    // A call to the service was answered (tests, benchmarks).
    void settled();

private:
    struct Entry {
        uint id = 0;
        bool asking = false;
        bool closeWanted = false;
        std::optional<DesktopNotification> next;
    };

    void askCapabilities();
    void send(const QString& key, const DesktopNotification& notification);
    void answered(const QString& key, std::optional<uint> id);
    void sendClose(uint id);
    void onClosed(uint id, uint reason);
    void onAction(uint id, const QString& action);

    QDBusConnection bus_;
    QString appName_;
    NotificationsBusProxy* proxy_ = nullptr;
    bool capabilitiesKnown_ = false;
    bool askingCapabilities_ = false;
    QStringList capabilities_;
    QHash<QString, Entry> entries_;
    QHash<uint, QString> keysById_;
    // Keys shown before the capabilities were known, in the order shown.
    QStringList waiting_;
};

}  // namespace orvo::chat
