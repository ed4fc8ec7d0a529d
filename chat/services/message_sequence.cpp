#include "chat/services/message_sequence.h"

#include <QDateTime>
#include <QMutex>
#include <QSettings>

namespace orvo::chat {

QMutex& MessageSequence::preferencesLock()
{
    static QMutex lock;
    return lock;
}

qint64 MessageSequence::next(QSettings& preferences)
{
    // Two workers read and store the preference: the lock keeps their numbers apart.
    QMutexLocker guard(&preferencesLock());
    const qint64 last = preferences.value(QLatin1String(preferenceKey), 0).toLongLong();
    const qint64 next = qMax(last + 1, QDateTime::currentMSecsSinceEpoch());
    preferences.setValue(QLatin1String(preferenceKey), next);
    return next;
}

}  // namespace orvo::chat
