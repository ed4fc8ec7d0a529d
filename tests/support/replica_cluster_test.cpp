// A test's streaming replica started again while another program holds its
// port on one of localhost's addresses: it comes up on a port of its own, and
// both addresses reach the replica rather than that program.
#include "tests/support/private_cluster.h"
#include "tests/support/replica_cluster.h"

#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>
#include <pqxx/pqxx>

namespace orvo::test {
namespace {

TEST(ReplicaCluster, StartsAgainOnAnotherPortWhenItsOwnIsTakenOnEitherAddress)
{
    PrivateCluster primary;
    ASSERT_TRUE(primary.started());
    ReplicaCluster replica(primary);
    ASSERT_TRUE(replica.started());
    for (const QHostAddress& taken : {QHostAddress(QHostAddress::LocalHostIPv6), QHostAddress(QHostAddress::LocalHost)}) {
        SCOPED_TRACE(taken.toString().toStdString());
        const QString before = replica.port();
        ASSERT_TRUE(replica.stop());
        QTcpServer holder;
        ASSERT_TRUE(holder.listen(taken, before.toUShort())) << holder.errorString().toStdString();
        ASSERT_TRUE(replica.start());
        EXPECT_NE(replica.port().toStdString(), before.toStdString());
        for (const char* address : {"127.0.0.1", "::1"}) {
            SCOPED_TRACE(address);
            // The holder accepts and never answers: a client sent to it waits out its time-out.
            const std::string options = "hostaddr=" + std::string(address) + " port=" + replica.port().toStdString() +
                                        " user=" + primary.value(QStringLiteral("ORVO_TEST_PG_USER")).toStdString() +
                                        " password=" + primary.value(QStringLiteral("ORVO_TEST_PG_PASSWORD")).toStdString() +
                                        " dbname=postgres sslmode=require connect_timeout=10";
            try {
                pqxx::connection connection(options);
                EXPECT_TRUE(pqxx::nontransaction(connection).exec1("SELECT pg_is_in_recovery()")[0].as<bool>());
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
            }
        }
    }
}

}  // namespace
}  // namespace orvo::test
