// The Leave tab: a month calendar marking the days someone is on approved
// leave, and beside it the requests waiting for a decision, each with
// Reject and Approve. Reads run on a worker (the newest load's answer
// counts); a decision is one short write on the UI thread, then a reload;
// requests changed elsewhere (a sync's pull) are read again.
// Previous and Next stop at the calendar's range, January 2020 and December
// 2030, so the title never names a month the grid cannot show. UI thread;
// owned by the shell.
#pragma once

#include "app/features/hr/pages/hr_tab_page.h"
#include "app/features/hr/pages/pending_leave_list.h"
#include "app/features/hr/services/hr_service_context.h"

#include <QDate>

#include <memory>
#include <optional>
#include <set>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace orvo {

namespace sql {
class ChangeSubscription;
}

class LeaveCalendar;

// One read's answer, made on the worker.
struct LeaveBoard {
    std::set<QDate> leaveDays;  // the focused month's approved leave
    struct Pending {
        std::vector<PendingLeaveCard> cards;  // the requests with an employee
        bool any = false;  // also those without one
    };
    std::optional<Pending> pending;  // none: this read left them out
};

class LeaveManagementPage : public HrTabPage {
    Q_OBJECT
public:
    explicit LeaveManagementPage(HrServiceContext context, QWidget* parent = nullptr);
    ~LeaveManagementPage() override;

    // Reads the focused month and the pending requests on a worker.
    void reload();
    void showPreviousMonth();
    void showNextMonth();
    // The decision on the shown card `index`; true when a row changed.
    bool approve(int index);
    bool reject(int index);

    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] QDate focusedDay() const { return focused_; }
    [[nodiscard]] QString monthTitle() const;
    [[nodiscard]] LeaveCalendar* calendar() const { return calendar_; }
    // Each shown card's text lines, top to bottom.
    [[nodiscard]] std::vector<QStringList> cardTexts() const;
    [[nodiscard]] bool showsNoPendingText() const;
    [[nodiscard]] PendingLeaveList* pendingList() const { return cards_; }
    [[nodiscard]] QPushButton* previousButton() const { return previous_; }
    [[nodiscard]] QPushButton* nextButton() const { return next_; }

signals:
    void loaded();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Previous's and Next's chevrons pointing back and on in the page's
    // present direction, in the theme's label colour on the filled button.
    void pointChevrons();
    QWidget* buildCalendarPane();
    QWidget* buildPendingPane();
    void setFocusedDay(const QDate& day, bool load);
    void read(bool withPending);
    void applyBoard(LeaveBoard board);
    bool decide(int index, bool approve);
    void followTables();

    HrServiceContext context_;
    QDate focused_;
    int generation_ = 0;
    bool loading_ = true;
    bool pendingStale_ = true;  // a pending read was started and has not landed
    QStackedWidget* stack_ = nullptr;
    LeaveCalendar* calendar_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QLabel* noPending_ = nullptr;
    PendingLeaveList* cards_ = nullptr;
    QTimer* changeBatch_ = nullptr;
    std::unique_ptr<sql::ChangeSubscription> tableChanges_;
};

[[nodiscard]] HrTabPage* makeLeaveManagementPage(const HrServiceContext& context);

}  // namespace orvo
