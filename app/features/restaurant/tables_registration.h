// Registers the restaurant tables screen with the main window under the
// logical key "tables".
#pragma once

#include "app/utils/required.h"

#include <QHash>
#include <QString>

class QWidget;

namespace orvo {

class AppDatabase;
class HomeController;
class RestaurantTableSettingsService;
struct Invoice;

// What the tables screen asks of the till, bound in the root over the till
// the main window made (app/startup/till_table_order.cpp).
struct TablesTillPorts {
    // Gives every till the main window makes from now on its table picker's
    // "Manage" link to the tables page. Asked once, as the tables register
    // (after the till).
    Required<void()> linkManage;
    // The cart tabs bound to each table: the till's open tabs, else the ones
    // it stored when it closed (no till is made while another page shows).
    Required<QHash<QString, int>()> tabCounts;
    // "Add items" on a table's open order: `home` shows the till, which loads
    // the order into a tab of its own bound to the table.
    Required<void(HomeController& home, const QString& tableId, const Invoice& invoice)> openOrder;
};

// What the tables screen read.
struct TablesPorts {
    // The signed-in user's file, open by the time a page is made.
    Required<AppDatabase&()> database;
    // The installation's table options (time elapsed, reservations).
    const RestaurantTableSettingsService& tableSettings;
    TablesTillPorts till;
    // The kitchen's order display (app/startup): whether it is switched on,
    // and opening it from `from` (its own window, else a page of this one).
    Required<bool()> orderDisplayOn;
    Required<void(QWidget* from)> openOrderDisplay;
};

void registerTablesPages(const TablesPorts& ports);

}  // namespace orvo
