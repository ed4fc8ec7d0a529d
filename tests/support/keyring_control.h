// A test's hold on gnome-keyring's "login" collection on a private session
// bus: locked and unlocked as a person's desktop does it (unlocking with the
// keyring's password, no prompt). Synchronous D-Bus calls, for tests only.
#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QUuid>

namespace orvo::test {

// A secret as the Secret Service carries it: (session, parameters, value, content type).
struct KeyringTestSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

inline QDBusArgument& operator<<(QDBusArgument& out, const KeyringTestSecret& secret)
{
    out.beginStructure();
    out << secret.session << secret.parameters << secret.value << secret.contentType;
    out.endStructure();
    return out;
}

inline const QDBusArgument& operator>>(const QDBusArgument& in, KeyringTestSecret& secret)
{
    in.beginStructure();
    in >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    in.endStructure();
    return in;
}

}  // namespace orvo::test

Q_DECLARE_METATYPE(orvo::test::KeyringTestSecret)

namespace orvo::test {

class KeyringControl {
public:
    static constexpr const char* kLoginCollection = "/org/freedesktop/secrets/collection/login";

    // `address` names the session bus the keyring serves.
    explicit KeyringControl(const QString& address)
        : name_(QStringLiteral("keyring-control-") + QUuid::createUuid().toString(QUuid::Id128)),
          bus_(QDBusConnection::connectToBus(address, name_))
    {
        qDBusRegisterMetaType<KeyringTestSecret>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    }
    ~KeyringControl() { QDBusConnection::disconnectFromBus(name_); }
    KeyringControl(const KeyringControl&) = delete;
    KeyringControl& operator=(const KeyringControl&) = delete;

    // Empty on success, else the service's error.
    [[nodiscard]] QString lock()
    {
        QDBusMessage call = service(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(QLatin1String(kLoginCollection))});
        return errorOf(bus_.call(call, QDBus::Block, 30000));
    }
    // With the keyring's password; empty on success, else the service's error.
    [[nodiscard]] QString unlock(const QByteArray& password)
    {
        QDBusMessage open = service(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"));
        open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
        const QDBusMessage opened = bus_.call(open, QDBus::Block, 30000);
        if (const QString error = errorOf(opened); !error.isEmpty()) return error;
        const KeyringTestSecret secret{opened.arguments().value(1).value<QDBusObjectPath>(), {}, password,
                                       QStringLiteral("text/plain")};
        QDBusMessage call = service(QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                                    QStringLiteral("UnlockWithMasterPassword"));
        call << QVariant::fromValue(QDBusObjectPath(QLatin1String(kLoginCollection))) << QVariant::fromValue(secret);
        return errorOf(bus_.call(call, QDBus::Block, 30000));
    }
    // True while the collection says it is locked.
    [[nodiscard]] bool locked()
    {
        QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                                          QLatin1String(kLoginCollection),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
        const QDBusMessage answer = bus_.call(get, QDBus::Block, 30000);
        return answer.arguments().value(0).value<QDBusVariant>().variant().toBool();
    }

private:
    static QDBusMessage service(const QString& interface, const QString& method)
    {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                              QStringLiteral("/org/freedesktop/secrets"), interface, method);
    }
    static QString errorOf(const QDBusMessage& answer)
    {
        return answer.type() == QDBusMessage::ErrorMessage ? answer.errorName() + QLatin1Char(' ') + answer.errorMessage()
                                                           : QString();
    }

    QString name_;
    QDBusConnection bus_;
};

}  // namespace orvo::test
