// The calendar's week mode: Monday to Sunday as seven day columns beside one
// column of time labels, sharing one scroll position, under a navigation bar
// (previous and next week, the range, "This Week" or "Today") and a header
// row of weekdays. UI thread.
#pragma once

#include "app/features/calendar/widgets/time_slot_grid_view.h"

#include <array>

class QLabel;
class QPushButton;

namespace orvo {

class WeeklyTimeSlotView : public TimeSlotGridView {
    Q_OBJECT
public:
    WeeklyTimeSlotView(AppDatabase& db, TimeSlotViewInputs inputs, TimeSlotViewCallbacks callbacks,
                       QWidget* parent = nullptr);

    void goToPreviousWeek() { goByDays(-7); }
    void goToNextWeek() { goByDays(7); }
    [[nodiscard]] QString rangeText() const;
    [[nodiscard]] bool showsThisWeekBadge() const;

protected:
    [[nodiscard]] std::vector<QDate> daysFor(const QDateTime& selected) const override;
    QWidget* buildHeader() override;
    void refreshHeader() override;
    [[nodiscard]] QDateTime slotListDay() const override { return now(); }
    [[nodiscard]] bool dateChanged(const QDateTime& before, const QDateTime& after) const override;

private:
    QLabel* rangeLabel_ = nullptr;
    TodayControls today_;
    QWidget* dayHeaderRow_ = nullptr;
    std::array<QLabel*, 7> weekdayLabels_{};
    std::array<QLabel*, 7> dayNumberLabels_{};
    std::array<QWidget*, 7> dayCells_{};
};

}  // namespace orvo
