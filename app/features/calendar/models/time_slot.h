// One slot of the calendar's time-slot views and the slots of a day. Slots
// stand at clock times of the given day (06:00, 06:30 ...), so a day whose
// clocks change still shows its grid against the right labels. Pure; any thread.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace orvo {

struct TimeSlot {
    QDateTime startTime;
    QDateTime endTime;  // exclusive; the next slot's start
    // Minutes since the day's midnight as the clock reads them (endMinutes may be 1440).
    int startMinutes = 0;
    int endMinutes = 0;

    [[nodiscard]] QString formattedStart() const { return clockText(startMinutes); }
    [[nodiscard]] QString formattedEnd() const { return clockText(endMinutes); }
    [[nodiscard]] QString formattedRange() const { return formattedStart() + QStringLiteral(" - ") + formattedEnd(); }
    [[nodiscard]] QString toString() const { return formattedRange(); }

    // "HH:mm" of minutes since midnight; 1440 reads "00:00".
    [[nodiscard]] static QString clockText(int minutes);
    // The local date-time of `day` at that clock reading (1440: the next
    // midnight); a reading the clocks skip gives the one where they resume.
    [[nodiscard]] static QDateTime atClock(const QDate& day, int minutes);

    bool operator==(const TimeSlot&) const = default;
};

// The slots of `day` (its local date only) from `startHour` to `endHour`,
// back to back; a remainder shorter than a slot gets none. A length below one
// minute counts as 30 and hours are kept within 0..24, so a stored value
// can never make this run without end.
[[nodiscard]] std::vector<TimeSlot> generateTimeSlotsForDay(const QDateTime& day, int slotDurationMinutes,
                                                            int startHour, int endHour);

}  // namespace orvo
