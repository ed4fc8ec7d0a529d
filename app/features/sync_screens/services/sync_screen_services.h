// What the sync screens read and drive, handed over by their module: the
// sync itself, its status, progress and completion, the account server and
// the language. The objects outlive the screens. UI thread.
#pragma once

namespace orvo {

class AutoSyncService;
class LocaleService;
class PostgresService;
class SyncCompletionService;
class SyncProgressService;
class SyncStatusService;

struct SyncScreenServices {
    AutoSyncService& autoSync;
    SyncStatusService& status;
    SyncProgressService& progress;
    SyncCompletionService& completion;
    PostgresService& account;
    LocaleService& locale;
};

}  // namespace orvo
