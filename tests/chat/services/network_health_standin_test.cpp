#include "backend/client/backend_session.h"
#include "backend/client/token_store.h"
#include "chat/services/network_health.h"
#include "tests/backend/standin_process.h"

#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using orvo::backend::BackendConfig;
using orvo::backend::BackendSession;
using orvo::chat::ConnectivitySource;
using orvo::chat::NetworkHealth;

namespace {

// Calls back at once and holds nothing, so the sessions start without a saved sign-in.
class NoTokenStore : public orvo::backend::TokenStore {
public:
    void save(const QString&, const QString&, Done done) override { done(true, {}); }
    void load(const QString&, Loaded done) override { done(std::nullopt, {}); }
    void erase(const QString&, Done done) override { done(true, {}); }
};

class VpnOnlyFeed : public ConnectivitySource {
public:
    QStringList transports() const override { return {QStringLiteral("vpn")}; }
};

// The real probe of the session's health address, against the stand-in and a closed port.
TEST(NetworkHealthStandin, ProbesTheBackendThroughAnyTransport) {
    orvo::test::StandinProcess server;
    QString error;
    if (!server.start({}, &error)) {
        GTEST_SKIP() << error.toStdString();
    }
    NoTokenStore store;
    BackendSession session(BackendConfig{QUrl(server.url()), server.anonKey()}, store);
    VpnOnlyFeed feed;
    NetworkHealth::reset();
    NetworkHealth::attach(session, nullptr, &feed);

    // Two failures just after a probe say unreachable; a VPN-only link is then
    // probed, and the stand-in answers.
    NetworkHealth::probe(true, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return !NetworkHealth::probeInFlight(); }, 10000));
    // The probe just made is still fresh, so these failures start no new one, and the second alone
    // turns the verdict.
    NetworkHealth::recordHostFailure(QStringLiteral("a"));
    NetworkHealth::recordHostFailure(QStringLiteral("b"));
    EXPECT_FALSE(NetworkHealth::isReachable());
    emit feed.transportsChanged(feed.transports());
    // The probe is already running when the emit returns.
    EXPECT_TRUE(NetworkHealth::probeInFlight());
    EXPECT_TRUE(QTest::qWaitFor([] { return NetworkHealth::isReachable(); }, 10000));

    QTcpServer closed;
    // Without a port number the system picks a free one. Closing the server leaves a port that was
    // just free, so a connection to it is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    BackendSession nowhere(BackendConfig{QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), server.anonKey()},
                           store);
    NetworkHealth::reset();
    NetworkHealth::attach(nowhere, nullptr, &feed);
    // One failed probe is not enough for the verdict; the second in a row is.
    for (int i = 0; i < 2; ++i) {
        bool answered = false;
        NetworkHealth::probe(true, [&](bool) { answered = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    }
    EXPECT_FALSE(NetworkHealth::isReachable());
    NetworkHealth::reset();
}

}  // namespace
