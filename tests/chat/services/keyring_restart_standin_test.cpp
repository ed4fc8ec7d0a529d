// User B's chat client, a process of its own with its keys, session and
// preferences in files, receives a text while its keyring is locked and is
// closed before the keyring reads again. Started again once it reads, it
// takes that text up again (the start's backfill, which meets it too, leaves
// it to that): it opens and is acknowledged "delivered", and its sender never
// heard of a failure. A text that did not open for a real failure before is
// neither tried nor reported again.
#include "chat/services/database_service.h"
#include "tests/chat/services/receive_standin_fixture.h"
#include "tests/chat/support/chat_peer_process.h"
#include "tests/chat/support/file_device_store.h"

namespace orvo::test {
namespace {

class KeyringRestartStandin : public ServerRowsSuite {
protected:
    void SetUp() override
    {
        if (!server) GTEST_SKIP() << startError.toStdString();
        a = std::make_unique<Sender>(*server, QStringLiteral("astrid"));
        c = std::make_unique<Sender>(*server, QStringLiteral("cyril"));
        b = server->createUser(QStringLiteral("bruno"));
        chatFile = dir.filePath(QStringLiteral("bruno.db"));
        state = dir.filePath(QStringLiteral("bruno-state"));
    }
    void TearDown() override
    {
        if (peer) peer->kill();
    }

    QString direct()
    {
        const QString id = receiveId();
        post(QStringLiteral("conversations"), QJsonArray{QJsonObject{{"id", id}, {"is_group", false}, {"created_by", a->id()}}});
        for (const QString& member : {a->id(), b.id})
            post(QStringLiteral("participants"), QJsonArray{QJsonObject{{"conversation_id", id}, {"user_id", member}}});
        return id;
    }
    // A text sealed for B by `from`, written as A's client writes it.
    QString send(Sender& from, const QString& conversation, const QString& text)
    {
        const chat::EncryptedData sealed = from.seal(text, b.id, conversation);
        const QJsonObject row{{"id", receiveId()}, {"conversation_id", conversation}, {"sender_id", a->id()}, {"content", ""},
                              {"message_type", "text"}, {"is_encrypted", true}, {"encrypted_content", sealed.encrypted},
                              {"encryption_metadata", QJsonObject{{"iv", sealed.iv}, {"authTag", sealed.authTag.value_or(QString())}}},
                              {"status", "sent"}};
        post(QStringLiteral("messages"), QJsonArray{row});
        return row.value(QStringLiteral("id")).toString();
    }
    void launchB()
    {
        peer = std::make_unique<ChatPeerProcess>();
        peer->setErrorFile(chatFile + QStringLiteral(".stderr"));
        QString error;
        ASSERT_TRUE(peer->start(QStringLiteral(ORVO_CHAT_USER_PEER),
                                {server->url(), QString::fromLatin1(server->anonKey()), b.email, b.password, chatFile, state},
                                &error))
            << error.toStdString();
        ASSERT_TRUE(peer->waitForLine(QStringLiteral("Initial backfill sync"))) << peer->errorTail(4000).toStdString();
    }
    void lockKeyring(bool locked) { FileDeviceStore::setLocked(state + QStringLiteral("/keys"), locked); }
    // B's row of a message, read from his chat file (beside his running client).
    std::optional<chat::Message> stored(const QString& id)
    {
        if (!file) file = std::make_unique<chat::ChatDatabase>(chatFile);
        auto read = file->run([id](chat::ChatDatabaseBase& db) { return db.messages().findByKey(id); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return read.isFinished(); }, 15000));
        return read.result();
    }

    QTemporaryDir dir;
    QString chatFile;
    QString state;
    std::unique_ptr<Sender> a, c;
    StandinProcess::User b;
    std::unique_ptr<ChatPeerProcess> peer;
    std::unique_ptr<chat::ChatDatabase> file;
};

TEST_F(KeyringRestartStandin, ATextWaitingForTheLockedKeyringWhenTheProgramClosesOpensAtItsNextStart)
{
    launchB();
    // Sealed with C's keys under A's name: it does not open here, whatever keys read.
    const QString failed = send(*c, direct(), QStringLiteral("sealed with a secret B cannot agree"));
    ASSERT_TRUE(peer->waitForLine(QStringLiteral("Reported decryption failure for message ") + failed));

    // A conversation new here, so its key is not in memory.
    lockKeyring(true);
    const QString text = QStringLiteral("sent while the keyring was locked");
    const QString waiting = send(*a, direct(), text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(waiting) && stored(waiting)->status == QLatin1String("decryption_failed"); }, 30000))
        << peer->errorTail(4000).toStdString();
    peer->quit();
    EXPECT_EQ(serverStatus(waiting), QStringLiteral("sent"));

    lockKeyring(false);
    launchB();
    EXPECT_TRUE(waitServerStatus(waiting, QStringLiteral("delivered"))) << serverStatus(waiting).toStdString();
    EXPECT_TRUE(peer->waitForLine(QStringLiteral("✅ DECRYPTION: %1 opened once its keys could be read").arg(waiting), 0, 0));
    EXPECT_FALSE(peer->waitForLine(QStringLiteral("decryption failure for message ") + failed, 0, 0));
    EXPECT_FALSE(peer->waitForLine(QStringLiteral("does not open with the keys read now"), 0, 0));
    peer->quit();

    EXPECT_EQ(stored(waiting)->content, std::optional(text));
    EXPECT_EQ(stored(waiting)->status, QStringLiteral("delivered"));
    EXPECT_EQ(stored(failed)->content, std::optional(chat::DatabaseService::encryptedPlaceholder));
    EXPECT_EQ(stored(failed)->status, QStringLiteral("decryption_failed"));
    EXPECT_EQ(serverStatus(failed), QStringLiteral("decryption_failed"));
}

}  // namespace
}  // namespace orvo::test
