// The conflict records of the business file: where this device and another
// changed one field of one row, which value was kept and which replaced, by
// which device and when (server clock). The engine records them as it merges
// a push and fetches those other devices recorded; pages read them to show a
// notice on the row and the list on the sync page. Works on the connection it
// is given, on that connection's thread.
#pragma once

#include "base/sqlite/connection.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace orvo {

struct SyncConflict {
    QString id;
    QString table;     // local table, "products"
    QString rowId;
    QString column;    // "price"
    QString keptValue;
    QString lostValue;
    QString keptDevice;  // device names
    QString lostDevice;
    QDateTime keptAt;  // edit times, server clock (invalid when unknown)
    QDateTime lostAt;
    QDateTime recordedAt;
    bool seen = false;
};

class SyncConflictStore {
public:
    explicit SyncConflictStore(sql::Connection& connection) : c_(connection) {}

    // Stores a record (kept once by id).
    void record(const SyncConflict& conflict);
    // The records of one row, newest first.
    [[nodiscard]] std::vector<SyncConflict> forRow(const QString& table, const QString& rowId) const;
    // The unseen records of one row, newest first.
    [[nodiscard]] std::vector<SyncConflict> unseenForRow(const QString& table, const QString& rowId) const;
    // Every record, newest first, at most `limit`.
    [[nodiscard]] std::vector<SyncConflict> all(int limit = 200) const;
    [[nodiscard]] int unseenCount() const;
    void markSeen(const QString& id);
    void markRowSeen(const QString& table, const QString& rowId);

private:
    [[nodiscard]] std::vector<SyncConflict> select(const std::string& where, const sql::Args& args) const;

    sql::Connection& c_;
};

}  // namespace orvo
