// The main window's answer to a finished import: a file that added rows has
// the UI thread's connection announce its table, so the lists of products or
// contacts that watch it read it again (the rows were written on a worker's
// connection, which told nobody here). Attached to the window, so nothing
// runs once the window is gone. UI thread.
#pragma once

#include <QString>

#include <functional>

class QObject;

namespace orvo {

class AppDatabase;
class ImportBroadcaster;
struct ImportResult;

class ImportListRefresh {
public:
    // Queues the sync of an imported table, so its rows go up now, not at the next periodic run.
    using QueueSync = std::function<void(const QString& table)>;
    // The signed-in user's file; throws NoOpenDatabaseError when nobody is signed in.
    using SignedInFile = std::function<AppDatabase&()>;

    // Receives every later import result `imports` announces for as long as `owner` lives.
    static void attach(QObject* owner, ImportBroadcaster& imports, SignedInFile file, QueueSync queueSync);
    // One result: nothing without imported rows or without a signed-in file;
    // else the table is announced on the file's connection and "Products
    // refreshed after CSV import: 5 imported, 2 skipped" logged; then the sync
    // of the table is queued.
    // A failing listener is logged and the lists stay as they were.
    static void refresh(const ImportResult& result, const SignedInFile& file, const QueueSync& queueSync);
};

}  // namespace orvo
