// The clock-time box of the school's editors: hours first in either
// language; a time typed whole replaces the shown one ("0800", "800", "8:00",
// "08:00", "17:30", Arabic-Indic digits too) once the box's text or its
// hours are selected (by a tab into it, select-all or a click on the hours),
// read as every typed time is (ClockTime); a click on the minutes puts typing
// into them alone; an up and a down arrow stand beside it.
// UI thread; the helpers belong to the box.
#pragma once

#include <QString>
#include <QTime>

#include <optional>

class QTimeEdit;
class QWidget;

namespace orvo {

class TimeField {
public:
    [[nodiscard]] static QTimeEdit* make(const QTime& time, const QString& name, QWidget* parent);
    // The box with its arrows, which step the section the cursor is in.
    [[nodiscard]] static QWidget* withArrows(QTimeEdit* edit, QWidget* parent);

    // The time typed so far means, shown while typing goes on; none when the
    // text can no longer become a time.
    [[nodiscard]] static std::optional<QTime> typedTime(const QString& typed);
    // Whether nothing more can be added to `typed` (four digits, or two after the colon).
    [[nodiscard]] static bool isComplete(const QString& typed);
};

}  // namespace orvo
