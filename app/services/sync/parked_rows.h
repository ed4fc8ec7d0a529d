// The pulled rows a pull could not store (a row they name never comes, a
// local write refused): kept in the local table "sync_parked_rows" with their
// reason, so the pull cursor moves past them; each is tried again on a
// schedule (with the next run, then after a minute, twice as long after each
// failure, at most an hour) until it applies. Works on the connection it is given, on that thread.
#pragma once

#include "base/sqlite/connection.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace orvo {

struct ParkedRow {
    QString entity;
    QString rowId;
    QString reason;
    qint64 parkedAt = 0;
    int attempts = 0;
    qint64 nextRetryAt = 0;
};

class ParkedRows {
public:
    static constexpr qint64 kFirstRetrySeconds = 60;
    static constexpr qint64 kLongestRetrySeconds = 3600;

    explicit ParkedRows(sql::Connection& connection) : c_(connection) {}

    // Parks the row, or counts one more failed try of a parked one.
    void park(const QString& entity, const QString& rowId, const QString& reason);
    void release(const QString& entity, const QString& rowId);
    // The parked rows of `entity` whose next try is due.
    [[nodiscard]] QStringList due(const QString& entity);
    // Every parked row, the longest parked first (the sync settings page).
    [[nodiscard]] std::vector<ParkedRow> all();

private:
    sql::Connection& c_;
};

}  // namespace orvo
