// The colours an attendance event may carry: the ten swatches of the editor,
// the default colour of each schedule (none of them a swatch), and the check
// mark that stays readable on a swatch. Stateless.
#pragma once

#include "app/features/nursery/models/attendance_event.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

class EventColors {
public:
    [[nodiscard]] static const QStringList& palette();
    // The colour saved while none was picked.
    [[nodiscard]] static QString defaultColor(EventType type, const std::optional<RecurrencePattern>& pattern);
    // The event's own "#RRGGBB" when it reads as hexadecimal, else its schedule's colour.
    [[nodiscard]] static QColor forEvent(const AttendanceEvent& event);
    // "#RRGGBB" read as an opaque colour.
    [[nodiscard]] static QColor fromText(const QString& text);
    // Relative luminance 0..1 (sRGB channels made linear).
    [[nodiscard]] static double luminance(const QColor& color);
    // Black on light swatches, white on dark ones.
    [[nodiscard]] static QColor checkMarkColor(const QString& swatch);
};

}  // namespace orvo
