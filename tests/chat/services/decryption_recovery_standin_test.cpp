// Healing of messages a peer could not decrypt, on the stand-in over the test
// cluster: B's whole chat (the user who sent them) behind its own network,
// A and C as peer devices reading the server rows with their own keys and
// reporting as their clients do. B re-encrypts in place, a peer then reads the
// text or the file, and B's statuses step back only from "decryption_failed"
// to "sent".
#include "backend/client/storage_client.h"
#include "chat/crypto/crypto_primitives.h"
#include "chat/services/chat_sending.h"
#include "chat/services/decryption_recovery.h"
#include "chat/services/message_reencryption.h"
#include "chat/services/outgoing_media_file.h"
#include "chat/services/status_rpc.h"
#include "tests/chat/services/group_epoch_rows.h"
#include "tests/chat/services/receive_standin_fixture.h"
#include "tests/chat/support/status_history.h"

#include <QFile>

namespace orvo::test {
namespace {

QStringList recoveryIds(QStringList ids)
{
    ids.sort();
    return ids;
}

class DecryptionRecoveryStandin : public ReceiveStandin {
protected:
    void SetUp() override
    {
        ReceiveStandin::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        StatusHistory::install(*database);
    }
    chat::MessageReencryption& reencryption() { return facade->session()->recovery()->reencryption(); }
    QJsonArray serviceGet(const QString& path) { return rows().get(path); }
    QJsonObject serverRow(const QString& id)
    {
        const QJsonArray rows = serviceGet(QStringLiteral("messages?select=*&id=eq.") + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    // A text B sends through its own sender.
    QString sendAsB(const QString& text, const QString& conversationId)
    {
        chat::TextSendRequest request;
        request.providedMessageId = receiveId();
        request.content = text;
        request.conversationId = conversationId;
        auto sent = facade->session()->sending()->sender().sendMessage(request);
        EXPECT_TRUE(QTest::qWaitFor([&] { return sent.isFinished(); }, 60000));
        EXPECT_TRUE(sent.result());
        return *request.providedMessageId;
    }
    // What a peer's receive path sends back for a message: "decryption_failed" or "delivered".
    void report(Sender& peer, const QString& id, const QString& status)
    {
        chat::StatusRpc rpc(*peer.device.rest);
        std::optional<QJsonObject> answer;
        QObject context;
        rpc.updateMessageStatusBatch(QJsonArray{QJsonObject{{"message_id", id}, {"status", status}}}, QSet<QString>{},
                                     &context, [&](const QJsonObject& a) { answer = a; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 15000));
        ASSERT_EQ(answer->value(QStringLiteral("success")), QJsonValue(true));
    }
    static chat::EncryptedData sealedOf(const QJsonObject& row, const char* cipher = "encrypted_content",
                                        const char* metadata = "encryption_metadata")
    {
        const QJsonObject meta = row.value(QLatin1String(metadata)).toObject();
        const QJsonValue tag = meta.value(QStringLiteral("authTag"));
        return {row.value(QLatin1String(cipher)).toString(), meta.value(QStringLiteral("iv")).toString(),
                tag.isString() ? std::optional(tag.toString()) : std::nullopt};
    }
    // A peer reads a row B wrote: the direct secret, or the group key of the row's epoch.
    chat::CryptoOutcome<QString> peerReads(Sender& peer, const QJsonObject& row, const char* cipher = "encrypted_content",
                                           const char* metadata = "encryption_metadata")
    {
        const QString conversation = row.value(QStringLiteral("conversation_id")).toString();
        const chat::EncryptedData data = sealedOf(row, cipher, metadata);
        if (!row.value(QStringLiteral("encryption_epoch")).isDouble())
            return await<QString>([&](QObject* c, auto d) { peer.device.service->decryptMessage(data, peer.id(), b.id, conversation, c, d); });
        const auto key = groupKeyOf(peer, conversation, row.value(QStringLiteral("encryption_epoch")).toInt());
        if (!key.ok()) return chat::CryptoOutcome<QString>::failure(key.error);
        try {
            return chat::CryptoOutcome<QString>::success(chat::GroupKeyService::decryptGroupMessage(data, *key.value));
        } catch (const std::exception& error) {
            return chat::CryptoOutcome<QString>::failure(QString::fromUtf8(error.what()));
        }
    }
    chat::CryptoOutcome<chat::SecureBytes> groupKeyOf(Sender& peer, const QString& conversation, int epoch)
    {
        return await<chat::SecureBytes>(
            [&](QObject* c, auto d) { peer.groups->loadOrFetchGroupSymmetricKey(conversation, peer.id(), epoch, c, d); });
    }
    int latestEpoch(const QString& conversation) { return rows().latestEpoch(conversation); }
    QStringList wrapTargets(const QString& conversation, int epoch) { return rows().wrapTargets(conversation, epoch); }
    GroupEpochRows rows() { return GroupEpochRows{*server}; }
    // A group of A, B and C whose first epoch A made.
    QString keyedGroup()
    {
        const QString id = group();
        const auto made = await<QStringList>([&](QObject* ctx, auto d) {
            a->groups->bootstrapGroupEpochOneIfAbsent(id, a->id(), {b.id, c->id()}, ctx, d);
        });
        EXPECT_TRUE(made.ok()) << made.error.toStdString();
        return id;
    }
    void dropWrap(const QString& conversation, int epoch, const QString& userId)
    {
        const auto answer = server->send("DELETE", QStringLiteral("/rest/v1/group_key_wraps?conversation_id=eq.%1&epoch=eq.%2&target_user_id=eq.%3")
                                                       .arg(conversation)
                                                       .arg(epoch)
                                                       .arg(userId),
                                         {}, server->serviceKey());
        ASSERT_LT(answer.status, 300);
    }
    bool waitLogged(const QString& text, int times = 1, int ms = 30000)
    {
        return QTest::qWaitFor([&] { return logged(text) >= times; }, ms);
    }
    // B's own message stored locally only, as a send left it.
    void storeOwn(const QString& id, const QString& conversation, const QString& type, const QString& content,
                  const std::function<void(chat::MessagesCompanion&)>& more = {})
    {
        database
            ->run([=](chat::ChatDatabaseBase& db) {
                auto m = chat::MessagesCompanion::insert(id, conversation, b.id, type, QStringLiteral("decryption_failed"),
                                                         QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("[]"));
                m.content = std::optional(content);
                if (more) more(m);
                db.messages().insert(m);
            })
            .waitForFinished();
    }
    template <class T>
    T settle(QFuture<T> future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 60000));
        return future.result();
    }
    // Moves outside the forward order, but the one a re-encryption makes.
    QStringList wrongSteps()
    {
        QStringList wrong;
        for (const QString& step : StatusHistory::stepsBack(*database))
            if (!step.endsWith(QStringLiteral("decryption_failed -> sent"))) wrong << step;
        return wrong;
    }
};

TEST_F(DecryptionRecoveryStandin, ADirectTextSealedWithAWrongSecretHealsInPlaceAndEndsDelivered)
{
    const QString talk = direct();
    // The test seam: B's stored secret of the conversation is not the one A can agree.
    keys.entries.insert(chat::ChatKeyNames::sharedSecret(talk),
                        chat::CryptoPrimitives::toBase64(chat::CryptoPrimitives::randomBytes(32).toByteArray()));
    const QString id = sendAsB(QStringLiteral("ping"), talk);
    ASSERT_TRUE(waitServerStatus(id, QStringLiteral("sent")));
    const QJsonObject first = serverRow(id);
    EXPECT_FALSE(peerReads(*a, first).ok());
    report(*a, id, QStringLiteral("decryption_failed"));

    ASSERT_TRUE(waitLogged(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + id));
    const QJsonObject rewritten = serverRow(id);
    EXPECT_EQ(rewritten.value(QStringLiteral("id")).toString(), id);
    EXPECT_EQ(rewritten.value(QStringLiteral("status")).toString(), QStringLiteral("sent"));
    EXPECT_NE(rewritten.value(QStringLiteral("encrypted_content")), first.value(QStringLiteral("encrypted_content")));
    EXPECT_EQ(rewritten.value(QStringLiteral("content")).toString(), QString());
    const auto read = peerReads(*a, rewritten);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(*read.value, QStringLiteral("ping"));
    EXPECT_EQ(stored(id)->status, QStringLiteral("sent"));
    EXPECT_EQ(stored(id)->content, QStringLiteral("ping"));

    report(*a, id, QStringLiteral("delivered"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(id)->status == QStringLiteral("delivered"); }, 20000));
    EXPECT_EQ(logged(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + id), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reencryption().attempts(id) == 0; }, 5000));
    const QStringList history = StatusHistory::read(*database)[id];
    EXPECT_EQ(history.mid(history.indexOf(QStringLiteral("decryption_failed"))),
              (QStringList{"decryption_failed", "sent", "delivered"}))
        << history.join(u' ').toStdString();
    EXPECT_TRUE(wrongSteps().isEmpty()) << wrongSteps().join(u',').toStdString();
}

TEST_F(DecryptionRecoveryStandin, AFourthFailureAfterThreeAttemptsWaitsForTheManualResend)
{
    const QString talk = direct();
    const QString id = sendAsB(QStringLiteral("again and again"), talk);
    ASSERT_TRUE(waitServerStatus(id, QStringLiteral("sent")));
    // A is away: only the server role sets the status, four times.
    for (int round = 1; round <= 4; ++round) {
        patch(QStringLiteral("messages?id=eq.") + id, {{"status", "decryption_failed"}});
        if (round <= 3) {
            ASSERT_TRUE(waitLogged(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + id, round)) << round;
            ASSERT_TRUE(waitLogged(QStringLiteral("🔁 AUTO-RESEND: rewrap completed for %1 (attempt %2/3)").arg(id).arg(round)));
            ASSERT_TRUE(waitServerStatus(id, QStringLiteral("sent")));
        }
    }
    ASSERT_TRUE(waitLogged(QStringLiteral("🔁 AUTO-RESEND: %1 hit max attempts (3), waiting for manual resend").arg(id)));
    EXPECT_EQ(logged(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + id), 3);
    EXPECT_EQ(stored(id)->status, QStringLiteral("decryption_failed"));
    EXPECT_TRUE(wrongSteps().isEmpty()) << wrongSteps().join(u',').toStdString();
}

TEST_F(DecryptionRecoveryStandin, AGroupMemberWithoutTheWrapGetsANewEpochAndReadsTheRewrite)
{
    const QString team = keyedGroup();
    dropWrap(team, 1, c->id());
    const QString id = sendAsB(QStringLiteral("hello team"), team);
    ASSERT_TRUE(waitServerStatus(id, QStringLiteral("sent")));
    EXPECT_EQ(serverRow(id).value(QStringLiteral("encryption_epoch")).toInt(), 1);
    EXPECT_FALSE(peerReads(*c, serverRow(id)).ok());
    report(*c, id, QStringLiteral("decryption_failed"));

    ASSERT_TRUE(waitLogged(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + id));
    EXPECT_GE(logged(QStringLiteral("🔐 TEXT REWRAP: rotated group epoch before rewrap for ") + team), 1);
    const QJsonObject rewritten = serverRow(id);
    EXPECT_EQ(rewritten.value(QStringLiteral("encryption_epoch")).toInt(), 2);
    EXPECT_EQ(wrapTargets(team, 2), recoveryIds({a->id(), b.id, c->id()}));
    const auto read = peerReads(*c, rewritten);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(*read.value, QStringLiteral("hello team"));
    const auto alsoA = peerReads(*a, rewritten);
    EXPECT_TRUE(alsoA.ok() && *alsoA.value == QStringLiteral("hello team"));
}

TEST_F(DecryptionRecoveryStandin, AReplyIsResentWithItsLinkAndItsPreview)
{
    const QString talk = direct();
    const QString original = sendAsB(QStringLiteral("first"), talk);
    const QString id = receiveId();
    // The chat file keeps at most 100 characters of a preview: the longest goes out whole.
    const QString preview = QString(100, QLatin1Char('r'));
    // The row as B's client wrote it; the local copy carries the plaintext and the reply.
    send(plainRow(b.id, talk, {{"id", id}, {"status", "decryption_failed"}, {"reply_to_message_id", original}}));
    storeOwn(id, talk, QStringLiteral("text"), QStringLiteral("  my answer  "), [&](chat::MessagesCompanion& m) {
        m.replyToMessageId = std::optional(original);
        m.replyPreview = std::optional(preview);
    });
    ASSERT_TRUE(settle(reencryption().reencryptTextMessageInPlaceAfterDecryptFailure(id)));
    const QJsonObject row = serverRow(id);
    EXPECT_EQ(row.value(QStringLiteral("reply_to_message_id")).toString(), original);
    const auto text = peerReads(*a, row);
    ASSERT_TRUE(text.ok()) << text.error.toStdString();
    EXPECT_EQ(*text.value, QStringLiteral("my answer"));
    const auto reply = peerReads(*a, row, "encrypted_reply_preview", "reply_encryption_metadata");
    ASSERT_TRUE(reply.ok()) << reply.error.toStdString();
    EXPECT_EQ(*reply.value, preview);
    EXPECT_EQ(stored(id)->replyPreview, preview);
    EXPECT_EQ(stored(id)->status, QStringLiteral("sent"));
}

TEST_F(DecryptionRecoveryStandin, WhatCannotBeReencryptedLeavesTheServerUntouched)
{
    const QString talk = direct();
    const QString alone = conversation(false, {QJsonObject{{"user_id", b.id}}});
    struct Case {
        const char* name;
        QString conversation;
        QString content;
        bool fromOther;
    };
    const QList<Case> cases{{"locked placeholder", talk, QStringLiteral("🔐 Message encrypted - refresh keys needed"), false},
                            {"lock sign", talk, QStringLiteral("🔐 anything"), false},
                            {"blank", talk, QStringLiteral("   "), false},
                            {"another user's", talk, QStringLiteral("not mine"), true},
                            {"no peer to find", alone, QStringLiteral("to nobody"), false}};
    for (const Case& test : cases) {
        const QString id = receiveId();
        const QString sender = test.fromOther ? a->id() : b.id;
        send(plainRow(sender, test.conversation, {{"id", id}, {"status", "decryption_failed"}, {"content", "server"}}));
        storeOwn(id, test.conversation, QStringLiteral("text"), test.content, [&](chat::MessagesCompanion& m) {
            m.senderId = sender;
        });
        EXPECT_FALSE(settle(reencryption().reencryptTextMessageInPlaceAfterDecryptFailure(id))) << test.name;
        const QJsonObject row = serverRow(id);
        EXPECT_EQ(row.value(QStringLiteral("content")).toString(), QStringLiteral("server")) << test.name;
        EXPECT_EQ(row.value(QStringLiteral("status")).toString(), QStringLiteral("decryption_failed")) << test.name;
    }
    EXPECT_GE(logged(QStringLiteral("🔐 TEXT REWRAP DM: no recipient for conversation ") + alone), 1);

    // A picture whose local file is gone.
    const QString picture = receiveId();
    send(plainRow(b.id, talk, {{"id", picture}, {"status", "decryption_failed"}, {"message_type", "image"}}));
    const QString gone = dir.filePath(QStringLiteral("gone.jpg"));
    storeOwn(picture, talk, QStringLiteral("image"), QString(), [&](chat::MessagesCompanion& m) { m.mediaPath = std::optional(gone); });
    EXPECT_FALSE(settle(reencryption().reencryptMediaMessageInPlaceAfterDecryptFailure(picture)));
    EXPECT_GE(logged(QStringLiteral("🔐 MEDIA REWRAP: local file missing for ") + picture), 1);
    EXPECT_EQ(serverRow(picture).value(QStringLiteral("status")).toString(), QStringLiteral("decryption_failed"));
}

class MediaRecoveryStandin : public DecryptionRecoveryStandin {
protected:
    // B's picture as its send left it, sealed under the group's first epoch:
    // the object in storage, the row, the local file.
    QString storedPicture(const QString& conversation, const QByteArray& bytes)
    {
        const QString id = receiveId();
        picturePath = dir.filePath(id + QStringLiteral(".jpg"));
        QFile file(picturePath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const auto key = groupKeyOf(*a, conversation, 1);
        EXPECT_TRUE(key.ok());
        const QString sealedPath = picturePath + QStringLiteral(".enc");
        const auto sealed = await<chat::EncryptedData>([&](QObject* c, auto d) {
            a->device.service->encryptFileToFileWithGroupKey(*key.value, picturePath, sealedPath, c, d);
        });
        EXPECT_TRUE(sealed.ok());
        QFile sealedFile(sealedPath);
        EXPECT_TRUE(sealedFile.open(QIODevice::ReadOnly));
        oldIv = sealed.value->iv;
        storagePath = *chat::OutgoingMediaFile::mediaStorageBucketPath(id, QStringLiteral("image"), b.id);
        const auto uploaded = server->send("POST", QStringLiteral("/storage/v1/object/media_files/") + storagePath,
                                           sealedFile.readAll(), server->serviceKey());
        EXPECT_LT(uploaded.status, 300) << uploaded.body.toStdString();
        send(plainRow(b.id, conversation, {{"id", id}, {"message_type", "image"}, {"content", ""}, {"is_encrypted", true},
                                           {"encryption_epoch", 1},
                                           {"encryption_metadata", QJsonObject{{"iv", oldIv}, {"groupEncryptionEpoch", 1}}},
                                           {"media_url", storagePath}}));
        storeOwn(id, conversation, QStringLiteral("image"), QString(), [&](chat::MessagesCompanion& m) {
            m.mediaPath = std::optional(picturePath);
            m.iv = std::optional(oldIv);
            m.keyId = std::optional(QStringLiteral("1"));
            m.status = QStringLiteral("sent");
        });
        return id;
    }
    QByteArray object()
    {
        return server->send("GET", QStringLiteral("/storage/v1/object/media_files/") + storagePath, {}, server->serviceKey()).body;
    }
    // What a group member gets from the stored object with the row's metadata.
    QByteArray memberOpens(Sender& peer, const QJsonObject& row)
    {
        const QJsonObject meta = row.value(QStringLiteral("encryption_metadata")).toObject();
        const auto key = groupKeyOf(peer, row.value(QStringLiteral("conversation_id")).toString(),
                                    meta.value(QStringLiteral("groupEncryptionEpoch")).toInt());
        if (!key.ok()) return {};
        const QByteArray bytes = object();
        const chat::EncryptedData data{chat::CryptoPrimitives::toBase64(bytes), meta.value(QStringLiteral("iv")).toString(), std::nullopt};
        const auto opened = await<QByteArray>(
            [&](QObject* c, auto d) { peer.device.service->decryptFileDataWithGroupKey(data, *key.value, c, d); });
        return opened.ok() ? *opened.value : QByteArray();
    }
    QString picturePath;
    QString storagePath;
    QString oldIv;
};

TEST_F(MediaRecoveryStandin, AGroupPictureIsUploadedOverItsObjectAndEveryMemberOpensIt)
{
    const QString team = keyedGroup();
    const QByteArray picture = chat::CryptoPrimitives::randomBytes(200 * 1024).toByteArray();
    dropWrap(team, 1, c->id());
    const QString id = storedPicture(team, picture);
    EXPECT_TRUE(memberOpens(*c, serverRow(id)).isEmpty());
    report(*c, id, QStringLiteral("decryption_failed"));
    ASSERT_TRUE(waitLogged(QStringLiteral("🔐 MEDIA REWRAP: completed in place for %1 (image)").arg(id)));
    const QJsonObject row = serverRow(id);
    EXPECT_EQ(row.value(QStringLiteral("status")).toString(), QStringLiteral("sent"));
    EXPECT_EQ(row.value(QStringLiteral("media_url")).toString(), storagePath);
    EXPECT_EQ(row.value(QStringLiteral("encryption_epoch")).toInt(), 2);
    EXPECT_EQ(memberOpens(*c, row), picture);
    EXPECT_EQ(memberOpens(*a, row), picture);
    EXPECT_EQ(stored(id)->iv, row.value(QStringLiteral("encryption_metadata")).toObject().value(QStringLiteral("iv")).toString());
    EXPECT_FALSE(QFile::exists(QFileInfo(database->filePath()).absolutePath() + QStringLiteral("/temp_uploads/") + id +
                               QStringLiteral(".rewrap.enc")));
}

TEST_F(MediaRecoveryStandin, ACutUploadLeavesTheOldObjectAndBothRowsAsTheyWere)
{
    const QString team = keyedGroup();
    dropWrap(team, 1, c->id());
    const QByteArray picture = chat::CryptoPrimitives::randomBytes(4096).toByteArray();
    const QString id = storedPicture(team, picture);
    const QByteArray old = object();
    const QJsonObject before = serverRow(id);
    network.cut = [](const QNetworkRequest& request, QNetworkAccessManager::Operation op) {
        return request.url().path().startsWith(QLatin1String("/storage/v1/object/media_files")) &&
               op != QNetworkAccessManager::GetOperation;
    };
    report(*c, id, QStringLiteral("decryption_failed"));
    ASSERT_TRUE(waitLogged(QStringLiteral("🔁 AUTO-RESEND: attempt 1 failed for ") + id));
    network.cut = {};
    EXPECT_EQ(object(), old);
    const QJsonObject after = serverRow(id);
    EXPECT_EQ(after.value(QStringLiteral("encryption_metadata")), before.value(QStringLiteral("encryption_metadata")));
    EXPECT_EQ(after.value(QStringLiteral("status")).toString(), QStringLiteral("decryption_failed"));
    EXPECT_EQ(stored(id)->iv, oldIv);
    EXPECT_EQ(stored(id)->keyId, QStringLiteral("1"));
    EXPECT_EQ(stored(id)->status, QStringLiteral("decryption_failed"));
    // A new download of the untouched object still opens.
    EXPECT_EQ(memberOpens(*a, after), picture);
}

}  // namespace
}  // namespace orvo::test
