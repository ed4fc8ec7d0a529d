// The repair of an older account's invoice lines, once a process: the line
// columns it lacks are added; where `notes` was missing, the documents its
// failed line writes left empty are soft-deleted on both sides (locally as a
// change to push). Never fails: what cannot be done is logged and the sync
// goes on. On the sync worker.
#pragma once

#include <pqxx/connection>

namespace orvo {

class AppDatabase;

namespace invoice_columns {

void repairOnce(pqxx::connection& remote, AppDatabase& db);
void resetRepairForTesting();
// The documents without any line soft-deleted; the number found. Never fail.
int cleanupEmptyRemote(pqxx::connection& remote);
int cleanupEmptyLocal(AppDatabase& db);

}  // namespace invoice_columns
}  // namespace orvo
