/*
 * Checks two time windows: how long a sign-in lets the user work offline, and how long a
 * successful connection counts as recent. The fixture replaces the session clock with its own
 * field, so a test moves time by assigning to it and then asks the service again.
 */
#include "app/core/preferences.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/connectivity/offline_auth.h"
#include "app/services/connectivity/session_clock.h"
#include "tests/support/temp_preferences.h"

#include <gtest/gtest.h>

namespace {

using orvo::ConnectivityService;
using orvo::OfflineAuth;
using orvo::SessionClock;

// Times here are in milliseconds, so 48 hours is 172,800,000.
constexpr qint64 kHour = 3600 * 1000;
constexpr qint64 kStart = 1'700'000'000'000;

class SessionWindows : public ::testing::Test {
protected:
    // The lambda reads the field at each call, so a new value takes effect at once. It holds the
    // fixture's pointer, which is why TearDown must replace it before the fixture goes.
    void SetUp() override { SessionClock::setForTesting([this] { return now; }); }
    void TearDown() override { SessionClock::setForTesting({}); }

    orvo::test::TempPreferences prefs;
    qint64 now = kStart;
};

TEST_F(SessionWindows, OfflineWindowIsFortyEightHoursInclusive)
{
    EXPECT_FALSE(OfflineAuth::hasRecentSession()) << "never signed in";
    OfflineAuth::markLoggedIn();
    EXPECT_EQ(orvo::Preferences::getInt(QLatin1String(OfflineAuth::kValidityHoursKey)), 48);

    struct Case {
        qint64 elapsed;
        bool recent;
    };
    // Exactly 48 hours still passes and one second more does not. A negative age is refused too,
    // or setting the clock back would prolong the session.
    for (const Case c : {Case{0, true}, Case{47 * kHour, true}, Case{48 * kHour, true}, Case{48 * kHour + 1000, false},
                         Case{-1000, false}, Case{-24 * kHour, false} /* a clock set back */, Case{72 * kHour, false}}) {
        now = kStart + c.elapsed;
        EXPECT_EQ(OfflineAuth::hasRecentSession(), c.recent) << c.elapsed;
    }

    // The window is the program's, not the preference file's.
    orvo::Preferences::setInt(QLatin1String(OfflineAuth::kValidityHoursKey), 10000);
    // 72 hours stays refused with 10000 stored, and 47 hours stays accepted with 1 stored.
    now = kStart + 72 * kHour;
    EXPECT_FALSE(OfflineAuth::hasRecentSession());
    orvo::Preferences::setInt(QLatin1String(OfflineAuth::kValidityHoursKey), 1);
    now = kStart + 47 * kHour;
    EXPECT_TRUE(OfflineAuth::hasRecentSession());

    OfflineAuth::clear();
    // At this time the session was accepted above, so a refusal now can come only from clear().
    now = kStart;
    EXPECT_FALSE(OfflineAuth::hasRecentSession());
    EXPECT_FALSE(orvo::Preferences::getInt(QLatin1String(OfflineAuth::kValidityHoursKey)).has_value());
}

TEST_F(SessionWindows, RecentConnectionCountsWholeHoursBelowFortyNine)
{
    auto& service = ConnectivityService::instance();
    EXPECT_FALSE(service.hasRecentSuccessfulConnection()) << "no connection yet";
    orvo::Preferences::setInt(QLatin1String(ConnectivityService::kLastSuccessfulConnectionKey), kStart);
    struct Case {
        qint64 elapsed;
        bool recent;
    };
    // 48 h 59 min counts as 48 whole hours and passes; 49 h does not. The last case guards the
    // sign: -1000 ms divided by an hour truncates to 0, which would look recent if only the whole
    // hours were compared.
    for (const Case c : {Case{48 * kHour + 59 * 60 * 1000, true}, Case{49 * kHour, false},
                         Case{-5 * kHour, false} /* a clock set back */, Case{-1000, false}}) {
        now = kStart + c.elapsed;
        EXPECT_EQ(service.hasRecentSuccessfulConnection(), c.recent) << c.elapsed;
    }
}

}  // namespace
