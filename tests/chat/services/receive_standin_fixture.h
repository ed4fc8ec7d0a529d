// Test fixture: user B's whole chat (facade, session, message service with the
// receive path) on the backend stand-in behind B's own loopback proxy, and
// users A and C as sending devices with their own keys, inserting rows into
// `messages` as their clients do. Notifications, downloads and avatars are
// recorded by fakes on B's side (downloads can be made real).
#pragma once

#include "backend/client/backend_session.h"
#include "chat/database/chat_database.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/services/active_chat_manager.h"
#include "chat/services/chat_session.h"
#include "chat/services/group_key_service.h"
#include "chat/services/incoming_message_handler.h"
#include "chat/services/message_catchup.h"
#include "chat/services/message_service.h"
#include "chat/services/orvo_chat.h"
#include "chat/services/orvo_messaging_service.h"
#include "chat/transfer/transfer_callbacks.h"
#include "chat/utils/diagnostic_log_buffer.h"
#include "tests/backend/standin_suite.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/support/loopback_proxy.h"
#include "tests/support/temp_preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QTemporaryDir>
#include <QUuid>

namespace orvo::test {

inline QString receiveId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// What B's receive path handed to the notification, download and avatar fakes
// (from the service's thread).
struct ReceiveRecord {
    QList<chat::IncomingNotification> notifications()
    {
        QMutexLocker lock(&mutex);
        return shown;
    }
    QList<chat::IncomingDownload> downloads()
    {
        QMutexLocker lock(&mutex);
        return started;
    }
    int announcedCount()
    {
        QMutexLocker lock(&mutex);
        return announced;
    }
    QMutex mutex;
    QList<chat::IncomingNotification> shown;
    QList<chat::IncomingDownload> started;
    int announced = 0;
    bool syncing = false;
};

// A sending user: device keys and group keys of his own.
struct Sender {
    Sender(StandinProcess& server, const QString& name) : device(server, server.createUser(name))
    {
        device.generate();
        groups = std::make_unique<chat::GroupKeyService>(*device.service, *device.queries, *device.rest, &device.keys,
                                                         QStringLiteral("test-salt-18-chars"), device.names());
    }
    [[nodiscard]] const QString& id() const { return device.user.id; }
    chat::EncryptedData seal(const QString& text, const QString& to, const QString& conversation)
    {
        const auto sealed = await<chat::EncryptedData>(
            [&](QObject* c, auto d) { device.service->encryptMessage(text, id(), to, conversation, c, d); });
        EXPECT_TRUE(sealed.ok()) << sealed.error.toStdString();
        return sealed.value.value_or(chat::EncryptedData{});
    }
    chat::GroupSendKey groupKey(const QString& conversation)
    {
        std::optional<chat::CryptoOutcome<chat::GroupSendKey>> outcome;
        QObject context;
        groups->ensureGroupEncryptionForSend(id(), conversation, &context, [&](const auto& o) { outcome = o; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 60000));
        EXPECT_TRUE(outcome && outcome->ok()) << (outcome ? outcome->error.toStdString() : "no answer");
        return outcome && outcome->ok() ? *outcome->value : chat::GroupSendKey{};
    }
    Device device;
    std::unique_ptr<chat::GroupKeyService> groups;
};

// B's network: requests `cut` answers true for are refused as by a host that is gone.
class CuttableNetwork : public QNetworkAccessManager {
public:
    std::function<bool(const QNetworkRequest&, Operation)> cut;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        if (!cut || !cut(request, op)) return QNetworkAccessManager::createRequest(op, request, data);
        QNetworkRequest moved(request);
        QUrl url = request.url();
        url.setPort(1);
        moved.setUrl(url);
        return QNetworkAccessManager::createRequest(op, moved, data);
    }
};

// Rows written straight into the stand-in's tables, and a message's status there.
class ServerRowsSuite : public StandinSuite {
protected:
    void post(const QString& table, const QJsonArray& rows)
    {
        const auto answer = server->sendJson("POST", QStringLiteral("/rest/v1/") + table, QJsonDocument(rows),
                                             server->serviceKey());
        ASSERT_LT(answer.status, 300) << answer.body.toStdString();
    }
    // Rows a member posts with his own token, as his client does: the server stamps their time.
    void postAs(const StandinProcess::User& member, const QString& table, const QJsonArray& rows)
    {
        const auto answer = server->sendJson("POST", QStringLiteral("/rest/v1/") + table, QJsonDocument(rows), member.accessToken);
        ASSERT_LT(answer.status, 300) << answer.body.toStdString();
    }
    // The ids of a conversation's messages in the server's order.
    QStringList serverOrder(const QString& conversationId)
    {
        QStringList ids;
        const QJsonArray rows = server->send("GET", QStringLiteral("/rest/v1/messages?select=id&order=created_at,id&conversation_id=eq.") +
                                                        conversationId, {}, server->serviceKey()).json().array();
        for (const QJsonValue& row : rows) ids << row.toObject().value(QStringLiteral("id")).toString();
        return ids;
    }
    QString serverStatus(const QString& id)
    {
        const QJsonArray rows = server->send("GET", QStringLiteral("/rest/v1/messages?select=status&id=eq.") + id, {},
                                             server->serviceKey()).json().array();
        return rows.isEmpty() ? QString() : rows.first().toObject().value(QStringLiteral("status")).toString();
    }
    bool waitServerStatus(const QString& id, const QString& status)
    {
        return QTest::qWaitFor([&] { return serverStatus(id) == status; }, 30000);
    }
};

class ReceiveStandin : public ServerRowsSuite {
protected:
    void SetUp() override
    {
        if (!server) GTEST_SKIP() << startError.toStdString();
        if (realDownloads) chat::TransferCallbacks::registerAtProgramStart();
        chat::OrvoChat::resetForTests();
        chat::DiagnosticLogBuffer::clear();
        chat::ActiveChatManager::instance().clear();
        a = std::make_unique<Sender>(*server, QStringLiteral("anna"));
        c = std::make_unique<Sender>(*server, QStringLiteral("cleo"));
        b = server->createUser(QStringLiteral("ben"));
        proxy = std::make_unique<LoopbackProxy>(QUrl(server->url()).port());
        ASSERT_TRUE(proxy->start());
        session = std::make_unique<backend::BackendSession>(
            backend::BackendConfig{QUrl(proxy->url()), server->anonKey()}, sessionStore, &network);
        std::optional<std::optional<backend::BackendError>> answer;
        session->signInWithPassword(b.email, b.password, nullptr, [&](const auto& e) { answer = e; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 15000));
        ASSERT_FALSE(answer->has_value());
        database = std::make_shared<chat::ChatDatabase>(dir.filePath(QStringLiteral("orvo_chat.db")));
        // Signed in, then offline: B's chat starts with the backend out of reach.
        if (startOffline) proxy->refuse();
        startB();
    }
    // One backfill through the coordinator, waited for.
    bool runSync()
    {
        std::optional<QFuture<bool>> done;
        facade->session()->onServiceThreadBlocking(
            [&](chat::MessageService& service) { done = service.findChild<chat::MessageCatchup*>()->requestSync(); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done->isFinished(); }, 60000));
        try {
            return done->result();
        } catch (const std::exception&) {
            return false;
        }
    }
    void TearDown() override
    {
        facade.reset();
        if (auto running = chat::ChatSession::current()) {
            auto ended = running->end();
            EXPECT_TRUE(QTest::qWaitFor([&] { return ended.isFinished(); }, 15000)) << "the chat session did not end";
        }
        chat::ActiveChatManager::instance().clear();
        chat::OrvoChat::resetForTests();
    }

    // Set by a suite whose B starts while the backend is out of reach.
    bool startOffline = false;
    // Set by a suite whose keyring is locked: the first pause before texts
    // waiting for their keys are tried again, in ms (0: the program's own).
    int keysRetryFirstMs = 0;
    // Suites that plug real services in instead of the fakes, or change B's session setup.
    virtual void adjustSetup(chat::ChatSessionSetup&) {}

    void startB()
    {
        ReceiveRecord* record = &this->record;
        const bool real = realDownloads;
        const int keysRetry = keysRetryFirstMs;
        auto setup = [this, record, real, keysRetry] {
            chat::ChatSessionSetup p;
            p.backend = session.get();
            p.database = database;
            p.keyStore = &keys;
            p.groupKeySalt = QStringLiteral("test-salt-18-chars");
            p.socketRetryDelaysMs = {200, 500, 1000};
            p.adjustIncoming = [record, real, keysRetry](chat::IncomingMessagePorts& ports) {
                if (keysRetry > 0) ports.keysRetryFirstMs = keysRetry;
                const auto announce = ports.announce;
                ports.announce = [record, announce](const QJsonObject& message) {
                    {
                        QMutexLocker lock(&record->mutex);
                        ++record->announced;
                    }
                    announce(message);
                };
                if (const auto announceMany = ports.announceMany) {
                    ports.announceMany = [record, announceMany](const QList<std::pair<QString, chat::ChatMessage>>& messages) {
                        {
                            QMutexLocker lock(&record->mutex);
                            record->announced += int(messages.size());
                        }
                        announceMany(messages);
                    };
                }
                ports.notify = [record](const chat::IncomingNotification& n) -> std::optional<qint64> {
                    QMutexLocker lock(&record->mutex);
                    record->shown << n;
                    return record->shown.size();
                };
                ports.notifyMany = [record](const QList<chat::IncomingNotification>& many) {
                    QMutexLocker lock(&record->mutex);
                    record->shown << many;
                };
                const auto download = real ? ports.startDownload : decltype(ports.startDownload){};
                ports.startDownload = [record, download](const chat::IncomingDownload& d) -> std::optional<QString> {
                    {
                        QMutexLocker lock(&record->mutex);
                        record->started << d;
                    }
                    return download ? download(d) : std::optional(QStringLiteral("task-") + d.messageId);
                };
                ports.isSyncing = [record] {
                    QMutexLocker lock(&record->mutex);
                    return record->syncing;
                };
            };
            adjustSetup(p);
            return p;
        };
        facade = std::make_unique<chat::OrvoMessagingService>(
            *session, chat::MessagingEnvironment{proxy->url(), QString::fromUtf8(server->anonKey())}, setup);
        auto started = facade->initialize();
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.isFinished(); }, 60000));
        if (proxy->isRefusing()) return;  // nothing to join yet
        ASSERT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("✅ REALTIME: Subscribed")) >= 1; }, 30000));
        // The first backfill runs once the join answered; suites write their
        // local rows after it, so its membership pass does not meet them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("Initial backfill sync")) >= 1; }, 60000));
    }

    static int logged(const QString& text)
    {
        int n = 0;
        for (const QString& line : chat::DiagnosticLogBuffer::lines())
            if (line.contains(text)) ++n;
        return n;
    }
    void patch(const QString& path, const QJsonObject& values)
    {
        const auto answer = server->sendJson("PATCH", QStringLiteral("/rest/v1/") + path, QJsonDocument(values),
                                             server->serviceKey());
        ASSERT_LT(answer.status, 300) << answer.body.toStdString();
    }
    // A conversation on the server; `members` rows may carry their own columns.
    QString conversation(bool group, const QList<QJsonObject>& members)
    {
        const QString id = receiveId();
        post(QStringLiteral("conversations"),
             QJsonArray{QJsonObject{{"id", id}, {"is_group", group}, {"created_by", a->id()}, {"name", group ? "team" : ""}}});
        // One at a time: a bulk insert would set the columns one row leaves out to null.
        for (QJsonObject member : members) {
            member.insert(QStringLiteral("conversation_id"), id);
            post(QStringLiteral("participants"), QJsonArray{member});
        }
        return id;
    }
    QString direct() { return conversation(false, {QJsonObject{{"user_id", a->id()}}, QJsonObject{{"user_id", b.id}}}); }
    QString group()
    {
        return conversation(true, {QJsonObject{{"user_id", a->id()}, {"role", "admin"}}, QJsonObject{{"user_id", b.id}},
                                   QJsonObject{{"user_id", c->id()}}});
    }
    // A text sealed for B, as A's client writes it.
    QJsonObject sealedText(Sender& from, const QString& conversationId, const QString& text)
    {
        const chat::EncryptedData sealed = from.seal(text, b.id, conversationId);
        return {{"id", receiveId()}, {"conversation_id", conversationId}, {"sender_id", from.id()},
                {"content", ""}, {"message_type", "text"}, {"is_encrypted", true},
                {"encrypted_content", sealed.encrypted},
                {"encryption_metadata", QJsonObject{{"iv", sealed.iv}, {"authTag", sealed.authTag.value_or(QString())}}},
                {"status", "sent"}};
    }
    QJsonObject plainRow(const QString& from, const QString& conversationId, const QJsonObject& extra = {})
    {
        QJsonObject row{{"id", receiveId()}, {"conversation_id", conversationId}, {"sender_id", from},
                        {"content", "plain"}, {"message_type", "text"}, {"status", "sent"}};
        for (auto it = extra.begin(); it != extra.end(); ++it) row.insert(it.key(), it.value());
        return row;
    }
    QString send(const QJsonObject& row)
    {
        post(QStringLiteral("messages"), QJsonArray{row});
        return row.value(QStringLiteral("id")).toString();
    }
    QString sendAs(Sender& from, const QJsonObject& row)
    {
        postAs(from.device.user, QStringLiteral("messages"), QJsonArray{row});
        return row.value(QStringLiteral("id")).toString();
    }
    // B's stored row of a message.
    std::optional<chat::Message> stored(const QString& id)
    {
        auto read = database->run([id](chat::ChatDatabaseBase& db) -> std::optional<chat::Message> {
            auto rows = db.messages().select(QStringLiteral("WHERE \"id\" = ?"), {id});
            return rows.empty() ? std::nullopt : std::optional(rows.front());
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return read.isFinished(); }, 15000));
        return read.result();
    }
    bool waitStored(const QString& id, int ms = 20000)
    {
        return QTest::qWaitFor([&] { return stored(id).has_value(); }, ms);
    }
    int storedCount(const QString& conversationId)
    {
        auto read = database->run([conversationId](chat::ChatDatabaseBase& db) {
            return int(db.messages().select(QStringLiteral("WHERE \"conversation_id\" = ?"), {conversationId}).size());
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return read.isFinished(); }, 15000));
        return read.result();
    }
    std::optional<chat::Chat> chatRow(const QString& id)
    {
        auto read = database->run([id](chat::ChatDatabaseBase& db) -> std::optional<chat::Chat> {
            auto rows = db.chats().select(QStringLiteral("WHERE \"id\" = ?"), {id});
            return rows.empty() ? std::nullopt : std::optional(rows.front());
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return read.isFinished(); }, 15000));
        return read.result();
    }
    // Runs the receive path again with a row, as the backfill would, and waits for it.
    void handleAgain(const QJsonObject& row)
    {
        std::optional<QFuture<void>> done;
        facade->session()->onServiceThreadBlocking([&](chat::MessageService& service) {
            auto* handler = service.findChild<chat::IncomingMessageHandler*>();
            ASSERT_NE(handler, nullptr);
            done = handler->_handleIncomingMessage(row, true);
        });
        ASSERT_TRUE(done.has_value());
        ASSERT_TRUE(QTest::qWaitFor([&] { return done->isFinished(); }, 20000));
    }
    int notificationsFor(const QString& id)
    {
        int n = 0;
        for (const auto& shown : record.notifications())
            if (shown.messageId == id) ++n;
        return n;
    }

    TempPreferences preferences;
    QTemporaryDir dir;
    std::unique_ptr<Sender> a, c;
    StandinProcess::User b;
    std::unique_ptr<LoopbackProxy> proxy;
    DeviceStore sessionStore;
    DeviceStore keys;
    CuttableNetwork network;
    std::unique_ptr<backend::BackendSession> session;
    std::shared_ptr<chat::ChatDatabase> database;
    std::unique_ptr<chat::OrvoMessagingService> facade;
    ReceiveRecord record;
    // Set before SetUp: B's downloads are real (the program's transfer queue,
    // through B's proxy), still recorded; otherwise they only are recorded.
    bool realDownloads = false;
};

}  // namespace orvo::test
