// Keeps the till's open cart tabs as drafts in the local table
// draft_cart_sessions (one row per tab: its label and its JSON document) so
// they survive a restart.
//
// Owned by the till on the UI thread; the writes run one after the other on a
// thread of its own with its own connection to the business file, so a slow
// disk never blocks the till. Order is what keeps drafts honest:
// - saves are serialised and the latest wins: a save handed in while another
//   waits replaces it, so an older list never overwrites a newer one;
// - a removal (a tab closed or its order completed) runs after any save that
//   is already writing, and drops the saves still waiting, so no older save
//   writes that tab back after it;
// - a row that cannot be decoded is never deleted: it is renamed aside under
//   "unreadable:" and logged, and later saves leave it alone.
// Every operation answers with a future that finishes once its work is
// committed (or failed: failures are logged, never thrown to the caller).
#pragma once

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace orvo {

class AppDatabase;

class DraftCartService : public QObject {
    Q_OBJECT
public:
    // Ids of rows set aside begin with this.
    static constexpr const char* kSetAsidePrefix = "unreadable:";

    struct LoadResult {
        QList<QJsonObject> sessions;
        QStringList rowIds;  // the row of each document, in the same order
        // False when the table could not be read: the list is then empty and
        // says nothing about what is stored.
        bool complete = true;
    };

    enum class SaveScope {
        // The table ends up holding exactly the documents given (rows of tabs
        // that are gone are deleted).
        replaceAll,
        // Only the documents given are written; other rows stay (used when the
        // stored drafts could not be read, so nothing unseen is deleted).
        writeOnly,
    };

    // `databasePath` is the business file; the worker opens its own connection.
    explicit DraftCartService(QString databasePath, QObject* parent = nullptr);
    // Finishes the work already handed in, then stops the worker.
    ~DraftCartService() override;

    // Every readable draft in the store's order; unreadable ones set aside.
    [[nodiscard]] QFuture<LoadResult> loadSessionsJson();
    // Keeps the documents with lines or a table and writes them, one
    // transaction for the whole list.
    QFuture<void> saveAllSessions(const QList<QJsonObject>& sessions, SaveScope scope = SaveScope::replaceAll);
    // The draft of a tab that was closed or whose order was completed.
    QFuture<void> removeSession(const QString& id);
    // Renames the row aside, keeping its text, e.g. a draft the till could not
    // rebuild; `reason` is logged.
    QFuture<void> setAside(const QString& id, const QString& reason);
    // Finishes when everything handed in before it is done.
    [[nodiscard]] QFuture<void> whenIdle();

    // Tests: runs on the worker inside each save's transaction, before it
    // commits, so a test can hold a save "in flight".
    void setSaveHookForTesting(std::function<void()> hook);

    // Keeps only the documents a draft is stored for: a non-empty "cart"
    // array or a non-null "selectedTableId".
    [[nodiscard]] static QList<QJsonObject> worthKeeping(const QList<QJsonObject>& sessions);

private:
    struct SavePayload;
    struct Job {
        enum class Kind { save, other } kind = Kind::other;
        std::shared_ptr<SavePayload> save;   // edited under the mutex until the job starts
        std::function<void(AppDatabase*)> run;  // nullptr when the file could not be opened
    };

    void enqueue(Job job);
    void workerLoop();
    void runSave(AppDatabase& db, const SavePayload& payload);

    QString path_;
    QThread* thread_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::function<void()> saveHook_;
};

}  // namespace orvo
