/*
 * Each operation runs one external script and waits for it; the state folder passed every time
 * ties the calls to the same replica.
 */
#include "tests/support/replica_cluster.h"

#include <QFile>
#include <QProcess>

namespace orvo::test {

ReplicaCluster::ReplicaCluster(const PrivateCluster& primary) : primaryState_(primary.statePath())
{
    started_ = start();
}

ReplicaCluster::~ReplicaCluster()
{
    // Members are destroyed after this body, so the state folder still exists while the script
    // runs.
    script({QStringLiteral("remove"), state_.path()});
}

bool ReplicaCluster::start()
{
    return script({QStringLiteral("start"), primaryState_, state_.path()});
}

bool ReplicaCluster::stop(const QString& mode)
{
    return script({QStringLiteral("stop"), state_.path(), mode});
}

bool ReplicaCluster::promote()
{
    return script({QStringLiteral("promote"), state_.path()});
}

QString ReplicaCluster::port() const
{
    // Read afresh on each call, since a restart may change the port.
    QFile file(state_.filePath(QStringLiteral("env")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // The prefix is 18 characters long, so "ORVO_TEST_PG_PORT=5433" gives "5433".
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("ORVO_TEST_PG_PORT=")) return QString::fromUtf8(line.mid(18));
    return {};
}

bool ReplicaCluster::script(const QStringList& arguments)
{
    // A script that cannot start or crashes returns a negative code, so it counts as failure too.
    return QProcess::execute(QStringLiteral(ORVO_PG_REPLICA_SCRIPT), arguments) == 0;
}

}  // namespace orvo::test
