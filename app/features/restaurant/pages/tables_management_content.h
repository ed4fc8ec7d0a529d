// The restaurant tables screen: floors, their sections and the tables of each
// section with their live status, the table panel and the add and edit
// dialogs. Full page (main window) or embedded (till, restaurant settings),
// after the host's inputs; the full page shows only the floor plan, the
// embedded form switches between the list and the plan. UI thread; owns its
// controller.
#pragma once

#include "app/features/restaurant/pages/floor_plan_view.h"
#include "app/features/restaurant/pages/table_detail_panel.h"
#include "app/features/restaurant/services/tables_management_controller.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QHBoxLayout;
class QVBoxLayout;

namespace orvo {
struct Invoice;
}

namespace orvo {

enum class TablesViewMode { list, floorPlan };

struct TablesManagementOptions {
    bool embedded = false;
    std::function<void()> onClose;
    std::function<void(const QString& tableId, qint64 invoiceId)> onAddItems;
    bool isExpanded = false;
    std::function<void()> onToggleExpand;
    std::optional<TablesViewMode> viewMode;
    std::function<void(TablesViewMode)> onViewModeChanged;
    QHash<QString, int> openTabCounts;
    // Re-read at every redraw when given (the till's tabs change meanwhile).
    std::function<QHash<QString, int>()> openTabCountsSource;
    // Without `onAddItems`: the order opened in the till for more items.
    std::function<void(const QString& tableId, const Invoice& invoice)> openInTill;
    // The kitchen's order display, opened from this screen; none: no button.
    std::function<void(QWidget* from)> openOrderDisplay;
};

class TablesManagementContent : public QWidget {
    Q_OBJECT
public:
    // `settings` are the installation's table options; they outlive the view.
    TablesManagementContent(AppDatabase& db, const RestaurantTableSettingsService& settings,
                            TablesManagementOptions options, QWidget* parent = nullptr);

    [[nodiscard]] TablesManagementController& controller() { return *controller_; }
    // Opens the panel of `table` (as a tap on its chip does).
    void showTableDetailPanel(const db::RestaurantTable& table);
    [[nodiscard]] TableDetailPanel* openPanel() const { return panel_; }
    // Runs one panel action; public for tests.
    void runAction(TableDetailPanel::Action action);
    void showAddFloorDialog();
    void showAddSectionDialog(const QString& floorId);
    void showAddTableDialog(const QString& sectionId);
    void showEditTableDialog(const db::RestaurantTable& table);
    [[nodiscard]] QWidget* header() const { return header_; }

    // The host's mode when it imposes one, else this screen's own.
    [[nodiscard]] TablesViewMode viewMode() const;
    void setViewMode(TablesViewMode mode);
    [[nodiscard]] bool isEditMode() const { return editMode_; }
    void toggleEditMode();
    [[nodiscard]] FloorPlanView* floorPlanView() const { return floorPlan_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Refresh (F5) over the list view reloads it, as a pull does on a touch screen.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuildHeader();
    void rebuildBody();
    [[nodiscard]] QWidget* buildFloorCard(const db::Floor& floor);
    [[nodiscard]] QWidget* buildEmptyState();
    [[nodiscard]] QWidget* buildChip(const db::RestaurantTable& table);
    void addViewModeSwitch(bool compact);
    void rebuildFloorPlan();
    void report(const TableActionResult& result);
    void bill(qint64 invoiceId);
    void viewOrder(qint64 invoiceId);

    AppDatabase& db_;
    TablesManagementOptions options_;
    TablesManagementController* controller_ = nullptr;
    QWidget* header_ = nullptr;
    QHBoxLayout* headerRow_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QScrollArea* list_ = nullptr;
    QLabel* loading_ = nullptr;
    QWidget* planHost_ = nullptr;
    QPointer<FloorPlanView> floorPlan_;
    TablesViewMode localViewMode_ = TablesViewMode::floorPlan;
    bool editMode_ = false;
    QPointer<TableDetailPanel> panel_;
    int headerWidth_ = -1;
};

}  // namespace orvo
