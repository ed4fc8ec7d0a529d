// Per-user stamps that make avatar images reload after an avatar changed:
// avatar views hand a user's stamp to the image loader. Lives on the UI thread
// for the life of its view-state container.
#pragma once

#include "chat/services/status_clock.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace orvo::chat {

class AvatarRefreshNotifier : public QObject {
    Q_OBJECT
public:
    explicit AvatarRefreshNotifier(StatusClock& clock = StatusClock::system(), QObject* parent = nullptr)
        : QObject(parent), clock_(clock)
    {
    }

    [[nodiscard]] const QHash<QString, QString>& stamps() const { return stamps_; }
    [[nodiscard]] QString stampOf(const QString& userId) const { return stamps_.value(userId); }
    // The user's stamp becomes now in milliseconds since the epoch.
    void refreshAvatar(const QString& userId)
    {
        stamps_.insert(userId, QString::number(clock_.nowMs()));
        emit stampsChanged(userId);
    }

signals:
    void stampsChanged(const QString& userId);

private:
    StatusClock& clock_;
    QHash<QString, QString> stamps_;
};

}  // namespace orvo::chat
