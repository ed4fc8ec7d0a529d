// Rows the server refused in a push, set aside for the run's result: the row
// stays unsent (tried again by the next run) and the rest of the sync goes on.
// Process-wide; safe from any thread (sync workers record, the full sync reads).
#pragma once

#include <QString>

#include <vector>

namespace orvo {

struct SyncRefusal {
    QString entity;  // "contacts"
    QString id;      // the local row's id
    QString reason;  // the server's answer
};

class SyncRefusals {
public:
    static void record(const QString& entity, const QString& id, const QString& reason);
    // What was recorded since the last take, oldest first; empties the list.
    [[nodiscard]] static std::vector<SyncRefusal> take();
    // "contacts 1f2e…: duplicate key …; expenses 9: …"
    [[nodiscard]] static QString describe(const std::vector<SyncRefusal>& refusals);
};

}  // namespace orvo
