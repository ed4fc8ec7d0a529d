// The event editor's hours per weekday, shown for a weekly event when
// "Different per day" is on: one row per chosen weekday (Monday first) with
// its start and end time, or "Open time". Reports the whole map after every
// change and writes nothing itself. English only, as the editor's schedule.
// UI thread; owned by the editor page.
#pragma once

#include "app/features/nursery/models/time_constraint.h"

#include <QWidget>

#include <functional>
#include <map>
#include <set>

class QVBoxLayout;

namespace orvo {

class PerDayTimeEditor : public QWidget {
    Q_OBJECT
public:
    using Overrides = std::map<int, DayTimeOverride>;

    PerDayTimeEditor(std::function<void(const Overrides&)> onChanged, QWidget* parent = nullptr);

    // Rebuilds the rows for `selectedDays` (1 = Monday .. 7 = Sunday) from
    // `initial`; a chosen day without hours there starts at 09:00 - 10:00.
    void setDays(const std::set<int>& selectedDays, const Overrides& initial);

    [[nodiscard]] const Overrides& overrides() const { return overrides_; }
    [[nodiscard]] static QString shortDayName(int weekday);
    [[nodiscard]] static DayTimeOverride defaultDay();

    // One day's row: the times and the open-time toggle (tests drive them).
    void setDayTimes(int weekday, QTime start, QTime end);
    void toggleOpenTime(int weekday);

private:
    void rebuild();
    QWidget* buildRow(int weekday, const DayTimeOverride& day);
    void update(int weekday, const DayTimeOverride& day);

    std::function<void(const Overrides&)> onChanged_;
    Overrides overrides_;
    QVBoxLayout* rows_ = nullptr;
};

}  // namespace orvo
