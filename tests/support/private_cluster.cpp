/*
 * Runs a PostgreSQL cluster through an external script that is given a command and the temporary
 * folder. Connection details are read from the env file in that folder, so they are available only
 * once it has been written. Stopping by hand goes to pg_ctl directly, which allows a choice of
 * shutdown mode.
 */
#include "tests/support/private_cluster.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <unistd.h>

namespace orvo::test {

PrivateCluster::PrivateCluster()
{
    started_ = script(QStringLiteral("dev"));
}

PrivateCluster::~PrivateCluster()
{
    // The members outlive this body, so the temporary folder still exists while the script stops
    // the server.
    script(QStringLiteral("stop"));
}

bool PrivateCluster::start()
{
    return script(QStringLiteral("dev"));
}

bool PrivateCluster::stop(const QString& mode)
{
    QStringList args{QStringLiteral("/usr/lib/postgresql/15/bin/pg_ctl"), QStringLiteral("-D"),
                     value(QStringLiteral("ORVO_TEST_PG_DATA")) + QStringLiteral("/db"), QStringLiteral("-m"), mode,
                     QStringLiteral("-w"), QStringLiteral("stop")};
    QString program = args.takeFirst();
    // The server runs as the postgres user when the tests run as root.
    if (geteuid() == 0) {
        // The "--" ends runuser's own options, so -D, -m and -w reach pg_ctl.
        args = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + args;
        program = QStringLiteral("runuser");
    }
    return QProcess::execute(program, args) == 0;
}

QString PrivateCluster::value(const QString& key) const
{
    QFile file(state_.filePath(QStringLiteral("env")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // The '=' belongs to the match, so a key that is only the beginning of a longer one does not
    // match it.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '=')) return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

std::string PrivateCluster::connectionString(const QString& database) const
{
    return QStringLiteral("host=localhost port=%1 user=%2 password=%3 dbname=%4 sslmode=require")
        .arg(value(QStringLiteral("ORVO_TEST_PG_PORT")), value(QStringLiteral("ORVO_TEST_PG_USER")),
             value(QStringLiteral("ORVO_TEST_PG_PASSWORD")), database)
        .toStdString();
}

bool PrivateCluster::script(const QString& command)
{
    // Blocks until the script exits; a failed start, a crash or a non-zero exit code gives false.
    return QProcess::execute(QStringLiteral(ORVO_PG_CLUSTER_SCRIPT), {command, state_.path()}) == 0;
}

}  // namespace orvo::test
