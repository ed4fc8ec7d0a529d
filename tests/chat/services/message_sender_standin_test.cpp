// Texts sent by A to B on the backend stand-in, each with a chat file of its
// own: stored locally first, on the server once with an empty `content`,
// also when the answer of the insert is lost or the same id goes out twice;
// a chat file refusing writes leaves a "failed" row or a queue element that
// only its sender recovers; offline texts wait "sending" for the outbox.
#include "chat/database/message_queries.h"
#include "chat/services/chat_outbox.h"
#include "chat/services/database_service.h"
#include "chat/services/group_key_service.h"
#include "chat/services/message_forwarder.h"
#include "chat/services/message_sender.h"
#include "chat/services/new_chat_row.h"
#include "chat/services/outgoing_text.h"
#include "chat/services/pending_message_queue.h"
#include "chat/services/reaction_sender.h"
#include "chat/services/report_service.h"
#include "chat/utils/diagnostic_log_buffer.h"
#include "chat/utils/log_store.h"
#include "tests/backend/standin_suite.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/chat/services/sending_user_fixture.h"
#include "tests/chat/support/chat_log_check.h"
#include "tests/support/temp_preferences.h"

#include <QBuffer>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace orvo::test {
namespace sender_standin {

class MessageSenderStandinTest : public StandinSuite {
protected:
    void SetUp() override
    {
        if (!server) GTEST_SKIP() << startError.toStdString();
        chat::LogStore::setFolder(logs.path());
        a = std::make_unique<SendingUser>(*server, server->createUser(QStringLiteral("anna")));
        b = std::make_unique<SendingUser>(*server, server->createUser(QStringLiteral("ben")));
        ASSERT_TRUE(a->generateKeys());
        ASSERT_TRUE(b->generateKeys());
        Device opener(*server, a->user);
        Device peer(*server, b->user);
        conversation = directConversation(opener, peer);
        ASSERT_FALSE(conversation.isEmpty());
        chat::DiagnosticLogBuffer::clear();
    }
    void TearDown() override
    {
        chat::LogStore::flush();
        chat::LogStore::setFolder({});
    }
    QJsonArray serverRows(const QString& query)
    {
        return server->send("GET", QStringLiteral("/rest/v1/messages?") + query, {}, server->serviceKey()).json().array();
    }
    QJsonArray rowsOf(const QString& id) { return serverRows(QStringLiteral("select=*&id=eq.") + id); }
    // The ids of a conversation's rows on the server, in the order they were stored.
    QStringList serverOrder(const QString& conversation)
    {
        QStringList ids;
        for (const QJsonValue& row : serverRows(QStringLiteral("select=id&order=created_at.asc&conversation_id=eq.") + conversation))
            ids << row[QStringLiteral("id")].toString();
        return ids;
    }
    // What B reads from a row A sent.
    QString opened(const QJsonObject& row, const QString& field, const QString& metadata)
    {
        const QJsonObject meta = row.value(metadata).toObject();
        chat::EncryptedData data{row.value(field).toString(), meta.value(QStringLiteral("iv")).toString(), std::nullopt};
        const auto text = await<QString>([&](QObject* c, auto d) {
            b->encryption->decryptMessage(data, b->user.id, a->user.id, conversation, c, d);
        });
        return text.value.value_or(QStringLiteral("<unreadable: ") + text.error + QLatin1Char('>'));
    }

    TempPreferences tempPreferences;
    QTemporaryDir logs;
    std::unique_ptr<SendingUser> a;
    std::unique_ptr<SendingUser> b;
    QString conversation;
};

TEST_F(MessageSenderStandinTest, TextGoesOutOnceEncryptedWithItsReplyPreview)
{
    const QString text = QStringLiteral("Rechnung 4711 ist bezahlt ✓");
    const QString preview = QString(101, QLatin1Char('p'));
    chat::TextSendRequest request;
    request.providedMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    request.replyToMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    request.replyPreviewContent = preview;
    const auto logged = [](const char* line) {
        return chat::DiagnosticLogBuffer::lines().join(QLatin1Char('\n')).count(QLatin1String(line));
    };
    const qsizetype checksBefore = logged("BACKGROUND: Starting network operations");
    const qsizetype membersBefore = logged("BACKGROUND: Network operations complete");
    ASSERT_TRUE(a->send(text, conversation, request));
    const QString id = *request.providedMessageId;
    // Its answer "member" holds for the later texts: asked once, not per text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged("BACKGROUND: Network operations complete") > membersBefore; }, 15000));

    const auto local = a->local(id);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->status, QStringLiteral("sent"));
    EXPECT_EQ(local->content, text);
    EXPECT_EQ(local->replyPreview, QString(97, QLatin1Char('p')) + QStringLiteral("..."));
    EXPECT_TRUE(local->serverTimestamp.has_value());

    const QJsonArray rows = rowsOf(id);
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows[0].toObject();
    EXPECT_EQ(row.value(QStringLiteral("content")).toString(), QString());
    EXPECT_EQ(row.value(QStringLiteral("sender_id")).toString(), a->user.id);
    EXPECT_TRUE(row.value(QStringLiteral("is_encrypted")).toBool());
    EXPECT_EQ(row.value(QStringLiteral("message_type")).toString(), QStringLiteral("text"));
    EXPECT_EQ(opened(row, QStringLiteral("encrypted_content"), QStringLiteral("encryption_metadata")), text);
    // Once sent it sorts by the server's time, whatever this device's clock said.
    bool parsed = false;
    const sql::DateTime serverTime = sql::DateTime::fromIsoString(row.value(QStringLiteral("created_at")).toString(), &parsed);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(local->sequenceNumber, serverTime.toMSecsSinceEpoch());
    EXPECT_EQ(opened(row, QStringLiteral("encrypted_reply_preview"), QStringLiteral("reply_encryption_metadata")),
              QString(97, QLatin1Char('p')) + QStringLiteral("..."));

    // The same id again: the server's row stands, the result is still true.
    ASSERT_TRUE(a->send(text, conversation, request));
    EXPECT_EQ(rowsOf(id).size(), 1);
    EXPECT_EQ(a->local(id)->status, QStringLiteral("sent"));
    EXPECT_TRUE(chat::DiagnosticLogBuffer::lines().join(QLatin1Char('\n')).contains(QStringLiteral("duplicate key recovery")));

    // A preview without a reply id is sent, not stored.
    chat::TextSendRequest bare;
    bare.replyPreviewContent = QStringLiteral("only remote");
    ASSERT_TRUE(a->send(QStringLiteral("second"), conversation, bare));
    const QJsonArray second = serverRows(QStringLiteral("select=*&encrypted_reply_preview=not.is.null&reply_to_message_id=is.null&conversation_id=eq.") + conversation);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(opened(second[0].toObject(), QStringLiteral("encrypted_reply_preview"), QStringLiteral("reply_encryption_metadata")),
              QStringLiteral("only remote"));
    EXPECT_EQ(a->local(second[0][QStringLiteral("id")].toString())->replyPreview, std::nullopt);

    EXPECT_EQ(serverRows(QStringLiteral("select=id&content=neq.&conversation_id=eq.") + conversation).size(), 0);
    EXPECT_EQ(logged("BACKGROUND: Starting network operations") - checksBefore, 1);
    chat::LogStore::flush();
    EXPECT_TRUE(chatLogsLack(logs.path(), text));
    EXPECT_TRUE(chatLogsLack(logs.path(), QStringLiteral("only remote")));
}

// Every insert reaches the server but no answer comes back: the probe finds
// the row, and the send counts as done.
TEST_F(MessageSenderStandinTest, LostAnswerIsSettledByTheServersRow)
{
    a->network.loseInserts = 3;
    chat::TextSendRequest request;
    request.providedMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_TRUE(a->send(QStringLiteral("answer lost"), conversation, request));
    EXPECT_GE(a->network.inserts, 1);
    EXPECT_EQ(rowsOf(*request.providedMessageId).size(), 1);
    EXPECT_EQ(a->local(*request.providedMessageId)->status, QStringLiteral("sent"));
}

TEST_F(MessageSenderStandinTest, RefusedSendsEndFailed)
{
    // A group send without device keys: a user who never made any.
    SendingUser c(*server, server->createUser(QStringLiteral("cleo")));
    const chat::Chat group = settled(c.data->createGroupConversation(QStringLiteral("Team"), {a->user.id, b->user.id}));
    chat::TextSendRequest request;
    request.providedMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_FALSE(c.send(QStringLiteral("no keys"), group.id, request));
    EXPECT_EQ(c.local(*request.providedMessageId)->status, QStringLiteral("failed"));
    EXPECT_EQ(rowsOf(*request.providedMessageId).size(), 0);

    // The server refuses the insert; the probe finds no row.
    a->network.refuseInserts = 3;
    chat::TextSendRequest refused;
    refused.providedMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_FALSE(a->send(QStringLiteral("refused"), conversation, refused));
    EXPECT_EQ(a->local(*refused.providedMessageId)->status, QStringLiteral("failed"));
    EXPECT_EQ(rowsOf(*refused.providedMessageId).size(), 0);
}

// A chat file that refuses the first write keeps a "failed" row; one that
// refuses every write leaves a queue element that only its sender recovers.
TEST_F(MessageSenderStandinTest, RefusedLocalWritesFallBackToAFailedRowThenTheQueue)
{
    ASSERT_TRUE(a->send(QStringLiteral("makes the chat"), conversation));
    a->exec(QStringLiteral("CREATE TRIGGER refuse_sending BEFORE INSERT ON messages WHEN NEW.status = 'sending' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    chat::TextSendRequest first;
    first.providedMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_FALSE(a->send(QStringLiteral("kept as failed"), conversation, first));
    const auto failed = a->local(*first.providedMessageId);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, QStringLiteral("failed"));
    EXPECT_EQ(failed->content, QStringLiteral("kept as failed"));
    EXPECT_EQ(rowsOf(*first.providedMessageId).size(), 0);

    a->exec(QStringLiteral("CREATE TRIGGER refuse_all BEFORE INSERT ON messages BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QStringList queued;
    for (const QString& text : {QStringLiteral("one"), QStringLiteral("two")}) {
        chat::TextSendRequest request;
        request.providedMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        EXPECT_FALSE(a->send(text, conversation, request));
        queued << *request.providedMessageId;
    }
    const QJsonArray elements = a->queue->elements().result();
    ASSERT_EQ(elements.size(), 2);
    EXPECT_EQ(elements[0][QStringLiteral("type")].toString(), QStringLiteral("text"));
    EXPECT_TRUE(elements[0][QStringLiteral("mediaPath")].isNull());
    EXPECT_EQ(elements[0][QStringLiteral("senderId")].toString(), a->user.id);
    EXPECT_EQ(elements[1][QStringLiteral("content")].toString(), QStringLiteral("two"));

    // B signs in on this machine: none of A's texts becomes his.
    a->exec(QStringLiteral("DROP TRIGGER refuse_all"));
    a->exec(QStringLiteral("DROP TRIGGER refuse_sending"));
    settled(a->queue->recover(*a->data, b->user.id, a->sender.get()));
    EXPECT_EQ(a->queue->elements().result().size(), 2);
    for (const QString& id : queued) EXPECT_FALSE(a->local(id)) << id.toStdString();

    // A's next start: two "failed" rows, the queue empty.
    a->restart();
    settled(a->queue->recover(*a->data, a->user.id, a->sender.get()));
    EXPECT_EQ(a->queue->elements().result().size(), 0);
    for (const QString& id : queued) {
        const auto row = a->local(id);
        ASSERT_TRUE(row) << id.toStdString();
        EXPECT_EQ(row->status, QStringLiteral("failed"));
        EXPECT_EQ(row->senderId, a->user.id);
    }
    // The unsent texts never went to the shared preferences.
    a->preferences->sync();
    EXPECT_FALSE(a->preferences->contains(QLatin1String(chat::PendingMessageQueue::kKey)));
}

// What an older program queued in the shared preferences moves into its
// owner's chat file at the recovery (others' elements stay for them); an
// element saved while a recovery runs is not lost; a reset empties the queue.
TEST_F(MessageSenderStandinTest, PendingQueueLivesInTheChatFileAndKeepsWhatArrivesDuringRecovery)
{
    ASSERT_TRUE(a->send(QStringLiteral("makes the chat"), conversation));
    const QString older = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString bobs = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QJsonArray legacy{
        QJsonObject{{"messageId", older}, {"conversationId", conversation}, {"type", "text"}, {"content", "from before"},
                    {"mediaPath", QJsonValue()}, {"senderId", a->user.id}, {"timestamp", "2026-01-02T03:04:05.000"}},
        QJsonObject{{"messageId", bobs}, {"conversationId", conversation}, {"type", "text"}, {"content", "bob's"},
                    {"mediaPath", QJsonValue()}, {"senderId", b->user.id}, {"timestamp", "2026-01-02T03:04:06.000"}}};
    a->preferences->setValue(QLatin1String(chat::PendingMessageQueue::kKey),
                             QString::fromUtf8(QJsonDocument(legacy).toJson(QJsonDocument::Compact)));

    // A recovery runs; a text that fell back to the queue meanwhile stays queued.
    const QString during = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QFuture<void> recovering = a->queue->recover(*a->data, a->user.id, a->sender.get());
    a->queue->save(QStringLiteral("saved during the recovery"), conversation, during, QStringLiteral("text"), a->user.id);
    settled(recovering);
    const auto older_row = a->local(older);
    ASSERT_TRUE(older_row);
    EXPECT_EQ(older_row->status, QStringLiteral("failed"));
    EXPECT_EQ(older_row->content, QStringLiteral("from before"));
    const QJsonArray left = a->queue->elements().result();
    QStringList ids;
    for (const QJsonValue& e : left) ids << e[QStringLiteral("messageId")].toString();
    EXPECT_TRUE(ids.contains(during) || a->local(during).has_value()) << "the element saved during the recovery is kept";
    EXPECT_FALSE(ids.contains(older));
    a->preferences->sync();
    const QString rest = a->preferences->value(QLatin1String(chat::PendingMessageQueue::kKey)).toString();
    EXPECT_FALSE(rest.contains(QLatin1String("from before"))) << "A's plaintext left the preferences";
    EXPECT_TRUE(rest.contains(bobs)) << "Bob's element waits for Bob";

    // The next recovery stores what arrived meanwhile; a reset leaves nothing queued.
    settled(a->queue->recover(*a->data, a->user.id, a->sender.get()));
    ASSERT_TRUE(a->local(during));
    EXPECT_EQ(a->local(during)->status, QStringLiteral("failed"));
    a->queue->save(QStringLiteral("before the reset"), conversation, QUuid::createUuid().toString(QUuid::WithoutBraces),
                   QStringLiteral("text"), a->user.id);
    EXPECT_EQ(a->queue->elements().result().size(), 1);
    settled(a->database->clearAllData());
    EXPECT_TRUE(a->queue->elements().result().isEmpty());
}

// A writes five texts while the backend is out of reach: each stays
// "sending"; once it is back, the outbox sends them by itself, each once and
// in A's order. A text cut off after the server stored it (A killed before
// "sent") goes out again after the restart and ends in the duplicate path.
TEST_F(MessageSenderStandinTest, OfflineTextsGoOutOnceInOrderThroughTheOutbox)
{
    ASSERT_TRUE(a->send(QStringLiteral("online first"), conversation));
    a->network.down = true;
    QStringList ids;
    for (int i = 1; i <= 5; ++i) {
        chat::TextSendRequest request;
        request.providedMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        EXPECT_FALSE(a->send(QStringLiteral("offline %1").arg(i), conversation, request));
        EXPECT_EQ(a->local(*request.providedMessageId)->status, QStringLiteral("sending")) << i;
        ids << *request.providedMessageId;
    }
    settled(a->outbox->resendPending());
    for (const QString& id : ids) EXPECT_EQ(rowsOf(id).size(), 0);

    a->network.down = false;
    a->clockShiftMs += backend::SupabaseQueryService::kCircuitOpenMs + 1000;
    QSignalSpy passes(a->outbox.get(), &chat::ChatOutbox::passFinished);
    settled(a->outbox->resendPending());
    ASSERT_EQ(passes.size(), 1);
    EXPECT_EQ(passes[0][0].toInt(), 0);
    const QStringList order = serverOrder(conversation);
    ASSERT_EQ(order.size(), 6);
    EXPECT_EQ(order.mid(1), ids);
    for (const QString& id : ids) EXPECT_EQ(a->local(id)->status, QStringLiteral("sent"));
    EXPECT_EQ(opened(rowsOf(ids.last())[0].toObject(), QStringLiteral("encrypted_content"),
                     QStringLiteral("encryption_metadata")), QStringLiteral("offline 5"));

    // Stored on the server, killed before "sent": restarted, resent, one row.
    a->exec(QStringLiteral("UPDATE messages SET status = 'sending' WHERE id = '%1'").arg(ids.first()));
    a->restart();
    settled(a->outbox->resendPending());
    EXPECT_EQ(rowsOf(ids.first()).size(), 1);
    EXPECT_EQ(a->local(ids.first())->status, QStringLiteral("sent"));
    EXPECT_TRUE(chat::DiagnosticLogBuffer::lines().join(QLatin1Char('\n')).contains(
        QStringLiteral("Message ") + ids.first() + QStringLiteral(" already on server")));
    chat::LogStore::flush();
    EXPECT_TRUE(chatLogsLack(logs.path(), QStringLiteral("offline 3")));
}

// Nobody asks the outbox: a text the backend did not take is sent again by
// its backoff once the backend is back (the host may never have been seen as
// unreachable, so no return of it starts a pass), and only once.
TEST_F(MessageSenderStandinTest, AnOfflineTextIsSentAgainWithoutBeingAsked)
{
    ASSERT_TRUE(a->send(QStringLiteral("online first"), conversation));
    a->outbox->setFirstBackoffMs(200);
    a->network.down = true;
    chat::TextSendRequest request;
    request.providedMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString id = *request.providedMessageId;
    EXPECT_FALSE(a->send(QStringLiteral("offline, on its own"), conversation, request));
    EXPECT_EQ(a->local(id)->status, QStringLiteral("sending"));

    a->network.down = false;
    a->clockShiftMs += backend::SupabaseQueryService::kCircuitOpenMs + 1000;
    EXPECT_TRUE(QTest::qWaitFor([&] { return a->local(id)->status == QLatin1String("sent"); }, 60000))
        << a->local(id)->status.toStdString();
    EXPECT_EQ(rowsOf(id).size(), 1);
}

// Back online before the outbox's next pass, a new text does not overtake the
// older ones of its conversation still waiting "sending": they go first.
TEST_F(MessageSenderStandinTest, ANewTextGoesOutAfterTheOlderOnesStillWaiting)
{
    ASSERT_TRUE(a->send(QStringLiteral("online first"), conversation));
    a->network.down = true;
    QStringList ids;
    for (int i = 1; i <= 2; ++i) {
        chat::TextSendRequest request;
        request.providedMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        EXPECT_FALSE(a->send(QStringLiteral("offline %1").arg(i), conversation, request));
        ids << *request.providedMessageId;
    }
    a->network.down = false;
    a->clockShiftMs += backend::SupabaseQueryService::kCircuitOpenMs + 1000;
    chat::TextSendRequest fresh;
    fresh.providedMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(a->send(QStringLiteral("typed once back"), conversation, fresh));
    ids << *fresh.providedMessageId;
    const QStringList order = serverOrder(conversation);
    ASSERT_EQ(order.size(), 4);
    EXPECT_EQ(order.mid(1), ids);
    for (const QString& id : ids) EXPECT_EQ(a->local(id)->status, QStringLiteral("sent"));
}

// The backend comes back while the circuit opened by the outage still
// refuses calls: the probe after a refused insert reaches the server, so the
// text goes out at once (and the waiting ones before it), not at the
// outbox's next pass. While the host is still away a refused text waits.
TEST_F(MessageSenderStandinTest, BackBeforeTheCircuitClosesATextGoesOutAtOnce)
{
    ASSERT_TRUE(a->send(QStringLiteral("online first"), conversation));
    a->network.down = true;
    QStringList ids;
    for (const QString& text : {QStringLiteral("offline 1"), QStringLiteral("offline 2"), QStringLiteral("still away")}) {
        chat::TextSendRequest request;
        request.providedMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        EXPECT_FALSE(a->send(text, conversation, request)) << text.toStdString();
        EXPECT_EQ(a->local(*request.providedMessageId)->status, QStringLiteral("sending")) << text.toStdString();
        ids << *request.providedMessageId;
    }
    ASSERT_TRUE(a->queries->circuitIsOpen());
    a->network.down = false;
    chat::TextSendRequest fresh;
    fresh.providedMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(a->send(QStringLiteral("typed once back"), conversation, fresh));
    ids << *fresh.providedMessageId;
    EXPECT_FALSE(a->queries->circuitIsOpen());
    const QStringList order = serverOrder(conversation);
    ASSERT_EQ(order.size(), 5);
    EXPECT_EQ(order.mid(1), ids);
    for (const QString& id : ids) EXPECT_EQ(a->local(id)->status, QStringLiteral("sent"));
}

// The keyring is locked while the chat runs and a text opens a conversation
// whose secret this run has not derived yet: the send says why it waits and
// keeps the text "sending" (not "failed"), the stored device key stays as it
// is, and once the keyring answers again the outbox sends it.
TEST_F(MessageSenderStandinTest, WithTheKeyringLockedATextWaitsAndGoesOnceItCanBeRead)
{
    const QMap<QString, QString> keysBefore = a->keys.entries;
    a->keys.failLoads = 1000;
    chat::TextSendRequest request;
    request.providedMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString id = *request.providedMessageId;
    EXPECT_FALSE(a->send(QStringLiteral("sent while locked"), conversation, request));
    EXPECT_EQ(a->local(id)->status, QStringLiteral("sending"));
    EXPECT_EQ(rowsOf(id).size(), 0);
    EXPECT_TRUE(chat::DiagnosticLogBuffer::lines().join(QLatin1Char('\n')).contains(
        QStringLiteral("kept as `sending` until the keys can be read: The chat's keys cannot be read: keyring locked")));
    settled(a->outbox->resendPending());
    EXPECT_EQ(a->local(id)->status, QStringLiteral("sending"));

    a->keys.failLoads = 0;
    settled(a->outbox->resendPending());
    EXPECT_EQ(a->local(id)->status, QStringLiteral("sent"));
    const QJsonArray rows = rowsOf(id);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(opened(rows[0].toObject(), QStringLiteral("encrypted_content"), QStringLiteral("encryption_metadata")),
              QStringLiteral("sent while locked"));
    // Only the conversation's secret was added; the device key is the one stored before.
    for (auto it = keysBefore.cbegin(); it != keysBefore.cend(); ++it) EXPECT_EQ(a->keys.entries.value(it.key()), it.value());
}

// Texts sent one right after another, each before the last is on the
// server: each new one finds the older ones "sending" as it is stored, and
// the older ones that went out meanwhile are not sent again.
TEST_F(MessageSenderStandinTest, TextsInABurstGoOutOnceEachWithoutResends)
{
    ASSERT_TRUE(a->send(QStringLiteral("online first"), conversation));
    QStringList ids;
    std::vector<QFuture<bool>> sends;
    for (int i = 0; i < 30; ++i) {
        chat::TextSendRequest request;
        request.content = QStringLiteral("burst %1").arg(i);
        request.conversationId = conversation;
        request.providedMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        ids << *request.providedMessageId;
        sends.push_back(a->sender->sendMessage(request));
    }
    for (std::size_t i = 0; i < sends.size(); ++i) EXPECT_TRUE(settled(sends[i])) << i;
    for (const QString& id : ids) {
        EXPECT_EQ(rowsOf(id).size(), 1);
        EXPECT_EQ(a->local(id)->status, QStringLiteral("sent"));
    }
    const QString log = chat::DiagnosticLogBuffer::lines().join(QLatin1Char('\n'));
    EXPECT_FALSE(log.contains(QLatin1String("OUTBOX: sending older"))) << "an older text sent again";
    EXPECT_FALSE(log.contains(QLatin1String("already on server"))) << "a duplicate insert";
}

// A group text carries its epoch; written offline it stays "sending" and
// the outbox sends it once the backend is back.
TEST_F(MessageSenderStandinTest, GroupTextsCarryTheirEpochAndWaitOfflineForTheOutbox)
{
    const chat::Chat group = settled(a->data->createGroupConversation(QStringLiteral("Team"), {b->user.id}));
    const auto bootstrapped = await<QStringList>([&](QObject* c, auto d) {
        a->groupKeys->bootstrapGroupEpochOneIfAbsent(group.id, a->user.id, {b->user.id}, c, d);
    });
    ASSERT_TRUE(bootstrapped.ok()) << bootstrapped.error.toStdString();

    chat::TextSendRequest online;
    online.providedMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(a->send(QStringLiteral("group hello"), group.id, online));
    const QJsonArray rows = rowsOf(*online.providedMessageId);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][QStringLiteral("encryption_epoch")].toInt(), 1);
    EXPECT_EQ(rows[0][QStringLiteral("content")].toString(), QString());

    a->network.down = true;
    a->restart();  // no group key in memory: the epoch lookup itself fails offline
    QStringList ids;
    for (int i = 1; i <= 3; ++i) {
        chat::TextSendRequest request;
        request.providedMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        EXPECT_FALSE(a->send(QStringLiteral("group offline %1").arg(i), group.id, request));
        EXPECT_EQ(a->local(*request.providedMessageId)->status, QStringLiteral("sending")) << i;
        ids << *request.providedMessageId;
    }
    a->network.down = false;
    a->clockShiftMs += backend::SupabaseQueryService::kCircuitOpenMs + 1000;
    settled(a->outbox->resendPending());
    const QJsonArray sent = serverRows(QStringLiteral("select=id,encryption_epoch&order=created_at.asc&conversation_id=eq.") + group.id);
    QStringList order;
    for (const QJsonValue& row : sent) order << row[QStringLiteral("id")].toString();
    EXPECT_EQ(order, QStringList{*online.providedMessageId} + ids);
    for (const QString& id : ids) EXPECT_EQ(a->local(id)->status, QStringLiteral("sent"));
}

// The keyring is locked while the chat runs and a group text needs its key
// derived: the group's first epoch made here, or the epoch this device made
// read back from its own wrap. Neither is a missing device key: each text
// waits "sending" and goes with its epoch once the keyring reads again.
TEST_F(MessageSenderStandinTest, WithTheKeyringLockedAGroupTextWaitsAndGoesOnceItCanBeRead)
{
    const chat::Chat fresh = settled(a->data->createGroupConversation(QStringLiteral("New team"), {b->user.id}));
    const chat::Chat made = settled(a->data->createGroupConversation(QStringLiteral("Team"), {b->user.id}));
    const auto bootstrapped = await<QStringList>([&](QObject* c, auto d) {
        a->groupKeys->bootstrapGroupEpochOneIfAbsent(made.id, a->user.id, {b->user.id}, c, d);
    });
    ASSERT_TRUE(bootstrapped.ok()) << bootstrapped.error.toStdString();
    a->restart();  // no group key in memory
    const struct {
        const char* name;
        QString conversation;
    } cases[] = {{"first epoch", fresh.id}, {"own epoch read back", made.id}};

    a->keys.failLoads = 1 << 20;
    QStringList ids;
    for (const auto& c : cases) {
        chat::TextSendRequest request;
        request.providedMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        EXPECT_FALSE(a->send(QStringLiteral("locked, %1").arg(QLatin1String(c.name)), c.conversation, request)) << c.name;
        EXPECT_EQ(a->local(*request.providedMessageId)->status, QStringLiteral("sending")) << c.name;
        ids << *request.providedMessageId;
    }
    const QStringList log = chat::DiagnosticLogBuffer::lines();
    EXPECT_EQ(log.filter(QStringLiteral("kept as `sending` until the keys can be read: The chat's keys cannot be read")).size(), 2)
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("Private key not found for self-wrap")).isEmpty());

    a->keys.failLoads = 0;
    settled(a->outbox->resendPending());
    for (int i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(a->local(ids[i])->status, QStringLiteral("sent")) << cases[i].name;
        const QJsonArray rows = rowsOf(ids[i]);
        ASSERT_EQ(rows.size(), 1) << cases[i].name;
        EXPECT_EQ(rows[0][QStringLiteral("encryption_epoch")].toInt(), 1) << cases[i].name;
    }
}

// The support account is found by its user name; without one, no report can go.
TEST_F(MessageSenderStandinTest, SupportAccountIsFoundByItsUserName)
{
    const auto lookup = [&] {
        std::optional<std::optional<QString>> found;
        QObject context;
        chat::ReportService(*a->rest).getSupportUserId(&context, [&](std::optional<QString> id) { found = id; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return found.has_value(); }, 15000));
        return found.value_or(std::nullopt);
    };
    EXPECT_EQ(lookup(), std::nullopt);
    const StandinProcess::User support = server->createUser(QStringLiteral("helpdesk"));
    const auto renamed = server->sendJson("PATCH", QStringLiteral("/rest/v1/profiles?id=eq.") + support.id,
                                          QJsonDocument(QJsonObject{{QStringLiteral("username"), QStringLiteral("support")}}),
                                          server->serviceKey());
    ASSERT_LT(renamed.status, 300) << renamed.body.toStdString();
    EXPECT_EQ(lookup(), support.id);
    a->network.down = true;
    EXPECT_EQ(lookup(), std::nullopt);
}

// A text forwarded for the third time reaches three conversations as the
// caption, two line breaks and the text, with forward count 3; a GIF goes
// without forward marks; a system message and no targets send nothing.
TEST_F(MessageSenderStandinTest, ForwardsReachEveryTargetMarkedWithTheirOrigin)
{
    SendingUser c(*server, server->createUser(QStringLiteral("cleo")));
    SendingUser d(*server, server->createUser(QStringLiteral("dora")));
    ASSERT_TRUE(c.generateKeys());
    ASSERT_TRUE(d.generateKeys());
    Device opener(*server, a->user);
    QStringList targets{conversation};
    for (SendingUser* peer : {&c, &d}) {
        Device other(*server, peer->user);
        targets << directConversation(opener, other);
    }
    chat::Message source;
    source.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    source.conversationId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    source.senderId = b->user.id;
    source.type = QStringLiteral("text");
    source.content = QStringLiteral("the original");
    source.forwardCount = 2;
    chat::MessageForwarder forwarder(*a->sender, a->user.id);
    const auto results = settled(forwarder.forwardMessage(source, targets, QStringLiteral("look")));
    ASSERT_EQ(results.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(results[i].first, targets[i]);
        EXPECT_TRUE(results[i].second) << i;
        const QJsonArray rows = serverRows(QStringLiteral("select=*&is_forwarded=eq.true&conversation_id=eq.") + targets[i]);
        ASSERT_EQ(rows.size(), 1) << i;
        EXPECT_EQ(rows[0][QStringLiteral("forward_count")].toInt(), 3);
        EXPECT_EQ(QJsonDocument::fromJson(rows[0][QStringLiteral("forwarded_from")].toString().toUtf8()).object(),
                  (QJsonObject{{QStringLiteral("senderId"), b->user.id},
                               {QStringLiteral("originalMessageId"), source.id},
                               {QStringLiteral("originalConversationId"), source.conversationId}}));
        if (i == 0) {
            EXPECT_EQ(opened(rows[0].toObject(), QStringLiteral("encrypted_content"), QStringLiteral("encryption_metadata")),
                      QStringLiteral("look\n\nthe original"));
        }
    }

    chat::Message gif = source;
    gif.type = QStringLiteral("gif");
    gif.content = QStringLiteral("{\"url\":\"https://gif.example/a.gif\",\"w\":320.7,\"h\":200}");
    EXPECT_TRUE(settled(forwarder.forwardMessage(gif, {conversation}))[0].second);
    const QJsonArray gifs = serverRows(QStringLiteral("select=*&message_type=eq.gif&conversation_id=eq.") + conversation);
    ASSERT_EQ(gifs.size(), 1);
    EXPECT_FALSE(gifs[0][QStringLiteral("is_forwarded")].toBool());
    EXPECT_EQ(opened(gifs[0].toObject(), QStringLiteral("encrypted_content"), QStringLiteral("encryption_metadata")),
              QStringLiteral("{\"url\":\"https://gif.example/a.gif\",\"w\":320,\"h\":200}"));
    // Sizes no int holds are left out, the GIF still goes.
    chat::Message huge = gif;
    huge.content = QStringLiteral("{\"url\":\"https://gif.example/b.gif\",\"w\":1e300,\"h\":-3e9}");
    EXPECT_TRUE(settled(forwarder.forwardMessage(huge, {conversation}))[0].second);
    QStringList descriptors;
    for (const QJsonValue& row : serverRows(QStringLiteral("select=*&message_type=eq.gif&conversation_id=eq.") + conversation))
        descriptors << opened(row.toObject(), QStringLiteral("encrypted_content"), QStringLiteral("encryption_metadata"));
    EXPECT_EQ(descriptors.size(), 2);
    EXPECT_TRUE(descriptors.contains(QStringLiteral("{\"url\":\"https://gif.example/b.gif\"}"))) << descriptors.join(' ').toStdString();

    chat::Message system = source;
    system.type = QStringLiteral("system");
    EXPECT_FALSE(settled(forwarder.forwardMessage(system, {conversation}))[0].second);
    EXPECT_TRUE(chat::DiagnosticLogBuffer::lines().join(QLatin1Char('\n')).contains(
        QStringLiteral("Unknown message type for forwarding: system")));
    EXPECT_TRUE(settled(forwarder.forwardMessage(source, {})).isEmpty());
    EXPECT_EQ(serverRows(QStringLiteral("select=id&conversation_id=eq.") + conversation).size(), 3);
}

// A tap adds, the same tap removes (an encrypted empty emoji), another emoji
// replaces the first; a failed send puts back what was there.
TEST_F(MessageSenderStandinTest, ReactionsToggleReplaceAndRestoreOnFailure)
{
    chat::TextSendRequest request;
    request.providedMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(a->send(QStringLiteral("react to me"), conversation, request));
    const QString target = *request.providedMessageId;
    chat::ReactionSender reactions(*a->data, *a->encryption, *a->groupKeys, *a->rest, *a->queries, a->user.id);
    const auto mine = [&] {
        for (const auto& [emoji, users] : chat::MessageReactions::_parseReactionsJson(a->local(target)->reactions))
            if (users.contains(a->user.id)) return emoji;
        return QString();
    };
    const auto sentEmojis = [&] {
        QStringList emojis;
        const QJsonArray rows = serverRows(QStringLiteral("select=*&message_type=eq.reaction&order=created_at.asc&reply_to_message_id=eq.") + target);
        for (const QJsonValue& row : rows)
            emojis << opened(row.toObject(), QStringLiteral("encrypted_content"), QStringLiteral("encryption_metadata"));
        return emojis;
    };
    const auto preview = [&] { return settled(a->data->getChatById(conversation))->lastMessageText.value_or(QString()); };
    (void)settled(a->data->createChatRow(chat::NewChatRow::direct(conversation, b->user.id)));
    const QString up = QStringLiteral("👍");
    const QString heart = QStringLiteral("❤️");
    EXPECT_TRUE(settled(reactions.toggleReaction(target, up)));
    EXPECT_EQ(mine(), up);
    EXPECT_EQ(preview(), QStringLiteral("You reacted 👍 to: 'react to me'"));
    EXPECT_TRUE(settled(reactions.toggleReaction(target, up)));
    EXPECT_EQ(mine(), QString());
    EXPECT_EQ(preview(), QStringLiteral("react to me"));  // withdrawn: the latest real message again
    EXPECT_TRUE(settled(reactions.toggleReaction(target, up)));
    EXPECT_TRUE(settled(reactions.toggleReaction(target, heart)));
    EXPECT_EQ(mine(), heart);
    EXPECT_EQ(sentEmojis(), (QStringList{up, QString(), up, heart}));

    // Refused by the server: the heart that the new emoji displaced comes back.
    a->network.refuseInserts = 3;
    EXPECT_FALSE(settled(reactions.toggleReaction(target, up)));
    EXPECT_EQ(mine(), heart);
    // A failed removal also puts the heart back.
    a->network.refuseInserts = 3;
    EXPECT_FALSE(settled(reactions.toggleReaction(target, heart)));
    EXPECT_EQ(mine(), heart);
    EXPECT_EQ(sentEmojis().size(), 4);

    // A row that lists the user under two emojis (merged from elsewhere):
    // tapping the second one withdraws, it does not add it again.
    a->network.refuseInserts = 0;
    const QString both = chat::MessageReactions::reactionsJson({{up, {a->user.id}}, {heart, {a->user.id}}});
    (void)settled(a->data->database().run([target, both](chat::ChatDatabaseBase& db) {
        return db.connection().execute("UPDATE \"messages\" SET \"reactions\" = ? WHERE \"id\" = ?",
                                       {sql::SqlValue(both), sql::SqlValue(target)});
    }));
    EXPECT_TRUE(settled(reactions.toggleReaction(target, heart)));
    EXPECT_EQ(mine(), QString());
    EXPECT_EQ(sentEmojis(), (QStringList{up, QString(), up, heart, QString()}));
    EXPECT_FALSE(settled(reactions.toggleReaction(QStringLiteral("not-a-message"), up)));
}

}  // namespace sender_standin
}  // namespace orvo::test
