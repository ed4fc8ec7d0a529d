#include "chat/services/backfill_cursor.h"

#include <QDateTime>

namespace orvo::chat {

BackfillCursor BackfillCursor::parse(const QString& stored)
{
    const qsizetype bar = stored.indexOf(QLatin1Char('|'));
    if (bar > 0 && bar < stored.size() - 1) return BackfillCursor{stored.left(bar), stored.mid(bar + 1), false};
    BackfillCursor cursor;
    cursor.legacy = true;
    const QDateTime time = QDateTime::fromString(stored.trimmed(), Qt::ISODateWithMs);
    // A bare time may be the time of a row not yet handled: start a little earlier.
    cursor.time = time.isValid() ? time.toUTC().addSecs(-5).toString(Qt::ISODateWithMs) : stored;
    return cursor;
}

}  // namespace orvo::chat
