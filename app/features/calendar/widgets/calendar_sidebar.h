// The panel at the calendar page's trailing side: a month calendar that sets
// the page's selected and focused day and writes under each day how many
// entries fall on it, and below it the switch of the four view modes, whose
// fill moves to the chosen segment over 150 ms. UI thread; owned by the page.
#pragma once

#include "app/features/calendar/services/time_slot_settings_service.h"

#include <QColor>
#include <QDate>
#include <QFrame>
#include <QRect>

#include <array>
#include <functional>

class QCalendarWidget;
class QLabel;
class QPushButton;
class QVariantAnimation;

namespace orvo {

class CalendarSidebar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    using CountOf = std::function<int(const QDate&)>;

    explicit CalendarSidebar(QWidget* parent = nullptr);

    // The calendar goes back to the focused month on every call.
    void setState(const QDate& focused, const QDate& selected, CalendarViewMode mode);
    void setCounts(CountOf counts);
    // Draws the days' counts again when one in sight differs from what was drawn (the rows behind them changed).
    void refreshCounts();
    [[nodiscard]] QCalendarWidget* calendar() const { return calendar_; }
    [[nodiscard]] QPushButton* modeButton(CalendarViewMode mode) const { return modes_.at(std::size_t(mode)); }
    // How much of the primary fill a segment shows: 1 chosen, 0 not, between while it changes.
    [[nodiscard]] double segmentFill(CalendarViewMode mode) const { return fills_.at(std::size_t(mode)); }
    static constexpr int kFillMs = 150;

    // Where a day cell draws its circle and, under it, the day's entry count: the count stays clear of the circle.
    struct DayCell {
        QRectF circle;
        QRect count;
    };
    [[nodiscard]] static DayCell dayCell(const QRect& cell);
    // The selected day's circle under the pointer: the primary lifted by 15 % white.
    [[nodiscard]] static QColor hoveredSelectedFill(const QColor& primary);

signals:
    void daySelected(const QDate& day);
    void viewModeChosen(CalendarViewMode mode);

private:
    QWidget* buildModeSwitch();
    void fillSegment(std::size_t index, bool chosen);
    void paintFill(std::size_t index);
    // The month and year in sight, as one title.
    void showMonthTitle();

    QCalendarWidget* calendar_ = nullptr;
    QLabel* monthTitle_ = nullptr;
    std::array<QPushButton*, 4> modes_{};
    std::array<double, 4> fills_{};
    std::array<QVariantAnimation*, 4> fading_{};
    bool stateGiven_ = false;
};

}  // namespace orvo
