#include "chat/state/screen_wake_lock.h"

#include "chat/utils/logger.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace orvo::chat {

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus))
{
}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    if (cookie_) release(*cookie_);
}

void ScreenSaverInhibitor::enable()
{
    wanted_ = true;
    if (cookie_ || asking_) return;
    if (!bus_.isConnected()) {
        Logger::warning(QStringLiteral("Screen wake lock: no session bus"));
        return;
    }
    asking_ = true;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interfaceName), QStringLiteral("Inhibit"));
    call << QStringLiteral("Orvo") << QStringLiteral("Recording a voice message");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        asking_ = false;
        const QDBusPendingReply<uint> reply = *done;
        if (reply.isError()) {
            Logger::warning(QStringLiteral("Screen wake lock not taken: ") + reply.error().message());
        } else if (wanted_) {
            cookie_ = reply.value();
        } else {
            release(reply.value());  // the recording ended while we asked
        }
        emit settled();
    });
}

void ScreenSaverInhibitor::disable()
{
    wanted_ = false;
    if (cookie_) release(*std::exchange(cookie_, std::nullopt));
}

void ScreenSaverInhibitor::release(uint cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                       QString::fromLatin1(interfaceName), QStringLiteral("UnInhibit"));
    call << cookie;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<> reply = *done;
        if (reply.isError()) Logger::warning(QStringLiteral("Screen wake lock not released: ") + reply.error().message());
        emit settled();
    });
}

}  // namespace orvo::chat
