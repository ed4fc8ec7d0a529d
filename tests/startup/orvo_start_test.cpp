// Starts the real program and reads what it logs.
#include "tests/services/remote/unreachable_port.h"
#include "tests/startup/journey_log_lines.h"
#include "tests/startup/orvo_process.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using orvo::test::kLoginShown;
using orvo::test::kProgress;
using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;

// Without a stored sign-in the login page shows from the first frame and stays
// through the start check; once the check ends it is the page to sign in on.
const QString kFirstPage = QStringLiteral("Showing login page");

// The database address is the loopback host with the port unreachablePort() gives. `extra` is
// appended as it stands, so it has to bring its own line ends.
QByteArray envFile(const QByteArray& extra = {})
{
    return "DB_HOST=127.0.0.1\nDB_PORT=" + QByteArray::number(orvo::test::unreachablePort()) + "\nDB_NAME=orvo\n" + extra;
}

TEST(OrvoStart, ShowsTheLoginPageFromTheFirstFrameThroughTheStartCheck)
{
    OrvoInstallation installation;
    installation.writeDataFile(QStringLiteral(".env"), envFile());
    OrvoRun run(installation);
    // The search starts at the progress line, so a login line logged before it does not end the
    // wait.
    ASSERT_TRUE(run.waitForLine(kLoginShown, kProgress)) << run.output().toStdString();
    const QStringList lines = run.lines();
    // The sequence's steps in their order.
    const QStringList order = {
        QStringLiteral("Application starting - Logger initialized successfully"),
        QStringLiteral("Loaded default environment configuration as fallback: ") +
            QDir(installation.dataDir()).filePath(QStringLiteral(".env")),
        QStringLiteral("Window manager initialized successfully"),
        kFirstPage,
        kProgress,
        kLoginShown,
    };
    // Starting at -1 lets the first step match at index 0.
    qsizetype at = -1;
    for (const QString& step : order) {
        // Looks for the whole line, after the place of the previous step. A step that is missing,
        // or that came too early, gives -1 and fails the check below.
        const qsizetype next = lines.indexOf(step, at + 1);
        EXPECT_GT(next, at) << step.toStdString();
        // Keeps the last place found when a step is missing, so the later steps are still judged:
        // places 3, missing, 9 take `at` through 3, 3, 9, with one failure.
        at = std::max(at, next);
    }
    // Waited for rather than looked up in `lines`, since that snapshot was taken at the login page
    // and these may come later. Their order is not checked.
    EXPECT_TRUE(run.waitForLine(QStringLiteral("AutoSyncService initialized successfully")));
    EXPECT_TRUE(run.waitForLine(QStringLiteral("SupabaseUserService not configured - hosted backend set-up skipped")));
    EXPECT_TRUE(installation.logFiles().contains(QStringLiteral("Logger initialized - Log file: ")));
}

// Starts the program once for each pairing of .env.release and .env and checks which messages
// about the choice it logs.
TEST(OrvoStart, EnvironmentFileChoice)
{
    // What each start says, and what it must not: no release file is the
    // usual development set-up, not an error.
    struct Case {
        // No value means the file is not written at all, which is a different case from a file
        // that holds no settings.
        std::optional<QByteArray> release, fallback;
        // `expected` texts must start a line; `absent` ones must not occur anywhere in the output.
        QStringList expected, absent;
    };
    const QString ignored = QStringLiteral("Release environment configuration ignored");
    const QString failed = QStringLiteral("Environment configuration failed");
    const QString fallback = QStringLiteral("Loaded default environment configuration as fallback");
    // A release file with settings is loaded and the fallback is not mentioned. Without one the
    // fallback is loaded quietly. A release file holding just a comment is reported as ignored
    // before the fallback serves. With neither file the configuration fails.
    const Case cases[] = {
        {envFile("DB_USERNAME=release\n"), envFile(), {QStringLiteral("Loaded release environment configuration")},
         {ignored, failed, fallback}},
        {std::nullopt, envFile(), {fallback}, {ignored, failed}},
        {QByteArray("\n# nothing\n"), envFile(), {ignored, fallback}, {failed}},
        {std::nullopt, std::nullopt, {failed}, {ignored, fallback}},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, so a file written for one is never found by the next.
        OrvoInstallation installation;
        if (c.release) installation.writeDataFile(QStringLiteral(".env.release"), *c.release);
        if (c.fallback) installation.writeDataFile(QStringLiteral(".env"), *c.fallback);
        OrvoRun run(installation);
        ASSERT_TRUE(run.waitForLine(kLoginShown, kProgress)) << run.output().toStdString();
        // One snapshot is enough: the choice of file is logged ahead of the login page, which has
        // been waited for.
        const QStringList lines = run.lines();
        for (const QString& expected : c.expected)
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&expected](const QString& l) { return l.startsWith(expected); }))
                << expected.toStdString() << "\n" << run.output().toStdString();
        for (const QString& absent : c.absent)
            EXPECT_FALSE(run.output().contains(absent)) << absent.toStdString() << "\n" << run.output().toStdString();
    }
}

// Adds the hosted backend's settings step by step and checks that the start reports the matching
// state and none of the others.
TEST(OrvoStart, TheHostedBackendStepSaysWhetherTheChatCanStart)
{
    const QString notConfigured = QStringLiteral("SupabaseUserService not configured");
    const QString noMessaging = QStringLiteral("Messaging: global messaging service not configured");
    // This message and `configured` share their first words, so both texts run on far enough to
    // tell them apart.
    const QString noDomain = QStringLiteral("Hosted backend configured without AUTH_EMAIL_DOMAIN");
    const QString configured = QStringLiteral("Hosted backend configured - the chat starts at sign-in");
    const QByteArray backend = "SUPABASE_URL=http://127.0.0.1:9\nSUPABASE_ANON_KEY=anon\n";
    // Nothing set and an address without a key both count as not configured. Address and key
    // together still lack the mail domain; with that added the chat can start.
    const struct {
        QByteArray extra;
        QStringList expected, absent;
    } cases[] = {
        {{}, {notConfigured, noMessaging}, {noDomain, configured}},
        {"SUPABASE_URL=http://127.0.0.1:9\n", {notConfigured, noMessaging}, {noDomain, configured}},
        {backend, {noDomain}, {notConfigured, noMessaging, configured}},
        {backend + "AUTH_EMAIL_DOMAIN=orvo.local\n", {configured}, {notConfigured, noMessaging, noDomain}},
    };
    for (const auto& c : cases) {
        OrvoInstallation installation;
        installation.writeDataFile(QStringLiteral(".env"), envFile(c.extra));
        OrvoRun run(installation);
        // Stops the test if the main message never comes. The absent texts are read after every
        // expected one has been waited for, as output gathered too early would lack them for the
        // wrong reason.
        ASSERT_TRUE(run.waitForLine(c.expected.first())) << c.extra.constData() << "\n" << run.output().toStdString();
        for (const QString& expected : c.expected) EXPECT_TRUE(run.waitForLine(expected)) << expected.toStdString();
        for (const QString& absent : c.absent)
            EXPECT_FALSE(run.output().contains(absent)) << c.extra.constData() << ": " << absent.toStdString();
    }
}

// The stored value is compared with its case: "dark" gives a dark title bar, while "Dark" and
// "lightOceanBlue" both give a light one.
TEST(OrvoStart, StoredThemeReachesTheHostTitleBar)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("dark"), QStringLiteral("Windows title bar theme updated: dark")},
        {QStringLiteral("Dark"), QStringLiteral("Windows title bar theme updated: light")},
        {QStringLiteral("lightOceanBlue"), QStringLiteral("Windows title bar theme updated: light")},
    };
    for (const auto& [stored, expected] : cases) {
        OrvoInstallation installation;
        installation.writeDataFile(QStringLiteral(".env"), envFile());
        // Stored before the run is made, because the theme is expected from the start itself.
        installation.storePreference(QStringLiteral("app_theme_unified"), stored);
        OrvoRun run(installation);
        EXPECT_TRUE(run.waitForLine(expected)) << stored.toStdString() << "\n" << run.output().toStdString();
    }
}

// Puts four recognisable values in the settings, lets the start run through, then searches both
// the console and the log files for them.
TEST(OrvoStart, PasswordsAndKeysNeverReachALogLine)
{
    // Each value is distinct, so a failure names the setting that was logged.
    const QByteArray secrets[] = {"Db-Pa55word-7781", "Pg-Pa55word-2231", "anon.key.eyJhbGciOi.9911",
                                  "service.role.eyJzdWIi.4417"};
    OrvoInstallation installation;
    installation.writeDataFile(QStringLiteral(".env.release"),
                               envFile("DB_USERNAME=orvo\nDB_PASSWORD=" + secrets[0] + "\nPOSTGRES_PASSWORD=" +
                                       secrets[1] + "\nSUPABASE_URL=http://127.0.0.1:9\nSUPABASE_ANON_KEY=" +
                                       secrets[2] + "\nSUPABASE_SERVICE_ROLE_KEY=" + secrets[3] + "\n"));
    OrvoRun run(installation);
    ASSERT_TRUE(run.waitForLine(kLoginShown, kProgress)) << run.output().toStdString();
    // Waits past the login page, so what the later start-up steps log is searched too.
    ASSERT_TRUE(run.waitForLine(QStringLiteral("AutoSyncService initialized successfully")));
    const QString everything = run.output() + installation.logFiles();
    // Shows that the file with the values was really read; otherwise their absence would prove
    // nothing.
    EXPECT_TRUE(everything.contains(QStringLiteral("Loaded release environment configuration")));
    for (const QByteArray& secret : secrets)
        EXPECT_FALSE(everything.contains(QString::fromLatin1(secret))) << secret.constData();
}

// Three processes share one installation. The first has to stay alive to the end, since the last
// one is expected to find it running.
TEST(OrvoStart, KitchenDisplayArgumentsTakeTheirOwnBranch)
{
    OrvoInstallation installation;
    installation.writeDataFile(QStringLiteral(".env"), envFile());
    OrvoRun main(installation);
    ASSERT_TRUE(main.waitForLine(kLoginShown, kProgress));

    // Not subject to the single-instance check, and no business start-up.
    OrvoRun kitchen(installation, {QStringLiteral("0"), QStringLiteral("kitchen_display"), QStringLiteral("bob")});
    ASSERT_TRUE(kitchen.waitForLine(QStringLiteral("Kitchen display process starting with username=bob")));
    ASSERT_TRUE(kitchen.waitForLine(QStringLiteral("Kitchen display window shown"))) << kitchen.output().toStdString();
    // That it does not end cannot be waited for: a short look after its window
    // is up. A slow machine can only make this miss an early end, never fail.
    EXPECT_EQ(kitchen.waitForExit(1500), -1) << "the kitchen display keeps running";
    // The ordinary start logs this text, so its absence shows that the kitchen display skipped
    // that path.
    EXPECT_FALSE(kitchen.output().contains(QStringLiteral("Logger initialized")));

    // "kitchen_display" first is an ordinary start, handed to the running instance.
    OrvoRun other(installation, {QStringLiteral("kitchen_display"), QStringLiteral("0")});
    // Code 0 means it ended by itself within the guard time; a start that stayed open would give
    // -1.
    EXPECT_EQ(other.waitForExit(), 0);
}

}  // namespace
