// The date-time value of row objects: an instant in microseconds since the
// epoch plus whether it is meant as UTC or local time. Cheap to copy and to
// compare; converts to QDateTime (milliseconds) for display. The business
// tables store whole seconds, the fraction dropped toward zero; the chat
// tables keep the microseconds in their text.
#pragma once

#include <QDateTime>
#include <QString>

#include <compare>

namespace orvo::sql {

class DateTime {
public:
    constexpr DateTime() = default;

    [[nodiscard]] static constexpr DateTime fromMicrosSinceEpoch(qint64 usecs, bool utc = false)
    {
        DateTime d;
        d.usecs_ = usecs;
        d.utc_ = utc;
        return d;
    }
    [[nodiscard]] static constexpr DateTime fromMSecsSinceEpoch(qint64 msecs, bool utc = false)
    {
        return fromMicrosSinceEpoch(msecs * 1000, utc);
    }
    [[nodiscard]] static constexpr DateTime fromSecsSinceEpoch(qint64 secs, bool utc = false)
    {
        return fromMSecsSinceEpoch(secs * 1000, utc);
    }
    [[nodiscard]] static DateTime fromQDateTime(const QDateTime& value);
    [[nodiscard]] static DateTime currentDateTime();
    // Local date and time parts, as a person would type them.
    [[nodiscard]] static DateTime fromLocal(int year, int month, int day, int hour = 0, int minute = 0,
                                            int second = 0, int msec = 0);

    [[nodiscard]] constexpr qint64 toMicrosSinceEpoch() const { return usecs_; }
    // Whole milliseconds, rounded down (1 µs before the epoch gives -1).
    [[nodiscard]] constexpr qint64 toMSecsSinceEpoch() const
    {
        return usecs_ >= 0 ? usecs_ / 1000 : -((-usecs_ + 999) / 1000);
    }
    // The microseconds past the whole millisecond, 0 to 999.
    [[nodiscard]] constexpr int microsOfMilli() const { return int(usecs_ - toMSecsSinceEpoch() * 1000); }
    // Whole seconds, the fraction dropped toward zero (-0.5 s gives 0, -1.5 s gives -1).
    [[nodiscard]] constexpr qint64 toSecsSinceEpoch() const { return toMSecsSinceEpoch() / 1000; }
    [[nodiscard]] constexpr bool isUtc() const { return utc_; }
    [[nodiscard]] constexpr DateTime toLocal() const { return fromMicrosSinceEpoch(usecs_, false); }
    [[nodiscard]] constexpr DateTime toUtc() const { return fromMicrosSinceEpoch(usecs_, true); }
    [[nodiscard]] QDateTime toQDateTime() const;
    // "2024-03-05 10:15:30.000", three more digits when there are microseconds
    // ("10:15:30.000250"), and a trailing "Z" for UTC values.
    [[nodiscard]] QString toString() const;
    // ISO 8601 with milliseconds and offset, for databases that keep date-times as text.
    [[nodiscard]] QString toIsoString() const;
    [[nodiscard]] static DateTime fromIsoString(const QString& text, bool* ok = nullptr);

    // Same instant and both UTC or both local.
    constexpr bool operator==(const DateTime&) const = default;
    constexpr std::strong_ordering operator<=>(const DateTime&) const = default;

private:
    qint64 usecs_ = 0;
    bool utc_ = false;
};

}  // namespace orvo::sql
