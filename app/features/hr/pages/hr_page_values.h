// The values the people-management shell hands its tab pages, and which of
// them a tab's page takes. A value; UI thread.
#pragma once

#include <QString>

#include <optional>

namespace orvo {

struct HrPageValues {
    QString searchQuery;
    // Absent, or "all", means no narrowing.
    std::optional<QString> filterValue;
    bool showOrgChart = false;
    int refreshKey = 0;
    bool operator==(const HrPageValues&) const = default;
};

// What a tab's page accepts; the rest stays at its default value.
enum HrPageTakes : unsigned {
    takesNothing = 0,
    takesSearch = 1u << 0,
    takesFilter = 1u << 1,
    takesOrgChart = 1u << 2,
    takesRefreshKey = 1u << 3,
    takesOnRefresh = 1u << 4,
    takesOnViewEmployee = 1u << 5,
};

// The shell's values narrowed to what a page takes.
[[nodiscard]] inline HrPageValues narrowedTo(const HrPageValues& all, unsigned takes)
{
    HrPageValues v;
    if (takes & takesSearch) v.searchQuery = all.searchQuery;
    if (takes & takesFilter) v.filterValue = all.filterValue;
    if (takes & takesOrgChart) v.showOrgChart = all.showOrgChart;
    if (takes & takesRefreshKey) v.refreshKey = all.refreshKey;
    return v;
}

}  // namespace orvo
