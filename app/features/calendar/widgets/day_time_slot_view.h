// The calendar's day mode: one day as a column of equal time slots with its
// tasks, scheduled orders and attendance items laid over it, the day header
// (previous and next day, the date, the slot count, "Today"). UI thread.
#pragma once

#include "app/features/calendar/widgets/time_slot_grid_view.h"

class QLabel;
class QPushButton;

namespace orvo {

class DayTimeSlotView : public TimeSlotGridView {
    Q_OBJECT
public:
    DayTimeSlotView(AppDatabase& db, TimeSlotViewInputs inputs, TimeSlotViewCallbacks callbacks,
                    QWidget* parent = nullptr);

    void goToPreviousDay() { goByDays(-1); }
    void goToNextDay() { goByDays(1); }

protected:
    [[nodiscard]] std::vector<QDate> daysFor(const QDateTime& selected) const override;
    QWidget* buildHeader() override;
    void refreshHeader() override;
    [[nodiscard]] QDateTime slotListDay() const override { return inputs().selectedDate; }
    [[nodiscard]] bool dateChanged(const QDateTime& before, const QDateTime& after) const override;

private:
    QLabel* dateLabel_ = nullptr;
    QLabel* countLabel_ = nullptr;
    TodayControls today_;
};

}  // namespace orvo
