// The Attendance Events view of the Time and Attendance tab: "All Employees"
// lists each active employee with the work schedule; one chosen employee
// shows the attendance events they take part in, or, with none, a button
// that makes a weekly event from the work schedule. Employees are read on a
// worker once; events on the UI thread when the view is built. UI thread;
// owned by its tab.
#pragma once

#include "app/features/hr/models/employee.h"
#include "app/features/hr/services/hr_service_context.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace orvo {

class AttendanceEventsView : public QWidget {
    Q_OBJECT
public:
    explicit AttendanceEventsView(HrServiceContext context, QWidget* parent = nullptr);

    // "all" or an employee id.
    void select(const QString& employeeId);

    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] QComboBox* selector() const { return selector_; }
    // The shown list's lines: the title, an event's kind in brackets, and
    // under it the schedule or the description.
    [[nodiscard]] QStringList shownLines() const;
    [[nodiscard]] QPushButton* createButton() const { return create_; }

private:
    void showEmployees();
    void showEvents(const QString& employeeId);
    void addMessage(const QString& text);

    HrServiceContext context_;
    std::vector<Employee> employees_;
    bool loading_ = true;
    QComboBox* selector_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* create_ = nullptr;
};

}  // namespace orvo
