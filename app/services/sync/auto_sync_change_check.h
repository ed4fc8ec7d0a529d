// The server's change mark AutoSyncService looks at between periodic runs:
// the newest change mark (the writing transaction's id every synced row
// carries) over the tables that have them, seen as soon as the writer
// commits. (The server's per-database write counts were looked at first:
// they reach other sessions up to ten seconds after a write.) A write whose
// transaction began before a newer one that committed first leaves the
// newest mark as it was: the periodic run brings it. One short transaction
// (SyncConnection::look: straight to the server on a connection opened for
// the look and closed after it, since a business's devices share a few server
// connections; through a pooler on one resting between looks and runs); no
// session state, so a pooler in transaction mode carries it. Answers on the UI thread; its own thread for
// the server. Made and destroyed on the UI thread (the composition root).
// Its end does not wait out the server: a look waiting on it (a pooler
// holding its BEGIN while the server is down) has its socket shut, and a
// look still connecting is left to end with the process after a short wait.
#pragma once

#include "app/services/sync/auto_sync_service.h"

#include <QObject>
#include <QThread>

#include <memory>
#include <optional>

#include <pqxx/connection>

namespace orvo {

class ServerChangeCheck {
public:
    ServerChangeCheck();
    ~ServerChangeCheck();
    ServerChangeCheck(const ServerChangeCheck&) = delete;
    ServerChangeCheck& operator=(const ServerChangeCheck&) = delete;

    // The signed-in account's mark; `answer` runs later on the UI thread,
    // with none when nobody is signed in or the server did not answer.
    void ask(AutoSyncService::ChangeMarkAnswer answer);

    // The mark as `connection` reads it now. Throws what the server throws.
    [[nodiscard]] static qint64 readMark(pqxx::connection& connection);

private:
    struct Shared;

    [[nodiscard]] static std::optional<qint64> look(Shared& shared, const QString& database);

    // How long the end waits for a look that does not stop at once.
    static constexpr unsigned long kEndWaitMs = 2500;

    std::shared_ptr<Shared> shared_;  // with the look in flight
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<QObject> worker_;  // lives on thread_
    QObject ui_;
};

}  // namespace orvo
