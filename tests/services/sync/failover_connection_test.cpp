// The settings that name a primary and its replica: DB_HOST lists both, the
// program keeps the one that takes writes, tells a read-only server as such,
// and gives up a server that accepts and never answers within seconds. A
// private cluster with a real streaming replica of its own.
#include "app/services/remote/pg_connection_settings.h"
#include "tests/services/sync/failover_fixture.h"
#include "tests/support/replica_cluster.h"

#include <QElapsedTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvo::test {
namespace {

// A port on loopback whose connections the kernel accepts and nobody answers:
// a primary hung, or a machine gone whose address a router still answers for.
class HungServer {
public:
    HungServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~HungServer() { ::close(fd_); }
    HungServer(const HungServer&) = delete;
    HungServer& operator=(const HungServer&) = delete;
    [[nodiscard]] int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

using FailoverConnectionTest = FailoverFixture;

TEST_F(FailoverConnectionTest, AReplicaNamedFirstLeavesSignInAndSyncToThePrimary)
{
    ReplicaCluster replica(primary_);
    ASSERT_TRUE(replica.started());
    auto& service = PostgresService::instance();

    // Only the replica named: a read-only server, not a wrong password.
    useHosts(QStringLiteral("localhost"), replica.port());
    const auto refused = service.authenticateUserWithDetails(kUser, kPassword);
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.error.value_or(QString()), PgConnectionSettings::kReadOnlyMessage);

    // The replica first, the primary second, ports paired as listed.
    useHosts(QStringLiteral("localhost,localhost"), replica.port() + QLatin1Char(',') + primaryPort());
    const auto signedIn = service.authenticateUserWithDetails(kUser, kPassword);
    ASSERT_TRUE(signedIn.success) << signedIn.error.value_or(QString()).toStdString();
    const Device till(files_.filePath(QStringLiteral("till.db")));
    const QString sold = newId();
    till.putExpense(sold, QStringLiteral("sold"), 1700000000);
    till.sync();
    EXPECT_EQ(expensesOnPrimary(sold), 1);
    EXPECT_EQ(till.count(QStringLiteral("is_pushed = 1")), 1);

    // The name moved to the replica alone: the run fails and says why.
    useHosts(QStringLiteral("localhost"), replica.port());
    till.putExpense(newId(), QStringLiteral("sold"), 1700000001);
    try {
        till.sync();
        ADD_FAILURE() << "a run on a read-only server completed";
    } catch (const std::exception& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(PgConnectionSettings::kReadOnlyMessage)) << error.what();
    }
    EXPECT_EQ(till.count(QStringLiteral("is_pushed = 0")), 1);
}

TEST_F(FailoverConnectionTest, AServerThatNeverAnswersIsGivenUpWithinSeconds)
{
    HungServer hung;
    ASSERT_NE(hung.port(), 0);
    useHosts(QStringLiteral("localhost"), primaryPort());
    ASSERT_TRUE(PostgresService::instance().authenticateUserWithDetails(kUser, kPassword).success);
    const Device till(files_.filePath(QStringLiteral("till.db")));
    const QString sold = newId();
    till.putExpense(sold, QStringLiteral("sold"), 1700000000);

    // The hung one alone: the run ends with the connect time-out, not minutes later.
    useHosts(QStringLiteral("127.0.0.1"), QString::number(hung.port()));
    QElapsedTimer waited;
    waited.start();
    EXPECT_ANY_THROW(till.sync());
    EXPECT_LT(waited.elapsed(), 3LL * PgConnectionSettings::kConnectTimeoutSeconds * 1000);
    EXPECT_EQ(till.count(QStringLiteral("is_pushed = 0")), 1);

    // Named before the primary: passed over, and the run completes.
    useHosts(QStringLiteral("127.0.0.1,localhost"), QString::number(hung.port()) + QLatin1Char(',') + primaryPort());
    till.sync();
    EXPECT_EQ(expensesOnPrimary(sold), 1);
    EXPECT_EQ(till.count(QStringLiteral("is_pushed = 1")), 1);
}

}  // namespace
}  // namespace orvo::test
