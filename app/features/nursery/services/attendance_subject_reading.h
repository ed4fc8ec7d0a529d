// What the attendance subject service's reads share: stored moments as local
// date-times, and the subjects of a list resolved with what they refer to.
// Used on the database's thread.
#pragma once

#include "app/features/nursery/services/attendance_subject.h"
#include "base/sqlite/sql_value.h"
#include "base/sqlite/statement.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace orvo {

class AppDatabase;

namespace subject_reading {

// Stored moments of one list as local wall times with each moment's offset
// in `zone` (the system zone, taken once per list): the same instants as
// local date-times. The offset found for one moment is reused for every
// moment up to the zone's neighbouring transitions, so a list asks the zone
// about once per daylight-saving period rather than once per value.
class ZoneOffsets {
public:
    explicit ZoneOffsets(QTimeZone zone) : zone_(std::move(zone)) {}

    [[nodiscard]] QDateTime at(qint64 msecs)
    {
        // A row's moments are often one (created and updated together): the
        // copy shares the value made for the first instead of making another.
        if (msecs == lastMsecs_ && last_.isValid()) return last_;
        if (msecs < from_ || msecs >= until_) lookUp(msecs);
        last_ = QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offset_);
        lastMsecs_ = msecs;
        return last_;
    }

private:
    void lookUp(qint64 msecs)
    {
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
        offset_ = zone_.offsetFromUtc(utc);
        from_ = msecs;
        until_ = msecs + 1;
        if (!zone_.hasTransitions()) return;  // no spans known: each moment asks
        // The last transition at or before the moment, and the next after it.
        const QTimeZone::OffsetData before = zone_.previousTransition(utc.addMSecs(1));
        const QTimeZone::OffsetData after = zone_.nextTransition(utc);
        from_ = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        until_ = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    }

    QTimeZone zone_;
    qint64 from_ = 0;
    qint64 until_ = 0;
    int offset_ = 0;
    qint64 lastMsecs_ = 0;
    QDateTime last_;
};

inline std::optional<QDateTime> optionalTime(const sql::SqlValue& value, ZoneOffsets& zone)
{
    if (value.isNull()) return std::nullopt;
    return zone.at(value.integer() * 1000);
}

// The moment stored in `column` as whole seconds, none when NULL.
inline std::optional<QDateTime> optionalTime(const sql::Statement& row, int column, ZoneOffsets& zone)
{
    if (row.isNull(column)) return std::nullopt;
    return zone.at(row.columnInt64(column) * 1000);
}

// The live subjects matching `where`, in id order. `expected` sizes the list
// first when the caller knows about how many there are: a subject is large,
// and growing the list moved them all into fresh memory each time.
std::vector<AttendanceSubject> resolveSubjects(AppDatabase& db, const std::string& where, const sql::Args& args,
                                               std::size_t expected = 0);

}  // namespace subject_reading

}  // namespace orvo
