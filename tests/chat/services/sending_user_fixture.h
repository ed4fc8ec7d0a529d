// Test fixture: a sending user's program on the backend stand-in (session,
// chat file, data service, keys, sender and outbox) behind a network that can
// be cut, lose the answers of message inserts or have them refused.
#pragma once

#include "chat/database/message_queries.h"
#include "chat/services/chat_outbox.h"
#include "chat/services/database_service.h"
#include "chat/services/group_key_service.h"
#include "chat/services/message_sender.h"
#include "chat/services/pending_message_queue.h"
#include "tests/chat/services/encryption_test_device.h"

#include <QBuffer>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace orvo::test {
namespace sender_standin {

template <class T>
T settled(QFuture<T> future)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 90000));
    if constexpr (std::is_void_v<T>) future.waitForFinished();
    else return future.result();
}

// While `down`, every request is refused as by a host that is gone. The next
// `loseInserts` message inserts reach the server, but their answers are lost:
// the client waits on a silent socket that is closed once the server answered.
class LosingNetwork : public QNetworkAccessManager {
public:
    bool down = false;
    int loseInserts = 0;
    int refuseInserts = 0;  // sent to a table the server does not have
    int inserts = 0;

    LosingNetwork() { silent_.listen(QHostAddress::LocalHost); }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        const QByteArray verb = op == CustomOperation ? request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray()
                                : op == PostOperation ? QByteArray("POST")
                                                      : QByteArray();
        const bool insert = verb == "POST" && request.url().path() == QLatin1String("/rest/v1/messages");
        if (insert) ++inserts;
        if (down) return redirected(op, request, data, 1);
        if (insert && refuseInserts > 0) {
            --refuseInserts;
            QNetworkRequest refused(request);
            QUrl url = request.url();
            url.setPath(url.path() + QLatin1String("_refused"));
            refused.setUrl(url);
            return QNetworkAccessManager::createRequest(op, refused, data);
        }
        if (!insert || loseInserts <= 0) return QNetworkAccessManager::createRequest(op, request, data);
        --loseInserts;
        const QByteArray body = data ? data->readAll() : QByteArray();
        QNetworkReply* real = inner_.sendCustomRequest(request, verb, body);
        QObject::connect(real, &QNetworkReply::finished, this, [this, real] {
            real->deleteLater();
            while (QTcpSocket* waiting = silent_.nextPendingConnection()) held_.append(waiting);
            for (QTcpSocket* socket : std::exchange(held_, {})) socket->abort();
        });
        auto* copy = new QBuffer(this);
        copy->setData(body);
        copy->open(QIODevice::ReadOnly);
        return redirected(op, request, copy, silent_.serverPort());
    }

private:
    QNetworkReply* redirected(Operation op, const QNetworkRequest& request, QIODevice* data, quint16 port)
    {
        QNetworkRequest moved(request);
        QUrl url = request.url();
        url.setPort(port);
        moved.setUrl(url);
        return QNetworkAccessManager::createRequest(op, moved, data);
    }
    QNetworkAccessManager inner_;
    QTcpServer silent_;
    QList<QTcpSocket*> held_;
};

// One user's program: session, own chat file, data service, keys and sender.
struct SendingUser {
    // `address`: the backend's address as this user reaches it (another user's proxy); none: the server's.
    SendingUser(StandinProcess& server, const StandinProcess::User& who, const QString& address = {}) : user(who)
    {
        session = std::make_unique<backend::BackendSession>(
            backend::BackendConfig{QUrl(address.isEmpty() ? server.url() : address), server.anonKey()}, sessionStore, &network);
        rest = std::make_unique<backend::RestClient>(*session);
        queries = std::make_unique<backend::SupabaseQueryService>(*session);
        queries->setRetryDelays(1, 1);
        queries->setLogSink([](auto, const QString&) {});
        // The wrapper's open circuit lasts until the test moves this clock on.
        queries->setClock([this] { return QDateTime::currentMSecsSinceEpoch() + clockShiftMs; });
        std::optional<std::optional<backend::BackendError>> signedIn;
        session->signInWithPassword(user.email, user.password, nullptr, [&](const auto& e) { signedIn = e; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return signedIn.has_value(); }, 15000));
        preferences = std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        restart();
    }
    // The program started again over the same chat file, preferences and keys.
    void restart()
    {
        sender.reset();
        outbox.reset();
        data.reset();
        database = std::make_unique<chat::ChatDatabase>(dir.filePath(QStringLiteral("orvo_chat.db")));
        data = std::make_unique<chat::DatabaseService>(*database, [] { return std::nullopt; }, preferences.get());
        data->attachBackend(*session, *rest);
        encryption = std::make_unique<chat::EncryptionService>(*queries, *rest, &keys, chat::ChatKeyNames(user.id));
        groupKeys = std::make_unique<chat::GroupKeyService>(*encryption, *queries, *rest, &keys,
                                                            QStringLiteral("test-salt-18-chars"), chat::ChatKeyNames(user.id));
        queue = std::make_unique<chat::PendingMessageQueue>(*database, *preferences);
        chat::MessageSenderParts parts;
        parts.data = data.get();
        parts.encryption = encryption.get();
        parts.groupKeys = groupKeys.get();
        parts.rest = rest.get();
        parts.queries = queries.get();
        parts.pendingQueue = queue.get();
        parts.userId = user.id;
        parts.insertTimeoutMs = 5000;
        parts.probeTimeoutMs = 3000;
        sender = std::make_unique<chat::MessageSender>(parts);
        outbox = std::make_unique<chat::ChatOutbox>(*sender, *database, user.id);
    }
    bool generateKeys()
    {
        const auto done = await<bool>([&](QObject* c, auto d) { encryption->generateUserKeys(user.id, c, d); });
        return done.ok();
    }
    bool send(const QString& text, const QString& conversation, chat::TextSendRequest request = {})
    {
        request.content = text;
        request.conversationId = conversation;
        return settled(sender->sendMessage(request));
    }
    std::optional<chat::Message> local(const QString& id)
    {
        return settled(chat::MessageQueries(*database).getMessageById(id));
    }
    std::vector<chat::Message> localMessages(const QString& chatId)
    {
        return settled(chat::MessageQueries(*database).getMessagesForChat(chatId, 100));
    }
    // Runs `sql` on the chat file (a trigger refusing writes).
    void exec(const QString& sql)
    {
        settled(database->run([sql](chat::ChatDatabaseBase& db) {
            db.connection().exec(sql.toStdString());
            return true;
        }));
    }

    StandinProcess::User user;
    qint64 clockShiftMs = 0;
    DeviceStore sessionStore;
    DeviceStore keys;
    LosingNetwork network;
    QTemporaryDir dir;
    std::unique_ptr<QSettings> preferences;
    std::unique_ptr<backend::BackendSession> session;
    std::unique_ptr<backend::RestClient> rest;
    std::unique_ptr<backend::SupabaseQueryService> queries;
    std::unique_ptr<chat::ChatDatabase> database;
    std::unique_ptr<chat::DatabaseService> data;
    std::unique_ptr<chat::EncryptionService> encryption;
    std::unique_ptr<chat::GroupKeyService> groupKeys;
    std::unique_ptr<chat::PendingMessageQueue> queue;
    std::unique_ptr<chat::MessageSender> sender;
    std::unique_ptr<chat::ChatOutbox> outbox;
};

}  // namespace sender_standin
}  // namespace orvo::test
