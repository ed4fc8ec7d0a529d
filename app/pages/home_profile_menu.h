// The profile menu of the main window, opened beside the sidebar's profile
// view or under the header avatar: the user, the colour theme and the
// language (each a submenu), "All Settings", "Check for Update" and
// "Logout" (after a confirmation). UI thread; the menu deletes itself when closed.
#pragma once

#include "app/pages/sign_out_sync_dialog.h"

#include <QString>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

namespace orvo {

class LocaleService;
class ThemeManager;

struct ProfileMenuActions {
    QString username;
    ThemeManager* theme = nullptr;
    LocaleService* locale = nullptr;
    std::function<void()> openSettings;
    std::function<void()> checkForUpdate;
    // Runs once the user confirmed the sign-out.
    std::function<void()> logout;
    // What sends the unsent rows first (SignOutSyncDialog); none: a frame
    // without the sync (a page test) signs out once confirmed.
    std::optional<SignOutSyncServices> signOutSync;
    // Asks the shown pages for their unsaved edits once the sign-out is
    // confirmed, then runs the step it is given unless the user stays; none:
    // nothing to ask.
    std::function<void(std::function<void()>)> askForEdits;
};

class HomeProfileMenu {
public:
    // The theme and language submenus are at least this wide.
    static constexpr int kSubmenuWidth = 200;
    // Opens beside `anchor` (sidebar) or under it (header) and returns at once.
    static QMenu* open(QWidget* anchor, bool fromHeader, ProfileMenuActions actions);
    // "en", "ar_ltr" or "ar" for the active language choice.
    [[nodiscard]] static QString languageValue(const LocaleService& locale);
    // The logout question; `confirmed` runs only on "Logout".
    static void confirmLogout(QWidget* parent, std::function<void()> confirmed);
};

}  // namespace orvo
