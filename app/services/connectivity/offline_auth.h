// The offline window: the time of the last successful sign-in and whether a
// start may restore the stored session without the account server (48 hours
// by default). Preference store only; never throws. UI thread.
#pragma once

namespace orvo {

class OfflineAuth {
public:
    static constexpr char kLastLoginAtKey[] = "offline.last_login_at";
    static constexpr char kValidityHoursKey[] = "offline.validity_hours";
    static constexpr int kDefaultValidityHours = 48;

    // Opens the window now.
    static void markLoggedIn();
    // True when the last sign-in is at most the window ago (a clock set back
    // counts as recent); false without one.
    [[nodiscard]] static bool hasRecentSession();
    // Closes the window (sign-out).
    static void clear();
};

}  // namespace orvo
