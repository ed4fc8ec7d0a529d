// The offline window: the time of the last successful sign-in and whether a
// start may restore the stored session without the account server (48 hours).
// Preference store only; never throws. UI thread.
#pragma once

namespace orvo {

class OfflineAuth {
public:
    static constexpr char kLastLoginAtKey[] = "offline.last_login_at";
    // Written for other readers of the preference file; the window itself is
    // kWindowHours, never this value (the file is the user's to edit).
    static constexpr char kValidityHoursKey[] = "offline.validity_hours";
    static constexpr int kWindowHours = 48;

    // Opens the window now.
    static void markLoggedIn();
    // True when the last sign-in is at most kWindowHours ago; false without
    // one, and false when it lies in the future (a clock set back).
    [[nodiscard]] static bool hasRecentSession();
    // Closes the window (sign-out, or the server refused the stored sign-in).
    static void clear();
};

}  // namespace orvo
