// The test programs' temporary root: a folder a test program never removes
// (a suite-wide fixture kept alive to the exit) is gone once the program ends.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr char kChildVariable[] = "ORVO_TEMP_ROOT_CHILD";

TEST(TempRootTest, AFolderATestProgramNeverRemovesIsGoneWhenItEnds)
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        // As a suite's world kept to the exit: its folder is never destroyed.
        static auto* kept = new QTemporaryDir;
        ASSERT_TRUE(kept->isValid());
        QFile file(kept->filePath(QStringLiteral("left.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("left");
        std::printf("kept:%s\n", qPrintable(kept->path()));
        return;
    }
    QTemporaryDir outer;
    ASSERT_TRUE(outer.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ORVO_TEST_TEMP_ROOT"));
    env.insert(QStringLiteral("TMPDIR"), outer.path());
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TempRootTest.AFolderATestProgramNeverRemovesIsGoneWhenItEnds")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString() << child.readAllStandardError().toStdString();
    const QRegularExpressionMatch kept = QRegularExpression(QStringLiteral("kept:(\\S+)")).match(output);
    ASSERT_TRUE(kept.hasMatch()) << output.toStdString();
    EXPECT_TRUE(kept.captured(1).startsWith(outer.path() + QLatin1Char('/'))) << kept.captured(1).toStdString();
    EXPECT_FALSE(QFileInfo::exists(kept.captured(1)));
    EXPECT_EQ(QDir(outer.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// A program that died keeps its root; the next test program to start removes
// it, and leaves the root of one still running.
TEST(TempRootTest, ARootOfAProgramThatDiedIsRemovedByTheNextAndALiveOneKept)
{
    if (qEnvironmentVariableIsSet(kChildVariable)) return;  // the next program: it has started
    QTemporaryDir outer;
    ASSERT_TRUE(outer.isValid());
    const auto root = [&](const QString& name, qint64 owner) {
        const QString path = QDir(outer.path()).filePath(name);
        EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/inner")));
        QFile file(QDir(path).filePath(QStringLiteral(".test-root-owner")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(owner));
        return path;
    };
    // Above the largest process id Linux hands out.
    const QString dead = root(QStringLiteral("tests_gone-AbCdEf"), 4194305);
    const QString live = root(QStringLiteral("tests_live-GhIjKl"), QCoreApplication::applicationPid());
    const QString other = QDir(outer.path()).filePath(QStringLiteral("someone-MnOpQr"));
    ASSERT_TRUE(QDir().mkpath(other));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ORVO_TEST_TEMP_ROOT"));
    env.insert(QStringLiteral("TMPDIR"), outer.path());
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    QProcess next;
    next.setProcessEnvironment(env);
    next.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=TempRootTest.ARootOfAProgramThatDiedIsRemovedByTheNextAndALiveOneKept")});
    ASSERT_TRUE(next.waitForFinished(120000));
    EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().toStdString();
#ifdef Q_OS_LINUX
    EXPECT_FALSE(QFileInfo::exists(dead));
#endif
    EXPECT_TRUE(QFileInfo::exists(live + QStringLiteral("/inner")));
    EXPECT_TRUE(QFileInfo::exists(other)) << "a folder that is no test program's root stays";
}

}  // namespace
