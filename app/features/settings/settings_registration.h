// Start-up wiring of the settings hub: the main window's "settings" page with
// its category pages, and the money settings reloaded after every save.
// UI thread.
#pragma once

#include "app/features/settings/pages/settings_services.h"

namespace orvo {

class AuthProvider;
class SidebarSettingsService;
class ThemeManager;

struct SettingsHubServices {
    AuthProvider* auth = nullptr;
    ThemeManager* themeManager = nullptr;
    SidebarSettingsService* sidebar = nullptr;
    // What the category pages read and change.
    SettingsServices pages;
};

void registerSettingsHub(SettingsHubServices services);

}  // namespace orvo
