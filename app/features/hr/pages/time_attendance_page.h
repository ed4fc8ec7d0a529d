// The Attendance tab of the Time category: two inner tabs, "Timesheets" (the
// week grid) and "Attendance Events" (each active employee's schedule and
// attendance events, a work-schedule event made on request). Each inner view
// is built afresh, and reads again, when its tab is shown. UI thread; owned
// by the shell.
#pragma once

#include "app/features/hr/pages/hr_tab_page.h"
#include "app/features/hr/services/hr_service_context.h"

#include <QDate>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableView;
class QVBoxLayout;

namespace orvo {

class TimesheetGridModel;

// The Timesheets view: "Week of <range>" between the previous and next week
// buttons over the grid. The week and its sheets are read on a worker; only
// the newest read counts.
class TimesheetsPage : public QWidget {
    Q_OBJECT
public:
    explicit TimesheetsPage(HrServiceContext context, QWidget* parent = nullptr);

    void showPreviousWeek();
    void showNextWeek();
    void reload();

    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] QString weekTitle() const;
    [[nodiscard]] TimesheetGridModel* grid() const { return model_; }
    [[nodiscard]] QTableView* view() const { return view_; }

signals:
    void loaded();
    void messageRequested(const QString& text);

private:
    void setWeek(const QDate& monday);

    HrServiceContext context_;
    QDate monday_;
    int generation_ = 0;
    bool loading_ = true;
    TimesheetGridModel* model_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QTableView* view_ = nullptr;
    QLabel* week_ = nullptr;
};

class TimeAttendancePage : public HrTabPage {
    Q_OBJECT
public:
    explicit TimeAttendancePage(HrServiceContext context, QWidget* parent = nullptr);

    void showInnerTab(int index);
    [[nodiscard]] QWidget* currentView() const { return current_; }
    [[nodiscard]] QTabBar* tabBar() const { return tabs_; }

private:
    HrServiceContext context_;
    QTabBar* tabs_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QWidget* current_ = nullptr;
};

[[nodiscard]] HrTabPage* makeTimeAttendancePage(const HrServiceContext& context);

}  // namespace orvo
