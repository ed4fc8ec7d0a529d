// Start-up wiring of the settings hub: the main window's "settings" page with
// its category pages, and the money settings reloaded after every save.
// UI thread.
#pragma once

namespace orvo {

class AuthProvider;
class SidebarSettingsService;
class ThemeManager;

struct SettingsHubServices {
    AuthProvider* auth = nullptr;
    ThemeManager* themeManager = nullptr;
    SidebarSettingsService* sidebar = nullptr;
};

void registerSettingsHub(SettingsHubServices services);

}  // namespace orvo
