// Rows the server refused in a push, set aside for the run's result: the row
// stays unsent (tried again by the next run) and the rest of the sync goes on.
// Process-wide; safe from any thread (sync workers record, the full sync reads).
#pragma once

#include "app/services/sync/sync_records.h"

#include <QString>

#include <initializer_list>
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
    // A push hook that sets the refused row aside: logged, recorded, left unsent, the push going on.
    [[nodiscard]] static SyncTableConfig::PushErrorHook setAsideHook(const QString& entity);
    // Records the refusal of `row` and answers skip.
    static PushErrorAction setAside(const QString& entity, const SyncRow& row, const std::exception& error);
    // A refusal for a value another row of the server holds under a unique key (a clash to ask about).
    [[nodiscard]] static bool isUniqueClash(const std::exception& error);
    // An engine table of the same name in the server's public schema: the
    // local columns `columns` (syncColumns), `dates` read as dates, and a
    // refused row set aside.
    [[nodiscard]] static SyncTableConfig engineTable(const char* table, const sql::TableInfo& info,
                                                     QList<SyncColumn> columns, std::initializer_list<const char*> dates);
};

}  // namespace orvo
