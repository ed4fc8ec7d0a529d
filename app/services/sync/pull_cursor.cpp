/*
 * Turns a pull's position into its stored text and back, holds it at the snapshot's xmin, and
 * orders positions by mark, then by id.
 */
#include "app/services/sync/pull_cursor.h"

#include <QStringList>

namespace orvo {

namespace {
const QString kPrefix = QStringLiteral("cursor:");
}

std::optional<PullCursor> PullCursor::parse(const std::optional<QString>& text)
{
    if (!text || !text->startsWith(kPrefix)) return std::nullopt;
    const QString body = text->mid(kPrefix.size());
    // Only the first colon splits, so an id may hold colons: "cursor:5:a:b" gives mark 5 and id
    // "a:b".
    const qsizetype colon = body.indexOf(QLatin1Char(':'));
    bool ok = false;
    PullCursor cursor;
    cursor.mark = (colon < 0 ? body : body.left(colon)).toLongLong(&ok);
    if (!ok || cursor.mark < 0) return std::nullopt;
    if (colon >= 0) {
        cursor.afterId = body.mid(colon + 1);
        if (cursor.afterId->isEmpty()) return std::nullopt;
    }
    return cursor;
}

QString PullCursor::toText() const
{
    QString text = kPrefix + QString::number(mark);
    if (afterId) text += QLatin1Char(':') + *afterId;
    return text;
}

PullCursor PullCursor::after(qint64 mark, const QString& id, qint64 xmin)
{
    // Marks at or above xmin may belong to transactions the snapshot did not see.
    if (mark < xmin) return {mark, id};
    // With xmin 10, a row at mark 12 gives open at 10: marks from 10 up are read again, so a late
    // commit is not skipped.
    return {xmin, std::nullopt};
}

std::strong_ordering PullCursor::operator<=>(const PullCursor& other) const
{
    if (mark != other.mark) return mark <=> other.mark;
    // At equal marks false < true puts the open cursor first; two open ones are equal.
    if (!afterId || !other.afterId) return bool(afterId) <=> bool(other.afterId);
    const int c = QString::compare(*afterId, *other.afterId);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

}  // namespace orvo
