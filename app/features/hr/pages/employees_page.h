// The Employees tab: every employee not deleted, by last name, searched by
// name, e-mail and phone. A new refresh key reloads; a new search only
// narrows what is loaded. The list is read on a worker: the frame shows at
// once, the rows when they land, and only the newest read's answer counts.
// A tap asks the shell to open the employee. UI thread; owned by the shell.
#pragma once

#include "app/features/hr/pages/hr_tab_page.h"
#include "app/features/hr/services/hr_service_context.h"

#include <optional>

class QLabel;
class QListView;
class QStackedWidget;

namespace orvo {

class EmployeeListDelegate;
class EmployeeListModel;

class EmployeesPage : public HrTabPage {
    Q_OBJECT
public:
    explicit EmployeesPage(HrServiceContext context, QWidget* parent = nullptr);

    void setValues(const HrPageValues& values) override;
    // Reads the list again now (also what a pull to refresh does); the rows
    // land later, with loaded().
    void loadEmployees();

    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] int loadCount() const { return loads_; }
    [[nodiscard]] EmployeeListModel* model() const { return model_; }
    [[nodiscard]] QListView* list() const { return list_; }
    [[nodiscard]] QString emptyText() const;

signals:
    void loaded();

private:
    void showState();

    HrServiceContext context_;
    EmployeeListModel* model_ = nullptr;
    EmployeeListDelegate* delegate_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QListView* list_ = nullptr;
    QLabel* empty_ = nullptr;
    std::optional<int> refreshKey_;
    bool loading_ = true;
    int loads_ = 0;
    int generation_ = 0;
};

}  // namespace orvo
