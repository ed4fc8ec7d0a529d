#include "app/services/connectivity/offline_auth.h"

#include "app/core/preferences.h"
#include "app/services/connectivity/session_clock.h"

#include <QString>

#include <exception>

namespace orvo {

void OfflineAuth::markLoggedIn()
{
    try {
        Preferences::setInt(QLatin1String(kLastLoginAtKey), SessionClock::nowMs());
        Preferences::setInt(QLatin1String(kValidityHoursKey), kWindowHours);
    } catch (const std::exception&) {
        // The window simply stays as it was.
    }
}

bool OfflineAuth::hasRecentSession()
{
    try {
        const auto lastLogin = Preferences::getInt(QLatin1String(kLastLoginAtKey));
        if (!lastLogin) return false;
        const qint64 elapsed = SessionClock::nowMs() - *lastLogin;
        // A sign-in "in the future" means the clock was set back: not a way to stretch the window.
        return elapsed >= 0 && elapsed <= qint64(kWindowHours) * 3600 * 1000;
    } catch (const std::exception&) {
        return false;
    }
}

void OfflineAuth::clear()
{
    try {
        Preferences::remove(QLatin1String(kLastLoginAtKey));
        Preferences::remove(QLatin1String(kValidityHoursKey));
    } catch (const std::exception&) {
    }
}

}  // namespace orvo
