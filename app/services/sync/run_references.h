// What one run learnt of the rows its rows name: those found here or on the
// server (a found one is not asked about again) and the missing ones it
// already tried to bring (fetched or sent at most once a run), so that a
// customer or product named by a thousand documents costs one question and
// one missing row one attempt. Sync worker; owned by the service of the run.
#pragma once

#include <QSet>
#include <QString>

#include <functional>

#include <pqxx/connection>

namespace orvo {

namespace sql {
class Connection;
}

class RunReferences {
public:
    // Whether row `id` of the local `table` is here; when not, `bring` (a
    // fetch from the server) is tried once a run and the row looked for again.
    [[nodiscard]] bool here(sql::Connection& c, const QString& table, const QString& id,
                            const std::function<void()>& bring = {});
    // Whether the server's `remoteTable` holds row `id` (`idType` the SQL type
    // of its key: "uuid", "bigint"); when not, `bring` (a push) is tried once
    // a run and the server asked again.
    [[nodiscard]] bool there(pqxx::connection& remote, const QString& remoteTable, const QString& id,
                             const QString& idType, const std::function<void()>& bring = {});
    // True the first time a run asks for `key` (a step taken once a run).
    [[nodiscard]] bool once(const QString& key);
    // Rows found here may have gone since (a new pull begins).
    void forgetFoundHere() { foundHere_.clear(); }

private:
    QSet<QString> foundHere_;
    QSet<QString> foundThere_;
    QSet<QString> tried_;
};

}  // namespace orvo
