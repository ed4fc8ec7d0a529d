// The people dashboard: four head-count cards, the hiring change of the
// month, and the five newest active employees, a tap on one asking the
// shell to open it. Loads when shown and on a new refresh key, and again
// when staff or leave change (a sync's pull), on a worker:
// the frame shows at once, the figures when they land (the newest read's
// answer only). UI thread; owned by the shell.
#pragma once

#include "app/features/hr/models/hr_dashboard_stats.h"
#include "app/features/hr/pages/hr_tab_page.h"
#include "app/features/hr/services/hr_service_context.h"

#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QListView;
class QStackedWidget;

namespace orvo {

namespace sql {
class ChangeSubscription;
}

class EmployeeListModel;
class StatCardWidget;

class HrDashboardPage : public HrTabPage {
    Q_OBJECT
public:
    explicit HrDashboardPage(HrServiceContext context, QWidget* parent = nullptr);
    ~HrDashboardPage() override;

    void setValues(const HrPageValues& values) override;
    void loadDashboardData();

    [[nodiscard]] const std::optional<HrDashboardStats>& stats() const { return stats_; }
    [[nodiscard]] QList<StatCardWidget*> cards() const;
    [[nodiscard]] EmployeeListModel* recentModel() const { return recent_; }
    [[nodiscard]] bool isLoading() const { return loading_; }
    // Loads asked for (shown, a new refresh key, F5); not the quiet reads after a change.
    [[nodiscard]] int loadCount() const { return loads_; }

signals:
    void loaded();

private:
    void buildCards();
    void read(bool showLoading);
    void followTables();

    HrServiceContext context_;
    std::optional<HrDashboardStats> stats_;
    EmployeeListModel* recent_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* cardRow_ = nullptr;
    QListView* list_ = nullptr;
    QLabel* noEmployees_ = nullptr;
    std::optional<int> refreshKey_;
    bool loading_ = true;
    int loads_ = 0;
    int generation_ = 0;
    std::unique_ptr<sql::ChangeSubscription> tableChanges_;
};

}  // namespace orvo
