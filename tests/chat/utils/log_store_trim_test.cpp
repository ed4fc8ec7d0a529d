#include "chat/utils/log_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using orvo::chat::LogStore;

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 5, 10), QTime(12, 0), Qt::UTC);

QString stampedLine(const QDateTime& at, int n) {
    return QStringLiteral("[%1] [main] [WARN] [orvo_chat] line %2")
        .arg(at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")))
        .arg(n);
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
}

QStringList readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

class ChatLogTrimTest : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath(QStringLiteral("orvo_app_logs.txt")); }
    QTemporaryDir dir_;
};

TEST_F(ChatLogTrimTest, OldFileKeepsItsNewestLines) {
    struct Case {
        int lines;
        int firstKept;
    };
    for (const Case c : {Case{4000, 1000}, Case{4004, 1001}, Case{2, 1}, Case{10, 3}}) {
        QStringList lines;
        for (int i = 0; i < c.lines; ++i) {
            lines << stampedLine(kNow.addDays(-4), i);
        }
        writeFile(path(), (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        EXPECT_TRUE(LogStore::trimIfNeeded(path(), kNow)) << c.lines;
        const QStringList kept = readLines(path());
        EXPECT_EQ(kept, lines.mid(c.firstKept)) << c.lines;
    }
}

TEST_F(ChatLogTrimTest, AgeAndSizeDecideWhetherToTrim) {
    struct Case {
        const char* name;
        QByteArray head;
        qint64 size;
        bool trimmed;
    };
    const QByteArray twoDaysOld = stampedLine(kNow.addDays(-2), 0).toUtf8() + '\n';
    const QByteArray fourDaysOld = stampedLine(kNow.addDays(-4), 0).toUtf8() + '\n';
    const QByteArray unstamped = "no time here\n";
    const Case cases[] = {
        {"50 MiB, 2 days", twoDaysOld, LogStore::kMaxBytes, false},
        {"50 MiB + 1, 2 days", twoDaysOld, LogStore::kMaxBytes + 1, true},
        {"small, 4 days", fourDaysOld, 4096, true},
        {"small, 2 days", twoDaysOld, 4096, false},
        {"small, no time", unstamped, 4096, false},
        {"50 MiB + 1, no time", unstamped, LogStore::kMaxBytes + 1, true},
    };
    for (const Case& c : cases) {
        const QByteArray line = QByteArray(99, 'f') + '\n';
        const qsizetype fillerLines = (c.size - c.head.size()) / line.size() - 1;
        QByteArray content = c.head + line.repeated(fillerLines);
        content += QByteArray(c.size - content.size() - 1, 'f') + '\n';
        ASSERT_EQ(content.size(), c.size);
        writeFile(path(), content);
        EXPECT_EQ(LogStore::trimIfNeeded(path(), kNow), c.trimmed) << c.name;
        EXPECT_EQ(QFile(path()).size() < c.size, c.trimmed) << c.name;
    }
}

TEST_F(ChatLogTrimTest, OneLineOrAnEmptyFileIsNeverTrimmed) {
    const QByteArray one = stampedLine(kNow.addDays(-9), 0).toUtf8() + '\n';
    writeFile(path(), one);
    EXPECT_FALSE(LogStore::trimIfNeeded(path(), kNow));
    writeFile(path(), {});
    EXPECT_FALSE(LogStore::trimIfNeeded(path(), kNow));
    EXPECT_FALSE(LogStore::trimIfNeeded(dir_.filePath(QStringLiteral("missing.txt")), kNow));
    writeFile(path(), one);
    EXPECT_EQ(readLines(path()).size(), 1);
}

TEST_F(ChatLogTrimTest, OldestStampReadsTheFirstLineOnly) {
    writeFile(path(), "[2026-05-01T10:00:00.123456Z] [main] [INFO] [orvo_chat] a\n");
    const auto micros = LogStore::peekOldestTimestamp(path());
    ASSERT_TRUE(micros.has_value());
    EXPECT_EQ(*micros, QDateTime(QDate(2026, 5, 1), QTime(10, 0, 0, 123), Qt::UTC));
    writeFile(path(), "x\n[2026-05-01T10:00:00.000Z] later\n");
    EXPECT_FALSE(LogStore::peekOldestTimestamp(path()).has_value());
    writeFile(path(), "[not a time] x\n");
    EXPECT_FALSE(LogStore::peekOldestTimestamp(path()).has_value());
}

}  // namespace
