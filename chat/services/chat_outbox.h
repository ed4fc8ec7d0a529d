// Sends again, by itself, every own message left "sending": a send deferred
// while the backend was out of reach, one cut off by a crash or a kill. It
// runs at start (after the pending queue was recovered), whenever the
// backend is reachable again, and after a backoff while anything is left.
// Each conversation goes oldest first and stops at the first message that
// still cannot go, so the peer sees them in the order they were written; one
// resend of an id at a time. A row the server already holds ends in the
// duplicate-key path of the sender. A new message waits until the older ones
// of its conversation went. Lives on the sender's thread.
#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

namespace orvo::chat {

class ChatDatabase;
class ChatDatabaseBase;
class MediaMessageSender;
class MessageSender;
struct Message;

class ChatOutbox : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstBackoffMs = 15000;
    static constexpr int kMaxBackoffMs = 120000;

    ChatOutbox(MessageSender& sender, ChatDatabase& database, QString userId, QObject* parent = nullptr);

    // One pass over the messages left "sending"; completes when it ended.
    QFuture<void> resendPending();
    // Starts a pass now and after every return of the backend.
    void start();
    // The first wait before a pass after a send the backend did not take (tests shorten it).
    void setFirstBackoffMs(int ms) { firstBackoffMs_ = backoffMs_ = ms; }
    [[nodiscard]] bool isResending(const QString& messageId) const { return inFlight_.contains(messageId); }
    [[nodiscard]] int passes() const { return passes_; }
    // The messages of the conversation written before `messageId` that still
    // wait "sending", sent oldest first; true when none is left waiting.
    [[nodiscard]] QFuture<bool> sendOlderFirst(const QString& conversationId, const QString& messageId);
    // The same in two halves: the rows, read on the database's worker (inside
    // the task that stored the new one), then sent from this thread.
    [[nodiscard]] static std::vector<Message> olderWaiting(ChatDatabaseBase& db, const QString& me, bool withMedia,
                                                           const QString& conversationId, const QString& messageId);
    [[nodiscard]] QFuture<bool> sendOlderFirst(const std::vector<Message>& older);
    // Media left "sending" goes through `media` too; it must outlive the outbox.
    void setMediaSender(MediaMessageSender* media)
    {
        media_ = media;
        installOlderFirst();
    }

signals:
    // A pass ended; `left` messages are still "sending".
    void passFinished(int left);

private:
    struct Pass;
    void installOlderFirst();
    void resendNext(const std::shared_ptr<Pass>& pass, const QString& conversationId);
    void conversationDone(const std::shared_ptr<Pass>& pass);
    void armBackoff(int left);
    [[nodiscard]] bool isSending(const QString& messageId) const;
    [[nodiscard]] QFuture<bool> resend(const Message& row);
    void sendNotOnTheirWay(const std::vector<Message>& older, const std::shared_ptr<QPromise<bool>>& promise);
    // Those of `ids` still waiting, oldest first.
    [[nodiscard]] static std::vector<Message> stillWaiting(ChatDatabaseBase& db, const QString& me, bool withMedia,
                                                           const QStringList& ids);
    void sendInTurn(const std::shared_ptr<std::vector<Message>>& waiting, const std::shared_ptr<QPromise<bool>>& promise);

    MessageSender& sender_;
    MediaMessageSender* media_ = nullptr;
    ChatDatabase& database_;
    QString userId_;
    QSet<QString> inFlight_;
    QTimer backoff_;
    int firstBackoffMs_ = kFirstBackoffMs;
    int backoffMs_ = kFirstBackoffMs;
    int passes_ = 0;
    bool started_ = false;
    bool running_ = false;
    bool again_ = false;
};

}  // namespace orvo::chat
