#include "chat/services/message_sequence.h"

#include <QDateTime>

#include <algorithm>
#include <QHash>
#include <QMutex>
#include <QSettings>

namespace orvo::chat {

namespace {

struct Handed {
    qint64 last = 0;      // the last number handed out
    qint64 reserved = 0;  // the stored bound: every number handed out is at most this
};

}  // namespace

QMutex& MessageSequence::preferencesLock()
{
    static QMutex lock;
    return lock;
}

qint64 MessageSequence::next(QSettings& preferences)
{
    // Two workers take numbers: the lock keeps them apart. Storing each one
    // made the preferences file be rewritten (and synced to disk, on the
    // settings object's thread, the UI thread) for every message; the stored
    // value is a bound reserved ahead instead, so a restart still starts above
    // every number handed out, and the file is written about once a minute.
    QMutexLocker guard(&preferencesLock());
    static QHash<QString, Handed> byFile;
    Handed& handed = byFile[preferences.fileName()];
    const qint64 stored = preferences.value(QLatin1String(preferenceKey), 0).toLongLong();
    if (stored > handed.reserved) {
        // Written by an earlier run or another settings object: nothing at or below it may come again.
        handed.last = std::max(handed.last, stored);
        handed.reserved = stored;
    }
    const qint64 next = std::max(handed.last + 1, QDateTime::currentMSecsSinceEpoch());
    handed.last = next;
    if (next > handed.reserved) {
        handed.reserved = next + kReservedAhead;
        preferences.setValue(QLatin1String(preferenceKey), handed.reserved);
    }
    return next;
}

}  // namespace orvo::chat
