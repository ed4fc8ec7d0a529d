// The till's ports as the program binds them: its switches and settings
// from the feature switches, the restaurant settings and the POS settings of
// the signed-in user's file; product details through the registry's route;
// returns through the documents' return dialogs; the restaurant's tables
// view; the product attributes' option picker. Part of the composition root.
// UI thread.
#pragma once

#include "app/features/pos/widgets/till_page_ports.h"

#include <QString>

#include <optional>

namespace orvo {

class RestaurantTableSettingsService;

class TillComposition {
public:
    // Over the installation's table options `tables`, which outlive the ports.
    [[nodiscard]] static TillPagePorts ports(const RestaurantTableSettingsService& tables);
    // The till's server: the program's connectivity probe and its sync runs' ends.
    [[nodiscard]] static TillServerState serverState();
    // The till's settings read now for the signed-in user; all off without one.
    [[nodiscard]] static TillSettings readSettings(const RestaurantTableSettingsService& tables);
    // The signed-in user's open cash session, as the till finds it (none
    // while the business does not sell in sessions, or none is open).
    [[nodiscard]] static std::optional<QString> openCashSessionId();
};

}  // namespace orvo
