#include "app/core/env_config.h"
#include "app/core/preferences.h"
#include "app/services/connectivity/connectivity_service.h"
#include "tests/support/temp_preferences.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

namespace {

using orvo::ConnectivityService;

class ConnectivityServiceTest : public ::testing::Test {
protected:
    void SetUp() override { service.resetForTesting(); }
    void TearDown() override
    {
        service.resetForTesting();
        orvo::EnvConfig::setCurrent({});
    }

    static void useServer(const QString& host, int port)
    {
        orvo::EnvConfig::setCurrent(orvo::EnvConfig::fromText(
            QStringLiteral("DB_HOST=%1\nDB_PORT=%2\nDB_PASSWORD=unused\n").arg(host).arg(port)));
    }

    bool initializeAndWait()
    {
        bool done = false;
        QObject context;
        service.initialize(&context, [&done] { done = true; });
        EXPECT_TRUE(QTest::qWaitFor([&done] { return done; }, 10000));
        return service.isPostgresConnected();
    }

    orvo::test::TempPreferences prefs;
    ConnectivityService& service = ConnectivityService::instance();
};

TEST_F(ConnectivityServiceTest, ReachableOnlyWhenTheConfiguredServerAccepts)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    useServer(QStringLiteral("127.0.0.1"), server.serverPort());
    QSignalSpy changed(&service, &ConnectivityService::connectedChanged);
    EXPECT_TRUE(initializeAndWait());
    EXPECT_TRUE(orvo::Preferences::getInt(QLatin1String(ConnectivityService::kLastSuccessfulConnectionKey)).has_value());

    const quint16 port = server.serverPort();
    server.close();
    useServer(QStringLiteral("127.0.0.1"), port);
    EXPECT_FALSE(initializeAndWait());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ConnectivityServiceTest, NoServerConfiguredIsOffline)
{
    EXPECT_FALSE(initializeAndWait());
}

TEST_F(ConnectivityServiceTest, SkipLoginProbesWhenOfflineAndAnswersFalse)
{
    int probes = 0;
    service.setProbe([&probes] {
        ++probes;
        return ConnectivityService::ProbeResult{true, {}};
    });
    std::optional<bool> answer;
    QObject context;
    service.shouldSkipLogin(&context, [&answer](bool skip) { answer = skip; });
    ASSERT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }, 10000));
    EXPECT_FALSE(*answer);
    EXPECT_EQ(probes, 1);
    EXPECT_TRUE(service.isPostgresConnected());

    answer.reset();
    service.shouldSkipLogin(&context, [&answer](bool skip) { answer = skip; });
    EXPECT_EQ(answer, false) << "answered at once when already connected";
    EXPECT_EQ(probes, 1);
}

TEST_F(ConnectivityServiceTest, AnswerIsDroppedWhenItsContextIsGone)
{
    std::atomic<bool> release = false;
    service.setProbe([&release] {
        while (!release) QThread::msleep(5);
        return ConnectivityService::ProbeResult{false, QStringLiteral("down")};
    });
    bool called = false;
    auto context = std::make_unique<QObject>();
    service.shouldSkipLogin(context.get(), [&called](bool) { called = true; });
    context.reset();
    release = true;
    QTest::qWait(200);
    EXPECT_FALSE(called);
}

}  // namespace
