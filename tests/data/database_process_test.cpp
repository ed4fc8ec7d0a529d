// Real processes on one business file: two writers at once, and writers killed
// with SIGKILL in the middle of their work.
#include "app/data/app_database.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/planning_tables.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

class DatabaseProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        if (!db::AppDatabaseBase::undeclaredTables().isEmpty()) GTEST_SKIP() << "tables not declared yet";
        file_ = dir_.filePath(QStringLiteral("app_shared.db"));
    }

    std::unique_ptr<QProcess> start(const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(ORVO_DB_WRITER), args);
        EXPECT_TRUE(p->waitForStarted(30000));
        return p;
    }

    // Reads stdout lines until `enough` says so; false on timeout or exit.
    static bool waitForOutput(QProcess& p, const std::function<bool(const QByteArray&)>& enough)
    {
        QByteArray seen;
        while (p.state() == QProcess::Running) {
            if (!p.waitForReadyRead(60000)) return false;
            seen += p.readAllStandardOutput();
            if (enough(seen)) return true;
        }
        return false;
    }

    static void kill(QProcess& p)
    {
        p.kill();  // SIGKILL: no destructor, no rollback, no checkpoint
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    }

    qint64 count(const QString& where)
    {
        auto db = AppDatabase::open(file_);
        return db->products().count(where);
    }

    void expectIntact()
    {
        auto db = AppDatabase::open(file_);
        EXPECT_EQ(db->connection().queryValue("PRAGMA integrity_check")->text(), QStringLiteral("ok"));
        EXPECT_EQ(db->connection().userVersion(), AppDatabase::schemaVersion);
    }

    QTemporaryDir dir_;
    QString file_;
};

TEST_F(DatabaseProcessTest, TwoWritersAtOnceNeverSeeALockedDatabase)
{
    constexpr int kPerProcess = 300;
    // Both start on a file that does not exist yet: they also race to create it
    // (the one that waits for the other's creation may try its open again).
    auto a = start({"write", file_, "A", QString::number(kPerProcess)});
    auto b = start({"write", file_, "B", QString::number(kPerProcess)});
    for (QProcess* p : {a.get(), b.get()}) {
        ASSERT_TRUE(p->waitForFinished(300000));
        const QByteArray errors = p->readAllStandardError();
        EXPECT_EQ(p->exitCode(), 0) << errors.constData();
        EXPECT_FALSE(errors.contains("locked")) << errors.constData();
    }
    EXPECT_EQ(count("id LIKE 'A-%'"), kPerProcess);
    EXPECT_EQ(count("id LIKE 'B-%'"), kPerProcess);
    EXPECT_EQ(count("price = 2.5"), 2 * kPerProcess);
    expectIntact();
    auto db = AppDatabase::open(file_);
    EXPECT_EQ(db->calendars().count(), 1);  // created once
}

TEST_F(DatabaseProcessTest, KilledInsideATransactionLeavesNoPartialWrite)
{
    AppDatabase::open(file_)->connection().open();
    auto p = start({"hold", file_, "H"});
    ASSERT_TRUE(waitForOutput(*p, [](const QByteArray& out) { return out.contains("ready"); }));
    kill(*p);
    expectIntact();
    EXPECT_EQ(count("id LIKE 'H-%'"), 0);
    auto db = AppDatabase::open(file_);
    db->products().insert(db::ProductsCompanion::insert("after", "After", 1, 1));  // the lock is gone
    EXPECT_EQ(db->products().count(), 1);
}

TEST_F(DatabaseProcessTest, KilledWhileCommittingKeepsEveryCommittedPairWhole)
{
    AppDatabase::open(file_)->connection().open();
    auto p = start({"commit-loop", file_, "L"});
    int committed = -1;
    ASSERT_TRUE(waitForOutput(*p, [&](const QByteArray& out) {
        const QList<QByteArray> lines = out.trimmed().split('\n');
        committed = lines.last().toInt();
        return lines.size() >= 40;
    }));
    kill(*p);
    expectIntact();
    const qint64 halves = count("id LIKE 'L-%-a'");
    EXPECT_GE(halves, committed + 1);
    EXPECT_EQ(count("id LIKE 'L-%-b'"), halves);
}

}  // namespace
