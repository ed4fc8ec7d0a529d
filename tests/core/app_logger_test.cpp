/*
 * Exercises the static logger through its public calls: the text form of a line, the choice of
 * folder, what reaches the console and the file, the masking of secret values and the removal of
 * old files. The logger's state belongs to the process, so the fixture resets it around every
 * test, and a test points LOCALAPPDATA or XDG_DATA_HOME at a temporary folder before it
 * initializes the logger. It then logs entries and reads back the file that currentLogFile()
 * names. The rotation tests stamp files with chosen modification times, because age decides which
 * ones go.
 */
#include "app/core/app_logger.h"
#include "app/core/log_file_start.h"
#include "tests/support/temp_env.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using orvo::AppLogger;
using orvo::LogLevel;
using orvo::test::ScopedEnv;

namespace {

// Accepts a fraction of three or six digits, so both 05.678 and 05.678901 pass as seconds. The
// backslashes are for the regular expression; the raw string keeps them as they are.
const QString kStamp = QStringLiteral(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?)");

// A file that cannot be opened reads as an empty string, so a check that some text is absent needs
// a positive check on the same text beside it.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class AppLoggerTest : public ::testing::Test {
protected:
    // The reset comes before each test as well as after it, so a test does not depend on what
    // another suite in this process left in the logger.
    void SetUp() override { AppLogger::resetForTesting(); }
    void TearDown() override { AppLogger::resetForTesting(); }
    // GoogleTest builds a new fixture object for each test, so every test gets its own folder. It
    // is removed after TearDown, when the logger has already been reset.
    QTemporaryDir dir;
};

TEST_F(AppLoggerTest, LineOfEachLevel)
{
    struct Case {
        LogLevel level;
        QString error, stack, pattern;
    };
    // An empty error or stack leaves its part out of the line altogether. With both given, the
    // error follows on the same line after " | error: " and the stack starts on a new line.
    const Case cases[] = {
        {LogLevel::info, {}, {}, QStringLiteral(R"(^\[%1\]\[INFO\] hello$)")},
        {LogLevel::warning, {}, {}, QStringLiteral(R"(^\[%1\]\[WARN\] hello$)")},
        {LogLevel::error, {}, {}, QStringLiteral(R"(^\[%1\]\[ERROR\] hello$)")},
        {LogLevel::error, QStringLiteral("boom"), {}, QStringLiteral(R"(^\[%1\]\[ERROR\] hello \| error: boom$)")},
        {LogLevel::error, QStringLiteral("boom"), QStringLiteral("#0 main\n#1 start"),
         QStringLiteral(R"(^\[%1\]\[ERROR\] hello \| error: boom\n#0 main\n#1 start$)")},
    };
    for (const Case& c : cases) {
        // formatLine only builds the text, so this test needs neither a log file nor initialize().
        const QString line = AppLogger::formatLine(c.level, QStringLiteral("hello"), c.error, c.stack);
        // arg() puts the stamp expression in place of %1. The anchors make the whole line count,
        // so a stray suffix after "hello" fails the match.
        EXPECT_TRUE(QRegularExpression(c.pattern.arg(kStamp)).match(line).hasMatch()) << line.toStdString();
    }
}

TEST_F(AppLoggerTest, FileIsUnderOrvoLogsOfLocalAppData)
{
    ScopedEnv local("LOCALAPPDATA", dir.path().toUtf8());
    AppLogger::initialize();
    ASSERT_TRUE(AppLogger::isInitialized());
    const QString file = AppLogger::currentLogFile();
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(dir.path()).filePath(QStringLiteral("Orvo/logs")));
    // The time in the file name is written with dashes, since a colon is not allowed in a Windows
    // file name. The name goes down to whole seconds only, which SecondStartInTheSameSecondAppends
    // depends on.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^zibbo_sync_\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.log$)"))
                    .match(QFileInfo(file).fileName())
                    .hasMatch());
}

TEST_F(AppLoggerTest, WithoutLocalAppDataTheXdgDataHomeIsUsed)
{
    ScopedEnv local("LOCALAPPDATA", {});
    // With LOCALAPPDATA giving no folder, this variable supplies the base, and the same Orvo/logs
    // ending is added to it.
    ScopedEnv xdg("XDG_DATA_HOME", dir.path().toUtf8());
    AppLogger::initialize();
    EXPECT_EQ(QFileInfo(AppLogger::currentLogFile()).absolutePath(),
              QDir(dir.path()).filePath(QStringLiteral("Orvo/logs")));
}

TEST_F(AppLoggerTest, FolderFallsBackWhenOneCannotBeMade)
{
    // A plain file stands where a parent folder would be needed, so creating "plain-file/logs"
    // fails for any user, whatever the permissions.
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString fallback = dir.filePath(QStringLiteral("fallback/logs"));
    // The candidates are tried in order: the empty one is passed over, the one below the plain
    // file cannot be made, and the third is created with its missing parent and returned.
    EXPECT_EQ(AppLogger::chooseLogFolder({QString(), blocker.fileName() + QStringLiteral("/logs"), fallback}),
              fallback);
    EXPECT_TRUE(QFileInfo(fallback).isDir());
    // With no usable candidate the answer is an empty string, not an exception.
    EXPECT_EQ(AppLogger::chooseLogFolder({QString()}), QString());
}

TEST_F(AppLoggerTest, ConsoleOnlyUntilInitializedThenEveryEntryButDebugReachesTheFile)
{
    ScopedEnv local("LOCALAPPDATA", dir.path().toUtf8());
    // Logged before there is a file. The entry is not kept back for later, as the check for
    // "before" at the end shows.
    AppLogger::i(QStringLiteral("before"));
    AppLogger::initialize();
    AppLogger::d(QStringLiteral("debug entry"));
    AppLogger::w(QStringLiteral("careful"));
    AppLogger::e(QStringLiteral("failed"), std::runtime_error("disk full"), QStringLiteral("#0 save"));

    // The file is read while the logger still has it in use, so entries must have reached it by
    // the time each call returns.
    const QString text = readAll(AppLogger::currentLogFile());
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three entries make four lines: the logger's own first entry, the warning, and the error,
    // whose stack takes a line of its own without stamp or level.
    ASSERT_EQ(lines.size(), 4) << text.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("] [INFO] Logger initialized - Log file: ") +
                                  AppLogger::currentLogFile()));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("[WARN] careful")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("[ERROR] failed | error: disk full")));
    EXPECT_EQ(lines[3], QStringLiteral("#0 save"));
    EXPECT_FALSE(text.contains(QStringLiteral("before")));
    EXPECT_FALSE(text.contains(QStringLiteral("debug entry")));
}

TEST_F(AppLoggerTest, MaskedValuesReachNeitherTheFileNorTheConsole)
{
    ScopedEnv local("LOCALAPPDATA", dir.path().toUtf8());
    AppLogger::initialize();
    // One value is the beginning of another. Replacing the short one first would turn
    // "Pa55-word-long" into "****-long", so the longer value has to be masked first. "ab" is there
    // to show that very short values are left alone, as they would blot out ordinary words.
    AppLogger::maskValues(QStringLiteral("environment"),
                          {QStringLiteral("Pa55-word"), QStringLiteral("Pa55-word-long"), QStringLiteral("ab")});
    AppLogger::maskValues(QStringLiteral("account"), {QStringLiteral("role-secret")});
    const struct {
        QString message, error, stack, expected;
    } cases[] = {
        {QStringLiteral("connect failed for Pa55-word"), {}, {}, QStringLiteral("connect failed for ****")},
        {QStringLiteral("failed"), QStringLiteral("password=Pa55-word-long host=x"), {},
         QStringLiteral("failed | error: password=**** host=x")},
        {QStringLiteral("failed"), {}, QStringLiteral("#0 open(role-secret)"), QStringLiteral("#0 open(****)")},
        {QStringLiteral("ab stays: too short to mask"), {}, {}, QStringLiteral("ab stays: too short to mask")},
    };
    // The console output is collected from here until GetCapturedStdout(), which also ends the
    // capture. GoogleTest allows one stdout capture at a time, so the two calls must stay paired.
    testing::internal::CaptureStdout();
    for (const auto& c : cases) AppLogger::e(c.message, c.error, c.stack);
    // A source's new set replaces its old one; the other source stays.
    AppLogger::maskValues(QStringLiteral("account"), {});
    // The "account" set is now empty while "environment" still holds, so this entry must come out
    // as "role-secret ****".
    AppLogger::i(QStringLiteral("after sign-out: role-secret Pa55-word"));
    const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_FALSE(console.contains(QStringLiteral("Pa55"))) << console.toStdString();
    EXPECT_TRUE(console.contains(QStringLiteral("connect failed for ****"))) << console.toStdString();
    const QString text = readAll(AppLogger::currentLogFile());
    EXPECT_FALSE(text.contains(QStringLiteral("Pa55"))) << text.toStdString();
    // The one occurrence is the entry logged after the account values were dropped; the earlier
    // one, inside the stack "#0 open(role-secret)", was masked.
    EXPECT_EQ(text.count(QStringLiteral("role-secret")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("after sign-out: role-secret ****")));
    for (const auto& c : cases) EXPECT_TRUE(text.contains(c.expected)) << c.expected.toStdString();
}

TEST_F(AppLoggerTest, StartKeepsTheFiveNewestEarlierFiles)
{
    const QString logs = dir.filePath(QStringLiteral("Orvo/logs"));
    ASSERT_TRUE(QDir().mkpath(logs));
    // Thirty days back puts every prepared file well before the log this run creates.
    const QDateTime base = QDateTime::currentDateTime().addDays(-30);
    for (int i = 0; i < 7; ++i) {
        QFile file(QDir(logs).filePath(QStringLiteral("old_%1.log").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The files are one minute apart, old_0 the oldest and old_6 the newest. Nothing is
        // written to them, so closing has no buffered data to flush and the stamp stays.
        file.setFileTime(base.addSecs(i * 60), QFileDevice::FileModificationTime);
    }
    // Older than every log, but not ending in ".log": left alone.
    for (const QString& name : {QStringLiteral("notes.txt"), QStringLiteral("EXPORT.LOG")}) {
        QFile other(QDir(logs).filePath(name));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.setFileTime(base.addDays(-1), QFileDevice::FileModificationTime);
    }

    ScopedEnv local("LOCALAPPDATA", dir.path().toUtf8());
    AppLogger::initialize();

    QStringList remaining = QDir(logs).entryList(QDir::Files, QDir::Name);
    // This run's file has a name that depends on the clock, so it is taken out before the fixed
    // list is compared. It does not count towards the five: of seven earlier logs, old_0 and old_1
    // go.
    remaining.removeAll(QFileInfo(AppLogger::currentLogFile()).fileName());
    EXPECT_EQ(remaining,
              (QStringList{"EXPORT.LOG", "notes.txt", "old_2.log", "old_3.log", "old_4.log", "old_5.log", "old_6.log"}));
}

// The program's start leaves the earlier files until its window is painted;
// their removal then never takes this run's file, whatever its time says.
TEST_F(AppLoggerTest, AStartKeepingEarlierFilesRemovesThemOnlyWhenAskedAndNeverItsOwn)
{
    const QString logs = dir.filePath(QStringLiteral("Orvo/logs"));
    ASSERT_TRUE(QDir().mkpath(logs));
    const QDateTime base = QDateTime::currentDateTime().addDays(-30);
    for (int i = 0; i < 7; ++i) {
        QFile file(QDir(logs).filePath(QStringLiteral("old_%1.log").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setFileTime(base.addSecs(i * 60), QFileDevice::FileModificationTime);
    }
    // No log file has been chosen yet, so the call has no folder to work on and must do nothing.
    orvo::removeEarlierLogFiles();  // before initialization: nothing
    EXPECT_EQ(QDir(logs).entryList(QDir::Files).size(), 7);

    ScopedEnv local("LOCALAPPDATA", dir.path().toUtf8());
    orvo::initializeLogKeepingEarlierFiles();
    const QString current = AppLogger::currentLogFile();
    ASSERT_FALSE(current.isEmpty());
    // The seven earlier files and the new one: this way of starting leaves the removal for a
    // separate call.
    EXPECT_EQ(QDir(logs).entryList(QDir::Files).size(), 8);

    {
        // Older than every earlier file, as after the clock was set back.
        QFile own(current);
        // Append keeps the entries already in the file; opening it with WriteOnly alone would
        // truncate it.
        ASSERT_TRUE(own.open(QIODevice::ReadWrite | QIODevice::Append));
        ASSERT_TRUE(own.setFileTime(base.addDays(-1), QFileDevice::FileModificationTime));
    }
    orvo::removeEarlierLogFiles();
    QStringList remaining = QDir(logs).entryList(QDir::Files, QDir::Name);
    // removeOne answers true only if the current file is still there. Now the oldest of eight, it
    // would be the first to go if age alone decided.
    EXPECT_TRUE(remaining.removeOne(QFileInfo(current).fileName()));
    EXPECT_EQ(remaining, (QStringList{"old_2.log", "old_3.log", "old_4.log", "old_5.log", "old_6.log"}));
    // The logger must still be writing to the same file after the removal.
    AppLogger::i(QStringLiteral("after the removal"));
    EXPECT_TRUE(readAll(current).contains(QStringLiteral("after the removal")));
}

TEST_F(AppLoggerTest, SecondStartInTheSameSecondAppends)
{
    ScopedEnv local("LOCALAPPDATA", dir.path().toUtf8());
    AppLogger::initialize();
    const QString first = AppLogger::currentLogFile();
    AppLogger::i(QStringLiteral("run one"));
    // Stands in for the end of the first run; the second initialize() then builds its file name
    // from the clock again.
    AppLogger::resetForTesting();
    AppLogger::initialize();
    // The two names are equal only if both starts fall in one second. Otherwise there are two
    // files and nothing to check about appending.
    if (AppLogger::currentLogFile() != first) GTEST_SKIP() << "the second crossed into the next second";
    EXPECT_TRUE(readAll(first).contains(QStringLiteral("run one")));
    // Both starts left their opening entry in the one file, so the second neither truncated nor
    // replaced it.
    EXPECT_EQ(readAll(first).count(QStringLiteral("Logger initialized")), 2);
}

// Only the oldest files ending exactly in ".log" go; others are left alone whatever their age.
TEST_F(AppLoggerTest, RotationKeepsTheNewestLogFilesAndTouchesNoOther)
{
    // Taken once, so that all ages count back from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    const auto write = [this, &now](const QString& name, int ageMinutes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        ASSERT_TRUE(file.flush()) << "a write still buffered would stamp the file again as it closes";
        ASSERT_TRUE(file.setFileTime(now.addSecs(-60 * ageMinutes), QFileDevice::FileModificationTime));
    };
    write(QStringLiteral("a.log"), 1);
    write(QStringLiteral("b.log"), 2);
    write(QStringLiteral("c.log"), 3);
    write(QStringLiteral("old.LOG"), 50);
    write(QStringLiteral("old.log.txt"), 60);
    write(QStringLiteral("notes"), 70);
    // Two files are kept: a.log at one minute and b.log at two. c.log, at three minutes, goes,
    // although files without the exact ending are far older.
    AppLogger::rotateLogFiles(dir.path(), 2);
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    // The sort is case-sensitive, which puts "old.LOG" before "old.log.txt" because a capital L
    // comes before a small one.
    left.sort();
    EXPECT_EQ(left, QStringList({QStringLiteral("a.log"), QStringLiteral("b.log"), QStringLiteral("notes"),
                                 QStringLiteral("old.LOG"), QStringLiteral("old.log.txt")}));
}

}  // namespace
