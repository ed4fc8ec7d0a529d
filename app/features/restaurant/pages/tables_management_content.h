// The restaurant tables screen: floors, their sections and the tables of each
// section with their live status, the table panel and the add and edit
// dialogs. Full page (main window) or embedded (till, restaurant settings),
// after the host's inputs. Until the floor plan exists every form shows the
// list. UI thread; owns its controller.
#pragma once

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
};

class TablesManagementContent : public QWidget {
    Q_OBJECT
public:
    TablesManagementContent(AppDatabase& db, TablesManagementOptions options, QWidget* parent = nullptr);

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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildHeader();
    void rebuildBody();
    [[nodiscard]] QWidget* buildFloorCard(const db::Floor& floor);
    [[nodiscard]] QWidget* buildEmptyState();
    [[nodiscard]] QWidget* buildChip(const db::RestaurantTable& table);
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
    QPointer<TableDetailPanel> panel_;
    int headerWidth_ = -1;
};

}  // namespace orvo
