// Sending media against the stand-in over the test cluster: the encrypted
// file reaches "encrypted_<kind>_messages/<me>/<id>.enc", then the message
// row reaches the server with the columns of its kind; a cancel before the
// start, a row already there, the IV guard, unencrypted media, a resend that
// replaces the object, the insert's retry waits, an interrupted upload found
// at start, the sweep of old temporary files, and a caption and a document
// name that never reach the server in plain text; an upload that outlives
// the session's access token.
#include "chat/transfer/background_upload_manager.h"
#include "chat/transfer/session_token_source.h"
#include "chat/transfer/transfer_callbacks.h"

#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "backend/client/storage_client.h"
#include "backend/client/token_store.h"
#include "chat/database/message_queries.h"
#include "chat/services/chat_clearing.h"
#include "chat/services/database_service.h"
#include "chat/utils/diagnostic_log_buffer.h"
#include "tests/backend/standin_process.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace orvo::chat {
namespace {

using namespace std::chrono_literals;

// Remembers nothing and answers within the call itself. A session built on it finds no stored
// login and has to sign in with a password, and two sessions can share one store without
// overwriting each other's tokens.
class UploadTokenStore : public backend::TokenStore {
public:
    void save(const QString&, const QString&, Done done) override { done(true, {}); }
    void load(const QString&, Loaded done) override { done(std::nullopt, {}); }
    void erase(const QString&, Done done) override { done(true, {}); }
};

// The form without braces can go straight into a REST filter, a storage path and a file name, and
// all three are built from these ids here.
QString uploadNewId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Random content makes two uploads differ, so comparing a stored object with the array proves
// which upload it came from.
QByteArray uploadBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // fillRange counts 32-bit words, not bytes, hence the division: 300 bytes are 75 words. A size
    // divisible by four is filled to its end.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Passes a client's bytes to the server at once and holds the server's
// answers while asked to: the server has stored an upload, the client has
// not heard of it yet.
class AnswerHoldingForwarder : public QTcpServer {
public:
    AnswerHoldingForwarder(quint16 target) : target_(target)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting clients, so the loop takes
            // them until none is left.
            while (QTcpSocket* client = nextPendingConnection()) {
                // Being a child of the client socket, the upstream socket is destroyed together
                // with it, and one deleteLater on the client cleans up the pair.
                auto* upstream = new QTcpSocket(client);
                upstream->connectToHost(QHostAddress::LocalHost, target_);
                // No wait for the connection is needed: QTcpSocket buffers what is written while
                // it is still connecting and sends it afterwards.
                connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] { upstream->write(client->readAll()); });
                // While holding, nothing is read, so the answer stays in the upstream socket's own
                // buffer. readyRead does not come again for bytes that have already been
                // announced, which is why release() has to fetch them itself.
                connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream] {
                    if (!holding) client->write(upstream->readAll());
                });
                connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                // Guarded pointers, because either socket may be gone by the time release() walks
                // the list, for example after a cancel closed the client's connection.
                links_.append(std::pair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>(client, upstream));
            }
        });
    }
    // Passes the answers held so far, and from now on every answer at once.
    void release()
    {
        // Cleared before the loop, so that whatever arrives after the buffers were emptied is
        // passed on by the readyRead handler.
        holding = false;
        for (const auto& [client, upstream] : links_)
            if (client && upstream) client->write(upstream->readAll());
    }
    // Holding is the starting state, so even the very first answer is kept back until a test calls
    // release().
    bool holding = true;

private:
    quint16 target_;
    QList<std::pair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> links_;
};

// Passes everything both ways, except the answer to the first message insert:
// the server has committed the row, the client hears a gateway's 502.
class InsertAnswerLosingForwarder : public QTcpServer {
public:
    InsertAnswerLosingForwarder(quint16 target) : target_(target)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = nextPendingConnection()) {
                auto* upstream = new QTcpSocket(client);
                // Belongs to one connection and is shared by its two handlers, whereas lost_
                // belongs to the whole forwarder. Answers on other connections therefore pass
                // untouched while this one waits for its 502.
                auto marked = std::make_shared<bool>(false);
                upstream->connectToHost(QHostAddress::LocalHost, target_);
                connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream, marked] {
                    const QByteArray bytes = client->readAll();
                    // Sets both flags at once: this connection's next answer is replaced, and no
                    // later insert is ever marked. Sign-in and GET requests do not contain the
                    // text, so a later look-up of the row gets its true answer.
                    if (!lost_ && bytes.contains("POST /rest/v1/messages")) *marked = lost_ = true;
                    upstream->write(bytes);
                });
                connect(upstream, &QTcpSocket::readyRead, client, [client, upstream, marked] {
                    // The answer is read even when it will be dropped. Its arrival is the sign
                    // that the server has handled the insert, so the 502 is never sent too early.
                    const QByteArray answer = upstream->readAll();
                    if (!*marked) return void(client->write(answer));
                    *marked = false;
                    // An empty body with an explicit length makes the reply complete, so the
                    // client takes it as an HTTP error and not as a broken connection.
                    client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    // disconnectFromHost waits for written data to go out before it closes, so the
                    // 502 still reaches the client.
                    client->disconnectFromHost();
                });
                connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            }
        });
    }
    // Lets the test prove that an answer really was lost; without it, an insert that simply
    // succeeded would look the same.
    [[nodiscard]] bool lostOne() const { return lost_; }

private:
    quint16 target_;
    bool lost_ = false;
};

// Continuations run on this thread: its events must flow while waiting.
bool finishes(QFuture<void> future)
{
    // Calling waitForFinished here would block the thread that the continuations need and could
    // hang. qWaitFor keeps events running and gives false after 20 seconds.
    return QTest::qWaitFor([&] { return future.isFinished(); }, 20000);
}

// Gives each test a freshly signed-in sender, a peer, a conversation on the server, and a local
// database and upload manager in a temporary folder. The server process is shared by the whole
// suite, so tests stay apart through new users and random ids, not through an empty server.
class BackgroundUploadStandinTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startServer({}); }
    static void startServer(const test::StandinOptions& options)
    {
        server = new test::StandinProcess;
        // A failed start leaves `server` null and the reason in startError. SetUp then skips each
        // test with that reason and does not report a failure.
        if (!server->start(options, &startError)) {
            delete server;
            server = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        // Skipping leaves SetUp at once, so none of the members below are built and the test body
        // does not run.
        if (!server) GTEST_SKIP() << startError.toStdString();
        ASSERT_TRUE(docs.isValid());
        me = server->createUser(QStringLiteral("sender"));
        peer = server->createUser(QStringLiteral("peer"));
        session = std::make_unique<backend::BackendSession>(backend::BackendConfig{QUrl(server->url()), server->anonKey()}, tokens);
        // Two levels again: the outer optional is the arrival of the answer, the inner one its
        // error.
        std::optional<std::optional<backend::BackendError>> outcome;
        session->signInWithPassword(me.email, me.password, &context,
                                    [&](const std::optional<backend::BackendError>& e) { outcome = e; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20000));
        ASSERT_FALSE(outcome->has_value());
        rest = std::make_unique<backend::RestClient>(*session);
        storage = std::make_unique<backend::StorageClient>(*session);
        preferences = std::make_unique<QSettings>(docs.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        db = std::make_unique<ChatDatabase>(docs.filePath(QStringLiteral("chat/orvo_chat.db")));
        data = std::make_unique<DatabaseService>(*db, [] { return std::optional<QString>(); }, preferences.get());
        data->initializeCurrentUser(QStringLiteral("Me"), std::nullopt, me.id, QStringLiteral("sender")).waitForFinished();
        queue = std::make_unique<TransferQueue>(TransferQueue::Options{20ms, 200ms, 16 * 1024 * 1024, 3});
        tokenSource = std::make_unique<SessionTokenSource>(*session);
        // Set before the manager exists, so every upload the queue runs can ask for the session's
        // current token and not one copied when the task was made.
        queue->setTokenSource(tokenSource->source());
        manager = std::make_unique<BackgroundUploadManager>(
            BackgroundUploadManager::Parts{*queue, *session, *rest, *storage, *data, docs.path()});
        // Replaces chance and time. The first function fixes the random share at 0.0, which gives
        // the middle of each delay; the second notes the wait asked for and goes on at the next
        // turn of the event loop, so tests can check long waits without sitting through them.
        manager->setInsertRetryPolicy([] { return 0.0; }, [this](std::chrono::milliseconds wait, QObject* ctx, std::function<void()> then) {
            waits.append(wait);
            QTimer::singleShot(0, ctx, std::move(then));
        });
        ASSERT_TRUE(finishes(manager->initialize()));
        conversation = uploadNewId();
        // The conversation goes in before its participants, whose rows refer to it by id. Both are
        // written with the service key, since they are preparation and not the behaviour under
        // test.
        servicePost(QStringLiteral("conversations"), QJsonArray{QJsonObject{{QStringLiteral("id"), conversation},
                                                                             {QStringLiteral("is_group"), false},
                                                                             {QStringLiteral("created_by"), me.id}}});
        QJsonArray members;
        for (const QString& id : {me.id, peer.id})
            members.append(QJsonObject{{QStringLiteral("conversation_id"), conversation}, {QStringLiteral("user_id"), id}});
        servicePost(QStringLiteral("participants"), members);
        // The log belongs to the process, not to the test. Clearing it last removes lines from
        // earlier tests and from this set-up, so logged() finds only what the test itself caused.
        DiagnosticLogBuffer::clear();
    }

    void servicePost(const QString& table, const QJsonArray& rows)
    {
        const auto answer = server->sendJson("POST", QStringLiteral("/rest/v1/") + table, QJsonDocument(rows), server->serviceKey());
        // The assertion ends this function only; the caller carries on with a fatal failure
        // recorded. The server's body is printed because it usually names the reason.
        ASSERT_LT(answer.status, 300) << answer.body.toStdString();
    }
    QJsonArray serverRows(const QString& id)
    {
        return server->send("GET", QStringLiteral("/rest/v1/messages?id=eq.") + id, {}, server->serviceKey()).json().array();
    }
    // Any answer other than 200 becomes an empty array, so tests read "empty" as "no such object".
    // That works because each file they upload has at least one byte.
    QByteArray storedObject(const QString& type, const QString& id)
    {
        const auto answer = server->send("GET", QStringLiteral("/storage/v1/object/public/media_files/") +
                                                    *BackgroundUploadManager::storagePathFor(type, me.id, id));
        return answer.status == 200 ? answer.body : QByteArray();
    }

    // A local outgoing media row as the send path leaves it.
    QString storeLocal(const QString& type, const std::function<void(MessagesCompanion&)>& edit = {})
    {
        const QString id = uploadNewId();
        auto m = MessagesCompanion::insert(id, conversation, me.id, type, QStringLiteral("sending"), QStringLiteral("{}"),
                                           QStringLiteral("[]"), QStringLiteral("[]"));
        // Deliberately not the IV that fileMeta() carries, so the server's row shows which of the
        // two was sent.
        m.iv = std::optional<QString>(QStringLiteral("aXZpdml2aXZpdml2"));
        m.isEncrypted = true;
        // Unrelated to the size of the files the tests write, so a matching value on the server
        // must have come from this row and not from measuring the file.
        m.mediaSize = std::optional<qint64>(1234);
        // Runs after the defaults are set, so a test can override any of them, including the
        // conversation and the IV.
        if (edit) edit(m);
        (void)MessageQueries(*db).sendMessage(m).result();
        return id;
    }
    QString writeTemp(const QString& id, const QByteArray& bytes, const QString& suffix = QStringLiteral(".enc"))
    {
        QDir().mkpath(manager->tempFolder());
        QFile file(QDir(manager->tempFolder()).filePath(id + suffix));
        // WriteOnly empties an existing file, so writing again under the same id replaces the
        // content. The file is closed when the function returns, and only then may an upload read
        // it.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Waits for the hand-over to the queue, not for the end of the upload; settled() does that.
    // The result is the message id, or nothing when the upload was not taken on.
    std::optional<QString> start(const QString& id, const QString& type, const QJsonObject& metadata)
    {
        const QString url = manager->buildSupabaseUploadUrl(*BackgroundUploadManager::storagePathFor(type, me.id, id));
        auto future = manager->startMediaUpload(metadata, QDir(manager->tempFolder()).filePath(id + QStringLiteral(".enc")),
                                                type, id, url);
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        return future.result();
    }
    // `id`'s picture of 200 KiB sent through `forwarder`, which holds the
    // server's answer: true once the bytes are stored and the upload runs.
    bool uploadHeldAt(const QString& id, AnswerHoldingForwarder& forwarder)
    {
        writeTemp(id, uploadBytes(200 * 1024));
        if (!forwarder.listen(QHostAddress::LocalHost)) return false;
        const QString path = *BackgroundUploadManager::storagePathFor(QStringLiteral("image"), me.id, id);
        // Only the upload address goes through the forwarder. The path is the usual one and the
        // forwarder passes it on unchanged, so storedObject() can look for the file on the server
        // directly.
        auto started = manager->startMediaUpload(fileMeta(), QDir(manager->tempFolder()).filePath(id + ".enc"),
                                                 QStringLiteral("image"), id,
                                                 QStringLiteral("http://127.0.0.1:%1/storage/v1/object/media_files/%2")
                                                     .arg(forwarder.serverPort())
                                                     .arg(path));
        // The object is looked for first. The forwarder still holds the answer at this point, so
        // the manager cannot yet know that its upload succeeded, and the caller can act in exactly
        // that gap.
        return QTest::qWaitFor([&] { return !storedObject(QStringLiteral("image"), id).isEmpty(); }, 20000) &&
               started.result() == id;
    }
    // The result is dereferenced without a check, so call this only for an id whose row is still
    // in the local database.
    Message local(const QString& id) { return *MessageQueries(*db).getMessageById(id).result(); }
    // Waits until the upload has settled one way or the other.
    Message settled(const QString& id)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const Message m = local(id);
            // "completed" speaks only of the file. The message counts as settled once its own
            // status has also left "sending", which needs the server row; a failed or cancelled
            // upload is final by itself.
            return (m.uploadStatus == QStringLiteral("completed") && m.status != QStringLiteral("sending")) ||
                   m.uploadStatus == QStringLiteral("failed") || m.uploadStatus == QStringLiteral("cancelled");
        }, 30000));
        return local(id);
    }
    // The iv and the authTag are expected in the server's row, the algorithm is not; the image
    // test checks for exactly those two keys.
    static QJsonObject fileMeta() { return {{QStringLiteral("iv"), QStringLiteral("ZmlsZWl2ZmlsZWl2")}, {QStringLiteral("authTag"), QStringLiteral("dGFn")}, {QStringLiteral("algorithm"), QStringLiteral("AES-GCM")}}; }
    static bool logged(const QString& text) { return DiagnosticLogBuffer::lines().join(u'\n').contains(text); }

    static inline test::StandinProcess* server = nullptr;
    static inline QString startError;
    // Declared first and so destroyed last, after the database and the settings whose files lie
    // inside. Further down, the manager comes after the queue, data and clients it was given by
    // reference, so it goes before them.
    QTemporaryDir docs;
    QObject context;
    test::StandinProcess::User me;
    test::StandinProcess::User peer;
    UploadTokenStore tokens;
    std::unique_ptr<backend::BackendSession> session;
    std::unique_ptr<backend::RestClient> rest;
    std::unique_ptr<backend::StorageClient> storage;
    std::unique_ptr<QSettings> preferences;
    std::unique_ptr<ChatDatabase> db;
    std::unique_ptr<DatabaseService> data;
    std::unique_ptr<TransferQueue> queue;
    std::unique_ptr<SessionTokenSource> tokenSource;
    std::unique_ptr<BackgroundUploadManager> manager;
    // The insert waits the manager asked for, in order. An empty list after a send means that no
    // insert was ever repeated.
    QList<std::chrono::milliseconds> waits;
    QString conversation;
};

TEST_F(BackgroundUploadStandinTest, ImageReachesStorageThenTheServerRow)
{
    const QString id = storeLocal(QStringLiteral("image"));
    const QByteArray bytes = uploadBytes(3 * 1024 * 1024 + 16);
    writeTemp(id, bytes);
    ASSERT_EQ(start(id, QStringLiteral("image"), fileMeta()), id);
    const Message done = settled(id);
    EXPECT_EQ(done.uploadStatus, QStringLiteral("completed"));
    EXPECT_DOUBLE_EQ(done.uploadProgress, 1.0);
    EXPECT_EQ(done.status, QStringLiteral("sent"));
    EXPECT_TRUE(done.serverTimestamp.has_value());
    EXPECT_TRUE(done.uploadStartedAt.has_value());
    EXPECT_EQ(storedObject(QStringLiteral("image"), id), bytes);
    // Polled, because the file's removal may come a little after the row has settled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(QDir(manager->tempFolder()).filePath(id + ".enc")); }, 5000));
    const QJsonArray rows = serverRows(id);
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows[0].toObject();
    EXPECT_EQ(row.value("sender_id").toString(), me.id);
    EXPECT_EQ(row.value("type").toString(), QStringLiteral("image"));
    EXPECT_EQ(row.value("message_type").toString(), QStringLiteral("image"));
    EXPECT_TRUE(row.value("is_encrypted").toBool());
    // Whole-object comparison: an extra key, such as the algorithm in the metadata, would fail it.
    // The iv is the one from the metadata, not the one in the local row.
    EXPECT_EQ(row.value("encryption_metadata").toObject(), (QJsonObject{{"iv", fileMeta().value("iv")}, {"authTag", fileMeta().value("authTag")}}));
    // The local row's figure; the file itself has 3 * 1024 * 1024 + 16 = 3145744 bytes.
    EXPECT_EQ(row.value("media_size").toInteger(), 1234);
    EXPECT_TRUE(row.value("media_url").toString().endsWith(
        QStringLiteral("/storage/v1/object/public/media_files/encrypted_image_messages/%1/%2.enc").arg(me.id, id)));
}

TEST_F(BackgroundUploadStandinTest, KindsCarryTheirOwnColumns)
{
    const QString voice = storeLocal(QStringLiteral("voice"), [](MessagesCompanion& m) {
        m.mediaDuration = std::optional<qint64>(4200);
        m.waveformData = std::optional<QString>(QStringLiteral("[1,2,3]"));
    });
    const QString sticker = storeLocal(QStringLiteral("sticker"));
    QJsonObject groupMeta = fileMeta();
    // A fraction on purpose: the server must get 3, which shows that the epoch is cut to a whole
    // number and not rounded to 4.
    groupMeta.insert(QStringLiteral("groupEncryptionEpoch"), 3.7);
    for (const auto& [id, type, meta] : {std::tuple{voice, QStringLiteral("voice"), fileMeta()},
                                         std::tuple{sticker, QStringLiteral("sticker"), groupMeta}}) {
        writeTemp(id, uploadBytes(1000));
        ASSERT_EQ(start(id, type, meta), id);
        EXPECT_EQ(settled(id).status, QStringLiteral("sent")) << type.toStdString();
    }
    const QJsonObject v = serverRows(voice)[0].toObject();
    EXPECT_EQ(v.value("media_duration").toInt(), 4200);
    EXPECT_EQ(v.value("waveform_data").toString(), QStringLiteral("[1,2,3]"));
    // The local row does hold a size of 1234, so null here means the column is left out for a
    // voice message; the sticker below is treated the same way.
    EXPECT_TRUE(v.value("media_size").isNull());
    const QJsonObject s = serverRows(sticker)[0].toObject();
    EXPECT_TRUE(s.value("media_size").isNull());
    EXPECT_EQ(s.value("encryption_epoch").toInt(), 3);
}

TEST_F(BackgroundUploadStandinTest, CaptionAndDocumentNameNeverLeaveInPlainText)
{
    // The plain text goes only into the local row, its sealed form only into the metadata below.
    // Whatever the server holds afterwards shows which source each column was filled from.
    const QString image = storeLocal(QStringLiteral("image"), [](MessagesCompanion& m) {
        m.content = std::optional<QString>(QStringLiteral("secret caption"));
    });
    const QString document = storeLocal(QStringLiteral("document"), [](MessagesCompanion& m) {
        m.originalFilename = std::optional<QString>(QStringLiteral("a.pdf"));
        m.mediaMimeType = std::optional<QString>(QStringLiteral("application/pdf"));
    });
    QJsonObject captioned = fileMeta();
    captioned.insert(QStringLiteral("captionEncrypted"), QStringLiteral("Y2lwaGVy"));
    captioned.insert(QStringLiteral("captionIv"), QStringLiteral("Y2FwdGlvbml2"));
    QJsonObject named = fileMeta();
    named.insert(QStringLiteral("encryptedFilename"), QStringLiteral("bmFtZQ==:bmFtZWl2:dGFn"));
    writeTemp(image, uploadBytes(500));
    writeTemp(document, uploadBytes(500));
    ASSERT_TRUE(start(image, QStringLiteral("image"), captioned));
    ASSERT_TRUE(start(document, QStringLiteral("document"), named));
    EXPECT_EQ(settled(image).status, QStringLiteral("sent"));
    EXPECT_EQ(settled(document).status, QStringLiteral("sent"));
    const QJsonObject i = serverRows(image)[0].toObject();
    // An empty string and a null column both pass, since a missing string reads as an empty one.
    EXPECT_EQ(i.value("content").toString(), QString());
    EXPECT_EQ(i.value("encrypted_content").toString(), QStringLiteral("Y2lwaGVy"));
    EXPECT_EQ(i.value("encryption_metadata").toObject().value("captionIv").toString(), QStringLiteral("Y2FwdGlvbml2"));
    const QJsonObject d = serverRows(document)[0].toObject();
    EXPECT_EQ(d.value("original_filename").toString(), QStringLiteral("bmFtZQ==:bmFtZWl2:dGFn"));
    EXPECT_EQ(d.value("media_mime_type").toString(), QStringLiteral("application/pdf"));
    // Fetches every row of the conversation with all columns as raw text, so a leak through a
    // column nobody thought of is found too.
    const QByteArray all = server->send("GET", QStringLiteral("/rest/v1/messages?conversation_id=eq.") + conversation, {},
                                        server->serviceKey()).body;
    EXPECT_FALSE(all.contains("secret caption"));
    EXPECT_FALSE(all.contains("a.pdf"));

    // A caption the send path did not seal is refused, never shipped.
    const QString bare = storeLocal(QStringLiteral("image"), [](MessagesCompanion& m) {
        m.content = std::optional<QString>(QStringLiteral("open caption"));
    });
    writeTemp(bare, uploadBytes(500));
    // The start itself still succeeds, because the file is accepted for upload. The refusal
    // appears only in the settled row, and no row reaches the server.
    ASSERT_TRUE(start(bare, QStringLiteral("image"), fileMeta()));
    const Message refused = settled(bare);
    EXPECT_EQ(refused.uploadStatus, QStringLiteral("failed"));
    EXPECT_TRUE(serverRows(bare).isEmpty());
}

TEST_F(BackgroundUploadStandinTest, CancelledBeforeStartIsNeverEnqueued)
{
    const QString id = storeLocal(QStringLiteral("image"));
    writeTemp(id, uploadBytes(100));
    // Cancelling before there is any task has to leave a mark that the later start respects; the
    // start then gives no id and the queue never hears of the upload.
    ASSERT_TRUE(finishes(manager->cancelUpload(id)));
    EXPECT_EQ(start(id, QStringLiteral("image"), fileMeta()), std::nullopt);
    EXPECT_EQ(local(id).uploadStatus, QStringLiteral("cancelled"));
    EXPECT_FALSE(queue->isLive(id));
    EXPECT_TRUE(logged(QStringLiteral("Upload cancelled before start: ") + id));
}

TEST_F(BackgroundUploadStandinTest, RowAlreadyOnTheServerGivesItsStatus)
{
    const QString id = storeLocal(QStringLiteral("image"));
    // Plants the row under the message's own id, with a status no new insert would give, so the
    // source of the local status can be told.
    servicePost(QStringLiteral("messages"), QJsonArray{QJsonObject{{"id", id}, {"conversation_id", conversation},
                                                                    {"sender_id", me.id}, {"status", "delivered"}}});
    writeTemp(id, uploadBytes(100));
    ASSERT_TRUE(start(id, QStringLiteral("image"), fileMeta()));
    // "delivered" comes from the planted row; an insert of its own would have ended in "sent". The
    // single row and the empty wait list below show that nothing was added or tried again.
    EXPECT_EQ(settled(id).status, QStringLiteral("delivered"));
    EXPECT_EQ(serverRows(id).size(), 1);
    EXPECT_TRUE(waits.isEmpty());
}

TEST_F(BackgroundUploadStandinTest, IvGuardAndUnencryptedMedia)
{
    // Encrypted, IV wiped, no metadata: refused before anything is sent, not retried.
    const QString wiped = storeLocal(QStringLiteral("image"), [](MessagesCompanion& m) { m.iv = std::optional<QString>(); });
    writeTemp(wiped, uploadBytes(100));
    ASSERT_TRUE(start(wiped, QStringLiteral("image"), {}));
    const Message failed = settled(wiped);
    EXPECT_EQ(failed.uploadStatus, QStringLiteral("failed"));
    EXPECT_TRUE(failed.uploadError->startsWith(QStringLiteral("Post-upload processing failed: ")));
    EXPECT_TRUE(serverRows(wiped).isEmpty());
    // The refusal is final: a missing IV would be just as missing on the next try, so no insert
    // wait is ever asked for.
    EXPECT_TRUE(waits.isEmpty());
    EXPECT_TRUE(logged(QStringLiteral("INSERT GUARD: Refusing to ship ") + wiped));

    // The same missing IV and empty metadata as above, but with the encryption flag off. This
    // shows that the guard looks at the flag and the IV together and lets plain media through.
    const QString plain = storeLocal(QStringLiteral("image"), [](MessagesCompanion& m) {
        m.iv = std::optional<QString>();
        m.isEncrypted = false;
    });
    writeTemp(plain, uploadBytes(100));
    ASSERT_TRUE(start(plain, QStringLiteral("image"), {}));
    EXPECT_EQ(settled(plain).status, QStringLiteral("sent"));
    const QJsonObject row = serverRows(plain)[0].toObject();
    EXPECT_FALSE(row.value("is_encrypted").toBool());
    EXPECT_EQ(row.value("encryption_metadata").toObject(), QJsonObject());
}

TEST_F(BackgroundUploadStandinTest, ResendWithANewIvReplacesTheObject)
{
    const QString id = storeLocal(QStringLiteral("image"));
    writeTemp(id, uploadBytes(300));
    ASSERT_TRUE(start(id, QStringLiteral("image"), fileMeta()));
    // The first round must be over before the row is put back to "sending", or the two uploads
    // would run into each other under one id.
    settled(id);
    // The first insert answer was lost locally: the row is resent, with new bytes.
    const QByteArray second = uploadBytes(400);
    writeTemp(id, second);
    (void)data->updateMessageStatus(id, QStringLiteral("sending"));
    QJsonObject meta = fileMeta();
    meta.insert(QStringLiteral("iv"), QStringLiteral("bmV3aXZuZXdpdg=="));
    ASSERT_TRUE(start(id, QStringLiteral("image"), meta));
    // Compares the content, since the path depends only on kind and id and an object has been
    // there since the first round. 400 new bytes in place of the 300 old ones prove the
    // replacement.
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedObject(QStringLiteral("image"), id) == second; }, 20000));
}

TEST_F(BackgroundUploadStandinTest, InsertRetriesWaitLongerEachTimeThenFail)
{
    const QStringList delays = {QStringLiteral("4000"), QStringLiteral("8000"), QStringLiteral("15000")};
    // Each case gives the number of failed inserts, the random share from -1 to 1 and the expected
    // delay. The middles are 4000, 8000 and 15000 ms and the spreads 1000, 2000 and 3000 ms: after
    // the third failure, -1 gives 15000 - 3000 = 12000.
    const struct {
        int failed;
        double u;
        qint64 ms;
    } cases[] = {{1, 0.0, 4000}, {1, -1.0, 3000}, {1, 1.0, 5000}, {2, 0.0, 8000}, {2, 1.0, 10000}, {3, 0.0, 15000}, {3, -1.0, 12000}};
    for (const auto& c : cases)
        EXPECT_EQ(BackgroundUploadManager::insertRetryDelay(c.failed, c.u).count(), c.ms) << c.failed << ' ' << c.u;

    // A conversation the server does not know: every insert fails, four in all.
    const QString id = storeLocal(QStringLiteral("image"), [](MessagesCompanion& m) {
        m.conversationId = uploadNewId();
    });
    writeTemp(id, uploadBytes(100));
    ASSERT_TRUE(start(id, QStringLiteral("image"), fileMeta()));
    EXPECT_EQ(settled(id).uploadStatus, QStringLiteral("failed"));
    // Three waits lie between four inserts, and there is none after the last. With the share fixed
    // at 0.0 they are the plain middles, 27 seconds in all, noted but not waited for.
    EXPECT_EQ(waits, (QList<std::chrono::milliseconds>{4000ms, 8000ms, 15000ms}));
    // The encrypted temporary file goes after a final failure as well, not only after a success.
    EXPECT_FALSE(QFile::exists(QDir(manager->tempFolder()).filePath(id + ".enc")));
}

TEST_F(BackgroundUploadStandinTest, CancelledInFlightLeavesNoObjectAndNoRow)
{
    const QString id = storeLocal(QStringLiteral("image"));
    AnswerHoldingForwarder forwarder(QUrl(server->url()).port());
    // Stored on the server, the answer not yet through: the user cancels.
    ASSERT_TRUE(uploadHeldAt(id, forwarder));
    ASSERT_TRUE(finishes(manager->cancelUpload(id)));
    // The forwarder is never released in this test, so the removal cannot depend on the upload's
    // answer coming through.
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedObject(QStringLiteral("image"), id).isEmpty(); }, 20000));
    EXPECT_EQ(local(id).uploadStatus, QStringLiteral("cancelled"));
    EXPECT_TRUE(serverRows(id).isEmpty());
}

// Pictures sent together: the first one's upload answers last. The server
// stamps each row when it arrives and every chat sorts by that stamp, so the
// rows must arrive in the order the sends were asked for; one that leaves the
// line (cancelled) holds none of the others.
TEST_F(BackgroundUploadStandinTest, RowsSentTogetherReachTheServerInTheOrderAsked)
{
    // The second round repeats everything with the first picture cancelled, to show that its empty
    // place does not block the two behind it.
    for (const bool firstCancelled : {false, true}) {
        SCOPED_TRACE(firstCancelled ? "first cancelled" : "all sent");
        QStringList ids;
        for (int i = 0; i < 3; ++i) {
            ids << storeLocal(QStringLiteral("image"));
            writeTemp(ids.last(), uploadBytes(64 * 1024));
            // This call, made in the order 0, 1, 2 before any upload begins, fixes the order of
            // the rows. The order of the starts further down does not count.
            manager->joinInsertLine(conversation, ids.last());
        }
        AnswerHoldingForwarder slow(QUrl(server->url()).port());
        ASSERT_TRUE(slow.listen(QHostAddress::LocalHost));
        const QString path = *BackgroundUploadManager::storagePathFor(QStringLiteral("image"), me.id, ids[0]);
        // The first picture alone goes through the slow forwarder, so it is the last whose upload
        // is known to be finished.
        auto first = manager->startMediaUpload(fileMeta(), QDir(manager->tempFolder()).filePath(ids[0] + ".enc"),
                                               QStringLiteral("image"), ids[0],
                                               QStringLiteral("http://127.0.0.1:%1/storage/v1/object/media_files/%2")
                                                   .arg(slow.serverPort())
                                                   .arg(path));
        // Started in reverse, third before second, so rows inserted simply as uploads finish would
        // be likely to arrive in the wrong order.
        ASSERT_EQ(start(ids[2], QStringLiteral("image"), fileMeta()), ids[2]);
        ASSERT_EQ(start(ids[1], QStringLiteral("image"), fileMeta()), ids[1]);
        for (const QString& id : ids)
            ASSERT_TRUE(QTest::qWaitFor([&] { return !storedObject(QStringLiteral("image"), id).isEmpty(); }, 20000));
        // Cancelled while its answer is still held, so picture 0 leaves the line without ever
        // having had an insert.
        if (firstCancelled) ASSERT_TRUE(finishes(manager->cancelUpload(ids[0])));
        slow.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.isFinished(); }, 10000));
        QStringList byServerTime;
        std::vector<std::pair<qint64, QString>> stamps;
        for (const QString& id : ids) {
            const Message done = settled(id);
            if (firstCancelled && id == ids[0]) {
                EXPECT_EQ(done.uploadStatus, QStringLiteral("cancelled"));
                // A cancelled picture has no server row and so no stamp; it is left out of the
                // comparison below.
                continue;
            }
            ASSERT_EQ(done.status, QStringLiteral("sent"));
            const QJsonArray rows = serverRows(id);
            ASSERT_EQ(rows.size(), 1);
            bool read = false;
            const sql::DateTime stamp = sql::DateTime::fromIsoString(rows[0].toObject().value("created_at").toString(), &read);
            ASSERT_TRUE(read);
            // Time comes first in the pair, so sorting orders by the server's stamp, and by id
            // only if two stamps fall in the same microsecond.
            stamps.emplace_back(stamp.toMicrosSinceEpoch(), id);
        }
        std::sort(stamps.begin(), stamps.end());
        for (const auto& [when, id] : stamps) byServerTime << id;
        EXPECT_EQ(byServerTime.join(u','), (firstCancelled ? ids.mid(1) : ids).join(u','));
        // The sender's own chat sorts by the same stamp.
        EXPECT_LT(local(ids[1]).sequenceNumber, local(ids[2]).sequenceNumber);
        // A cancelled first picture never got a stamp from the server, so its sequence number is
        // compared only in the round where it was sent.
        if (!firstCancelled) EXPECT_LT(local(ids[0]).sequenceNumber, local(ids[1]).sequenceNumber);
    }
}

TEST_F(BackgroundUploadStandinTest, AMessageDeletedWhileItsFileUploadsLeavesNoObjectAndNoRow)
{
    const QString id = storeLocal(QStringLiteral("image"));
    AnswerHoldingForwarder forwarder(QUrl(server->url()).port());
    // Stored on the server, the answer not yet through: the user deletes the message here.
    ASSERT_TRUE(uploadHeldAt(id, forwarder));
    // Only the local row is deleted; the upload is not told. The manager finds out when the answer
    // comes through and it looks the message up, hence the release right after this.
    ASSERT_TRUE(finishes(data->hardDeleteMessage(id)));
    forwarder.release();
    // This log line marks the moment the manager missed the row. Waiting for it makes sure the
    // checks below look at the time after that discovery, not before it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("Message not found in database: ") + id); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedObject(QStringLiteral("image"), id).isEmpty(); }, 20000));
    EXPECT_TRUE(serverRows(id).isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(manager->tempFolder()).filePath(id + ".enc")));
}

// Clearing a chat ends the uploads still under way in it: its uploading,
// paused and waiting rows are handed to the uploads before the rows go (an
// upload went on whole, dropped only once its answer came). Finished rows and
// another chat's upload are not.
TEST_F(BackgroundUploadStandinTest, ClearingAChatEndsItsUploadsUnderWay)
{
    const QString id = storeLocal(QStringLiteral("image"));
    // A row only, with no task in the queue. It must still be handed over, which shows that the
    // choice is made by the stored upload status and not by what is running.
    const QString paused = storeLocal(QStringLiteral("video"), [](MessagesCompanion& m) {
        m.uploadStatus = std::optional<QString>(QStringLiteral("paused"));
    });
    (void)storeLocal(QStringLiteral("image"), [](MessagesCompanion& m) {
        m.uploadStatus = std::optional<QString>(QStringLiteral("completed"));
    });
    (void)storeLocal(QStringLiteral("image"), [](MessagesCompanion& m) {
        m.conversationId = uploadNewId();
        m.uploadStatus = std::optional<QString>(QStringLiteral("uploading"));
    });
    AnswerHoldingForwarder forwarder(QUrl(server->url()).port());
    ASSERT_TRUE(uploadHeldAt(id, forwarder));
    QStringList stopped;
    QPointer<BackgroundUploadManager> uploads(manager.get());
    ChatClearing clearing(*db, nullptr, [&stopped, uploads](const QStringList& ids) {
        // The callback may be called from the thread that does the database work. invokeMethod
        // carries the ids over to the manager's thread, where cancelUpload belongs and where
        // `stopped` is read later.
        QMetaObject::invokeMethod(uploads, [&stopped, uploads, ids] {
            stopped << ids;
            for (const QString& each : ids) (void)uploads->cancelUpload(each);
        });
    });
    QFuture<ChatClearResult> cleared = clearing.clearChat(conversation);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cleared.isFinished(); }, 20000));
    // Ended while its answer is still held: the object goes at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedObject(QStringLiteral("image"), id).isEmpty(); }, 20000));
    stopped.sort();
    QStringList wanted{id, paused};
    // Both lists are sorted since the order in which rows are handed over is not part of the
    // promise. The completed row and the one in another conversation must not appear.
    wanted.sort();
    EXPECT_EQ(stopped, wanted);
    forwarder.release();
    EXPECT_TRUE(serverRows(id).isEmpty());
}

TEST_F(BackgroundUploadStandinTest, StorageGoneMidTransferFailsAfterRetries)
{
    const QString id = storeLocal(QStringLiteral("image"));
    writeTemp(id, uploadBytes(1000));
    // Listening and closing again yields a port that was free a moment ago, so connections to it
    // are refused at once and no timeout has to be waited for.
    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
    const quint16 port = gone.serverPort();
    gone.close();
    auto future = manager->startMediaUpload(fileMeta(), QDir(manager->tempFolder()).filePath(id + ".enc"),
                                            QStringLiteral("image"), id,
                                            QStringLiteral("http://127.0.0.1:%1/storage/v1/object/media_files/x.enc").arg(port));
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    // A dead server does not stop the hand-over: the start gives the id, and the failure shows
    // only in the settled row.
    ASSERT_EQ(future.result(), id);
    const Message failed = settled(id);
    EXPECT_EQ(failed.uploadStatus, QStringLiteral("failed"));
    EXPECT_EQ(failed.uploadError, QStringLiteral("Upload failed"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(QDir(manager->tempFolder()).filePath(id + ".enc")); }, 5000));
    EXPECT_TRUE(serverRows(id).isEmpty());
    // Shows that the queue tried again before giving up; a failure on the first attempt would
    // leave no such line.
    EXPECT_TRUE(logged(QStringLiteral("Upload status update: %1 -> waitingToRetry").arg(id)));
}

TEST_F(BackgroundUploadStandinTest, StartFindsInterruptedUploadsAndSweepsOldFiles)
{
    // Claims to be uploading although no task exists for it, which is the state a process leaves
    // behind when it ends in the middle of an upload.
    const QString interrupted = storeLocal(QStringLiteral("image"), [](MessagesCompanion& m) {
        m.uploadStatus = std::optional<QString>(QStringLiteral("uploading"));
    });
    const QString failed = storeLocal(QStringLiteral("image"), [](MessagesCompanion& m) {
        m.uploadStatus = std::optional<QString>(QStringLiteral("failed"));
    });
    const QString young = uploadNewId();
    const auto age = [](const QString& path, int minutes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Moves the modification time into the past, since the sweep goes by a file's age. 10
        // minutes is old enough to be removed, 1 minute is not.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutes), QFileDevice::FileModificationTime));
    };
    age(writeTemp(failed, "x"), 10);
    age(writeTemp(failed, "x", QStringLiteral(".rewrap.enc")), 10);
    // This id has no message row at all, so the file stays purely because it is young.
    age(writeTemp(young, "x"), 1);
    age(writeTemp(interrupted, "x", QStringLiteral(".rewrap.enc")), 10);
    // A new process: nothing of the old one is live.
    BackgroundUploadManager restarted({*queue, *session, *rest, *storage, *data, docs.path()});
    ASSERT_TRUE(finishes(restarted.initialize()));
    const QDir temp(manager->tempFolder());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !temp.exists(failed + ".enc") && !temp.exists(failed + ".rewrap.enc"); }, 5000));
    EXPECT_TRUE(temp.exists(young + ".enc"));
    EXPECT_EQ(local(interrupted).uploadStatus, QStringLiteral("failed"));
    EXPECT_EQ(local(interrupted).uploadError, QStringLiteral("Upload interrupted - please retry"));
}

TEST_F(BackgroundUploadStandinTest, AnAnswerLostAfterTheCommitIsFoundByTheProbe)
{
    InsertAnswerLosingForwarder gateway(QUrl(server->url()).port());
    ASSERT_TRUE(gateway.listen(QHostAddress::LocalHost));
    // A second login whose requests go through the gateway. Only the REST client uses it, so the
    // message insert meets the 502 while the file still goes straight to storage.
    backend::BackendSession viaGateway(
        backend::BackendConfig{QUrl(QStringLiteral("http://127.0.0.1:%1").arg(gateway.serverPort())), server->anonKey()},
        tokens);
    std::optional<std::optional<backend::BackendError>> signedIn;
    viaGateway.signInWithPassword(me.email, me.password, &context, [&](const auto& e) { signedIn = e; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn.has_value(); }, 20000));
    ASSERT_FALSE(signedIn->has_value());
    backend::RestClient gatewayRest(viaGateway);
    // The manager of this session takes the queue's callbacks over.
    manager = std::make_unique<BackgroundUploadManager>(
        BackgroundUploadManager::Parts{*queue, *session, gatewayRest, *storage, *data, docs.path()});
    // The new manager starts with its own policy, so the recording one has to be installed again;
    // otherwise a repeated insert would not show up in `waits`.
    manager->setInsertRetryPolicy([] { return 0.0; }, [this](std::chrono::milliseconds wait, QObject* ctx, std::function<void()> then) {
        waits.append(wait);
        QTimer::singleShot(0, ctx, std::move(then));
    });
    ASSERT_TRUE(finishes(manager->initialize()));

    const QString id = storeLocal(QStringLiteral("image"));
    writeTemp(id, uploadBytes(1000));
    ASSERT_EQ(start(id, QStringLiteral("image"), fileMeta()), id);
    const Message done = settled(id);
    EXPECT_TRUE(gateway.lostOne());
    EXPECT_EQ(done.status, QStringLiteral("sent"));
    EXPECT_TRUE(done.serverTimestamp.has_value());
    // The row came from the insert whose answer was lost. A second one would mean that the insert
    // had been repeated.
    EXPECT_EQ(serverRows(id).size(), 1);
    EXPECT_TRUE(waits.isEmpty());  // found, never inserted again
    EXPECT_TRUE(logged(QStringLiteral("Insert error was ambiguous \u2014 %1 is on the server; treating as success").arg(id)));
    manager.reset();  // before the client it holds
}

TEST_F(BackgroundUploadStandinTest, CallbacksRegisteredAtProgramStartReachTheSessionsManagerOnly)
{
    // Called twice on purpose: the second call must change nothing. The queue it prepares belongs
    // to the process and outlives this test, so what the test sets on it has to be undone.
    TransferCallbacks::registerAtProgramStart();
    TransferCallbacks::registerAtProgramStart();  // once per process
    TransferQueue* shared = TransferCallbacks::processQueue();
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(TransferCallbacks::isRegisteredWith(*shared));
    EXPECT_FALSE(TransferCallbacks::isRegisteredWith(*queue));

    // No session yet: a task's end is heard, logged and dropped.
    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
    const quint16 port = gone.serverPort();
    gone.close();
    const QString orphan = uploadNewId();
    const QString orphanFile = writeTemp(orphan, uploadBytes(10));
    TransferTask task;
    task.taskId = orphan;
    task.url = QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port));
    task.filePath = orphanFile;
    // The task goes straight into the queue, past any manager. Its refused connection brings about
    // status updates that nobody signed in can receive.
    ASSERT_TRUE(shared->enqueue(task));
    EXPECT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("Transfer status without a signed-in session, dropped: ") + orphan); }, 10000));

    // The session's manager over the process's queue hears its uploads.
    SessionTokenSource sharedTokens(*session);
    shared->setTokenSource(sharedTokens.source());
    // Takes the token source off the shared queue on every way out, including a failed assertion.
    // Declared after sharedTokens, it runs before that object is destroyed, so the queue never
    // keeps a source whose session is gone.
    struct ForgetTokens {
        TransferQueue* queue;
        ~ForgetTokens() { queue->setTokenSource({}); }
    } forgetTokens{shared};
    // Replaces the fixture's manager, which listened to the test's own queue. From here on,
    // updates of the process's queue have a receiver.
    manager = std::make_unique<BackgroundUploadManager>(
        BackgroundUploadManager::Parts{*shared, *session, *rest, *storage, *data, docs.path()});
    ASSERT_TRUE(finishes(manager->initialize()));
    const QString id = storeLocal(QStringLiteral("image"));
    const QByteArray bytes = uploadBytes(2000);
    writeTemp(id, bytes);
    ASSERT_EQ(start(id, QStringLiteral("image"), fileMeta()), id);
    EXPECT_EQ(settled(id).status, QStringLiteral("sent"));
    EXPECT_EQ(storedObject(QStringLiteral("image"), id), bytes);

    // Signed out: the manager lets go, and later updates are dropped again.
    const QString late = uploadNewId();
    // The task is reused with its address at the dead port, so it is bound to fail like the first
    // one; only the id and the file are new.
    task.taskId = late;
    task.filePath = writeTemp(late, uploadBytes(10));
    // Must come before the enqueue: the point is an update that arrives when the manager is
    // already gone.
    manager.reset();
    ASSERT_TRUE(shared->enqueue(task));
    EXPECT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("Transfer status without a signed-in session, dropped: ") + late); }, 10000));
}

}  // namespace
}  // namespace orvo::chat

namespace orvo::chat {
namespace {

// Access tokens of four seconds: the session renews each after two.
class ShortTokenUploadTest : public BackgroundUploadStandinTest {
protected:
    // Hides the base's function of the same name, so this suite starts its own server with short
    // tokens. The base's SetUp and TearDownTestSuite work on it unchanged through the shared
    // `server` pointer.
    static void SetUpTestSuite() { startServer({.accessTokenSeconds = 4}); }
};

TEST_F(ShortTokenUploadTest, AnUploadOutlivingItsTokenCompletesAfterARefresh)
{
    const QString id = storeLocal(QStringLiteral("image"));
    const QByteArray bytes = uploadBytes(64 * 1024);
    writeTemp(id, bytes);
    // Starts with the token in use now, so the set's size is one more than the number of renewals
    // seen.
    QSet<QByteArray> tokensSeen{session->accessToken()};
    QObject::connect(session.get(), &backend::BackendSession::accessTokenChanged, &context,
                     [&](const QByteArray& token) { tokensSeen.insert(token); });
    // Storage has the bytes; its answer waits until the token the upload
    // started with has expired (the session's second renewal comes after that).
    AnswerHoldingForwarder slow(QUrl(server->url()).port());
    ASSERT_TRUE(slow.listen(QHostAddress::LocalHost));
    const QString path = *BackgroundUploadManager::storagePathFor(QStringLiteral("image"), me.id, id);
    auto started = manager->startMediaUpload(fileMeta(), QDir(manager->tempFolder()).filePath(id + ".enc"),
                                             QStringLiteral("image"), id,
                                             QStringLiteral("http://127.0.0.1:%1/storage/v1/object/media_files/%2")
                                                 .arg(slow.serverPort())
                                                 .arg(path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !storedObject(QStringLiteral("image"), id).isEmpty(); }, 20000));
    // Three different tokens mean two renewals. With a renewal every two seconds the second comes
    // about four seconds after the first token was issued, which is its whole lifetime.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tokensSeen.size() >= 3; }, 20000));
    slow.release();
    ASSERT_EQ(started.result(), id);
    const Message done = settled(id);
    EXPECT_EQ(done.uploadStatus, QStringLiteral("completed"));
    EXPECT_EQ(done.status, QStringLiteral("sent"));
    EXPECT_EQ(storedObject(QStringLiteral("image"), id), bytes);
    // One row only: the renewals during the upload led to no second insert.
    EXPECT_EQ(serverRows(id).size(), 1);
}

}  // namespace
}  // namespace orvo::chat
