// What the day and the week time-slot views share: the card with its header,
// a scrolling grid of slots (time labels, one column per day) with the items
// laid over it as chips, the above/below bands, the overflow pills, the
// scrolls and the highlight, and the four item actions (move by drop,
// resize, create at a slot, open). The page hands in its data and callbacks;
// the view never changes them. UI thread; owned by the page.
#pragma once

#include "app/features/calendar/models/time_slot_layout.h"
#include "app/features/calendar/widgets/task_drag_data.h"
#include "app/features/calendar/widgets/time_slot_canvas.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QVBoxLayout;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace orvo {

class AppDatabase;
class InteractiveTaskChip;
class TimeSlotCanvas;

struct TimeSlotViewInputs {
    QDateTime selectedDate;
    std::vector<Task> tasks;
    std::vector<OrderEvent> orders;
    qint64 calendarIdForNewTasks = 0;
    std::optional<QString> highlightOrderId;
    std::optional<QDateTime> highlightDate;
};

struct TimeSlotViewCallbacks {
    std::function<void()> onTasksChanged;
    std::function<void(const QDateTime&)> onDateChanged;
    std::function<void(qint64)> onOpenAttendanceEvent;
    std::function<void()> onHighlightHandled;
};

// How the views open their dialogs; the defaults open the real ones. Tests
// answer them directly.
struct TimeSlotViewDialogs {
    // The creation form at that start; true when it stored a task.
    std::function<void(const QDateTime&, qint64 calendarId, std::function<void(bool)> done)> createTask;
    std::function<void(const Task&, std::function<void()> onChanged)> openTaskDetails;
    std::function<void(const OrderEvent&, std::function<void()> onChanged)> openOrderDetails;
};

class TimeSlotGridView : public QWidget, private TimeSlotCanvasView {
    Q_OBJECT
public:
    static constexpr int kScrollMs = 500;
    static constexpr int kRecountMs = 600;
    static constexpr int kHighlightMs = 550;

    ~TimeSlotGridView() override;

    // New inputs from the page (a redraw follows).
    void setInputs(TimeSlotViewInputs inputs);
    [[nodiscard]] const TimeSlotViewInputs& inputs() const { return inputs_; }
    void setDialogs(TimeSlotViewDialogs dialogs);
    // The present moment the view compares with (tests fix it).
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }
    [[nodiscard]] QDateTime now() const override { return now_ ? now_() : QDateTime::currentDateTime(); }
    // Moves the page's date by whole days (keeping the time), or to the present.
    void goByDays(int days);
    void goToToday();

    // The shown days, left to right in a left-to-right layout.
    [[nodiscard]] const std::vector<QDate>& days() const override { return days_; }
    [[nodiscard]] const std::vector<TimeSlot>& timeSlots() const override { return timeSlots_; }
    [[nodiscard]] const SlotRange& range() const { return range_; }
    [[nodiscard]] const TimeSlotGeometry& geometry() const override { return geometry_; }
    [[nodiscard]] bool settingsLoaded() const { return !timeSlots_.empty(); }

    // State the tests read.
    [[nodiscard]] int scrollOffset() const;
    [[nodiscard]] QScrollArea* scrollArea() const { return scroll_; }
    [[nodiscard]] bool highlightActive() const { return highlightActive_; }
    [[nodiscard]] BandCounts bandCounts() const { return bands_; }
    [[nodiscard]] bool showsItemsAbove() const { return showAbove_; }
    [[nodiscard]] bool showsItemsBelow() const { return showBelow_; }
    [[nodiscard]] const DayLayout& layoutOfColumn(int column) const { return layouts_.at(std::size_t(column)); }
    [[nodiscard]] std::vector<InteractiveTaskChip*> chips() const;
    [[nodiscard]] InteractiveTaskChip* chipOf(const QString& category, qint64 id) const;
    [[nodiscard]] int laneOffset(int column) const;
    void stepOverflow(int column, bool forward);
    [[nodiscard]] const QString& lastMessage() const { return lastMessage_; }
    [[nodiscard]] std::optional<int> resizeOverride(const Task& item) const;
    // The grid's point of a day column and a slot (canvas coordinates).
    [[nodiscard]] QRect cellRect(int column, int slot) const override;
    [[nodiscard]] QWidget* canvas() const;

    // The item actions.
    void handleTaskDrop(const TaskDragData& payload, const QDate& day, const TimeSlot& slot) override;
    void handleTaskResizeEnd(const Task& item, int minutes);
    void createTaskAtSlot(const QDate& day, const TimeSlot& slot) override;
    void showTaskDetails(const Task& item);

    // The scrolls (animated; the recount and the highlight follow by timers).
    void scrollToFirstIncompleteTask();
    void scrollToCurrentTimeSlot();
    void scrollToHighlightedOrder();
    void updateTasksAboveIndicator();

signals:
    void laidOut();

protected:
    TimeSlotGridView(AppDatabase& db, TimeSlotViewInputs inputs, TimeSlotViewCallbacks callbacks,
                     const TimeSlotGeometry& geometry, int columns, QWidget* parent);

    // The days this view shows for its inputs.
    [[nodiscard]] virtual std::vector<QDate> daysFor(const QDateTime& selected) const = 0;
    // The header above the grid, rebuilt on every redraw.
    virtual QWidget* buildHeader() = 0;
    virtual void refreshHeader() = 0;
    // The day the slot list is generated for.
    [[nodiscard]] virtual QDateTime slotListDay() const = 0;
    // Day changed (day view: the date; week view: the exact date-time).
    [[nodiscard]] virtual bool dateChanged(const QDateTime& before, const QDateTime& after) const = 0;
    [[nodiscard]] bool isToday(const QDate& day) const { return day == now().date(); }
    [[nodiscard]] const TimeSlotViewCallbacks& callbacks() const { return callbacks_; }
    [[nodiscard]] bool arabic() const;
    void regenerateSlots();
    // Called by the view's constructor once its header can be built.
    void buildUi();
    // The header parts both views share: the badge under the title that
    // marks the present day or week, the Today button and the place it keeps
    // while the badge shows. Laid into `row` as chevron, middle, Today, chevron.
    struct TodayControls {
        QLabel* badge = nullptr;
        QPushButton* button = nullptr;
        QWidget* space = nullptr;
        void show(bool current) const;
    };
    // `barColour` is the opaque colour the bar is painted in: the badge and the button are toned to read on it.
    // The header's previous and next buttons, named "previous<unit>" and "next<unit>"; they step the date by
    // `days` and point the way the layout reads (again after a change of direction: pointChevrons).
    struct Chevrons {
        QToolButton* previous = nullptr;
        QToolButton* next = nullptr;
    };
    Chevrons addChevrons(QWidget* bar, const char* unit, int days, QSize fixedSize = {});
    void pointChevrons() const;
    TodayControls addTodayControls(QWidget* bar, const QColor& barColour, QHBoxLayout* row, QWidget* previous,
                                   QVBoxLayout* middle, QWidget* next, const char* badgeName,
                                   std::function<void()> goToToday);
    // The card the grid and its header stand on.
    [[nodiscard]] static QColor cardColour();
    void resizeEvent(QResizeEvent* event) override;

private:
    void canvasResized() override { relayout(); }

    void loadSettings();
    void relayout();
    QPointer<InteractiveTaskChip> placeChip(const QDate& day, const QRect& col, const ItemPlacement& placement,
                                            const QString& key);
    void addOverflowPill(int c, const QRect& col, int hiddenLanes);
    void resizeLive(const QString& key, const Task& item, int minutes);
    void placeBands();
    void animateScrollTo(int index);
    void afterNextFrame(std::function<void()> step);
    void notify(const QString& text, const QColor& colour, int ms);
    [[nodiscard]] int shownMinutes(const Task& item) const;
    [[nodiscard]] QString t(const char* en, const char* ar) const;
    [[nodiscard]] static QString itemKey(const Task& item);

    AppDatabase& db_;
    TimeSlotViewInputs inputs_;
    TimeSlotViewCallbacks callbacks_;
    TimeSlotViewDialogs dialogs_;
    std::function<QDateTime()> now_;
    const TimeSlotGeometry& geometry_;
    int columns_;

    std::vector<QDate> days_;
    std::vector<TimeSlot> timeSlots_;
    SlotRange range_;
    std::vector<DayLayout> layouts_;
    bool showAbove_ = false;
    bool showBelow_ = false;
    BandCounts bands_;
    bool highlightActive_ = false;
    QHash<int, int> overflowLaneOffsets_;
    std::optional<Task> resizingTask_;
    int resizeMinutes_ = 0;
    // Lengths stored by finished resizes: tasks until the page's data agrees,
    // orders (never stored) until the view leaves the day.
    QHash<qint64, int> durationOverrides_;
    QHash<qint64, int> orderDurationOverrides_;
    QString lastMessage_;
    Chevrons chevrons_;

    QStackedWidget* stack_ = nullptr;
    QWidget* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    TimeSlotCanvas* canvas_ = nullptr;
    QWidget* scrollHolder_ = nullptr;
    QLabel* aboveBand_ = nullptr;
    QLabel* belowBand_ = nullptr;
    QPropertyAnimation* scrollAnimation_ = nullptr;
    std::map<QString, QPointer<InteractiveTaskChip>> chips_;
    std::vector<QPointer<QWidget>> pills_;
};

}  // namespace orvo
