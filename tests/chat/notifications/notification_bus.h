// Test fixture: a private session bus of its own dbus-daemon with a fake
// freedesktop notification service on it that records every call, hands out
// ids, and emits ActionInvoked and NotificationClosed on demand; and a client
// connection for the code under test. Header-only.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

namespace orvo::test {

// replacesId is what the caller asked for and id is what the server answered. They differ for a
// first notification (0 and a new id) and when the one to replace is no longer showing.
struct NotifyCall {
    QString appName;
    uint replacesId = 0;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    uint id = 0;
};

// The class info sets the interface name under which the slots are exported, and the slots' names
// and parameter types make up the D-Bus signatures, so changing either breaks callers. emitAction
// and emitClosed stand outside the slots section and so cannot be called over the bus.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Public, so a test can change the list before its client asks. By default it has no
    // body-markup.
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    QList<NotifyCall> calls;
    QList<uint> closedIds;
    // Decides whether Notify may reuse an id and whether a close request is answered with a
    // signal.
    QSet<uint> showing;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        Q_UNUSED(icon);
        Q_UNUSED(timeout);
        // Zero means a new notification. For example, a first call gets 1, a second with
        // replacesId 1 keeps 1, and after 1 was closed a third with replacesId 1 gets 2.
        const uint id = replacesId != 0 && showing.contains(replacesId) ? replacesId : ++last_;
        showing.insert(id);
        calls.append(NotifyCall{appName, replacesId, summary, body, actions, hints, id});
        return id;
    }
    void CloseNotification(uint id)
    {
        // Each request is recorded, even for an id that is not showing, but the signal goes out
        // just when something was really closed. Closing the same id twice gives two records and
        // one signal. Reason 3 stands for closed by request.
        closedIds << id;
        if (showing.remove(id)) emitClosed(id, 3);
    }
    // QtDBus sends the return value first and then the reference parameters, which gives the reply
    // its four strings.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = QStringLiteral("orvo-tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }

public:
    // Must come before emitClosed, or emitAction without a sender of its own, since both
    // dereference bus_. start() sees to it when the fake is used.
    void setConnection(const QDBusConnection& bus) { bus_ = std::make_unique<QDBusConnection>(bus); }
    // Passing from sends the signal over another connection, such as NotificationBus::other(), to
    // show how the client treats a sender that does not own the service's name.
    void emitAction(uint id, const QString& action, const QDBusConnection* from = nullptr)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << action;
        (from ? *from : *bus_).send(signal);
    }
    void emitClosed(uint id, uint reason)
    {
        // Does nothing after CloseNotification, which has already removed the id, but is needed
        // when a test calls this directly to play a dismissal or an expiry.
        showing.remove(id);
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("NotificationClosed"));
        signal << id << reason;
        bus_->send(signal);
    }

private:
    uint last_ = 0;
    // A pointer because QDBusConnection has no default constructor and the connection exists only
    // after start().
    std::unique_ptr<QDBusConnection> bus_;
};

// The bus daemon and the two connections; `name` keeps connection names apart.
class NotificationBus {
public:
    // Qt keeps connections by name for the whole process, and connecting under a name in use
    // returns the existing connection. Two buses alive together therefore need different names.
    explicit NotificationBus(const QString& name) : name_(name) {}
    ~NotificationBus() { stop(); }

    // False (with the reason) when the daemon does not start here. Without
    // the fake, another notification service is to take the name.
    bool start(QString* why, bool withFake = true)
    {
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        // Without forking, the daemon stays the child that stop() terminates. Its address comes as
        // one line on standard output.
        daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        daemon_.start();
        if (!daemon_.waitForStarted(5000)) return fail(why, "dbus-daemon is missing");
        if (!QTest::qWaitFor([&] { return daemon_.canReadLine() || daemon_.waitForReadyRead(100); }, 5000))
            return fail(why, "dbus-daemon printed no address");
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        if (!withFake) {
            client_ = std::make_unique<QDBusConnection>(
                QDBusConnection::connectToBus(address_, name_ + QStringLiteral("-client")));
            // fail() returns false, so the expression is false with the reason filled in, or true
            // when connected.
            return client_->isConnected() || fail(why, "no client connection");
        }
        QDBusConnection service = QDBusConnection::connectToBus(address_, name_ + QStringLiteral("-service"));
        // The checks run left to right and stop at the first failure. The fake lives in the thread
        // that created it, so its slots answer while that thread's event loop runs.
        if (!service.isConnected() || !service.registerService(QStringLiteral("org.freedesktop.Notifications")) ||
            !service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                    QDBusConnection::ExportAllSlots))
            return fail(why, "the fake service could not register");
        server.setConnection(service);
        client_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, name_ + QStringLiteral("-client")));
        return client_->isConnected() || fail(why, "no client connection");
    }
    void stop()
    {
        // Makes a second call harmless, as when a test stops the bus and the destructor follows.
        if (daemon_.state() == QProcess::NotRunning) return;
        // The handle goes before its name is disconnected, because a living copy would keep the
        // connection open. Disconnecting a name that was not opened, such as -other, does nothing.
        client_.reset();
        QDBusConnection::disconnectFromBus(name_ + QStringLiteral("-client"));
        QDBusConnection::disconnectFromBus(name_ + QStringLiteral("-service"));
        QDBusConnection::disconnectFromBus(name_ + QStringLiteral("-other"));
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }
    // Valid after a successful start() and until stop(); outside that span the pointer is empty.
    [[nodiscard]] QDBusConnection& client() { return *client_; }
    [[nodiscard]] const QString& address() const { return address_; }
    // A third connection that does not own the service's name.
    [[nodiscard]] QDBusConnection other() { return QDBusConnection::connectToBus(address_, name_ + QStringLiteral("-other")); }

    FakeNotificationServer server;

private:
    static bool fail(QString* why, const char* reason)
    {
        if (why) *why = QString::fromLatin1(reason);
        return false;
    }

    QString name_;
    QString address_;
    QProcess daemon_;
    std::unique_ptr<QDBusConnection> client_;
};

}  // namespace orvo::test
