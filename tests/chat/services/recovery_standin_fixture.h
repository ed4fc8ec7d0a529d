// Test fixture: healing of messages a peer could not decrypt on the stand-in.
// B's whole chat behind its own network, A and C as peer devices; helpers to
// read server rows, report as a peer's client does, open what a peer gets,
// and store a sender's own rows as its send left them.
#pragma once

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

class RecoveryStandin : public ReceiveStandin {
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
    // What a peer's receive path sends back for a message: "decryption_failed" or "delivered"
    // (in a group, with its delivery receipt).
    void report(Sender& peer, const QString& id, const QString& status, bool group = false)
    {
        chat::StatusRpc rpc(*peer.device.rest);
        std::optional<QJsonObject> answer;
        QObject context;
        rpc.updateMessageStatusBatch(QJsonArray{QJsonObject{{"message_id", id}, {"status", status}}},
                                     group ? QSet<QString>{id} : QSet<QString>{},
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
    // A peer reads a row another member wrote: the direct secret, or the group key of the row's epoch.
    chat::CryptoOutcome<QString> peerReads(Sender& peer, const QJsonObject& row, const char* cipher = "encrypted_content",
                                           const char* metadata = "encryption_metadata")
    {
        const QString conversation = row.value(QStringLiteral("conversation_id")).toString();
        const chat::EncryptedData data = sealedOf(row, cipher, metadata);
        if (!row.value(QStringLiteral("encryption_epoch")).isDouble())
            return await<QString>([&](QObject* c, auto d) { peer.device.service->decryptMessage(data, peer.id(), row.value(QStringLiteral("sender_id")).toString(), conversation, c, d); });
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
    // An own message (B's, or the sender's of `into`) stored locally only, as a send left it.
    void storeOwn(const QString& id, const QString& conversation, const QString& type, const QString& content,
                  const std::function<void(chat::MessagesCompanion&)>& more = {}, chat::ChatDatabase* into = nullptr,
                  const QString& sender = {})
    {
        const QString from = sender.isEmpty() ? b.id : sender;
        (into ? *into : *database)
            .run([=](chat::ChatDatabaseBase& db) {
                auto m = chat::MessagesCompanion::insert(id, conversation, from, type, QStringLiteral("decryption_failed"),
                                                         QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("[]"));
                m.content = std::optional(content);
                if (more) more(m);
                db.messages().insert(m);
            })
            .waitForFinished();
    }
    // The sender's answer that it cannot seal the row again.
    bool refused(const QString& id)
    {
        return serverRow(id).value(QStringLiteral("encryption_metadata")).toObject().value(QStringLiteral("resealRefused")) ==
               QJsonValue(true);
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

class MediaRecoveryStandin : public RecoveryStandin {
protected:
    // An own picture (B's unless given) as its send left it, sealed under the group's first epoch:
    // the object in storage, the row, the local file. `keptName`: under a random name kept on
    // the row, as sends name objects now; else the name derived from the id (a row stored before).
    QString storedPicture(const QString& conversation, const QByteArray& bytes, chat::ChatDatabase* into = nullptr,
                          const QString& sender = {}, bool keptName = false)
    {
        const QString from = sender.isEmpty() ? b.id : sender;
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
        storagePath = keptName ? *chat::OutgoingMediaFile::newStoragePath(QStringLiteral("image"), from, conversation)
                               : *chat::OutgoingMediaFile::mediaStorageBucketPath(id, QStringLiteral("image"), from);
        const auto uploaded = server->send("POST", QStringLiteral("/storage/v1/object/media_files/") + storagePath,
                                           sealedFile.readAll(), server->serviceKey());
        EXPECT_LT(uploaded.status, 300) << uploaded.body.toStdString();
        send(plainRow(from, conversation, {{"id", id}, {"message_type", "image"}, {"content", ""}, {"is_encrypted", true},
                                           {"encryption_epoch", 1},
                                           {"encryption_metadata", QJsonObject{{"iv", oldIv}, {"groupEncryptionEpoch", 1}}},
                                           {"media_url", mediaUrl()}}));
        storeOwn(id, conversation, QStringLiteral("image"), QString(), [&](chat::MessagesCompanion& m) {
            m.mediaPath = std::optional(picturePath);
            m.iv = std::optional(oldIv);
            m.keyId = std::optional(QStringLiteral("1"));
            m.status = QStringLiteral("sent");
            if (keptName) m.remoteMediaPath = std::optional(storagePath);
        }, into, from);
        return id;
    }
    // The object's address as B's backend (its proxy) serves it.
    QString mediaUrl() const { return proxy->url() + QStringLiteral("/storage/v1/object/public/media_files/") + storagePath; }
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

}  // namespace orvo::test
