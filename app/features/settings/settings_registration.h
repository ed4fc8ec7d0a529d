// Start-up wiring of the settings hub: the main window's "settings" page with
// its category pages, and the money settings reloaded after every save.
// UI thread.
#pragma once

#include "app/features/restaurant/services/embedded_tables_view_inputs.h"
#include "app/features/settings/pages/settings_services.h"
#include "app/utils/required.h"

#include <QString>

#include <functional>

class QWidget;

namespace orvo {

class AppDatabase;
class AuthProvider;
class SidebarSettingsService;
class ThemeManager;
struct Invoice;

struct SettingsHubServices {
    AuthProvider* auth = nullptr;
    ThemeManager* themeManager = nullptr;
    SidebarSettingsService* sidebar = nullptr;
    // What the category pages read and change.
    SettingsServices pages;
    // "Add items" on a table's order in the floors and tables view: the till takes the order.
    std::function<void(const QString& tableId, const Invoice& invoice)> openTableOrderInTill;
    // The floors and tables view (the restaurant's) the Restaurant category shows.
    Required<MakeEmbeddedTablesView> makeTablesView;
    // The POS settings' sessions tab: the till's history of cash sessions over the file.
    Required<QWidget*(AppDatabase& db, QWidget* parent)> makePosSessionsView;
};

void registerSettingsHub(SettingsHubServices services);

}  // namespace orvo
