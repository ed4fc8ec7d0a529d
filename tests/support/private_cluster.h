// A PostgreSQL cluster of a test's own, in a temporary folder
// (pg_cluster.sh "dev"): stopped and started again on the same port, for
// tests of a server going away. Stopped and removed when destroyed.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <string>

namespace orvo::test {

class PrivateCluster {
public:
    PrivateCluster();
    ~PrivateCluster();
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    [[nodiscard]] bool started() const { return started_; }
    // Starts it again after a stop, on the same port and data.
    [[nodiscard]] bool start();
    // "fast" waits for sessions to end; "immediate" drops them as a crash would.
    [[nodiscard]] bool stop(const QString& mode = QStringLiteral("fast"));
    // A line of the cluster's env file (ORVO_TEST_PG_PORT, ..._USER, ...).
    [[nodiscard]] QString value(const QString& key) const;
    [[nodiscard]] std::string connectionString(const QString& database) const;
    // The folder of its env file (a replica is made from it).
    [[nodiscard]] QString statePath() const { return state_.path(); }

private:
    bool script(const QString& command);

    QTemporaryDir state_;
    bool started_ = false;
};

}  // namespace orvo::test
