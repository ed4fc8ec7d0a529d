// Test fixture: user B's side of the status tests (a session through a
// loopback proxy, a chat file with its status history trigger, and the status
// services with a hundred times shorter waits). The in-process tests and the
// peer program both use it.
#pragma once

#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/database/tables/users_tables.h"
#include "chat/services/chat_current_user.h"
#include "chat/services/delivery_acknowledgment_service.h"
#include "chat/services/message_status_manager.h"
#include "chat/services/status_retry_queue_service.h"
#include "chat/services/status_rpc.h"
#include "tests/backend/standin_process.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/chat/support/status_history.h"
#include "tests/support/loopback_proxy.h"

#include <QTemporaryDir>
#include <QUrl>

namespace orvo::test {

// The waits of the status services, a hundred times shorter.
inline chat::StatusTimings shortTimings()
{
    // Anything not set below keeps the default that StatusTimings gives it. The services take
    // these values in their constructors, so one call per service is enough and no state is shared
    // between them.
    chat::StatusTimings t;
    t.ackRetryBaseMs = 5;
    t.retryFirstDelayMs = 50;
    t.retryBaseDelayMs = 50;
    // This cap is 120 times the 50 ms base delay above, so a test can let several runs fail before
    // the cap starts to matter.
    t.retryMaxDelayMs = 6000;
    t.retryTimerSlackMs = 1;
    return t;
}

// User B's side: a session through B's own proxy, a chat file and the status services.
struct ReaderDevice {
    // `serverUrl` empty: the client goes straight to `proxyUrl`, a proxy the caller owns.
    ReaderDevice(const QString& serverUrl, const QByteArray& anonKey, const StandinProcess::User& who,
                 const QString& chatFile = {}, const QString& proxyUrl = {})
        : user(who), me(who.id)
    {
        // Exactly one of two routes is taken. A given proxyUrl is used as it stands and `proxy`
        // stays null; otherwise a proxy is started here towards the port of serverUrl, and the
        // device owns it.
        QString url = proxyUrl;
        if (url.isEmpty()) {
            proxy = std::make_unique<LoopbackProxy>(QUrl(serverUrl).port());
            // An early return leaves signedIn false and the session, the database and all the
            // services null. A test therefore has to check signedIn before it touches anything
            // else.
            if (!proxy->start()) return;
            url = proxy->url();
        }
        session = std::make_unique<backend::BackendSession>(backend::BackendConfig{QUrl(url), anonKey}, store, &network);
        // The outer optional says whether the callback has run, the inner one whether it brought
        // an error. A plain optional could not tell "no answer yet" from "signed in without
        // error".
        std::optional<std::optional<backend::BackendError>> answer;
        session->signInWithPassword(user.email, user.password, nullptr, [&](const auto& e) { answer = e; });
        // On a timeout the left side is false and the right side is not evaluated, so an empty
        // `answer` is never dereferenced. signedIn is true only for an answer that came within 15
        // seconds and holds no error.
        signedIn = QTest::qWaitFor([&] { return answer.has_value(); }, 15000) && !answer->has_value();
        rest = std::make_unique<backend::RestClient>(*session);
        rpc = std::make_unique<chat::StatusRpc>(*rest);
        // Without a chatFile the database lives in the device's own temporary folder and goes with
        // it. A given path lets the caller choose the file, for instance to open the same one
        // again with another device.
        database = std::make_unique<chat::ChatDatabase>(chatFile.isEmpty() ? dir.filePath(QStringLiteral("orvo_chat.db"))
                                                                           : chatFile);
        StatusHistory::install(*database);
        // Wraps the real sender so that each batch is counted before it is passed on unchanged.
        // The lambda keeps `this`, so the device must stay where it was built for as long as the
        // services can send.
        auto sender = [this, send = rpc->sender()](const QJsonArray& payloads, const std::optional<QSet<QString>>& groups,
                                                   QObject* context, chat::StatusBatchAnswer done) {
            // One entry per call, in call order: a batch of three followed by a batch of one
            // leaves 3, 1. The size is noted before the request goes out, so failed sends are
            // counted too.
            batchSizes << int(payloads.size());
            send(payloads, groups, context, std::move(done));
        };
        acks = std::make_unique<chat::DeliveryAcknowledgmentService>(*database, me, sender, chat::StatusClock::system(),
                                                                     shortTimings());
        queue = std::make_unique<chat::StatusRetryQueueService>(*database, chat::StatusClock::system(), shortTimings());
        manager = std::make_unique<chat::MessageStatusManager>(*database, *acks, queue.get(), me,
                                                               chat::StatusClock::system(), shortTimings());
        // The manager takes the queue in its constructor, so the queue cannot take the manager in
        // its own. This second step closes the circle and must come after both exist.
        queue->setSharedServices(acks.get(), manager.get());
        database
            ->run([id = user.id](chat::ChatDatabaseBase& db) {
                // Replacing, not plainly inserting, lets a device open a chat file that already
                // holds this user's row. The wait at the end means the current user is in place
                // when the constructor returns.
                auto row = chat::UsersCompanion::insert(id, QStringLiteral("reader"), QStringLiteral("B"),
                                                        QStringLiteral("light"));
                row.isCurrentUser = true;
                db.users().insertOrReplace(row);
            })
            .waitForFinished();
    }
    // The conversation and A's messages as B's device stored them on arrival.
    void storeReceived(const QString& conversation, bool group, const QString& sender, const QStringList& ids)
    {
        // The lambda copies its arguments because the work is handed to the database. The wait at
        // the end makes the call synchronous, so the rows can be read as soon as it returns.
        database
            ->run([=](chat::ChatDatabaseBase& db) {
                db.chats().insert(chat::ChatsCompanion::insert(conversation, group ? QStringLiteral("group")
                                                                                   : QStringLiteral("direct"),
                                                               QStringLiteral("[]"), QStringLiteral("{}"),
                                                               QStringLiteral("[]"), QStringLiteral("{}")));
                int n = 0;
                for (const QString& id : ids) {
                    auto m = chat::MessagesCompanion::insert(id, conversation, sender, QStringLiteral("text"),
                                                             QStringLiteral("delivered"), QStringLiteral("{}"),
                                                             QStringLiteral("[]"), QStringLiteral("[]"));
                    // The counter is raised before it is added, so the first id gets second
                    // 1'700'000'001, the second 1'700'000'002 and so on. The order of `ids` is
                    // thus the order of creation, with no two messages at the same time.
                    m.createdAt = sql::DateTime::fromSecsSinceEpoch(1'700'000'000 + ++n, true);
                    // The same moment for every message, and later than each createdAt as long as
                    // fewer than 500 ids are passed.
                    m.deliveredAt = std::optional(sql::DateTime::fromSecsSinceEpoch(1'700'000'500, true));
                    db.messages().insert(m);
                }
            })
            .waitForFinished();
    }
    int queueSize(const QString& source)
    {
        // result() blocks until the query has run, so the number includes the database work that
        // finished before it.
        return database
            ->run([source](chat::ChatDatabaseBase& db) {
                return int(db.connection()
                               .queryValue("SELECT COUNT(*) FROM status_retry_queue WHERE source = ?", {source})
                               ->integer());
            })
            .result();
    }

    // Counts queue entries, not runs: with retry counts of 0, 1 and 3, asking for 1 gives 2 and
    // asking for 4 gives 0.
    int failedRunsAtLeast(int runs)
    {
        return database
            ->run([runs](chat::ChatDatabaseBase& db) {
                return int(db.connection()
                               .queryValue("SELECT COUNT(*) FROM status_retry_queue WHERE retry_count >= ?", {runs})
                               ->integer());
            })
            .result();
    }

    // Members are destroyed from the bottom up, and that order matters: the manager, the queue and
    // the acknowledgments go before the database, the RPC and REST clients before the session, the
    // session before its network manager and token store, and the database before the temporary
    // folder that may hold its file.
    StandinProcess::User user;
    bool signedIn = false;
    chat::FixedChatCurrentUser me;
    QTemporaryDir dir;
    DeviceStore store;
    QNetworkAccessManager network;
    std::unique_ptr<LoopbackProxy> proxy;
    std::unique_ptr<backend::BackendSession> session;
    std::unique_ptr<backend::RestClient> rest;
    std::unique_ptr<chat::StatusRpc> rpc;
    std::unique_ptr<chat::ChatDatabase> database;
    std::unique_ptr<chat::DeliveryAcknowledgmentService> acks;
    std::unique_ptr<chat::StatusRetryQueueService> queue;
    std::unique_ptr<chat::MessageStatusManager> manager;
    QList<int> batchSizes;
};

}  // namespace orvo::test
