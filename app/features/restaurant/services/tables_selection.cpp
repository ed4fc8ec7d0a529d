/*
 * Keeps the chosen floor and section as ids and looks up their rows in whatever plan the caller
 * passes. The ids can outlive those rows, so repair() has to run after a load. The select and
 * leave methods emit changed() on every call, repair() only when it altered something.
 */
#include "app/features/restaurant/services/tables_selection.h"

#include "app/core/user_session.h"

namespace orvo {

TablesSelection& TablesSelection::current()
{
    // Calls without a session share this one object, so its choices last between them.
    static TablesSelection withoutSession;
    const auto session = UserSession::current();
    if (!session) return withoutSession;
    auto selection = session->part<TablesSelection>();
    if (!selection) {
        selection = std::make_shared<TablesSelection>();
        // The session's share keeps the object alive after this function returns, so the reference
        // must not outlive it.
        session->setPart(selection);
    }
    return *selection;
}

void TablesSelection::selectAllFloors()
{
    showAllFloors_ = true;
    floorId_.reset();
    sectionId_.reset();
    emit changed();
}

void TablesSelection::leaveAllFloors(const RestaurantFloorPlan& plan)
{
    showAllFloors_ = false;
    // With no floors in the plan, floorId_ keeps its earlier value.
    if (!plan.floors.empty()) floorId_ = plan.floors.front().id;
    emit changed();
}

void TablesSelection::selectFloor(const QString& floorId)
{
    showAllFloors_ = false;
    floorId_ = floorId;
    // A section left from the previous floor would keep tablesInView() on that floor's tables.
    sectionId_.reset();
    emit changed();
}

void TablesSelection::selectSection(const std::optional<QString>& sectionId)
{
    sectionId_ = sectionId;
    emit changed();
}

void TablesSelection::repair(const RestaurantFloorPlan& plan)
{
    // Collects both repairs into one signal: if the chosen floor vanished together with its
    // section, changed() is emitted once, after both ids are settled.
    bool touched = false;
    if (floorId_) {
        const bool found = std::any_of(plan.floors.begin(), plan.floors.end(),
                                       [this](const db::Floor& floor) { return floor.id == *floorId_; });
        if (!found) {
            floorId_ = plan.floors.empty() ? std::nullopt : std::optional<QString>(plan.floors.front().id);
            touched = true;
        }
    }
    if (sectionId_) {
        bool found = false;
        for (const auto& sections : plan.sectionsByFloor) {
            for (const db::Section& section : sections) found = found || section.id == *sectionId_;
        }
        if (!found) {
            sectionId_.reset();
            touched = true;
        }
    }
    if (touched) emit changed();
}

std::vector<db::Section> TablesSelection::floorSections(const RestaurantFloorPlan& plan) const
{
    return floorId_ ? plan.sectionsByFloor.value(*floorId_) : std::vector<db::Section>();
}

std::optional<db::Section> TablesSelection::selectedSection(const RestaurantFloorPlan& plan) const
{
    if (!sectionId_) return std::nullopt;
    for (const db::Section& section : floorSections(plan)) {
        if (section.id == *sectionId_) return section;
    }
    return std::nullopt;
}

std::vector<db::RestaurantTable> TablesSelection::tablesInView(const RestaurantFloorPlan& plan) const
{
    if (!floorId_) return {};
    if (!sectionId_) {
        std::vector<db::RestaurantTable> all;
        for (const db::Section& section : floorSections(plan)) {
            // value() returns a new container on each call; the local makes begin() and end()
            // belong to the same one.
            const auto tables = plan.tablesBySection.value(section.id);
            all.insert(all.end(), tables.begin(), tables.end());
        }
        return all;
    }
    return plan.tablesBySection.value(*sectionId_);
}

}  // namespace orvo

#include "moc_tables_selection.cpp"
