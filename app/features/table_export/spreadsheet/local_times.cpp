/*
 * Unix seconds are turned into local date texts by plain arithmetic on a remembered offset.
 * write() calls lookUp() only when a time falls outside the stretch held in from_, to_ and
 * offset_, so times close together are cheapest. Both public methods may change that stretch, so
 * one object must not be shared between threads without a lock.
 */
#include "app/features/table_export/spreadsheet/local_times.h"

#include "app/features/table_export/spreadsheet/cell_text.h"

#include <QDateTime>

namespace orvo {

namespace {
constexpr qint64 kSecondsPerDay = 86400;
constexpr qint64 kJulianDayOfEpoch = 2440588;  // 1970-01-01
// A quarter of the range leaves room to add an offset without overflow.
constexpr qint64 kOutOfRange = std::numeric_limits<qint64>::max() / 4;
}  // namespace

void LocalTimes::lookUp(qint64 seconds)
{
    const QDateTime at = QDateTime::fromSecsSinceEpoch(seconds, zone_);
    offset_ = at.offsetFromUtc();
    from_ = seconds;
    // A stretch of one second is the fallback; it is widened below only as far as the offset is
    // known to hold.
    to_ = seconds + 1;
    if (!zone_.hasTransitions()) {
        from_ = -kOutOfRange;
        to_ = kOutOfRange;
        return;
    }
    const QTimeZone::OffsetData next = zone_.nextTransition(at);
    to_ = next.atUtc.isValid() ? next.atUtc.toSecsSinceEpoch() : kOutOfRange;
    // The last transition before `at` starts the stretch only when it gave
    // this offset (`at` may itself be a transition that changed it).
    const QTimeZone::OffsetData previous = zone_.previousTransition(at);
    if (previous.atUtc.isValid() && previous.offsetFromUtc == offset_) from_ = previous.atUtc.toSecsSinceEpoch();
}

int LocalTimes::write(qint64 seconds, char* out)
{
    if (!zone_.isValid() || seconds <= -kOutOfRange || seconds >= kOutOfRange)
        return CellText::writeDateTime(QDateTime::fromSecsSinceEpoch(seconds, zone_), out);
    if (seconds < from_ || seconds >= to_) lookUp(seconds);
    const qint64 local = seconds + offset_;
    qint64 day = local / kSecondsPerDay;
    qint64 inDay = local % kSecondsPerDay;
    // Division rounds toward zero, so times before 1970 need a step back: -1 becomes day -1,
    // second 86399, which is 23:59:59 on 1969-12-31.
    if (inDay < 0) {
        inDay += kSecondsPerDay;
        --day;
    }
    return CellText::writeDateTime(QDate::fromJulianDay(kJulianDayOfEpoch + day),
                                   QTime::fromMSecsSinceStartOfDay(int(inDay * 1000)), false, out);
}

QString LocalTimes::text(qint64 seconds)
{
    char buffer[CellText::kDateTimeBytes];
    const int n = write(seconds, buffer);
    return n >= 0 ? QString::fromLatin1(buffer, n) : CellText::dateTime(QDateTime::fromSecsSinceEpoch(seconds, zone_));
}

}  // namespace orvo
