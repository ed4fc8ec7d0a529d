// The start-up services that run after the root view exists, one after the
// other without holding up the first screens: database check (on a worker
// with its own connection), reachability,
// the sync orchestrator, the hosted-backend directory and messaging (not
// configured in this build), the version check of a signed-in account. Each
// step logs its own failure and the next one runs. UI thread; the remote
// version check runs on a worker. Deletes itself when done.
#pragma once

#include <QObject>

namespace orvo {

class BackgroundServices : public QObject {
    Q_OBJECT
public:
    explicit BackgroundServices(QObject* parent = nullptr);

    // Starts the chain; finished() follows the last step.
    void start();

signals:
    void finished();

private:
    void verifyDatabase();
    void initializeConnectivity();
    void initializeSync();
    void initializeHostedBackend();
    void checkAppVersion();
    void done();
};

}  // namespace orvo
