// The session's receive path downloads a received picture through the
// program's transfer queue into the folder of the user's chat file.
#include "backend/client/backend_session.h"
#include "chat/database/chat_database.h"
#include "chat/database/message_queries.h"
#include "chat/services/chat_session.h"
#include "chat/services/orvo_chat.h"
#include "chat/services/orvo_messaging_service.h"
#include "chat/transfer/transfer_callbacks.h"
#include "chat/utils/diagnostic_log_buffer.h"
#include "tests/backend/standin_suite.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/support/temp_preferences.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QUuid>

namespace orvo::test {
namespace {

class ChatSessionMediaStandin : public StandinSuite {
protected:
    void SetUp() override
    {
        // A skip leaves SetUp at once and the test body doesn't run, but TearDown still does, with
        // the backend session and the database unset.
        if (!server) GTEST_SKIP() << startError.toStdString();
        chat::OrvoChat::resetForTests();
        // The test later searches this log for the subscription line; one left by an earlier test
        // would end that wait too soon.
        chat::DiagnosticLogBuffer::clear();
        chat::TransferCallbacks::registerAtProgramStart();
        a = server->createUser(QStringLiteral("anna"));
        b = server->createUser(QStringLiteral("ben"));
        session = std::make_unique<backend::BackendSession>(backend::BackendConfig{QUrl(server->url()), server->anonKey()},
                                                            sessionStore, &network);
        // The outer optional stays empty until the callback has run; the inner one is empty when
        // sign-in gave no error. Both states are checked separately below.
        std::optional<std::optional<backend::BackendError>> answer;
        session->signInWithPassword(b.email, b.password, nullptr, [&](const auto& e) { answer = e; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 15000));
        ASSERT_FALSE(answer->has_value());
        folder = QDir(dir.path()).filePath(b.id);
        database = std::make_shared<chat::ChatDatabase>(QDir(folder).filePath(QStringLiteral("orvo_chat.db")));
    }
    void TearDown() override
    {
        if (auto running = chat::ChatSession::current()) {
            // Ending is asynchronous and needs the event loop, hence the wait. EXPECT instead of
            // ASSERT lets the reset below run even after a timeout.
            auto ended = running->end();
            EXPECT_TRUE(QTest::qWaitFor([&] { return ended.isFinished(); }, 15000)) << "the chat session did not end";
        }
        chat::OrvoChat::resetForTests();
    }
    // Inserts rows with the service key, not as the signed-in user. A failed ASSERT leaves only
    // this helper, so the calling test goes on with the failure recorded.
    void post(const QString& table, const QJsonArray& rows)
    {
        const auto answer = server->sendJson("POST", QStringLiteral("/rest/v1/") + table, QJsonDocument(rows), server->serviceKey());
        ASSERT_LT(answer.status, 300) << answer.body.toStdString();
    }

    TempPreferences preferences;
    QTemporaryDir dir;
    QString folder;
    StandinProcess::User a, b;
    DeviceStore sessionStore;
    DeviceStore keys;
    QNetworkAccessManager network;
    std::unique_ptr<backend::BackendSession> session;
    std::shared_ptr<chat::ChatDatabase> database;
};

TEST_F(ChatSessionMediaStandin, AReceivedPictureLandsInTheChatFilesFolder)
{
    chat::OrvoMessagingService facade(*session, chat::MessagingEnvironment{server->url(), QString::fromUtf8(server->anonKey())},
                                      [this] {
                                          chat::ChatSessionSetup setup;
                                          setup.backend = session.get();
                                          setup.database = database;
                                          setup.keyStore = &keys;
                                          setup.groupKeySalt = QStringLiteral("test-salt-18-chars");
                                          return setup;
                                      });
    auto started = facade.initialize();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.isFinished(); }, 30000));

    const QString conversation = QUuid::createUuid().toString(QUuid::WithoutBraces);
    post(QStringLiteral("conversations"), QJsonArray{QJsonObject{{"id", conversation}, {"is_group", false}, {"created_by", a.id}}});
    post(QStringLiteral("participants"), QJsonArray{QJsonObject{{"conversation_id", conversation}, {"user_id", a.id}},
                                                    QJsonObject{{"conversation_id", conversation}, {"user_id", b.id}}});
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The picture is encoded in memory so that the very bytes uploaded can be compared with the
    // downloaded file at the end.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Despite the folder name and the .enc ending, the object holds the plain JPEG, and the
    // message row says is_encrypted false. That is why the file must match byte for byte.
    const QString path = QStringLiteral("encrypted_image_messages/%1/%2.enc").arg(a.id, id);
    ASSERT_LT(server->send("POST", QStringLiteral("/storage/v1/object/media_files/") + path, jpeg, server->serviceKey(),
                           {{"Content-Type", "application/octet-stream"}}).status, 300);
    const QString url = server->url() + QStringLiteral("/storage/v1/object/public/media_files/") + path;
    // The row must arrive live: the channel is joined first.
    ASSERT_TRUE(QTest::qWaitFor([] {
        return chat::DiagnosticLogBuffer::lines().filter(QStringLiteral("REALTIME: Subscribed")).size() > 0;
    }, 30000));
    // The upload comes before this row, so the address in media_url already answers when the row
    // reaches the session.
    post(QStringLiteral("messages"), QJsonArray{QJsonObject{{"id", id}, {"conversation_id", conversation}, {"sender_id", a.id},
                                                            {"content", ""}, {"type", "image"}, {"message_type", "image"},
                                                            {"media_url", url}, {"is_encrypted", false}, {"status", "sent"}}});
    const QString relative = QStringLiteral("cached_images/image_%1.jpg").arg(id);
    // Each check queries the database afresh: there is no row until the message is stored, and its
    // status is completed only later. Waiting through qWaitFor keeps events running in between.
    // After a timeout the text shows the download error; "no row" is also printed for a row that
    // has no error.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto row = chat::MessageQueries(*database).getMessageById(id).result();
        return row && row->downloadStatus == QStringLiteral("completed");
    }, 30000)) << chat::MessageQueries(*database).getMessageById(id).result().value_or(chat::Message{}).downloadError.value_or(QStringLiteral("no row")).toStdString();
    EXPECT_EQ(chat::MessageQueries(*database).getMessageById(id).result()->mediaPath, relative);
    // The database keeps the path relative to the folder of the chat file, so it has to be joined
    // with that folder before opening.
    QFile file(QDir(folder).filePath(relative));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), jpeg);
}

}  // namespace
}  // namespace orvo::test
