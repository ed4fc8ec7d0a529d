#include "chat/services/backfill_cursor.h"

#include <QDateTime>
#include <QUuid>

namespace orvo::chat {

BackfillCursor BackfillCursor::parse(const QString& stored)
{
    const qsizetype bar = stored.indexOf(QLatin1Char('|'));
    // Message ids are UUIDs: any other id would make every page request fail, so only the time is kept.
    if (bar > 0 && bar < stored.size() - 1 && !QUuid::fromString(stored.mid(bar + 1)).isNull())
        return BackfillCursor{stored.left(bar), stored.mid(bar + 1), false};
    if (bar > 0 && bar < stored.size() - 1) return BackfillCursor{stored.left(bar), std::nullopt, true};
    BackfillCursor cursor;
    cursor.legacy = true;
    const QDateTime time = QDateTime::fromString(stored.trimmed(), Qt::ISODateWithMs);
    // A bare time may be the time of a row not yet handled: start a little earlier.
    cursor.time = time.isValid() ? time.toUTC().addSecs(-5).toString(Qt::ISODateWithMs) : stored;
    return cursor;
}

backend::RestFilter BackfillCursor::rowsAfter() const
{
    using backend::RestFilter;
    if (!id) return RestFilter::gt(QStringLiteral("created_at"), time);
    return RestFilter::anyOf({RestFilter::gt(QStringLiteral("created_at"), time),
                              RestFilter::allOf({RestFilter::eq(QStringLiteral("created_at"), time),
                                                 RestFilter::gt(QStringLiteral("id"), *id)})});
}

}  // namespace orvo::chat
