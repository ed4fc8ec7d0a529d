// Registers the restaurant tables screen with the main window under the
// logical key "tables".
#pragma once

#include "app/utils/required.h"

namespace orvo {

class AppDatabase;
class RestaurantTableSettingsService;

// What the tables screen read.
struct TablesPorts {
    // The signed-in user's file, open by the time a page is made.
    Required<AppDatabase&()> database;
    // The installation's table options (time elapsed, reservations).
    const RestaurantTableSettingsService& tableSettings;
};

void registerTablesPages(const TablesPorts& ports);

}  // namespace orvo
