/*
 * Checks that the lock keeps out another process as well as a second manager in the same process,
 * and that it ends with its holder. The foreign holder is a flock child process on the same file,
 * and acquire turns the callback into a return value by running the event loop. The log lines
 * gathered from lock_ show how an attempt went.
 */
#include "backend/client/file_lock_manager.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using orvo::backend::FileLockManager;

namespace {

class FileLockManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    void TearDown() override {
        // Runs before the members are destroyed, so the child is gone when the temporary folder is
        // removed.
        if (holder_.state() != QProcess::NotRunning) {
            holder_.kill();
            holder_.waitForFinished();
        }
    }
    QString lockPath() const { return dir_.filePath(QString::fromLatin1(FileLockManager::kFileName)); }

    // Another process holding the lock until it is killed.
    void startHolder() {
        // -o: only flock itself holds the lock, not the shell it runs.
        holder_.start(QStringLiteral("flock"),
                      {QStringLiteral("-o"), lockPath(), QStringLiteral("-c"), QStringLiteral("echo locked; exec sleep 20")});
        // flock runs its command only once it has the lock, so the printed word proves that the
        // lock is held.
        ASSERT_TRUE(holder_.waitForReadyRead(10000));
        ASSERT_TRUE(holder_.readAllStandardOutput().startsWith("locked"));
    }

    // Empty means the callback never came, even 5 s past the timeout; false means the manager gave
    // up.
    std::optional<bool> acquire(FileLockManager& lock, int timeoutMs) {
        std::optional<bool> result;
        lock.acquireLock([&](bool acquired) { result = acquired; }, timeoutMs);
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, timeoutMs + 5000));
        return result;
    }

    QTemporaryDir dir_;
    QProcess holder_;
    QStringList lines_;
    // Comes after dir_ and lines_, because its path is built from the one and its log callback
    // writes to the other.
    FileLockManager lock_{dir_.filePath(QString::fromLatin1(FileLockManager::kFileName)),
                          [this](const QString& line, bool) { lines_ << line; }};
};

TEST_F(FileLockManagerTest, HeldElsewhereItWaitsThenGivesUp) {
    startHolder();
    // 400 ms is far below the holder's 20 s sleep, so the attempt has to fail.
    EXPECT_EQ(acquire(lock_, 400), std::optional(false));
    EXPECT_FALSE(lock_.isHeld());
    EXPECT_TRUE(lines_.last().startsWith(QStringLiteral("LOCK: FAILED to acquire after"))) << lines_.last().toStdString();
}

TEST_F(FileLockManagerTest, KilledHolderLeavesNoLockBehind) {
    startHolder();
    holder_.kill();  // SIGKILL: no chance to release
    ASSERT_TRUE(holder_.waitForFinished(10000));
    EXPECT_EQ(acquire(lock_, 10000), std::optional(true));
    EXPECT_EQ(lines_.filter(QStringLiteral("LOCK: Acquired exclusive file lock")).size(), 1);
    // No retries: the lock went with the killed process, and the file left behind does not block
    // the first attempt.
    EXPECT_TRUE(lines_.filter(QStringLiteral("retries: 0)")).size() == 1) << lines_.join(QLatin1Char('\n')).toStdString();
    // The file names when its holder took it.
    QFile file(lockPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QDateTime::fromString(QString::fromUtf8(file.readAll()), Qt::ISODateWithMs).isValid());
}

TEST_F(FileLockManagerTest, WaiterTakesTheLockOnceReleased) {
    FileLockManager first(lockPath());
    ASSERT_EQ(acquire(first, 1000), std::optional(true));
    std::optional<bool> second;
    lock_.acquireLock([&](bool acquired) { second = acquired; });
    // Two retries prove that the second manager is really waiting before the first one lets go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lock_.retries() >= 2; }, 5000));
    EXPECT_FALSE(second.has_value());
    first.releaseLock();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.has_value(); }, 5000));
    EXPECT_TRUE(*second);
    EXPECT_FALSE(lines_.filter(QStringLiteral("LOCK: Acquired after")).isEmpty());
    lock_.releaseLock();
    // Shows that the release took effect and that a manager can be used again after releasing.
    EXPECT_EQ(acquire(first, 1000), std::optional(true));
}

}  // namespace
