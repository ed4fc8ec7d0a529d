// The chat module's own SQLite database. Every statement runs on one worker
// thread of its own, over a connection that only that thread uses; callers get
// a QFuture and continue on their own thread. Each thread that needs the chat
// database (the session, the transfer worker) makes its own instance; they share
// the file, not their watchers. Owned by the signed-in session.
#pragma once

#include "chat/database/chat_schema_steps.h"
#include "chat/database/tables/chat_database_base.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <exception>
#include <functional>
#include <map>
#include <utility>
#include <memory>
#include <type_traits>

namespace orvo::chat {

// A running live query; destroying it (or calling stop) ends the watch.
class ChatWatch {
public:
    ChatWatch() = default;
    explicit ChatWatch(std::function<void()> stop) : stop_(std::move(stop)) {}
    ChatWatch(ChatWatch&& other) noexcept : stop_(std::exchange(other.stop_, {})) {}
    ChatWatch& operator=(ChatWatch&& other) noexcept
    {
        if (this != &other) {
            stop();
            stop_ = std::exchange(other.stop_, {});
        }
        return *this;
    }
    ~ChatWatch() { stop(); }
    void stop()
    {
        if (stop_) std::exchange(stop_, {})();
    }

private:
    std::function<void()> stop_;
};

class ChatDatabase {
public:
    static constexpr int schemaVersion = ChatSchemaSteps::schemaVersion;

    // The file is opened, created or upgraded at the first statement; its folder
    // is made then when missing.
    explicit ChatDatabase(QString filePath);
    ~ChatDatabase();
    ChatDatabase(const ChatDatabase&) = delete;
    ChatDatabase& operator=(const ChatDatabase&) = delete;

    [[nodiscard]] const QString& filePath() const { return filePath_; }

    // "orvo_chat.db" in a folder of its own per backend user inside the folder
    // the program gives the chat, so one user's messages never show to the next
    // one, also after a crash skipped the wipe at sign-out. Throws
    // std::invalid_argument unless `userId` is a UUID.
    [[nodiscard]] static QString filePathFor(const QString& chatFolder, const QString& userId);

    // Runs `work` on the database's worker; the future holds its result or its
    // exception. A failed opening is final: every later call fails with its error.
    template <typename Work>
    [[nodiscard]] auto run(Work work) -> QFuture<std::invoke_result_t<Work, ChatDatabaseBase&>>
    {
        using Result = std::invoke_result_t<Work, ChatDatabaseBase&>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        post([this, promise, work = std::move(work)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>) {
                    work(openedDatabase());
                } else {
                    promise->addResult(work(openedDatabase()));
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // A live query: runs `query` on the worker now and again after every
    // announced change of one of `tables`, and hands each result to `onResult`
    // on the thread of `context` (dropped once the context is gone).
    template <typename Query, typename Receiver>
    [[nodiscard]] ChatWatch watch(QSet<QString> tables, Query query, QObject* context, Receiver onResult)
    {
        // A result for a context of the program's main thread goes through the
        // application object, and the context is checked there, on its own
        // thread: posted to the context itself from the worker, a result could
        // reach it while it was being destroyed.
        QObject* target = context;
        if (QCoreApplication* app = QCoreApplication::instance(); app && context->thread() == app->thread()) target = app;
        auto rerun = [this, query = std::move(query), context = QPointer<QObject>(context), target,
                      onResult = std::move(onResult)]() {
            if (!context) return;
            auto result = query(openedDatabase());
            QMetaObject::invokeMethod(
                target,
                [context, onResult, result = std::move(result)]() {
                    if (context) onResult(result);
                },
                Qt::QueuedConnection);
        };
        return addWatcher(std::move(tables), std::move(rerun));
    }

    // Closes the file after every queued task, for good: later statements
    // fail and nothing opens it again (the file may be sealed away, or
    // belong to the next opening of the same folder).
    [[nodiscard]] QFuture<void> close();

    // Empties the message, chat, user, key and queue tables in one transaction.
    [[nodiscard]] QFuture<void> clearAllData();
    // Re-runs every watcher of messages or chats (after writes made elsewhere).
    void notifyTablesChanged();

private:
    struct Watcher {
        QSet<QString> tables;
        std::function<void()> rerun;
    };
    ChatWatch addWatcher(QSet<QString> tables, std::function<void()> rerun);
    void onTablesChanged(const QSet<QString>& tables);
    // Runs a watcher's query and logs instead of throwing.
    static void runWatcher(const Watcher& watcher);

    // Queues `task` on the worker thread, behind every earlier one.
    void post(std::function<void()> task);
    ChatDatabaseBase& openedDatabase();
    static void clearTables(ChatDatabaseBase& db);

    QString filePath_;
    QThread thread_;
    QObject* context_;  // lives on thread_; tasks are queued to it
    std::unique_ptr<ChatDatabaseBase> db_;
    std::exception_ptr openingFailure_;
    // Worker-side state of the live queries.
    std::map<int, Watcher> watchers_;
    int nextWatcherId_ = 0;
    sql::ChangeSubscription changes_;
    std::shared_ptr<ChatDatabase*> self_ = std::make_shared<ChatDatabase*>(this);
};

}  // namespace orvo::chat
