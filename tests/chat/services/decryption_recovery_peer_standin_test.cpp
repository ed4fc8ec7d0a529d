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
#include "chat/services/message_backfill.h"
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

// A text its sender answers it cannot seal again (the mark on its row) stops
// waiting for keys here and says it could not be loaded; a rewrite the sender
// makes later still opens it. A row that comes already marked is stored so,
// and not reported.
TEST_F(PeerSideRecoveryStandin, ATextItsSenderCannotSealAgainSaysItCouldNotBeLoaded)
{
    const QString talk = conversation(false, {QJsonObject{{"user_id", ada->id()}}, QJsonObject{{"user_id", b.id}}});
    ada->user.keys.entries.insert(chat::ChatKeyNames::sharedSecret(talk),
                                  chat::CryptoPrimitives::toBase64(chat::CryptoPrimitives::randomBytes(32).toByteArray()));
    chat::TextSendRequest request;
    request.providedMessageId = receiveId();
    ASSERT_TRUE(ada->user.send(QStringLiteral("ping"), talk, request));
    const QString id = *request.providedMessageId;
    ASSERT_TRUE(waitStored(id));
    ASSERT_TRUE(waitServerStatus(id, QStringLiteral("decryption_failed")));
    const QJsonValue cipher = serverRow(id).value(QStringLiteral("encrypted_content"));

    ada->recovery->refuseReseal(id);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(id)->content == chat::MessageBackfill::kUnreadableText; }, 30000))
        << stored(id)->content.value_or(QString()).toStdString();
    EXPECT_EQ(serverRow(id).value(QStringLiteral("encrypted_content")), cipher);
    EXPECT_EQ(stored(id)->status, QStringLiteral("decryption_failed"));
    // Offers that come while the refusal is on its way are not attempts.
    ASSERT_TRUE(waitLogged(QStringLiteral("🔐 TEXT REWRAP: %1 cannot be sealed again here").arg(id)));

    ada->reconcile();
    ASSERT_TRUE(waitLogged(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(id)->content == QStringLiteral("ping"); }, 30000));
    EXPECT_TRUE(waitServerStatus(id, QStringLiteral("delivered")));

    // Marked before it got here.
    QJsonObject row = sealedText(*c, talk, QStringLiteral("sealed between keys that are gone"));
    row.insert(QStringLiteral("sender_id"), ada->id());
    QJsonObject metadata = row.value(QStringLiteral("encryption_metadata")).toObject();
    metadata.insert(QStringLiteral("resealRefused"), true);
    row.insert(QStringLiteral("encryption_metadata"), metadata);
    const QString marked = send(row);
    ASSERT_TRUE(waitStored(marked));
    EXPECT_EQ(stored(marked)->content, std::optional(chat::MessageBackfill::kUnreadableText));
    // A text after it is delivered; the marked one was never reported.
    const QString next = send(plainRow(ada->id(), talk, {{"content", "next"}}));
    ASSERT_TRUE(waitServerStatus(next, QStringLiteral("delivered")));
    EXPECT_EQ(serverStatus(marked), QStringLiteral("sent"));
}

// The sender's rewrite of a text locked here, and its refusal of another,
// both made while B was offline: the backfill after B is back merges them
// (the updates that said so went by), one readable, one not loadable.
TEST_F(PeerSideRecoveryStandin, RewritesAndRefusalsMadeWhileBWasAwayReachItsLockedTexts)
{
    const QString talk = direct();
    QStringList ids;
    // Fetched by a backfill, whose cursor then stands past them.
    proxy->refuse();
    for (const QString& text : {QStringLiteral("rewritten later"), QStringLiteral("refused later")}) {
        QJsonObject row = sealedText(*c, talk, text);
        row.insert(QStringLiteral("sender_id"), a->id());
        ids << send(row);
    }
    ASSERT_TRUE(proxy->allow());
    for (const QString& id : ids) {
        ASSERT_TRUE(waitStored(id));
        ASSERT_TRUE(waitServerStatus(id, QStringLiteral("decryption_failed")));
    }
    ASSERT_TRUE(waitLogged(QStringLiteral("📌 Cursor advanced to: ")));
    proxy->refuse();
    const QJsonObject good = sealedText(*a, talk, QStringLiteral("readable now"));
    patch(QStringLiteral("messages?id=eq.") + ids[0], {{"encrypted_content", good.value(QStringLiteral("encrypted_content"))},
                                                       {"encryption_metadata", good.value(QStringLiteral("encryption_metadata"))},
                                                       {"status", "sent"}});
    QJsonObject metadata = serverRow(ids[1]).value(QStringLiteral("encryption_metadata")).toObject();
    metadata.insert(QStringLiteral("resealRefused"), true);
    patch(QStringLiteral("messages?id=eq.") + ids[1], {{"encryption_metadata", metadata}});
    ASSERT_TRUE(proxy->allow());

    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(ids[0])->content == QStringLiteral("readable now"); }, 60000))
        << stored(ids[0])->content.value_or(QString()).toStdString();
    EXPECT_TRUE(waitServerStatus(ids[0], QStringLiteral("delivered")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(ids[1])->content == chat::MessageBackfill::kUnreadableText; }, 60000))
        << stored(ids[1])->content.value_or(QString()).toStdString();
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

// B's failure reports, each with whether B's file held the locked row, with
// its sticky status, when the report went out.
class ReportOrderRecoveryStandin : public PeerSideRecoveryStandin {
protected:
    void adjustSetup(chat::ChatSessionSetup& setup) override
    {
        const auto inner = setup.adjustIncoming;
        setup.adjustIncoming = [this, inner](chat::IncomingMessagePorts& ports) {
            if (inner) inner(ports);
            const chat::StatusBatchSender send = ports.sendStatuses;
            ports.sendStatuses = [this, send](const QJsonArray& payload, const std::optional<QSet<QString>>& groups,
                                              QObject* context, chat::StatusBatchAnswer done) {
                for (const QJsonValue& entry : payload) {
                    const QJsonObject update = entry.toObject();
                    if (update.value(QStringLiteral("status")) != QJsonValue(QStringLiteral("decryption_failed"))) continue;
                    const QString id = update.value(QStringLiteral("message_id")).toString();
                    auto held = database->run([id](chat::ChatDatabaseBase& db) {
                        return !db.messages().select(QStringLiteral("WHERE \"id\" = ? AND \"status\" = 'decryption_failed'"), {id}).empty();
                    });
                    held.waitForFinished();
                    QMutexLocker lock(&reportsLock);
                    heldWhenReported.insert(id, held.result());
                }
                send(payload, groups, context, std::move(done));
            };
        };
    }
    std::optional<bool> held(const QString& id)
    {
        QMutexLocker lock(&reportsLock);
        return heldWhenReported.contains(id) ? std::optional(heldWhenReported.value(id)) : std::nullopt;
    }
    QMutex reportsLock;
    QHash<QString, bool> heldWhenReported;
};

// A locked text of a backfill page is reported only once it is stored: a
// sender that seals it again at once finds the row here to take the rewrite
// (the page kept its rows until its end, and an answer in between was lost,
// the text locked for good).
TEST_F(ReportOrderRecoveryStandin, ALockedTextOfABackfillPageIsReportedOnceStoredAndItsRewriteOpensHere)
{
    const QString talk = conversation(false, {QJsonObject{{"user_id", ada->id()}}, QJsonObject{{"user_id", b.id}}});
    ada->user.keys.entries.insert(chat::ChatKeyNames::sharedSecret(talk),
                                  chat::CryptoPrimitives::toBase64(chat::CryptoPrimitives::randomBytes(32).toByteArray()));
    proxy->refuse();
    chat::TextSendRequest request;
    request.providedMessageId = receiveId();
    ASSERT_TRUE(ada->user.send(QStringLiteral("sent while you were away"), talk, request));
    const QString id = *request.providedMessageId;
    ASSERT_TRUE(proxy->allow());
    ASSERT_TRUE(waitStored(id));
    ASSERT_TRUE(waitServerStatus(id, QStringLiteral("decryption_failed")));
    EXPECT_EQ(held(id), std::optional(true));
    EXPECT_EQ(stored(id)->content, kLockedText);

    ada->reconcile();
    ASSERT_TRUE(waitLogged(QStringLiteral("🔐 TEXT REWRAP: completed in place for ") + id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(id)->content == QStringLiteral("sent while you were away"); }, 30000));
}

}  // namespace
}  // namespace orvo::test
