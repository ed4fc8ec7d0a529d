// The Leave tab: a month calendar marking the days someone is on approved
// leave, and beside it the requests waiting for a decision, each with
// Reject and Approve. Reads run on a worker (the newest load's answer
// counts); a decision is one short write on the UI thread, then a reload.
// Previous and Next stop at the calendar's range, January 2020 and December
// 2030, so the title never names a month the grid cannot show. UI thread;
// owned by the shell.
#pragma once

#include "app/features/hr/models/leave_request.h"
#include "app/features/hr/pages/hr_tab_page.h"
#include "app/features/hr/services/hr_service_context.h"

#include <QDate>

#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace orvo {

class LeaveCalendar;

// A waiting request with what its card shows; a request whose employee is
// gone has none.
struct PendingLeave {
    LeaveRequest request;
    QString employeeName;
    QString initials;
    QString leaveTypeName;  // "Leave" when the type is unknown
};

struct LeaveBoard {
    std::vector<LeaveRequest> approved;  // the focused month's
    std::vector<LeaveRequest> pendingRequests;
    std::vector<PendingLeave> pendingCards;  // the ones with an employee
};

class LeaveManagementPage : public HrTabPage {
    Q_OBJECT
public:
    explicit LeaveManagementPage(HrServiceContext context, QWidget* parent = nullptr);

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
    [[nodiscard]] const LeaveBoard& board() const { return board_; }
    // Each shown card's text lines, top to bottom.
    [[nodiscard]] std::vector<QStringList> cardTexts() const;
    [[nodiscard]] bool showsNoPendingText() const;
    [[nodiscard]] QPushButton* previousButton() const { return previous_; }
    [[nodiscard]] QPushButton* nextButton() const { return next_; }

signals:
    void loaded();

private:
    QWidget* buildCalendarPane();
    QWidget* buildPendingPane();
    QWidget* buildCard(int index);
    void setFocusedDay(const QDate& day, bool load);
    void applyBoard(LeaveBoard board);
    bool decide(int index, bool approve);

    HrServiceContext context_;
    QDate focused_;
    LeaveBoard board_;
    int generation_ = 0;
    bool loading_ = true;
    QStackedWidget* stack_ = nullptr;
    LeaveCalendar* calendar_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QLabel* noPending_ = nullptr;
    QWidget* cardsHost_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
};

[[nodiscard]] HrTabPage* makeLeaveManagementPage(const HrServiceContext& context);

}  // namespace orvo
