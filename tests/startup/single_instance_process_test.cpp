// Two real starts of the program on the same installation.
#include "tests/startup/orvo_process.h"

#include <gtest/gtest.h>

namespace {

using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;

const QString kProgress = QStringLiteral("Showing start-up progress");
const QString kLogin = QStringLiteral("Showing login page");

TEST(SingleInstanceProcess, ASecondStartHandsItsArgumentsOverAndEndsWithZero)
{
    OrvoInstallation installation;
    OrvoRun first(installation);
    ASSERT_TRUE(first.waitForLine(kLogin, kProgress)) << first.output().toStdString();

    OrvoRun second(installation, {QStringLiteral("--open"), QStringLiteral("invoice 7"), QStringLiteral("\u00e9")});
    EXPECT_EQ(second.waitForExit(), 0) << second.output().toStdString();
    EXPECT_FALSE(second.output().contains(QStringLiteral("Logger initialized")));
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
        ASSERT_TRUE(first.waitForLine(kLogin, kProgress)) << first.output().toStdString();
        first.kill();
    }
    OrvoRun next(installation);
    ASSERT_TRUE(next.waitForLine(kLogin, kProgress)) << next.output().toStdString();
    // The new start owns the name now: a further start hands over to it.
    OrvoRun third(installation, {QStringLiteral("again")});
    EXPECT_EQ(third.waitForExit(), 0);
    EXPECT_TRUE(next.waitForLine(QStringLiteral("Another start handed over its arguments: [\"again\"]")));
}

}  // namespace
