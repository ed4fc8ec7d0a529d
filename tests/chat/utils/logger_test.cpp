#include "chat/utils/diagnostic_log_buffer.h"
#include "chat/utils/log_store.h"
#include "chat/utils/logger.h"
#include "tests/chat/support/chat_log_check.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using orvo::chat::DiagnosticLogBuffer;
using orvo::chat::Logger;
using orvo::chat::LogStore;

namespace {

class ChatLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        LogStore::setFolder(dir_.path());
    }
    void TearDown() override {
        LogStore::flush();
        LogStore::setFolder({});
    }
    QStringList fileLines() {
        LogStore::flush();
        QFile file(LogStore::filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        lines.removeAll(QString());
        return lines;
    }
    QTemporaryDir dir_;
};

const QRegularExpression kFileLine(
    QStringLiteral(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?Z\] \[([^\]]+)\] \[(DEBUG|INFO|WARN|ERROR)\] \[(orvo_chat|AUTH)\] (.*)$)"));

TEST_F(ChatLoggerTest, WritesTheConsoleRingAndFileForms) {
    Logger::warning(QStringLiteral("x"));
    Logger::error(QStringLiteral("x"), QStringLiteral("E"), QStringLiteral("S"));
    const QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpressionMatch warn = kFileLine.match(lines.at(0));
    ASSERT_TRUE(warn.hasMatch()) << lines.at(0).toStdString();
    EXPECT_EQ(warn.captured(2), QStringLiteral("main"));
    EXPECT_EQ(warn.captured(3), QStringLiteral("WARN"));
    EXPECT_EQ(warn.captured(5), QStringLiteral("x"));
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("[ERROR] [orvo_chat] x  | error: E  | stack: S")))
        << lines.at(1).toStdString();

    const QStringList ring = DiagnosticLogBuffer::lines().mid(DiagnosticLogBuffer::lines().size() - 4);
    const QStringList expected = {QStringLiteral("[orvo_chat] WARNING: x"), QStringLiteral("[orvo_chat] ERROR: x"),
                                  QStringLiteral("[orvo_chat] ERROR detail: E"),
                                  QStringLiteral("[orvo_chat] ERROR stack: S")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(ring.at(i).endsWith(QStringLiteral("] ") + expected.at(i))) << ring.at(i).toStdString();
        EXPECT_TRUE(ring.at(i).startsWith(QLatin1Char('['))) << ring.at(i).toStdString();
    }
}

TEST_F(ChatLoggerTest, NoiseStaysOutOfTheFileOnlyAtInfoAndDebug) {
    struct Case {
        void (*log)(const QString&);
        const char* message;
        bool inFile;
    };
    const Case cases[] = {
        {&Logger::info, "REFRESH: a", false},  {&Logger::warning, "REFRESH: a", true},
        {&Logger::info, "Found 3", false},     {&Logger::debug, "Found 3 pending uploads", false},
        {&Logger::info, "Founder", true},      {&Logger::warning, "Found 3", true},
        {&Logger::debug, "plain words", true}, {&Logger::info, "CALL: onIncomingCallEvent", false},
    };
    for (const Case& c : cases) {
        c.log(QString::fromUtf8(c.message));
    }
    const QStringList lines = fileLines();
    const QStringList ring = DiagnosticLogBuffer::lines();
    for (const Case& c : cases) {
        const QString message = QString::fromUtf8(c.message);
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return line.endsWith(QStringLiteral("] ") + message) &&
                   (c.log == &Logger::warning) == line.contains(QStringLiteral("[WARN]"));
        });
        EXPECT_EQ(found, c.inFile) << c.message;
        // The ring keeps every entry, noise included.
        EXPECT_TRUE(std::any_of(ring.begin(), ring.end(), [&](const QString& line) { return line.endsWith(message); }))
            << c.message;
    }
}

TEST_F(ChatLoggerTest, WorkerLabelIsTheThreadNameCutOrItsOverride) {
    QThread* worker = QThread::create([] {
        Logger::warning(QStringLiteral("from the long worker"));
        LogStore::setWorkerLabel(QStringLiteral("bg"));
        Logger::warning(QStringLiteral("from bg"));
    });
    worker->setObjectName(QStringLiteral("abcdefghijklmnopqrst"));
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    const QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral("] [abcdefghijkl] [WARN]"))) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("] [bg] [WARN]"))) << lines.at(1).toStdString();
}

TEST_F(ChatLoggerTest, DeletedFileIsMadeAgainAndNoFolderWritesNothing) {
    Logger::warning(QStringLiteral("first"));
    ASSERT_EQ(fileLines().size(), 1);
    ASSERT_TRUE(QFile::remove(LogStore::filePath()));
    Logger::warning(QStringLiteral("second"));
    const QStringList lines = fileLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral(" second")));

    LogStore::setFolder({});
    Logger::warning(QStringLiteral("no folder yet"));
    LogStore::flush();
    LogStore::setFolder(dir_.path());
    EXPECT_TRUE(orvo::test::chatLogsLack(dir_.path(), QStringLiteral("no folder yet")));
    EXPECT_TRUE(DiagnosticLogBuffer::lines().last().endsWith(QStringLiteral("WARNING: no folder yet")));
}

TEST_F(ChatLoggerTest, RingKeepsTheNewest4000Lines) {
    for (int i = 0; i <= DiagnosticLogBuffer::kCapacity; ++i) {
        DiagnosticLogBuffer::append(QStringLiteral("ring %1").arg(i));
    }
    const QStringList ring = DiagnosticLogBuffer::lines();
    ASSERT_EQ(ring.size(), DiagnosticLogBuffer::kCapacity);
    EXPECT_TRUE(ring.first().endsWith(QStringLiteral("] ring 1")));
    EXPECT_TRUE(ring.last().endsWith(QStringLiteral("] ring 4000")));
}

TEST_F(ChatLoggerTest, LogCheckNamesTheLineHoldingASecret) {
    Logger::warning(QStringLiteral("token eyJsecret leaked"));
    const auto result = orvo::test::chatLogsLack(dir_.path(), QStringLiteral("eyJsecret"));
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("token eyJsecret leaked"), std::string::npos);
    EXPECT_TRUE(orvo::test::chatLogsLack(dir_.path(), QStringLiteral("not there")));
}

// Run by TwoProcessesNeverTearALine in a child process of this program.
TEST(ChatLogChild, LogsLinesWhenAsked) {
    const QString folder = qEnvironmentVariable("ORVO_CHAT_LOG_CHILD");
    if (folder.isEmpty()) {
        GTEST_SKIP() << "only as a child process";
    }
    LogStore::setFolder(folder);
    const QString tag = qEnvironmentVariable("ORVO_CHAT_LOG_CHILD_TAG");
    for (int i = 0; i < 20000; ++i) {
        LogStore::append(QStringLiteral("WARN"), QStringLiteral("%1 line %2 %3").arg(tag).arg(i).arg(QString(40, 'x')),
                         QStringLiteral("orvo_chat"));
    }
    LogStore::flush();
}

TEST_F(ChatLoggerTest, TwoProcessesNeverTearALine) {
    QProcess children[2];
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVO_CHAT_LOG_CHILD"), dir_.path());
        env.insert(QStringLiteral("ORVO_CHAT_LOG_CHILD_TAG"), QStringLiteral("p%1").arg(i));
        children[i].setProcessEnvironment(env);
        children[i].start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--gtest_filter=ChatLogChild.LogsLinesWhenAsked")});
    }
    for (QProcess& child : children) {
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    }
    const QStringList lines = fileLines();
    const QRegularExpression body(QStringLiteral("^p[01] line \\d+ x{40}$"));
    int seen[2] = {0, 0};
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = kFileLine.match(line);
        ASSERT_TRUE(m.hasMatch() && body.match(m.captured(5)).hasMatch()) << line.toStdString();
        ++seen[line.contains(QStringLiteral("] p1 line")) ? 1 : 0];
    }
    // A line meeting the other process's lock is dropped, never torn; most get through.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

// Run by AnswersOnStdoutStayLinesOfTheirOwn in a child process of this program.
TEST(ChatLogChild, LogsOnAThreadWhileTheMainThreadAnswers) {
    if (qEnvironmentVariable("ORVO_CHAT_STDOUT_CHILD").isEmpty()) {
        GTEST_SKIP() << "only as a child process";
    }
    std::unique_ptr<QThread> logging(QThread::create([] {
        for (int i = 0; i < 20000; ++i) Logger::info(QStringLiteral("line %1").arg(i));
    }));
    logging->start();
    QTextStream out(stdout);
    for (int i = 0; i < 2000; ++i) {
        out << "ready" << '\n';
        out.flush();
    }
    logging->wait();
    std::fflush(stdout);
}

// A test peer answers on the stdout the chat log also writes to, from another
// thread: an answer must never land inside a log line.
TEST_F(ChatLoggerTest, AnswersOnStdoutStayLinesOfTheirOwn) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVO_CHAT_STDOUT_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ChatLogChild.LogsOnAThreadWhileTheMainThreadAnswers")});
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    int answers = 0;
    int logged = 0;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line == "ready") ++answers;
        else if (line.startsWith("[orvo_chat] INFO: line ")) {
            ++logged;
            EXPECT_FALSE(line.contains("ready")) << line.toStdString();
        }
    }
    EXPECT_EQ(answers, 2000);
    EXPECT_EQ(logged, 20000);
}

}  // namespace
