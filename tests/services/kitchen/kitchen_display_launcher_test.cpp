#include "app/data/app_database.h"
#include "app/services/kitchen/kitchen_display_launcher.h"
#include "tests/support/temp_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using orvo::KitchenDisplayLauncher;

// A stand-in program that writes its arguments, one a line, to a file of its own.
class RecordingProgram {
public:
    RecordingProgram()
    {
        program_ = dir_.filePath(QStringLiteral("fake-orvo"));
        QFile script(program_);
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nout=$(mktemp \"$0.run.XXXXXX\")\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >>\"$out\"; done\n"
                     "mv \"$out\" \"$out.done\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    [[nodiscard]] QString program() const { return program_; }
    // The argument lists of the runs that have finished.
    [[nodiscard]] QList<QStringList> runs(int expected) const
    {
        QList<QStringList> out;
        (void)QTest::qWaitFor([&] { return QDir(dir_.path()).entryList({QStringLiteral("*.done")}).size() >= expected; }, 30000);
        for (const QString& name : QDir(dir_.path()).entryList({QStringLiteral("*.done")})) {
            QFile file(dir_.filePath(name));
            file.open(QIODevice::ReadOnly);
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
    void TearDown() override { orvo::AppDatabase::closeDatabase(); }
    QTemporaryDir data;
    orvo::test::ScopedEnv localAppData{"LOCALAPPDATA", data.path().toUtf8()};
};

TEST_F(KitchenDisplayLauncherTest, StartsTheProgramAgainWithTheOpenUsersName)
{
    RecordingProgram fake;
    ASSERT_TRUE(KitchenDisplayLauncher::tryCreateKitchenDisplayWindow(fake.program()));
    orvo::AppDatabase::reinitializeForUser(QStringLiteral("chef amira"));
    ASSERT_TRUE(KitchenDisplayLauncher::tryCreateKitchenDisplayWindow(fake.program()));
    ASSERT_TRUE(KitchenDisplayLauncher::tryCreateKitchenDisplayWindow(fake.program()));

    QList<QStringList> runs = fake.runs(3);
    ASSERT_EQ(runs.size(), 3) << "each call starts one more process";
    std::sort(runs.begin(), runs.end(), [](const QStringList& a, const QStringList& b) { return a.size() < b.size(); });
    EXPECT_EQ(runs[0], (QStringList{QStringLiteral("0"), QStringLiteral("kitchen_display")})) << "nobody signed in";
    const QStringList withUser{QStringLiteral("0"), QStringLiteral("kitchen_display"), QStringLiteral("chef amira")};
    EXPECT_EQ(runs[1], withUser) << "a name with a blank stays one argument";
    EXPECT_EQ(runs[2], withUser);
}

TEST_F(KitchenDisplayLauncherTest, FallsBackToTheWindowOnlyWhileTheScreenExists)
{
    const QString missing = data.filePath(QStringLiteral("no-such-program"));
    EXPECT_FALSE(KitchenDisplayLauncher::tryCreateKitchenDisplayWindow(missing));

    int inWindow = 0;
    auto screen = std::make_unique<QObject>();
    KitchenDisplayLauncher::openKitchenDisplayOnSeparateScreen(screen.get(), [&inWindow] { ++inWindow; }, missing);
    EXPECT_EQ(inWindow, 1);

    RecordingProgram fake;
    KitchenDisplayLauncher::openKitchenDisplayOnSeparateScreen(screen.get(), [&inWindow] { ++inWindow; }, fake.program());
    EXPECT_EQ(inWindow, 1) << "started: no page in this window";
    EXPECT_EQ(fake.runs(1).size(), 1);
}

}  // namespace
