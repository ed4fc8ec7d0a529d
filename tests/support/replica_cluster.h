// A streaming replica of a test's private cluster (pg_replica.sh): made by
// pg_basebackup, on a port of its own, verified by the primary's root
// certificate. Stopped and removed when destroyed, before its primary.
#pragma once

#include "tests/support/private_cluster.h"

#include <QString>
#include <QTemporaryDir>

namespace orvo::test {

class ReplicaCluster {
public:
    explicit ReplicaCluster(const PrivateCluster& primary);
    ~ReplicaCluster();
    ReplicaCluster(const ReplicaCluster&) = delete;
    ReplicaCluster& operator=(const ReplicaCluster&) = delete;

    [[nodiscard]] bool started() const { return started_; }
    // Starts it again after a stop; it streams on from where it stopped, on
    // another port if its own was taken meanwhile (read port() again).
    [[nodiscard]] bool start();
    [[nodiscard]] bool stop(const QString& mode = QStringLiteral("fast"));
    // Ends recovery: it takes writes once this returns true.
    [[nodiscard]] bool promote();
    [[nodiscard]] QString port() const;

private:
    bool script(const QStringList& arguments);

    QString primaryState_;
    QTemporaryDir state_;
    bool started_ = false;
};

}  // namespace orvo::test
