// The process's local zone read once: TZ is set to the system's zone file only
// when nothing chose a zone, and local times stay what they were.
#include "host/platform/local_zone.h"
#include "tests/support/temp_env.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using orvo::platform::pinLocalTimeZone;
using orvo::test::ScopedEnv;

TEST(LocalZonePin, OnlyAnUnsetZoneIsPinned)
{
    const bool systemFile = QFile::exists(QStringLiteral("/etc/localtime"));
    struct Case {
        const char* before;  // nullptr: unset
        const char* after;
    } cases[] = {
        {nullptr, systemFile ? ":/etc/localtime" : nullptr},
        {"Asia/Beirut", "Asia/Beirut"},
        {"", ""},  // the C library's UTC
    };
    for (const Case& c : cases) {
        const ScopedEnv zone("TZ", QByteArray());
        if (c.before) qputenv("TZ", c.before);
        pinLocalTimeZone();
        if (c.after) {
            ASSERT_TRUE(qEnvironmentVariableIsSet("TZ")) << (c.before ? c.before : "unset");
            EXPECT_EQ(qgetenv("TZ"), QByteArray(c.after));
        } else {
            EXPECT_FALSE(qEnvironmentVariableIsSet("TZ"));
        }
    }
}

TEST(LocalZonePin, LocalTimesAndTheSystemZoneStayTheSame)
{
    const ScopedEnv zone("TZ", QByteArray());
    const QList<qint64> instants = {0, 1'700'000'000, 1'711'846'800, 1'729'980'000, 4'102'444'800};
    QList<int> offsets;
    for (qint64 s : instants) offsets << QDateTime::fromSecsSinceEpoch(s).offsetFromUtc();
    const QByteArray systemZone = QTimeZone::systemTimeZoneId();

    pinLocalTimeZone();
    for (int i = 0; i < instants.size(); ++i)
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(instants[i]).offsetFromUtc(), offsets[i]) << instants[i];
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), systemZone);
}

}  // namespace
