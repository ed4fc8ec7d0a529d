// The floor-plan view of the tables screen: the navigation bar (the "All"
// pill and a pill per floor with its section chips, or under 500 px a floor
// drop-down and compact chips), the plan area (all floors, all sections of a
// floor, or one section fitted or in edit mode, framed while editing) and the
// legend. It follows the shared selection; the bars run right to left in
// Arabic, the plans never do. UI thread; owned by the tables screen.
#pragma once

#include "app/features/restaurant/pages/floor_plan_edit_canvas.h"
#include "app/features/restaurant/services/tables_management_controller.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace orvo {


struct FloorPlanHooks {
    std::function<void(const db::RestaurantTable&)> tableTapped;
    std::function<void(const db::RestaurantTable&)> editTable;
    std::function<void(const QString& floorId)> addSection;
    std::function<void(const QString& sectionId)> addTable;
    std::function<void(const QString& tableId, int x, int y)> moveTable;
    std::function<void()> toggleEdit;
};

class FloorPlanView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowBar = 500;

    FloorPlanView(TablesManagementController& controller, QHash<QString, int> openTabCounts, bool editMode,
                  FloorPlanHooks hooks, QWidget* parent = nullptr);

    void rebuild();
    [[nodiscard]] bool isNarrow() const { return narrow_; }
    // What the plan area shows now (tests): "allFloors", "selectSection",
    // "allSections", "plan" or "edit".
    [[nodiscard]] QString planContent() const { return planContent_; }
    [[nodiscard]] FittedTablesView* fittedPlan() const { return fitted_; }
    [[nodiscard]] FloorPlanEditCanvas* editCanvas() const { return canvas_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] std::vector<PlanTable> planTables(const std::vector<db::RestaurantTable>& tables) const;
    [[nodiscard]] QWidget* buildNavigation();
    [[nodiscard]] QWidget* buildPills();
    [[nodiscard]] QWidget* buildDropDown();
    [[nodiscard]] QWidget* buildSectionChips(const QString& floorId, bool compact);
    [[nodiscard]] QWidget* buildPlanArea();
    [[nodiscard]] QWidget* buildAllFloors();
    [[nodiscard]] QWidget* buildFloorCard(const db::Floor& floor);
    [[nodiscard]] QWidget* buildAllSections(const std::vector<db::Section>& sections);
    [[nodiscard]] QWidget* buildSectionPanel(const db::Section& section, bool bounded);
    [[nodiscard]] QWidget* buildSectionPlan();
    [[nodiscard]] QWidget* buildLegend();
    void addPlanButtons(QLayout* row);

    TablesManagementController& controller_;
    TablesSelection& selection_;
    QHash<QString, int> openTabCounts_;
    bool editMode_ = false;
    FloorPlanHooks hooks_;
    QVBoxLayout* column_ = nullptr;
    bool narrow_ = false;
    QString planContent_;
    QPointer<FittedTablesView> fitted_;
    QPointer<FloorPlanEditCanvas> canvas_;
};

}  // namespace orvo
