// Healing seen from the receiving side, on the stand-in over the test cluster:
// Ada sends (her own sender, chat file, keys, status gate and reconciliation
// with the recovery plugged in), B's whole chat receives. B shows the locked
// text and reports; Ada's reconciliation hears it, re-encrypts in place, and
// B shows the text. A group picture C cannot open is uploaded over its object
// while B's first download of it is held by B's proxy; B asks again under the
// new IV, ends with Ada's file, and C opens it too. Ada's statuses step back
// only from "decryption_failed" to "sent".
#include "backend/client/storage_client.h"
#include "chat/services/chat_current_user.h"
#include "chat/services/conversation_kinds.h"
#include "chat/services/delivery_acknowledgment_service.h"
#include "chat/services/message_status_manager.h"
#include "chat/services/status_receipts.h"
#include "chat/services/status_retry_queue_service.h"
#include "tests/chat/services/recovery_standin_fixture.h"
#include "tests/chat/services/sending_user_fixture.h"

#include <QBuffer>
#include <QImage>

namespace orvo::test {
namespace {

const QString kLockedText = QStringLiteral("🔐 Message encrypted - refresh keys needed");

// Ada's program with the recovery: what her chat session plugs together.
struct RecoveringSender {
    RecoveringSender(StandinProcess& server)
        : user(server, server.createUser(QStringLiteral("ada"))), me(user.user.id), storage(*user.session)
    {
        EXPECT_TRUE(user.generateKeys());
        StatusHistory::install(*user.database);
        recovery = std::make_unique<chat::MessageReencryption>(chat::MessageReencryption::Parts{
            *user.database, *user.encryption, *user.groupKeys, *user.queries, *user.rest, storage, id(), user.dir.path()});
        const chat::StatusBatchSender quiet = [](const QJsonArray&, const std::optional<QSet<QString>>&, QObject*,
                                                 chat::StatusBatchAnswer done) { done(QJsonObject{{"success", true}}); };
        acks = std::make_unique<chat::DeliveryAcknowledgmentService>(*user.database, me, quiet, chat::StatusClock::system());
        queue = std::make_unique<chat::StatusRetryQueueService>(*user.database, chat::StatusClock::system());
        statuses = std::make_unique<chat::MessageStatusManager>(*user.database, *acks, queue.get(), me, chat::StatusClock::system());
        queue->setSharedServices(acks.get(), statuses.get());
        chat::CatchupPorts ports;
        backend::SupabaseQueryService* queries = user.queries.get();
        backend::RestClient* rest = user.rest.get();
        ports.query = [queries, rest](const QString& label, const backend::RestQuery& query, int attempts, int timeoutMs,
                                      QObject* context, auto done) {
            queries->query(label, *rest, query, attempts, std::chrono::milliseconds(timeoutMs), context, done);
        };
        chat::EncryptionService* encryption = user.encryption.get();
        ports.invalidateKeysForRecipient = [encryption](const QString& recipient, const QString& conversation,
                                                        QObject* context, std::function<void()> done) {
            encryption->invalidateKeysForRecipient(recipient, conversation, context, [done](const auto&) { done(); });
        };
        chat::MessageReencryption* healer = recovery.get();
        ports.autoResendAfterDecryptFailure = [healer](const QString& id) { healer->_autoResendAfterDecryptFailure(id); };
        ports.autoResendSettled = [healer](const QString& id) { healer->forgetAttempts(id); };
        kinds = std::make_unique<chat::ConversationKinds>(
            [](const QString&, std::function<void(std::optional<QString>)> done) { done(std::nullopt); }, ports.query, &context);
        receipts = std::make_unique<chat::StatusReceipts>(*user.database, *statuses, queue.get(), id(), ports, kinds.get());
    }
    [[nodiscard]] const QString& id() const { return user.user.id; }
    void reconcile()
    {
        auto done = receipts->reconcileMessageStatuses();
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 30000));
    }
    QString status(const QString& messageId) { return user.local(messageId)->status; }

    sender_standin::SendingUser user;
    chat::FixedChatCurrentUser me;
    backend::StorageClient storage;
    QObject context;
    std::unique_ptr<chat::MessageReencryption> recovery;
    std::unique_ptr<chat::DeliveryAcknowledgmentService> acks;
    std::unique_ptr<chat::StatusRetryQueueService> queue;
    std::unique_ptr<chat::MessageStatusManager> statuses;
    std::unique_ptr<chat::ConversationKinds> kinds;
    std::unique_ptr<chat::StatusReceipts> receipts;
};

class PeerSideRecoveryStandin : public MediaRecoveryStandin {
protected:
    PeerSideRecoveryStandin() { realDownloads = true; }
    void SetUp() override
    {
        MediaRecoveryStandin::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ada = std::make_unique<RecoveringSender>(*server);
    }
    void TearDown() override
    {
        MediaRecoveryStandin::TearDown();
        ada.reset();
    }
    QStringList adaSteps(const QString& id) { return StatusHistory::read(*ada->user.database)[id]; }
    QList<chat::IncomingDownload> downloadsOf(const QString& id)
    {
        QList<chat::IncomingDownload> found;
        for (const auto& d : record.downloads())
            if (d.messageId == id) found << d;
        return found;
    }

    std::unique_ptr<RecoveringSender> ada;
};

TEST_F(PeerSideRecoveryStandin, BShowsTheLockedTextReportsAndThenShowsTheRewrite)
{
    const QString talk = conversation(false, {QJsonObject{{"user_id", ada->id()}}, QJsonObject{{"user_id", b.id}}});
    // The test seam: Ada's stored secret of the conversation is not the one B can agree.
    ada->user.keys.entries.insert(chat::ChatKeyNames::sharedSecret(talk),
                                  chat::CryptoPrimitives::toBase64(chat::CryptoPrimitives::randomBytes(32).toByteArray()));
    chat::TextSendRequest request;
    request.providedMessageId = receiveId();
    ASSERT_TRUE(ada->user.send(QStringLiteral("ping"), talk, request));
    const QString id = *request.providedMessageId;
    ASSERT_TRUE(waitStored(id));
    EXPECT_EQ(stored(id)->content, kLockedText);
    ASSERT_TRUE(waitServerStatus(id, QStringLiteral("decryption_failed")));

    ada->reconcile();
    ASSERT_TRUE(waitLogged(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(id)->content == QStringLiteral("ping"); }, 30000))
        << stored(id)->content.value_or(QString()).toStdString();
    EXPECT_EQ(ada->status(id), QStringLiteral("sent"));
    ASSERT_TRUE(waitServerStatus(id, QStringLiteral("delivered")));
    ada->reconcile();
    EXPECT_EQ(ada->status(id), QStringLiteral("delivered"));
    EXPECT_EQ(logged(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + id), 1);
    const QStringList steps = adaSteps(id);
    EXPECT_EQ(steps.mid(steps.indexOf(QStringLiteral("decryption_failed"))), (QStringList{"decryption_failed", "sent", "delivered"}))
        << steps.join(u' ').toStdString();
    EXPECT_TRUE(StatusHistory::stepsBack(*ada->user.database).isEmpty());
}

// A sender's rewrite that still does not open here (sealed, say, for a key of
// B's not yet published when the sender looked) is reported again, so the
// sender tries once more; before, the text stayed locked while the sender
// waited for a "delivered" that never came.
TEST_F(PeerSideRecoveryStandin, ARewriteThatStillDoesNotOpenIsReportedAgain)
{
    const QString talk = direct();
    QJsonObject row = sealedText(*c, talk, QStringLiteral("sealed with a secret B cannot agree"));
    row.insert(QStringLiteral("sender_id"), a->id());
    const QString id = send(row);
    ASSERT_TRUE(waitStored(id));
    EXPECT_EQ(stored(id)->content, kLockedText);
    ASSERT_TRUE(waitServerStatus(id, QStringLiteral("decryption_failed")));

    const QJsonObject again = sealedText(*c, talk, QStringLiteral("still not for B"));
    patch(QStringLiteral("messages?id=eq.") + id, {{"encrypted_content", again.value(QStringLiteral("encrypted_content"))},
                                                   {"encryption_metadata", again.value(QStringLiteral("encryption_metadata"))},
                                                   {"status", "sent"}});
    ASSERT_TRUE(waitServerStatus(id, QStringLiteral("decryption_failed")));
    EXPECT_TRUE(waitLogged(QStringLiteral("🔐 TEXT REWRAP: %1 still does not open here").arg(id)));
    EXPECT_EQ(stored(id)->content, kLockedText);

    // A rewrite that opens heals it as before.
    const QJsonObject good = sealedText(*a, talk, QStringLiteral("readable now"));
    patch(QStringLiteral("messages?id=eq.") + id, {{"encrypted_content", good.value(QStringLiteral("encrypted_content"))},
                                                   {"encryption_metadata", good.value(QStringLiteral("encryption_metadata"))},
                                                   {"status", "sent"}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(id)->content == QStringLiteral("readable now"); }, 30000));
    EXPECT_TRUE(waitServerStatus(id, QStringLiteral("delivered")));
}

TEST_F(PeerSideRecoveryStandin, APictureCCannotOpenIsUploadedOverWhileBsDownloadIsHeld)
{
    const QString team = conversation(true, {QJsonObject{{"user_id", ada->id()}, {"role", "admin"}}, QJsonObject{{"user_id", a->id()}},
                                             QJsonObject{{"user_id", b.id}}, QJsonObject{{"user_id", c->id()}}});
    const auto made = await<QStringList>(
        [&](QObject* ctx, auto d) { a->groups->bootstrapGroupEpochOneIfAbsent(team, a->id(), {ada->id(), b.id, c->id()}, ctx, d); });
    ASSERT_TRUE(made.ok()) << made.error.toStdString();
    dropWrap(team, 1, c->id());
    // A real picture: B's download checks what it opened.
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray picture;
    QBuffer buffer(&picture);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "JPEG"));
    // B's first download is held by its proxy until the new object is in.
    proxy->holdRequests(QStringLiteral("GET /storage/v1/object/public/media_files/encrypted_image_messages/%1/").arg(ada->id()).toUtf8());
    const QString id = storedPicture(team, picture, ada->user.database.get(), ada->id());
    ASSERT_TRUE(QTest::qWaitFor([&] { return proxy->heldRequests() == 1; }, 30000));
    ASSERT_EQ(downloadsOf(id).size(), 1);
    // B's receipt is in before C's report.
    ASSERT_TRUE(waitServerStatus(id, QStringLiteral("delivered")));
    report(*c, id, QStringLiteral("decryption_failed"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return serverRow(id).value(QStringLiteral("status")) == QStringLiteral("decryption_failed"); }, 20000));

    ada->reconcile();
    ASSERT_TRUE(waitLogged(QStringLiteral("🔐 MEDIA REWRAP: completed in place for %1 (image)").arg(id)));
    const QJsonObject row = serverRow(id);
    const QJsonObject meta = row.value(QStringLiteral("encryption_metadata")).toObject();
    EXPECT_NE(meta.value(QStringLiteral("iv")).toString(), oldIv);
    EXPECT_EQ(memberOpens(*c, row), picture);

    // B asks again under the new IV; the held download goes on and ends with A's file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return downloadsOf(id).size() == 2; }, 30000));
    EXPECT_EQ(downloadsOf(id).last().metadata.value(QStringLiteral("iv")).toString(), meta.value(QStringLiteral("iv")).toString());
    proxy->releaseRequests();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(id)->downloadStatus == QStringLiteral("completed"); }, 30000))
        << stored(id)->downloadError.value_or(QString()).toStdString();
    QFile atB(QDir(dir.path()).filePath(stored(id)->mediaPath.value_or(QString())));
    ASSERT_TRUE(atB.open(QIODevice::ReadOnly)) << atB.fileName().toStdString();
    EXPECT_EQ(atB.readAll(), picture);
    EXPECT_EQ(ada->status(id), QStringLiteral("sent"));
    EXPECT_TRUE(StatusHistory::stepsBack(*ada->user.database).isEmpty());
}

}  // namespace
}  // namespace orvo::test
