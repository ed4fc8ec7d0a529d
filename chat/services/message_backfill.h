// The backfill: everything the live channel may have missed, one page of at
// most 200 rows a run after a persistent cursor ("<created_at>|<id>", in the
// server's order), then, at once, edits of recent received texts (the page's
// own rows are current) and the statuses of own messages still "sent" or
// "delivered", and at most every 5 minutes a log of stuck group messages.
// The local chats from the server's membership are made beside the page,
// from the run's start; the run answers when they are done too.
// Rows go through the receive path (or the merge, when stored) as one batch:
// one read of which are stored, one decryption pass, one transaction for the
// new rows, their notifications at once and one acknowledgement call once
// they are notified (the cursor stays before them if that store fails). The
// cursor moves row by row and stops before a row that could not be stored,
// which the next run reads again. Until the page's acknowledgements answered,
// "sync_unacknowledged_from_<user id>" holds where the run began, and a
// later run starts there: a stored row the server still holds "sent" (the
// process ended between its store and its call) is acknowledged again.
// A row failing in three runs is logged, recorded in the
// preference "sync_skipped_rows_<user id>" and passed; those rows are tried
// again at most every 10 minutes after a run, and one that failed six more
// times is stored as a message this device could not load. A run without a
// cursor after an earlier login here (a chat file new or lost on this device) has
// the user's own messages restored after it (OwnHistoryRestore). Runs only through the
// sync coordinator. One run at a time: a run asked while one (or its retry of
// skipped rows) goes on starts once that ended, one for all who asked
// meanwhile; two at once shared the receive path's one batch, and the rows the
// later one's opening dropped stayed "in flight" for good, passed by every
// run after. Lives on the message service's thread.
#pragma once

#include "chat/services/backfill_cursor.h"
#include "chat/services/catchup_ports.h"
#include "chat/services/status_clock.h"

#include "backend/client/rest_query.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPromise>

#include <memory>
#include <optional>

namespace orvo::chat {

namespace backfill_detail {
struct Run;
}  // namespace backfill_detail

class ChatDatabase;
class ConversationKinds;
struct Message;
class IncomingMessageHandler;
class MessageStatusManager;
class MessageUpdates;
class OwnHistoryRestore;

class MessageBackfill : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 200;
    static constexpr int kFailuresBeforeSkip = 3;
    static constexpr qint64 kBudgetMs = 36000;
    static constexpr qint64 kDiagnosticsEveryMs = 300000;
    static constexpr qint64 kSkippedRetryEveryMs = 600000;
    static constexpr int kSkippedRetriesBeforeUnreadable = 6;
    // A run still going after this is ended (its stored rows kept) so the next can start.
    static constexpr qint64 kRunGuardMs = 120000;
    static const QString kUnreadableText;
    static QString skippedRowsKey(const QString& userId) { return QStringLiteral("sync_skipped_rows_") + userId; }
    static QString skippedRetriesKey(const QString& userId) { return QStringLiteral("sync_skipped_retries_") + userId; }
    static QString rowFailuresKey(const QString& userId) { return QStringLiteral("sync_row_failures_") + userId; }
    // Where a run began whose stored rows' acknowledgements were not answered yet.
    static QString unacknowledgedFromKey(const QString& userId) { return QStringLiteral("sync_unacknowledged_from_") + userId; }

    struct Parts {
        ChatDatabase& database;
        MessageStatusManager& statuses;
        IncomingMessageHandler& handler;
        MessageUpdates& updates;
        ConversationKinds* kinds = nullptr;
        QString userId;
        CatchupPorts ports;
        StatusClock* clock = nullptr;  // none: the system clock
    };
    explicit MessageBackfill(Parts parts, QObject* parent = nullptr);
    ~MessageBackfill() override;

    // Through the process's sync coordinator.
    [[nodiscard]] QFuture<bool> requestSync();
    // One run; true when it went through.
    [[nodiscard]] QFuture<bool> syncMessages();
    [[nodiscard]] QFuture<void> _syncLocalChatsFromRemoteMembership();
    // Never fails; answers when done (or skipped).
    [[nodiscard]] QFuture<void> _logGroupDeliveryDiagnostics(const QString& userId);
    // The rows passed after three failed runs, read again and stored (at
    // most every 10 minutes unless `force`). Never fails.
    [[nodiscard]] QFuture<void> retrySkippedRows(bool force = false);
    // The user's backfill progress forgotten (at sign-out, with the chat
    // file's rows): the next sign-in reads again from the first login.
    static void forgetProgress(const QString& userId);
    // This process's chat session for `userId` started at `atMs`: its
    // user's first run ever syncs from then, not from its own start. A
    // message sent between the sign-in and that run, before the channel was
    // live, was otherwise fetched by nobody. Taken by the next run.
    static void noteSessionStart(const QString& userId, qint64 atMs);
    // The rows after a cursor in the server's (created_at, id) order.
    [[nodiscard]] static backend::RestFilter rowsAfter(const BackfillCursor& cursor);

private:
    using Run = backfill_detail::Run;
    using RunPtr = std::shared_ptr<Run>;
    // A page row with the fields its steps use, read from the JSON once.
    struct PageRow {
        QJsonObject json;
        QString id;
        QString createdAt;
        QString conversationId;
    };

    void readPage(const RunPtr& run);
    void nextRow(const RunPtr& run);
    void stepRow(const RunPtr& run);
    void handleRow(const RunPtr& run, const PageRow& row);
    // The local status to acknowledge again when the server never heard it.
    [[nodiscard]] std::optional<QString> lostAcknowledgement(const QJsonObject& row, const Message& local) const;
    void ingest(const RunPtr& run, const PageRow& row);
    void rowFailed(const RunPtr& run, const QString& id, const QString& warning);
    void moveCursor(const RunPtr& run, const QString& createdAt, const QString& id);
    void endPage(const RunPtr& run);
    void startCatchups(const RunPtr& run);
    void saveCursor(const RunPtr& run);
    void tailDone(const RunPtr& run);
    void editCatchup(const RunPtr& run);
    void editSlices(const RunPtr& run, const QStringList& ids);
    void editRows(const RunPtr& run, const std::shared_ptr<QJsonArray>& rows, int index, int applied);
    void statusChunks(const RunPtr& run, const std::shared_ptr<QList<backend::RestQuery>>& chunks,
                      const std::shared_ptr<QJsonArray>& rows, const QHash<QString, QString>& local);
    void statusCatchup(const RunPtr& run);
    void applyStatuses(const RunPtr& run, QJsonArray rows, QHash<QString, QString> local, int index);
    void complete(const RunPtr& run);
    // The run's end once its answer is out: acknowledgements, diagnostics, skipped rows.
    void afterAnswer(const RunPtr& run);
    void failRun(const RunPtr& run, const QString& error);
    [[nodiscard]] StatusClock& clock() const;
    void retryRows(const std::shared_ptr<QJsonArray>& rows, int index, const std::shared_ptr<QPromise<void>>& promise);
    void skippedRowFailed(const QJsonObject& row, const QString& id, const std::function<void()>& next);
    void forgetSkipped(const QString& id);
    [[nodiscard]] QFuture<bool> startRun();
    // The run (and its retry of skipped rows) is over: a run asked meanwhile starts.
    void runEnded();

    Parts parts_;
    std::optional<qint64> _lastDeliveryDiagnosticsAt;
    std::optional<qint64> lastSkippedRetryAt_;
    bool unacknowledgedChecked_ = false;
    int unansweredPages_ = 0;  // stored pages whose acknowledgements did not answer yet
    bool running_ = false;
    std::shared_ptr<QPromise<bool>> queued_;  // the run asked while one went on
    std::unique_ptr<StatusTimer> guard_;      // ends a run that never answers
    std::unique_ptr<OwnHistoryRestore> ownHistory_;
};

}  // namespace orvo::chat
