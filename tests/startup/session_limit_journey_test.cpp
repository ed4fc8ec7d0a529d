// Tills signing in at once past the installation's session limit, on the
// real `orvo` on a real (virtual) X display: the sign-in says the limit,
// never a wrong password, and goes through once a seat is free.
#include "app/services/remote/password_hasher.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/startup/journey_log_lines.h"
#include "tests/startup/journey_steps.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"

#include <pqxx/connection>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

using orvo::test::kHomeShown;
using orvo::test::kLoginShown;
using orvo::test::kProgress;
using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;
using orvo::test::XDisplay;

const QString kLimitTold = QStringLiteral(
    "Login failed for user: tilla - Too many devices are signed in for this business right now (limit 4); "
    "try again in a minute");

TEST(SessionLimitJourney, TheLimitIsToldNotAWrongPasswordAndASeatFreedSignsIn)
{
    orvo::test::RemoteTestEnv cluster;
    ASSERT_TRUE(cluster.ready());
    const QString accountDb = cluster.newDatabaseName(QStringLiteral("tills"));
    (void)cluster.provisionAccount(accountDb);
    cluster.addUser(QStringLiteral("real_tilla"), orvo::PasswordHasher::hash(QStringLiteral("till-seat-1")), accountDb);
    const auto login = cluster.provisionInstallation();

    XDisplay x;
    ASSERT_FALSE(x.name().isEmpty()) << x.error().toStdString();
    OrvoInstallation installation;
    installation.writeDataFile(QStringLiteral(".env"), cluster.envTextAs(login).toUtf8());
    OrvoRun run(installation, {}, x.environmentFor(installation.environment()));
    ASSERT_TRUE(run.waitForLine(kLoginShown, kProgress)) << run.output().toStdString();
    const auto window = x.findWindow(QStringLiteral("orvo"));
    ASSERT_TRUE(window.has_value());
    ASSERT_TRUE(x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window}));

    // The other tills hold every session the installation's role may have.
    std::vector<std::unique_ptr<pqxx::connection>> seats;
    while (seats.size() < 10) {
        try {
            seats.push_back(std::make_unique<pqxx::connection>(
                "host=" + cluster.server().host.toStdString() + " port=" + std::to_string(cluster.server().port) +
                " dbname=" + cluster.mainDatabase().toStdString() + " user=" + login.name.toStdString() +
                " password=" + login.password.toStdString() + " sslmode=verify-full sslrootcert=" +
                cluster.server().rootCert.toStdString()));
        } catch (const std::exception&) {
            break;
        }
    }
    ASSERT_EQ(seats.size(), 4u);

    ASSERT_TRUE(orvo::test::typeSignIn(x, QStringLiteral("tilla"), QStringLiteral("till-seat-1")));
    const bool told = run.waitForLine(kLimitTold, kLoginShown, 60000);
    orvo::test::keepScreen(x, QStringLiteral("journey_session_limit"));
    ASSERT_TRUE(told) << run.output().toStdString();
    EXPECT_FALSE(run.output().contains(QStringLiteral("Authentication failed. Please try again.")));
    EXPECT_FALSE(run.output().contains(QStringLiteral("Password incorrect")));

    // The failure dialog answered with Return; a seat frees; the same sign-in again.
    ASSERT_TRUE(orvo::test::focusWindow(x, QStringLiteral("Login Failed")));
    ASSERT_TRUE(orvo::test::pressKey(x, QStringLiteral("Return")));
    seats.pop_back();
    ASSERT_TRUE(x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window}));
    // Tab reaches the name field, which kept what was typed; Return moves to
    // the password, which kept it too, and Return there signs in.
    for (const char* key : {"Tab", "Return", "Return"}) ASSERT_TRUE(orvo::test::pressKey(x, QString::fromLatin1(key)));
    const bool signedIn = run.waitForLine(kHomeShown, kLoginShown, 120000);
    orvo::test::keepScreen(x, QStringLiteral("journey_session_limit_seat_freed"));
    EXPECT_TRUE(signedIn) << run.output().toStdString();
}

}  // namespace
