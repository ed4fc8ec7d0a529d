// The calendar page: a top bar (title, task search, calendar selector, filter,
// overdue bell, add task) above the view of the chosen mode (month grid, week,
// day or all-tasks list) with the sidebar calendar at its trailing side. It
// shows its controller's state and starts the actions; the controller loads.
// Dialogs open without blocking. UI thread; made by the page registry.
#pragma once

#include "app/features/calendar/services/calendar_page_actions.h"
#include "app/features/calendar/services/calendar_page_controller.h"
#include "app/features/calendar/services/calendar_highlight_request.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class CalendarEntryCardDelegate;
class CalendarMonthView;
class CalendarSidebar;
class CalendarTaskListModel;
class DayTimeSlotView;
class WeeklyTimeSlotView;

class CalendarPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactWidth = 700;

    // `highlights`: the till's requests to show an order; the one held is taken
    // before the first load, later ones while the page shows.
    CalendarPage(AppDatabase& db, std::shared_ptr<CalendarAttendanceSource> attendance,
                 CalendarHighlightRequest* highlights = nullptr, QWidget* parent = nullptr);
    ~CalendarPage() override;

    [[nodiscard]] CalendarPageController& controller() { return *controller_; }
    [[nodiscard]] CalendarMonthView* monthView() const { return month_; }
    [[nodiscard]] CalendarSidebar* sidebar() const { return sidebar_; }
    [[nodiscard]] QWidget* topBar() const { return topBar_; }
    [[nodiscard]] bool isCompact() const { return compact_; }
    [[nodiscard]] QToolButton* bell() const { return bell_; }
    [[nodiscard]] QLabel* bellBadge() const { return bellBadge_; }
    [[nodiscard]] QToolButton* selectorButton() const { return selector_; }
    [[nodiscard]] QLineEdit* searchField() const { return search_; }
    [[nodiscard]] QPushButton* addTaskButton() const { return addTask_; }
    [[nodiscard]] QListView* taskList() const { return taskList_; }
    // What the all-tasks mode shows in place of an empty list.
    [[nodiscard]] QWidget* allTasksEmptyState() const { return allTasksEmpty_; }
    [[nodiscard]] CalendarEntryCardDelegate* taskCards() const { return cards_; }
    [[nodiscard]] QWidget* currentView() const;
    // The last message the page showed (the snackbar's text).
    [[nodiscard]] const QString& lastMessage() const { return lastMessage_; }
    // The present moment the overdue list compares with (tests fix it).
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    // Popups and dialogs, open without blocking; answered for tests.
    QWidget* showCalendarDropdown();
    QWidget* showOverdueItems();
    QWidget* showCreateCalendarDialog();
    QWidget* showAddTaskDialog(const QDate& day);
    QWidget* showFilterMenu();
    QWidget* showGroupingChoice();
    QWidget* showFilterDialog();
    void openEntry(const OrderEvent& entry);
    void openAttendanceEvent(qint64 eventId);
    void toggleSearch();

signals:
    // The create dialog's group choice has landed (shown or left hidden).
    void groupOfferShown();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTopBar();
    QWidget* buildContent();
    QWidget* buildLoading();
    QWidget* buildTaskList();
    QWidget* buildAllTasksEmptyState();
    QComboBox* addGroupChoice(QWidget* dialog, QVBoxLayout* column);
    void refresh();
    void refreshTopBar();
    void refreshViews();
    void applyCompact(bool compact);
    void takeHighlight(const CalendarHighlight& highlight);
    void startAction(CalendarActionOutcome outcome);
    void notify(const QString& text, CalendarActionOutcome::Tone tone);
    void confirmCancel(const QString& itemId);
    void askPostpone(const QString& itemId);
    [[nodiscard]] std::vector<OrderEvent> overdue() const;
    [[nodiscard]] bool arabic() const;
    [[nodiscard]] QString t(const char* en, const char* ar) const;
    // A dialog of the page's own: gone when closed, laid out the page's way.
    [[nodiscard]] QDialog* pageDialog(const char* objectName, const QString& title);
    [[nodiscard]] QDateTime now() const { return now_ ? now_() : QDateTime::currentDateTime(); }

    AppDatabase& db_;
    CalendarPageController* controller_ = nullptr;
    std::unique_ptr<CalendarPageActions> actions_;
    std::function<QDateTime()> now_;
    bool compact_ = false;
    bool landed_ = false;
    // The controller's rows version the month grid and the sidebar counts were last told of.
    std::optional<quint64> monthRows_;
    std::optional<quint64> sidebarRows_;
    int pendingTag_ = 0;
    CalendarActionOutcome pending_;
    QString lastMessage_;
    std::optional<qint64> openedEvent_;

    QStackedWidget* body_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* attendancePage_ = nullptr;
    QWidget* topBar_ = nullptr;
    QLabel* title_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* searchButton_ = nullptr;
    QToolButton* selector_ = nullptr;
    QToolButton* filter_ = nullptr;
    QToolButton* bell_ = nullptr;
    QLabel* bellBadge_ = nullptr;
    // Fires when the next open item falls due, so the bell counts it while the page stays open.
    QTimer* dueTimer_ = nullptr;
    QPushButton* addTask_ = nullptr;
    QStackedWidget* views_ = nullptr;
    CalendarMonthView* month_ = nullptr;
    WeeklyTimeSlotView* week_ = nullptr;
    DayTimeSlotView* day_ = nullptr;
    QListView* taskList_ = nullptr;
    CalendarTaskListModel* taskModel_ = nullptr;
    QWidget* allTasksEmpty_ = nullptr;
    CalendarEntryCardDelegate* cards_ = nullptr;
    CalendarSidebar* sidebar_ = nullptr;
    QPointer<QWidget> dropdown_;
};

}  // namespace orvo
