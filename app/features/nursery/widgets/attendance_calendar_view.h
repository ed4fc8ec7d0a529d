// The week calendar of the attendance events page: a header that moves
// between weeks, jumps to a date, returns to today and opens the settings,
// then one painted area holding the days header (scrolling sideways with the
// grid), the time grid with its slot rows, the current-time line and the
// event blocks in lanes, with its own hit testing. Which events fall on a day
// comes from the event engine; the layout of a week is computed when the
// events, the week, the settings, the width or a rotation change, and each
// paint only draws it. It opens at the week's first event. By keys the
// grid stands on one event at a time (Down/Up through the week in time
// order, Right/Left to the next/previous day, turned right to left; Return
// or Space opens it, as a tap does), ringed. Reads no database. UI thread.
#pragma once

#include "app/features/nursery/widgets/week_calendar_layout.h"

#include <QAbstractScrollArea>
#include <QDateTime>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QStaticText>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPropertyAnimation;
class QPushButton;
class QTimer;
class QToolButton;

namespace orvo {

class AttendanceCalendarView : public QAbstractScrollArea {
public:
    static constexpr int kNavigationHeight = 48;

    struct Options {
        std::function<void(const AttendanceEvent&, const QDateTime& day)> onEventTap;
        std::function<void(const QDateTime& day, QTime slot)> onSlotTap;
        std::function<void(const CalendarSettings&)> onSettingsChanged;
        // A day from the picker, or none when cancelled; the real picker unless set.
        std::function<std::optional<QDate>(QWidget* parent, QDate initial)> pickDate;
        // New settings from the settings dialog, or none; the real dialog unless set.
        std::function<std::optional<CalendarSettings>(QWidget* parent, const CalendarSettings&)> editSettings;
        // Now; the system clock unless set.
        std::function<QDateTime()> clock;
    };

    explicit AttendanceCalendarView(Options options, QWidget* parent = nullptr);

    void setEvents(std::vector<AttendanceEvent> events);
    void setSettings(const CalendarSettings& settings);
    [[nodiscard]] const CalendarSettings& settings() const { return settings_; }

    void previousWeek();
    void nextWeek();
    void goToToday();
    void jumpToDate();
    void showSettingsDialog();
    void showWeekOf(QDate day);
    void scrollToCurrentTime();
    // The week's earliest event at the top (the current time without one).
    void scrollToFirstEvent();

    [[nodiscard]] QDate weekStart() const { return weekStart_; }
    [[nodiscard]] bool isCurrentWeek() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QPushButton* todayButton() const { return today_; }
    [[nodiscard]] const WeekLayout& layout() const { return layout_; }
    [[nodiscard]] const std::vector<AttendanceEvent>& events() const { return events_; }
    [[nodiscard]] double dayWidth() const { return dayWidth_; }
    // The y of the current-time line in grid coordinates, while it is drawn.
    [[nodiscard]] std::optional<double> timeLine() const;
    // A tap at a point of the grid (x from the time column's left edge, y
    // from the first row's top): an arrow, a block or a slot.
    void tapGrid(const QPointF& point);
    // Moves the rotation of an overflow bar one step (+1 right, -1 left).
    void rotate(const QString& key, int step);
    // The time of a compact block, shown above it after a short hover.
    [[nodiscard]] QLabel* blockTip() const { return tip_; }
    [[nodiscard]] bool blockTipPending() const;
    // A block's name in at most `maxLines` lines of `width`, the last elided.
    [[nodiscard]] static QStringList nameLines(const QString& name, const QFont& font, double width, int maxLines);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The week arrows point outwards in either reading direction, also when it changes.
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void pointArrows();
    void buildNavigation();
    void readNavigationFirst();
    // The bar above the grid, as tall as its buttons need.
    [[nodiscard]] int navigationHeight() const;
    void placeNavigation();
    void relayout();
    void updateScrollRanges();
    void refreshNavigation();
    void paintDaysHeader(QPainter& p) const;
    void paintRows(QPainter& p) const;
    void paintBlock(QPainter& p, const CalendarBlock& block) const;
    void paintOverflow(QPainter& p, const CalendarOverflow& bar) const;
    [[nodiscard]] QPointF toGrid(const QPoint& viewportPos) const;
    // Right to left the grid is mirrored: Monday and the hours at the right.
    [[nodiscard]] bool rtl() const { return layoutDirection() == Qt::RightToLeft; }
    [[nodiscard]] double scrollX() const;
    [[nodiscard]] double gridWidth() const;
    [[nodiscard]] QRectF shown(const QRectF& logical) const;
    [[nodiscard]] int todayIndex() const;
    [[nodiscard]] const CalendarBlock* blockAt(const QPointF& gridPoint) const;
    void followTip(const CalendarBlock* block);
    // The blocks in the keys' order: by day, then from the top.
    [[nodiscard]] std::vector<int> keyOrder() const;
    // The block the keys stand on, while the grid has them; else nullptr.
    [[nodiscard]] const CalendarBlock* keyedBlock() const;
    void keyTo(int block);
    void showTip();
    [[nodiscard]] const QPixmap& blockFill(const QSizeF& size, const QColor& colour) const;
    [[nodiscard]] const QStaticText& label(const QString& text, const QFont& font, double width, bool wrap) const;

    Options options_;
    std::vector<AttendanceEvent> events_;
    bool openedAtEvent_ = false;  // the grid was placed at an event once
    int keyed_ = -1;  // index into layout_.blocks
    CalendarSettings settings_;
    QDate weekStart_;
    QHash<QString, int> offsets_;
    WeekLayout layout_;
    double dayWidth_ = WeekCalendarLayout::kMinDayWidth;
    std::optional<QPointF> hover_;
    mutable QHash<QString, QStaticText> labels_;
    mutable QHash<QString, QPixmap> fills_;
    bool scrolledOnce_ = false;
    QPointer<QPropertyAnimation> glide_;  // the scroll to now, while it runs
    QWidget* navigation_ = nullptr;
    QPushButton* title_ = nullptr;
    QPushButton* today_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* gear_ = nullptr;
    QLabel* tip_ = nullptr;
    QTimer* tipDelay_ = nullptr;
    // The compact block the pointer rests on: its event and its rectangle.
    std::optional<std::pair<int, QRectF>> tipBlock_;
};

}  // namespace orvo
