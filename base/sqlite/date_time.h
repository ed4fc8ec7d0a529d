// The date-time value of row objects: an instant in milliseconds since the
// epoch plus whether it is meant as UTC or local time. Cheap to copy and to
// compare; converts to QDateTime for display. Stored as whole seconds, the
// fraction dropped toward zero.
#pragma once

#include <QDateTime>
#include <QString>

#include <compare>

namespace orvo::sql {

class DateTime {
public:
    constexpr DateTime() = default;

    [[nodiscard]] static constexpr DateTime fromMSecsSinceEpoch(qint64 msecs, bool utc = false)
    {
        DateTime d;
        d.msecs_ = msecs;
        d.utc_ = utc;
        return d;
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

    [[nodiscard]] constexpr qint64 toMSecsSinceEpoch() const { return msecs_; }
    // Whole seconds, the fraction dropped toward zero (-0.5 s gives 0, -1.5 s gives -1).
    [[nodiscard]] constexpr qint64 toSecsSinceEpoch() const { return msecs_ / 1000; }
    [[nodiscard]] constexpr bool isUtc() const { return utc_; }
    [[nodiscard]] constexpr DateTime toLocal() const { return fromMSecsSinceEpoch(msecs_, false); }
    [[nodiscard]] constexpr DateTime toUtc() const { return fromMSecsSinceEpoch(msecs_, true); }
    [[nodiscard]] QDateTime toQDateTime() const;
    // "2024-03-05 10:15:30.000", with a trailing "Z" for UTC values.
    [[nodiscard]] QString toString() const;
    // ISO 8601 with milliseconds and offset, for databases that keep date-times as text.
    [[nodiscard]] QString toIsoString() const;
    [[nodiscard]] static DateTime fromIsoString(const QString& text, bool* ok = nullptr);

    // Same instant and both UTC or both local.
    constexpr bool operator==(const DateTime&) const = default;
    constexpr std::strong_ordering operator<=>(const DateTime&) const = default;

private:
    qint64 msecs_ = 0;
    bool utc_ = false;
};

}  // namespace orvo::sql
