// The floor and section chosen on the tables screen, shared by every host of
// it (the full page, the till's panel, the restaurant settings). One object
// per signed-in user, kept in the user's session, so a new user starts on the
// all-floors overview. UI thread.
#pragma once

#include "app/features/restaurant/services/restaurant_tables_service.h"

#include <QObject>
#include <QString>

#include <optional>

namespace orvo {

class TablesSelection : public QObject {
    Q_OBJECT
public:
    // The current user's selection; a fresh one without a session.
    [[nodiscard]] static TablesSelection& current();

    [[nodiscard]] const std::optional<QString>& floorId() const { return floorId_; }
    [[nodiscard]] const std::optional<QString>& sectionId() const { return sectionId_; }
    [[nodiscard]] bool showAllFloors() const { return showAllFloors_; }

    void selectAllFloors();
    // The "All" pill tapped again: the first floor of `plan`.
    void leaveAllFloors(const RestaurantFloorPlan& plan);
    void selectFloor(const QString& floorId);
    void selectSection(const std::optional<QString>& sectionId);
    // After a load: a vanished floor yields the first floor (none without
    // floors); a vanished section yields none.
    void repair(const RestaurantFloorPlan& plan);

    // The selected floor's sections; none without a floor.
    [[nodiscard]] std::vector<db::Section> floorSections(const RestaurantFloorPlan& plan) const;
    // The selected section when it belongs to the selected floor; an id of
    // another floor counts as all sections.
    [[nodiscard]] std::optional<db::Section> selectedSection(const RestaurantFloorPlan& plan) const;
    // What the plan of one section shows: that section's tables, or every
    // section's of the floor when none is chosen.
    [[nodiscard]] std::vector<db::RestaurantTable> tablesInView(const RestaurantFloorPlan& plan) const;

signals:
    void changed();

private:
    std::optional<QString> floorId_;
    std::optional<QString> sectionId_;
    bool showAllFloors_ = true;
};

}  // namespace orvo
