// Two real starts of the program on the same installation.
#include "tests/startup/journey_log_lines.h"
#include "tests/startup/orvo_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

using orvo::test::kLoginShown;
using orvo::test::kProgress;
using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;

// Both runs share one installation and so one socket name. Waiting for the first run's login page
// before starting the second settles which of them owns the name.
TEST(SingleInstanceProcess, ASecondStartHandsItsArgumentsOverAndEndsWithZero)
{
    OrvoInstallation installation;
    OrvoRun first(installation);
    ASSERT_TRUE(first.waitForLine(kLoginShown, kProgress)) << first.output().toStdString();

    OrvoRun second(installation, {QStringLiteral("--open"), QStringLiteral("invoice 7"), QStringLiteral("\u00e9")});
    EXPECT_EQ(second.waitForExit(), 0) << second.output().toStdString();
    // The second start must end before it sets up logging, so this line may not show up in its
    // output.
    EXPECT_FALSE(second.output().contains(QStringLiteral("Logger initialized")));
    // The arguments are logged as a compact JSON array, which shows that "invoice 7" stayed one
    // argument and the accented letter survived.
    EXPECT_TRUE(first.waitForLine(
        QStringLiteral("Another start handed over its arguments: [\"--open\",\"invoice 7\",\"\u00e9\"]")))
        << first.output().toStdString();
    EXPECT_TRUE(first.waitForLine(QStringLiteral("Bringing the main window to the front")));
}

TEST(SingleInstanceProcess, ASocketLeftByAKilledInstanceDoesNotBlockTheNextStart)
{
    OrvoInstallation installation;
    {
        OrvoRun first(installation);
        ASSERT_TRUE(first.waitForLine(kLoginShown, kProgress)) << first.output().toStdString();
        // A kill gives the program no chance to release its name; the inner scope then destroys
        // the run before the next start.
        first.kill();
    }
    OrvoRun next(installation);
    ASSERT_TRUE(next.waitForLine(kLoginShown, kProgress)) << next.output().toStdString();
    // The new start owns the name now: a further start hands over to it.
    OrvoRun third(installation, {QStringLiteral("again")});
    EXPECT_EQ(third.waitForExit(), 0);
    EXPECT_TRUE(next.waitForLine(QStringLiteral("Another start handed over its arguments: [\"again\"]")));
}

// Two newcomers' homes on one machine: no LOCALAPPDATA, the data folder under
// each HOME. Each start opens its own window; a start on the same home hands over.
TEST(SingleInstanceProcess, StartsWithAnotherHomeOpenTheirOwnWindow)
{
    OrvoInstallation installation;
    const QTemporaryDir homes;
    ASSERT_TRUE(homes.isValid());
    // Each call edits its own copy of the installation's environment. Both variables are removed
    // because they would otherwise decide the data folder ahead of HOME, and the two homes would
    // share a name.
    const auto environmentOf = [&](const QString& home) {
        QProcessEnvironment environment = installation.environment();
        environment.remove(QStringLiteral("LOCALAPPDATA"));
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        environment.insert(QStringLiteral("HOME"), QDir(homes.path()).filePath(home));
        return environment;
    };
    OrvoRun first(installation, {}, environmentOf(QStringLiteral("a")));
    ASSERT_TRUE(first.waitForLine(kLoginShown, kProgress)) << first.output().toStdString();
    // The first run is still up here, so reaching the login page proves that home b yields another
    // name.
    OrvoRun other(installation, {}, environmentOf(QStringLiteral("b")));
    EXPECT_TRUE(other.waitForLine(kLoginShown, kProgress)) << other.output().toStdString();

    OrvoRun again(installation, {QStringLiteral("home a")}, environmentOf(QStringLiteral("a")));
    EXPECT_EQ(again.waitForExit(), 0) << again.output().toStdString();
    EXPECT_TRUE(first.waitForLine(QStringLiteral("Another start handed over its arguments: [\"home a\"]")))
        << first.output().toStdString();
    // Checked once the first run has logged the arguments: the hand-over went to the owner for
    // home a, not to the other running window.
    EXPECT_FALSE(other.output().contains(QStringLiteral("Another start handed over")));
}

}  // namespace
