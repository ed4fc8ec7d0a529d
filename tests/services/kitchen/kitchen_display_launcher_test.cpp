/*
 * Starts small shell scripts in place of the real program and checks what KitchenDisplayLauncher
 * passes to them, when it starts another and when it ends them. RecordingProgram writes each run's
 * arguments to a file beside the script, and runs() reads them back. The launcher is used through
 * static calls and takes the user from the open AppDatabase, so tests switch users with
 * reinitializeForUser. That state outlives a single test, which is why the fixture closes the
 * displays and the database after each one.
 */
#include "app/data/app_database.h"
#include "app/services/kitchen/kitchen_display_launcher.h"
#include "tests/support/temp_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <gtest/gtest.h>

namespace {

using orvo::KitchenDisplayLauncher;

// A stand-in program that writes its arguments, one a line, to a file of its
// own, then ends, or stays running like a kitchen display window.
class RecordingProgram {
public:
    explicit RecordingProgram(bool stays = false)
    {
        program_ = dir_.filePath(QStringLiteral("fake-orvo"));
        QFile script(program_);
        script.open(QIODevice::WriteOnly);
        // mktemp gives every run a file of its own, and the rename to ".done" comes after the last
        // argument is written, so runs() cannot read a half-written list.
        script.write("#!/bin/sh\nout=$(mktemp \"$0.run.XXXXXX\")\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >>\"$out\"; done\n"
                     "mv \"$out\" \"$out.done\"\n");
        // The rename above has already happened, so a run that stays is recorded too. exec turns
        // the shell itself into sleep, so the process id the launcher knows is the one that must
        // end.
        if (stays) script.write("exec sleep 600\n");
        script.close();
        // Without the execute permission the script could not be started as a program.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    [[nodiscard]] QString program() const { return program_; }
    // The argument lists of the runs that have finished.
    [[nodiscard]] QList<QStringList> runs(int expected) const
    {
        // Waits for at least `expected` runs but returns whatever is there: surplus runs show in
        // the size, and a timeout gives a shorter list. The random file names put the runs in no
        // useful order, so callers that need one must sort.
        QList<QStringList> out;
        (void)QTest::qWaitFor([&] { return QDir(dir_.path()).entryList({QStringLiteral("*.done")}).size() >= expected; }, 30000);
        for (const QString& name : QDir(dir_.path()).entryList({QStringLiteral("*.done")})) {
            QFile file(dir_.filePath(name));
            file.open(QIODevice::ReadOnly);
            // Skipping empty parts drops the piece after the last line end. An empty argument
            // would vanish the same way.
            out << QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        return out;
    }

private:
    QTemporaryDir dir_;
    QString program_;
};

class KitchenDisplayLauncherTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        KitchenDisplayLauncher::closeAll();
        orvo::AppDatabase::closeDatabase();
    }
    // Until the launcher has seen the process of `user` end.
    static bool ended(const QString& user)
    {
        // Waiting this way keeps the event loop turning, and a process that does not end in time
        // gives false instead of a hang.
        return QTest::qWaitFor([&] { return !KitchenDisplayLauncher::runningProcessId(user); }, 30000);
    }
    QTemporaryDir data;
    orvo::test::ScopedEnv localAppData{"LOCALAPPDATA", data.path().toUtf8()};
};

TEST_F(KitchenDisplayLauncherTest, StartsTheProgramAgainWithTheOpenUsersName)
{
    RecordingProgram fake;
    ASSERT_TRUE(KitchenDisplayLauncher::tryCreateKitchenDisplayWindow(fake.program()));
    // Nobody is signed in yet, so this display is filed under the empty name.
    ASSERT_TRUE(ended(QString()));
    orvo::AppDatabase::reinitializeForUser(QStringLiteral("chef amira"));
    const QString chef = QStringLiteral("chef amira");
    ASSERT_TRUE(KitchenDisplayLauncher::tryCreateKitchenDisplayWindow(fake.program()));
    // Without this wait the next call could find the display still running and start nothing,
    // leaving two runs instead of three.
    ASSERT_TRUE(ended(chef));
    ASSERT_TRUE(KitchenDisplayLauncher::tryCreateKitchenDisplayWindow(fake.program()));

    QList<QStringList> runs = fake.runs(3);
    ASSERT_EQ(runs.size(), 3) << "a display that has ended is started again";
    // Sorted by argument count: the run without a user has two and comes first, the other two have
    // three and are equal, so their order does not matter.
    std::sort(runs.begin(), runs.end(), [](const QStringList& a, const QStringList& b) { return a.size() < b.size(); });
    EXPECT_EQ(runs[0], (QStringList{QStringLiteral("0"), QStringLiteral("kitchen_display")})) << "nobody signed in";
    const QStringList withUser{QStringLiteral("0"), QStringLiteral("kitchen_display"), QStringLiteral("chef amira")};
    EXPECT_EQ(runs[1], withUser) << "a name with a blank stays one argument";
    EXPECT_EQ(runs[2], withUser);
}

TEST_F(KitchenDisplayLauncherTest, OneDisplayPerUserWhileItRunsAndNoneAfterTheProgram)
{
    RecordingProgram window(/*stays=*/true);
    const QString chef = QStringLiteral("chef amira");
    orvo::AppDatabase::reinitializeForUser(chef);
    ASSERT_TRUE(KitchenDisplayLauncher::tryCreateKitchenDisplayWindow(window.program()));
    const auto first = KitchenDisplayLauncher::runningProcessId(chef);
    ASSERT_TRUE(first.has_value());
    // The second press finds the first window still open: nothing new starts.
    ASSERT_TRUE(KitchenDisplayLauncher::tryCreateKitchenDisplayWindow(window.program()));
    // The call succeeds both times, so the unchanged process id is what shows that the running
    // display was kept.
    EXPECT_EQ(KitchenDisplayLauncher::runningProcessId(chef), first);
    EXPECT_EQ(window.runs(1).size(), 1);

    // Another user's display is its own.
    orvo::AppDatabase::reinitializeForUser(QStringLiteral("second cook"));
    ASSERT_TRUE(KitchenDisplayLauncher::tryCreateKitchenDisplayWindow(window.program()));
    const auto second = KitchenDisplayLauncher::runningProcessId(QStringLiteral("second cook"));
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(second, first);

    // The program's end closes them.
    KitchenDisplayLauncher::closeAll();
    // Signal 0 sends nothing and just asks whether the process exists. An ended child that nobody
    // has waited for still counts as existing, so closeAll must also have collected it before it
    // returned.
    for (qint64 pid : {*first, *second}) EXPECT_NE(::kill(pid_t(pid), 0), 0) << pid << " still runs";
    EXPECT_FALSE(KitchenDisplayLauncher::runningProcessId(chef));
}

TEST_F(KitchenDisplayLauncherTest, FallsBackToTheWindowOnlyWhileTheScreenExists)
{
    const QString missing = data.filePath(QStringLiteral("no-such-program"));
    EXPECT_FALSE(KitchenDisplayLauncher::tryCreateKitchenDisplayWindow(missing));

    int inWindow = 0;
    auto screen = std::make_unique<QObject>();
    KitchenDisplayLauncher::openKitchenDisplayOnSeparateScreen(screen.get(), [&inWindow] { ++inWindow; }, missing);
    // No event loop turns in between, so the fallback has to run inside the call itself.
    EXPECT_EQ(inWindow, 1);

    RecordingProgram fake;
    KitchenDisplayLauncher::openKitchenDisplayOnSeparateScreen(screen.get(), [&inWindow] { ++inWindow; }, fake.program());
    EXPECT_EQ(inWindow, 1) << "started: no page in this window";
    EXPECT_EQ(fake.runs(1).size(), 1);
}

}  // namespace
