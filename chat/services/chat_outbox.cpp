/*
 * Two paths resend waiting rows; both read them on the database's worker, continue on this
 * object's thread and go out through resend(). A pass, begun by resendPending(), groups the rows
 * by conversation and runs the conversations side by side, each one's rows in sequence, until
 * conversationDone() closes it. The older-first path serves one new message: MessageSender holds
 * the hooks made in installOlderFirst(), and sendInTurn() works through the list. Both share
 * inFlight_, which keeps them from resending the same id at once, and one backoff timer, which
 * starts the next pass while something is left.
 */
#include "chat/services/chat_outbox.h"

#include "chat/database/chat_database.h"
#include "chat/services/media_message_sender.h"
#include "chat/services/message_sender.h"
#include "chat/services/network_health.h"
#include "chat/services/status_continuation.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPromise>

#include <map>
#include <memory>

namespace orvo::chat {

namespace {

// Message types whose body is text; media waits for its own sender.
constexpr const char* kWaitingRows = "WHERE \"sender_id\" = ? AND \"status\" = 'sending' AND \"type\" IN ('text', 'gif') "
                                     "AND \"is_deleted\" = 0";
// With the media sender: media whose upload never started or broke off too
// (one uploading, paused or completed is the upload manager's).
constexpr const char* kWaitingRowsWithMedia =
    "WHERE \"sender_id\" = ? AND \"status\" = 'sending' AND \"is_deleted\" = 0 AND (\"type\" IN ('text', 'gif') OR "
    "(\"type\" IN ('image', 'sticker', 'video', 'voice', 'document') AND (\"upload_status\" IS NULL OR "
    "\"upload_status\" IN ('pending', 'failed'))))";

// The kinds must match the media types in kWaitingRowsWithMedia: one selected there but missing
// here would go out through the text sender in resend().
bool isMedia(const QString& type)
{
    static const QStringList kinds{QStringLiteral("image"), QStringLiteral("sticker"), QStringLiteral("video"),
                                   QStringLiteral("voice"), QStringLiteral("document")};
    return kinds.contains(type);
}

// The stored row is all a resend has to work from. Reply and forward fields go along, so the
// message arrives as it was written; null content becomes an empty string.
TextSendRequest requestFor(const Message& row)
{
    TextSendRequest request;
    request.content = row.content.value_or(QString());
    request.conversationId = row.conversationId;
    request.messageType = row.type;
    // Keeping the id lets a message the server already holds meet its own key there instead of
    // appearing a second time.
    request.providedMessageId = row.id;
    request.replyToMessageId = row.replyToMessageId;
    request.replyPreviewContent = row.replyPreview;
    request.replyMediaPath = row.replyMediaPath;
    request.replyMessageType = row.replyMessageType;
    request.isForwarded = row.isForwarded;
    request.forwardedFrom = row.forwardedFrom;
    request.forwardCount = row.forwardCount;
    return request;
}

}  // namespace

// State of one pass, kept alive by the shared pointers in its continuations. A conversation's
// queue is emptied but its map entry stays, because resendPending() walks the map while
// resendNext() may already be draining it.
struct ChatOutbox::Pass {
    // Per conversation, oldest first.
    std::map<QString, std::vector<Message>> waiting;
    // Conversations not yet done; the pass ends when this falls to 0.
    int running = 0;
    // Messages still "sending" after the pass: the one that stopped a conversation and those
    // behind it.
    int left = 0;
    QPromise<void> promise;
};

ChatOutbox::ChatOutbox(MessageSender& sender, ChatDatabase& database, QString userId, QObject* parent)
    : QObject(parent), sender_(sender), database_(database), userId_(std::move(userId))
{
    backoff_.setSingleShot(true);
    connect(&backoff_, &QTimer::timeout, this, [this] { (void)resendPending(); });
    // A first send the backend did not take stays "sending". The host may
    // never be seen as unreachable (a refused connection, a restarted
    // server), so no return of it would start a pass: the backoff does.
    connect(&sender_, &MessageSender::sendFinished, this, [this](const QString& messageId, bool onServer) {
        // Ids in inFlight_ are the outbox's own resends, whose continuations see to the backoff,
        // and a running pass arms it at its end. An active timer is left alone, or each further
        // failure would put the next pass off and double the wait again.
        if (!onServer && !inFlight_.contains(messageId) && !running_ && !backoff_.isActive()) armBackoff(1);
    });
    installOlderFirst();
}

// setMediaSender() calls this again, because the read hook fixes whether media counts at the
// moment it is installed.
void ChatOutbox::installOlderFirst()
{
    // The sender may outlive this outbox: without it nothing waits.
    MessageSender::OlderFirst olderFirst;
    // Captures copies and not `this`: the hook runs on the database's worker, where the outbox's
    // members must not be touched.
    olderFirst.read = [me = userId_, withMedia = media_ != nullptr](ChatDatabaseBase& db, const QString& conversationId,
                                                                   const QString& messageId) {
        return olderWaiting(db, me, withMedia, conversationId, messageId);
    };
    olderFirst.send = [outbox = QPointer<ChatOutbox>(this)](const std::vector<Message>& older) {
        return outbox ? outbox->sendOlderFirst(older) : QtFuture::makeReadyFuture(true);
    };
    sender_.setOlderFirst(std::move(olderFirst));
}

// Rows with the same timestamp count as older too; only the message itself is left out. With A at
// 100 and B and C at 200, asking for B gives A and C. For an id without a row the subselect is
// NULL, so the list is empty.
std::vector<Message> ChatOutbox::olderWaiting(ChatDatabaseBase& db, const QString& me, bool withMedia,
                                              const QString& conversationId, const QString& messageId)
{
    return db.messages().select(
        QLatin1String(withMedia ? kWaitingRowsWithMedia : kWaitingRows) +
            QLatin1String(" AND \"conversation_id\" = ? AND \"id\" <> ? AND \"created_at\" <= (SELECT \"created_at\" "
                          "FROM \"messages\" WHERE \"id\" = ?) ORDER BY \"created_at\", \"sequence_number\""),
        {sql::SqlValue(me), sql::SqlValue(conversationId), sql::SqlValue(messageId), sql::SqlValue(messageId)});
}

QFuture<bool> ChatOutbox::sendOlderFirst(const QString& conversationId, const QString& messageId)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> done = promise->future();
    QFuture<std::vector<Message>> rows =
        database_.run([me = userId_, withMedia = media_ != nullptr, conversationId, messageId](ChatDatabaseBase& db) {
            return olderWaiting(db, me, withMedia, conversationId, messageId);
        });
    whenDone(rows, this, [this, promise](QFuture<std::vector<Message>> read) {
        std::vector<Message> older;
        try {
            older = read.result();
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("OUTBOX: pending messages unreadable: ") + QString::fromUtf8(error.what()));
        }
        sendNotOnTheirWay(older, promise);
    });
    return done;
}

QFuture<bool> ChatOutbox::sendOlderFirst(const std::vector<Message>& older)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> done = promise->future();
    sendNotOnTheirWay(older, promise);
    return done;
}

// The ids travel as one JSON array in one bound parameter, so the statement stays the same for any
// number of them. The order comes from the query, not from `ids`.
std::vector<Message> ChatOutbox::stillWaiting(ChatDatabaseBase& db, const QString& me, bool withMedia, const QStringList& ids)
{
    const QByteArray list = QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact);
    return db.messages().select(
        QLatin1String(withMedia ? kWaitingRowsWithMedia : kWaitingRows) +
            QLatin1String(" AND \"id\" IN (SELECT value FROM json_each(?)) ORDER BY \"created_at\", \"sequence_number\""),
        {sql::SqlValue(me), sql::SqlValue(QString::fromUtf8(list))});
}

void ChatOutbox::sendNotOnTheirWay(const std::vector<Message>& older, const std::shared_ptr<QPromise<bool>>& promise)
{
    // Those already on their way keep their own turn.
    const auto notOnTheirWay = [this](const std::vector<Message>& rows) {
        auto waiting = std::make_shared<std::vector<Message>>();
        for (const Message& row : rows)
            if (!inFlight_.contains(row.id) && !isSending(row.id)) waiting->push_back(row);
        return waiting;
    };
    const std::shared_ptr<std::vector<Message>> candidates = notOnTheirWay(older);
    // With nothing to resend, sendInTurn() answers true at once and the second read is spared.
    if (candidates->empty()) return sendInTurn(candidates, promise);
    // The rows were read a moment ago: a send that ended since then wrote its
    // status before the sender let it go, so they are read again and only
    // those still "sending" go (sent twice, each would cost a duplicate insert
    // and a probe, and the new text would wait for both).
    QStringList ids;
    for (const Message& row : *candidates) ids << row.id;
    QFuture<std::vector<Message>> rows = database_.run([me = userId_, withMedia = media_ != nullptr, ids](ChatDatabaseBase& db) {
        return stillWaiting(db, me, withMedia, ids);
    });
    whenDone(rows, this, [this, promise, candidates, notOnTheirWay](QFuture<std::vector<Message>> read) {
        try {
            // Another send may have begun during the read, so the rows are checked once more
            // against those on their way.
            return sendInTurn(notOnTheirWay(read.result()), promise);
        } catch (const std::exception& error) {
            // Unreadable now: those read before go, so the order holds.
            Logger::warning(QStringLiteral("OUTBOX: pending messages unreadable: ") + QString::fromUtf8(error.what()));
        }
        sendInTurn(candidates, promise);
    });
}

// Sends the front row and calls itself from the continuation, so one row of the list is under way
// at a time. The promise gets true when the list is empty and false at the first row not taken.
// With A, B, C and B refused, A goes, C is not tried and the answer is false.
void ChatOutbox::sendInTurn(const std::shared_ptr<std::vector<Message>>& waiting,
                            const std::shared_ptr<QPromise<bool>>& promise)
{
    if (waiting->empty()) {
        promise->addResult(true);
        return promise->finish();
    }
    const Message row = waiting->front();
    waiting->erase(waiting->begin());
    // Marked before the send begins, so a pass that reaches this row meanwhile stops its
    // conversation there instead of sending it twice.
    inFlight_.insert(row.id);
    Logger::info(QStringLiteral("OUTBOX: sending older ") + row.id + QStringLiteral(" first"));
    whenDone(resend(row), this, [this, waiting, promise, id = row.id](QFuture<bool> sent) {
        inFlight_.remove(id);
        bool onServer = false;
        try {
            onServer = sent.result();
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("OUTBOX: resend of %1 failed: %2").arg(id, QString::fromUtf8(error.what())));
        }
        if (onServer) return sendInTurn(waiting, promise);
        // With A, B, C and B refused, one row is left in the list, which gives 3. armBackoff()
        // only asks whether the count is 0.
        if (!running_ && !backoff_.isActive()) armBackoff(int(waiting->size()) + 2);  // these, the failed one, the new one
        promise->addResult(false);
        promise->finish();
    });
}

void ChatOutbox::start()
{
    // A repeated call only asks for another pass; connecting again would run the handler below
    // twice at each return of the backend.
    if (started_) return (void)resendPending();
    started_ = true;
    connect(&NetworkHealth::instance(), &NetworkHealth::reachableChanged, this, [this](bool reachable) {
        if (!reachable) return;
        // A wait that had grown to 120000 ms, say, starts from the first one again if this pass
        // leaves something.
        backoffMs_ = firstBackoffMs_;
        (void)resendPending();
    });
    (void)resendPending();
}

QFuture<void> ChatOutbox::resendPending()
{
    auto pass = std::make_shared<Pass>();
    pass->promise.start();
    QFuture<void> done = pass->promise.future();
    if (running_) {
        // The pass under way is followed by one more.
        again_ = true;
        // This caller's future finishes at once and does not stand for the pass that follows.
        // Several calls during one pass lead to one further pass, as again_ is only a flag.
        pass->promise.finish();
        return done;
    }
    running_ = true;
    ++passes_;
    const QString me = userId_;
    const QLatin1String waitingRows(media_ ? kWaitingRowsWithMedia : kWaitingRows);
    QFuture<std::vector<Message>> rows = database_.run([me, waitingRows](ChatDatabaseBase& db) {
        return db.messages().select(waitingRows + QLatin1String(" ORDER BY \"created_at\", \"sequence_number\""),
                                    {sql::SqlValue(me)});
    });
    whenDone(rows, this, [this, pass](QFuture<std::vector<Message>> read) {
        try {
            for (const Message& row : read.result()) pass->waiting[row.conversationId].push_back(row);
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("OUTBOX: pending messages unreadable: ") + QString::fromUtf8(error.what()));
        }
        // `running` is still 0 here, so this single call ends the pass.
        if (pass->waiting.empty()) return conversationDone(pass);
        Logger::info(QStringLiteral("OUTBOX: resending in %1 conversations").arg(pass->waiting.size()));
        // Set in full before the loop: a conversation may be done within its resendNext() call,
        // and a count raised step by step could reach 0 with others still to start.
        pass->running = int(pass->waiting.size());
        for (const auto& entry : pass->waiting) resendNext(pass, entry.first);
    });
    return done;
}

void ChatOutbox::resendNext(const std::shared_ptr<Pass>& pass, const QString& conversationId)
{
    std::vector<Message>& queue = pass->waiting[conversationId];
    if (queue.empty()) return conversationDone(pass);
    // A copy, because erase() destroys the front element.
    const Message row = queue.front();
    queue.erase(queue.begin());
    if (inFlight_.contains(row.id) || isSending(row.id)) {
        // Its first send is still under way; the next pass looks again.
        pass->left += int(queue.size()) + 1;
        queue.clear();
        return conversationDone(pass);
    }
    inFlight_.insert(row.id);
    Logger::info(QStringLiteral("OUTBOX: resending ") + row.id);
    whenDone(resend(row), this, [this, pass, conversationId, id = row.id](QFuture<bool> sent) {
        inFlight_.remove(id);
        bool onServer = false;
        try {
            onServer = sent.result();
        } catch (const std::exception& error) {
            Logger::warning(QStringLiteral("OUTBOX: resend of %1 failed: %2").arg(id, QString::fromUtf8(error.what())));
        }
        if (onServer) return resendNext(pass, conversationId);
        // The later ones wait behind it, so the order holds.
        std::vector<Message>& queue = pass->waiting[conversationId];
        // The refused row has already left the queue, hence the 1: of five waiting with the second
        // refused, three remain and 4 are counted.
        pass->left += int(queue.size()) + 1;
        queue.clear();
        conversationDone(pass);
    });
}

bool ChatOutbox::isSending(const QString& messageId) const
{
    return sender_.isSending(messageId) || (media_ && media_->isSending(messageId));
}

QFuture<bool> ChatOutbox::resend(const Message& row)
{
    // A gif is not media here and goes through the text sender.
    if (media_ && isMedia(row.type)) return media_->resend(row);
    return sender_.sendMessage(requestFor(row));
}

// Called once for each conversation. With three, the first two calls bring the count to 2 and 1
// and return; the third reaches 0 and ends the pass.
void ChatOutbox::conversationDone(const std::shared_ptr<Pass>& pass)
{
    if (pass->running > 0 && --pass->running > 0) return;
    // Cleared before the promise and the signal, so a receiver that calls resendPending() starts a
    // pass instead of only setting again_.
    running_ = false;
    const int left = pass->left;
    pass->promise.finish();
    emit passFinished(left);
    // A pass asked for meanwhile begins without a wait and settles the backoff at its own end.
    if (std::exchange(again_, false)) {
        (void)resendPending();
        return;
    }
    armBackoff(left);
}

// Each call waits the current time and stores the doubled one for the next: 15000, 30000, 60000,
// then 120000 ms from there on. Nothing left resets the row and cancels the timer.
void ChatOutbox::armBackoff(int left)
{
    if (left == 0) {
        backoffMs_ = firstBackoffMs_;
        backoff_.stop();
        return;
    }
    backoff_.start(backoffMs_);
    backoffMs_ = std::min(backoffMs_ * 2, kMaxBackoffMs);
}

}  // namespace orvo::chat
