// Catching up after a gap on the stand-in over the test cluster: B's whole
// chat behind its own proxy, A and C writing rows as their clients do. Every
// message ends once at B, in its sender's order, and no status steps back.
#include "chat/database/message_queries.h"
#include "chat/services/backfill_cursor.h"
#include "chat/services/database_service.h"
#include "chat/services/encryption_service.h"
#include "chat/services/message_backfill.h"
#include "chat/services/message_catchup.h"
#include "chat/services/message_service.h"
#include "chat/services/own_history_restore.h"
#include "chat/services/status_receipts.h"
#include "chat/services/sync_coordinator.h"
#include "tests/chat/services/receive_standin_fixture.h"
#include "tests/chat/support/status_history.h"

#include <QFile>
#include <QSettings>

#include <algorithm>
#include <atomic>

namespace orvo::test {
namespace {

class CatchupStandin : public ReceiveStandin {
protected:
    void SetUp() override
    {
        ReceiveStandin::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The start's own backfill is over before a test asks for one.
        ASSERT_TRUE(QTest::qWaitFor([] { return logged(QStringLiteral("SYNC COORDINATOR: Sync finished")) >= 1; }, 30000));
        StatusHistory::install(*database);
    }
    chat::MessageCatchup* catchup()
    {
        chat::MessageCatchup* found = nullptr;
        facade->session()->onServiceThreadBlocking(
            [&](chat::MessageService& service) { found = service.findChild<chat::MessageCatchup*>(); });
        return found;
    }
    void reconcile()
    {
        std::optional<QFuture<void>> done;
        facade->session()->onServiceThreadBlocking(
            [&](chat::MessageService& service) { done = service.findChild<chat::MessageCatchup*>()->reconcileMessageStatuses(); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done->isFinished(); }, 30000));
    }
    // B offline: connections refused until `back`.
    void offline() { proxy->refuse(); }
    void back() { ASSERT_TRUE(proxy->allow()); }
    // The ids of the conversation's messages as B's list shows them, oldest first.
    QStringList listed(const QString& conversationId)
    {
        auto read = chat::MessageQueries(*database).getMessagesForChat(conversationId, 1000, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return read.isFinished(); }, 15000));
        QStringList ids;
        for (const chat::Message& m : read.result()) ids.prepend(m.id);
        return ids;
    }
    qint64 unread(const QString& conversationId)
    {
        const auto chat = chatRow(conversationId);
        return chat ? chat->unreadCount : -1;
    }
    // An own message of B, stored locally with `status` and on the server as "sent".
    QString ownMessage(const QString& conversationId, const QString& status)
    {
        const QString id = receiveId();
        send(plainRow(b.id, conversationId, {{"id", id}}));
        database
            ->run([=, this](chat::ChatDatabaseBase& db) {
                auto m = chat::MessagesCompanion::insert(id, conversationId, b.id, QStringLiteral("text"), status,
                                                         QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("[]"));
                m.content = std::optional(QStringLiteral("plain"));
                db.messages().insert(m);
            })
            .waitForFinished();
        return id;
    }
    static QString preference(const QString& key) { return QSettings().value(key).toString(); }
    // The server's own text of a row's creation time, as the backfill reads it.
    QString serverCreatedAt(const QString& id)
    {
        const QJsonArray rows = server->send("GET", QStringLiteral("/rest/v1/messages?select=created_at&id=eq.") + id, {},
                                             server->serviceKey()).json().array();
        return rows.isEmpty() ? QString() : rows.first().toObject().value(QStringLiteral("created_at")).toString();
    }
};

TEST_F(CatchupStandin, MessagesSentWhileBIsOfflineAllArriveOnceWhenItIsBack)
{
    const QString conversation = direct();
    QStringList sent;
    send(plainRow(a->id(), conversation, {{"content", "before"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCount(conversation) == 1; }, 20000));
    offline();
    for (int i = 0; i < 50; ++i) {
        sent << send(sealedText(*a, conversation, QStringLiteral("gap %1").arg(i)));
        QTest::qWait(20);
    }
    back();
    // The rebuilt channel fetches the gap without waiting for the periodic run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCount(conversation) == 51; }, 60000)) << storedCount(conversation);
    QTest::qWait(300);
    EXPECT_EQ(storedCount(conversation), 51);
    EXPECT_EQ(listed(conversation).mid(1), sent);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(stored(sent[i])->content, std::optional(QStringLiteral("gap %1").arg(i)));
        EXPECT_EQ(notificationsFor(sent[i]), 1);
    }
    EXPECT_EQ(unread(conversation), 51);
    EXPECT_EQ(record.announcedCount(), 51);
    EXPECT_TRUE(QTest::qWaitFor([&] { return serverStatus(sent.last()) == QStringLiteral("delivered"); }, 20000));
    EXPECT_TRUE(StatusHistory::stepsBack(*database).isEmpty());
}

TEST_F(CatchupStandin, DuplicatedAndSwappedFramesBesideARunningBackfillStoreEachMessageOnceInTheSendersOrder)
{
    const QString conversation = direct();
    QStringList sent;
    proxy->setServerFrameMode(LoopbackProxy::FrameMode::duplicate);
    for (int i = 0; i < 10; ++i) {
        sent << send(sealedText(*a, conversation, QStringLiteral("dup %1").arg(i)));
        if (i % 3 == 0) (void)runSync();
        QTest::qWait(5);
    }
    proxy->setServerFrameMode(LoopbackProxy::FrameMode::reorder);
    for (int i = 0; i < 10; ++i) {
        sent << send(sealedText(*a, conversation, QStringLiteral("swap %1").arg(i)));
        QTest::qWait(5);
    }
    ASSERT_TRUE(runSync());
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCount(conversation) == 20; }, 30000)) << storedCount(conversation);
    QTest::qWait(300);
    EXPECT_EQ(storedCount(conversation), 20);
    EXPECT_EQ(listed(conversation), sent);
    for (const QString& id : sent) EXPECT_EQ(notificationsFor(id), 1) << id.toStdString();
    EXPECT_EQ(record.announcedCount(), 20);
    EXPECT_EQ(unread(conversation), 20);
}

TEST_F(CatchupStandin, ALongAbsenceIsCaughtUpInPagesOf200AndTheCursorKeepsItsPlace)
{
    const QString conversation = direct();
    offline();
    // Three requests of 150: rows of one request share the server's time, so
    // the pages also cut through rows of one time.
    for (int request = 0; request < 3; ++request) {
        QJsonArray rows;
        for (int i = 0; i < 150; ++i)
            rows.append(plainRow(a->id(), conversation, {{"content", QStringLiteral("m%1").arg(request * 150 + i)}}));
        postAs(a->device.user, QStringLiteral("messages"), rows);
    }
    const QStringList ids = serverOrder(conversation);
    ASSERT_EQ(ids.size(), 450);
    back();
    // The rebuilt channel's run takes the first page; each later run one more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCount(conversation) >= 200 && !chat::SyncCoordinator::instance().isSyncing(); }, 60000));
    EXPECT_EQ(storedCount(conversation), 200);
    ASSERT_TRUE(runSync());
    EXPECT_EQ(storedCount(conversation), 400);
    ASSERT_TRUE(runSync());
    EXPECT_EQ(storedCount(conversation), 450);
    EXPECT_EQ(listed(conversation), ids);
    EXPECT_EQ(record.announcedCount(), 450);
    // The cursor names the last row; a run after it reads nothing.
    const QString cursor = preference(chat::BackfillCursor::preferenceKey(b.id));
    EXPECT_TRUE(cursor.endsWith(QLatin1Char('|') + ids.last())) << cursor.toStdString();
    ASSERT_TRUE(runSync());
    EXPECT_GE(logged(QStringLiteral("📌 No pending messages — keeping existing cursor unchanged")), 1);
    EXPECT_EQ(preference(chat::BackfillCursor::preferenceKey(b.id)), cursor);
}

TEST_F(CatchupStandin, TwoRowsOfOneTimeArriveByIdAfterACompoundCursor)
{
    const QString conversation = direct();
    offline();
    // One request: the server gives its three rows one time.
    QStringList ids{receiveId(), receiveId(), receiveId()};
    std::sort(ids.begin(), ids.end());
    QJsonArray rows;
    for (const QString& id : ids) rows.append(plainRow(a->id(), conversation, {{"id", id}}));
    postAs(a->device.user, QStringLiteral("messages"), rows);
    // A cursor on the first row: the two after it, at the same time, still come.
    const QString serverTime = serverCreatedAt(ids[0]);
    ASSERT_FALSE(serverTime.isEmpty());
    ASSERT_EQ(serverCreatedAt(ids[2]), serverTime);
    QSettings().setValue(chat::BackfillCursor::preferenceKey(b.id), serverTime + QLatin1Char('|') + ids[0]);
    back();
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCount(conversation) == 2; }, 60000)) << storedCount(conversation);
    EXPECT_FALSE(stored(ids[0]).has_value());
    EXPECT_EQ(listed(conversation), ids.mid(1));
}

TEST_F(CatchupStandin, NothingBeforeTheFirstRunComesAndABareTimeCursorStartsFiveSecondsEarlier)
{
    const QString conversation = direct();
    offline();
    // Written before this installation's first run (no cursor, no first run
    // recorded yet): never fetched.
    const QString old = sendAs(*a, plainRow(a->id(), conversation));
    ASSERT_FALSE(serverCreatedAt(old).isEmpty());
    QSettings().remove(chat::BackfillCursor::preferenceKey(b.id));
    QSettings().remove(chat::BackfillCursor::firstLoginKey(b.id));
    back();
    ASSERT_TRUE(QTest::qWaitFor([] { return !chat::SyncCoordinator::instance().isSyncing(); }, 30000));
    ASSERT_TRUE(runSync());
    EXPECT_FALSE(stored(old).has_value());
    EXPECT_FALSE(preference(chat::BackfillCursor::firstLoginKey(b.id)).isEmpty());

    // An older installation's bare time, 3 s after a row it had not handled yet.
    offline();
    const QString late = sendAs(*a, plainRow(a->id(), conversation));
    const QDateTime created = QDateTime::fromString(serverCreatedAt(late), Qt::ISODateWithMs);
    ASSERT_TRUE(created.isValid());
    QSettings().setValue(chat::BackfillCursor::preferenceKey(b.id), created.addSecs(3).toUTC().toString(Qt::ISODateWithMs));
    back();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(late).has_value(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([] { return !chat::SyncCoordinator::instance().isSyncing(); }, 30000));
    const chat::BackfillCursor cursor = chat::BackfillCursor::parse(preference(chat::BackfillCursor::preferenceKey(b.id)));
    EXPECT_FALSE(cursor.legacy);
    EXPECT_EQ(cursor.id, std::optional(late));
    EXPECT_GE(logged(QStringLiteral("(upgraded from legacy ts-only)")), 1);
}

TEST_F(CatchupStandin, AfterAQuickRefreshANewGroupEpochIsHeardAtOnce)
{
    const QString team = group();
    const int before = facade->session()->timesSubscribed();
    std::optional<QFuture<void>> refreshed;
    auto epochs = std::make_shared<std::atomic<int>>(0);
    facade->session()->onServiceThreadBlocking([&](chat::MessageService& service) {
        QObject::connect(&service, &chat::MessageService::changeHeard, &service, [epochs](const QString& table, const QString&) {
            if (table == QLatin1String("group_encryption_epochs")) ++*epochs;
        });
        refreshed = service.quickRefreshSubscription();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed->isFinished(); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return facade->session()->timesSubscribed() > before; }, 30000));
    post(QStringLiteral("group_encryption_epochs"),
         QJsonArray{QJsonObject{{"conversation_id", team}, {"epoch", 7}, {"created_by", a->id()}, {"reason", "test"}}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return epochs->load() >= 1; }, 20000));
}

TEST_F(CatchupStandin, OnlyActiveGroupMembershipsBecomeLocalChats)
{
    const QString accepted = group();
    const QString pending = this->conversation(true, {QJsonObject{{"user_id", a->id()}, {"role", "admin"}},
                                                      QJsonObject{{"user_id", b.id}, {"invite_status", "pending"}}});
    const QString left = this->conversation(true, {QJsonObject{{"user_id", a->id()}, {"role", "admin"}},
                                                   QJsonObject{{"user_id", b.id}, {"left_at", "2026-01-01T00:00:00Z"}}});
    const QString dm = direct();
    ASSERT_TRUE(runSync());
    ASSERT_TRUE(chatRow(accepted).has_value());
    EXPECT_EQ(chatRow(accepted)->type, QStringLiteral("group"));
    EXPECT_TRUE(chatRow(accepted)->participantIds.contains(c->id()));
    EXPECT_TRUE(chatRow(accepted)->adminIds.contains(a->id()));
    EXPECT_FALSE(chatRow(pending).has_value());
    EXPECT_FALSE(chatRow(left).has_value());
    // A direct chat waits for its first message.
    EXPECT_FALSE(chatRow(dm).has_value());
}

TEST_F(CatchupStandin, ARowThatFailsInThreeRunsIsRecordedAndPassedAndTheRowsAfterItArrive)
{
    const QString conversation = direct();
    offline();
    const QString broken = send(plainRow(a->id(), conversation, {{"is_encrypted", true}, {"encrypted_content", "abc"},
                                                                   {"encryption_metadata", QJsonObject{{"authTag", "t"}}}}));
    QTest::qWait(5);
    const QString after = send(sealedText(*a, conversation, QStringLiteral("after the broken one")));
    back();
    const QString failure = QStringLiteral("SYNC: Message %1 failed to process").arg(broken);
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged(failure) >= 1; }, 60000));
    for (int run = 0; run < 4 && !stored(after); ++run) (void)runSync();
    ASSERT_TRUE(stored(after).has_value());
    EXPECT_EQ(logged(failure), 3);
    EXPECT_EQ(logged(QStringLiteral("SYNC: Message %1 failed in 3 runs").arg(broken)), 1);
    EXPECT_TRUE(preference(chat::MessageBackfill::skippedRowsKey(b.id)).contains(broken));
    EXPECT_FALSE(stored(broken).has_value());
    EXPECT_EQ(stored(after)->content, std::optional(QStringLiteral("after the broken one")));
}

// Runs asked while one goes on (the coordinator lets one in after its 55 s
// time-out; a rebuilt channel asks its own) start one after the other: two at
// once shared the receive path's one batch, and the rows the later one's
// opening dropped stayed "in flight", passed by every later run.
TEST_F(CatchupStandin, RunsAskedWhileOneGoesOnStartAfterItAndEveryRowIsStoredOnce)
{
    const QString conversation = direct();
    offline();
    QStringList sent;
    for (int i = 0; i < 20; ++i) sent << send(plainRow(a->id(), conversation, {{"content", QStringLiteral("held %1").arg(i)}}));
    chat::DiagnosticLogBuffer::clear();  // its lines are read in order below
    back();
    std::vector<QFuture<bool>> runs;
    facade->session()->onServiceThreadBlocking([&](chat::MessageService& service) {
        chat::MessageBackfill& backfill = service.findChild<chat::MessageCatchup*>()->backfill();
        for (int i = 0; i < 3; ++i) runs.push_back(backfill.syncMessages());
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::all_of(runs.begin(), runs.end(), [](const auto& f) { return f.isFinished(); }); },
                                90000));
    for (const QFuture<bool>& run : runs) EXPECT_TRUE(run.result());
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedCount(conversation) == 20; }, 30000)) << storedCount(conversation);
    // No run started before the one before it ended.
    int open = 0;
    const QStringList lines = chat::DiagnosticLogBuffer::lines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(QStringLiteral("Starting professional message sync"))) {
            EXPECT_EQ(++open, 1) << lines.at(i).toStdString();
        }
        if (lines.at(i).contains(QStringLiteral("Sync complete:")) || lines.at(i).contains(QStringLiteral("Sync failed:"))) --open;
    }
    for (const QString& id : sent) EXPECT_EQ(notificationsFor(id), 1) << id.toStdString();
    facade->session()->onServiceThreadBlocking([&](chat::MessageService& service) {
        const auto* handler = service.findChild<chat::IncomingMessageHandler*>();
        ASSERT_NE(handler, nullptr);
        for (const QString& id : sent) EXPECT_FALSE(handler->isProcessing(id)) << id.toStdString();
    });
    EXPECT_EQ(QJsonDocument::fromJson(preference(chat::MessageBackfill::rowFailuresKey(b.id)).toUtf8()).object(), QJsonObject());
}

// A row passed after three failed runs is not lost on this device: the
// slower retry reads it again by id and stores it once it can be stored (its
// server row repaired here); one that keeps failing is stored as a message
// this device could not load, so the conversation shows it as such.
TEST_F(CatchupStandin, SkippedRowsAreFetchedAgainLaterOrShownAsUnreadable)
{
    const QString conversation = direct();
    offline();
    const QJsonObject broken{{"is_encrypted", true}, {"encrypted_content", "abc"},
                             {"encryption_metadata", QJsonObject{{"authTag", "t"}}}};
    const QString repaired = send(plainRow(a->id(), conversation, broken));
    QTest::qWait(5);
    const QString lost = send(plainRow(a->id(), conversation, broken));
    back();
    const auto skipped = [&] { return preference(chat::MessageBackfill::skippedRowsKey(b.id)); };
    for (int run = 0; run < 8 && !(skipped().contains(repaired) && skipped().contains(lost)); ++run) (void)runSync();
    ASSERT_TRUE(skipped().contains(repaired) && skipped().contains(lost)) << skipped().toStdString();

    const auto retry = [&] {
        std::optional<QFuture<void>> done;
        facade->session()->onServiceThreadBlocking([&](chat::MessageService& service) {
            done = service.findChild<chat::MessageCatchup*>()->backfill().retrySkippedRows(true);
        });
        ASSERT_TRUE(done.has_value());
        ASSERT_TRUE(QTest::qWaitFor([&] { return done->isFinished(); }, 60000));
    };
    // Still failing: nothing stored, both still recorded.
    retry();
    EXPECT_FALSE(stored(repaired).has_value());
    EXPECT_TRUE(skipped().contains(repaired));

    patch(QStringLiteral("messages?id=eq.") + repaired,
          {{"is_encrypted", false}, {"encrypted_content", QJsonValue()}, {"encryption_metadata", QJsonValue()},
           {"content", "readable at last"}});
    retry();
    ASSERT_TRUE(stored(repaired).has_value());
    EXPECT_EQ(stored(repaired)->content, std::optional(QStringLiteral("readable at last")));
    EXPECT_FALSE(skipped().contains(repaired));
    EXPECT_FALSE(stored(lost).has_value());

    for (int i = 0; i < chat::MessageBackfill::kSkippedRetriesBeforeUnreadable && skipped().contains(lost); ++i) retry();
    ASSERT_TRUE(stored(lost).has_value());
    EXPECT_EQ(stored(lost)->content, std::optional(chat::MessageBackfill::kUnreadableText));
    EXPECT_EQ(stored(lost)->conversationId, conversation);
    EXPECT_FALSE(skipped().contains(lost));
}

// The backfill reads only the others' rows; B's own come back by their own
// restore after a sign-in with a chat file new on this device (and a new
// device key): with the server's status, counting as unread nothing, in the
// conversation's order. One sealed under the earlier device key says it
// cannot be opened here; one sealed under the new
// key opens (its secret is the other member's, never B's with itself). A
// restore cut short goes on where it stood.
TEST_F(CatchupStandin, ASignOutAndSignInBringsOwnMessagesBackToo)
{
    const QString conversation = direct();
    const QString mine = send(plainRow(b.id, conversation, {{"content", "mine first"}, {"status", "read"}}));
    QTest::qWait(5);
    const QString theirs = send(plainRow(a->id(), conversation, {{"content", "theirs"}}));
    ASSERT_TRUE(waitStored(theirs));
    QTest::qWait(5);
    QJsonObject oldKey = sealedText(*a, conversation, QStringLiteral("under the old key"));
    oldKey.insert(QStringLiteral("sender_id"), b.id);
    const QString sealedOld = send(oldKey);
    QTest::qWait(5);
    const QString later = send(plainRow(b.id, conversation, {{"content", "mine later"}, {"status", "delivered"}}));
    QTest::qWait(300);
    EXPECT_FALSE(stored(mine).has_value()) << "own rows never take the receive path";

    auto disposed = facade->dispose();
    ASSERT_TRUE(QTest::qWaitFor([&] { return disposed.isFinished(); }, 30000));
    facade.reset();
    // What a device B never used here holds: no chat file, no chat keys, no backfill place.
    const QString file = database->filePath();
    database.reset();
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(file + suffix);
    const auto cleared = await<bool>([&](QObject* c, auto d) { chat::EncryptionService::clearKeys(&keys, chat::ChatKeyNames(), c, d); });
    ASSERT_TRUE(cleared.ok()) << cleared.error.toStdString();
    chat::MessageBackfill::forgetProgress(b.id);
    database = std::make_shared<chat::ChatDatabase>(file);
    startB();
    const QString progress = chat::OwnHistoryRestore::progressKey(b.id);
    ASSERT_TRUE(runSync());
    ASSERT_TRUE(waitStored(later, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return preference(progress).isEmpty(); }, 30000)) << "the restore is done";
    EXPECT_EQ(listed(conversation), (QStringList{mine, theirs, sealedOld, later}));
    EXPECT_EQ(stored(mine)->content, std::optional(QStringLiteral("mine first")));
    EXPECT_EQ(stored(mine)->status, QStringLiteral("read"));
    EXPECT_EQ(stored(later)->status, QStringLiteral("delivered"));
    EXPECT_EQ(stored(sealedOld)->content, std::optional(chat::MessageBackfill::kUnreadableText));
    EXPECT_EQ(unread(conversation), 1) << "own messages count as unread nothing";
    EXPECT_EQ(notificationsFor(mine), 0);
    EXPECT_EQ(serverStatus(later), QStringLiteral("delivered")) << "own rows are never acknowledged";

    // Sealed by A for B's new key, in a conversation made since: opened with A's half.
    std::optional<chat::CryptoOutcome<bool>> refreshed;
    QObject context;
    a->device.service->checkAndRefreshPublicKeyIfChanged(b.id, &context, [&](const auto& o) { refreshed = o; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.has_value(); }, 15000));
    const QString fresh = direct();
    QJsonObject newKey = sealedText(*a, fresh, QStringLiteral("under the new key"));
    newKey.insert(QStringLiteral("sender_id"), b.id);
    const QString sealedNew = send(newKey);
    // As a process ended before this page was stored would have left it.
    QSettings().setValue(progress, serverCreatedAt(later) + QLatin1Char('|') + later);
    ASSERT_TRUE(runSync());
    ASSERT_TRUE(waitStored(sealedNew, 30000));
    EXPECT_EQ(stored(sealedNew)->content, std::optional(QStringLiteral("under the new key")));
    EXPECT_EQ(stored(sealedNew)->status, QStringLiteral("sent"));
    EXPECT_EQ(storedCount(conversation), 4) << "the restore went on where it stood";
    // The restore clears its mark after storing its last page.
    EXPECT_TRUE(QTest::qWaitFor([&] { return preference(progress).isEmpty(); }, 30000)) << "the restore is done";
}

TEST_F(CatchupStandin, ATextReEncryptedAsEditedWhileBIsAwayShowsTheNewText)
{
    const QString conversation = direct();
    const QJsonObject first = sealedText(*a, conversation, QStringLiteral("first words"));
    const QString id = send(first);
    ASSERT_TRUE(waitStored(id));
    offline();
    const chat::EncryptedData again = a->seal(QStringLiteral("second words"), b.id, conversation);
    patch(QStringLiteral("messages?id=eq.") + id,
          {{"encrypted_content", again.encrypted},
           {"encryption_metadata", QJsonObject{{"iv", again.iv}, {"authTag", again.authTag.value_or(QString())}}},
           {"is_edited", true}, {"edited_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}});
    back();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(id)->content == std::optional(QStringLiteral("second words")); }, 60000));
    EXPECT_TRUE(stored(id)->isEdited);
    EXPECT_EQ(notificationsFor(id), 1);
}

TEST_F(CatchupStandin, AfterAPendingInvitationIsAcceptedTheLaterGroupMessagesAllArrive)
{
    const QString conversation = this->conversation(true, {QJsonObject{{"user_id", a->id()}, {"role", "admin"}},
                                                           QJsonObject{{"user_id", b.id}, {"invite_status", "pending"}}});
    const auto groupRow = [&](const QString& text) {
        return plainRow(a->id(), conversation, {{"content", text}, {"encryption_epoch", 1}});
    };
    const QString early = send(groupRow(QStringLiteral("while invited")));
    QTest::qWait(50);
    patch(QStringLiteral("participants?conversation_id=eq.%1&user_id=eq.%2").arg(conversation, b.id),
          {{"invite_status", "accepted"}, {"joined_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}});
    // Accepted elsewhere: no system message tells this device.
    QTest::qWait(50);
    QStringList later;
    for (int i = 0; i < 5; ++i) later << send(groupRow(QStringLiteral("after %1").arg(i)));
    ASSERT_TRUE(runSync());
    for (const QString& id : later) EXPECT_TRUE(waitStored(id)) << id.toStdString();
    EXPECT_FALSE(stored(early).has_value());
}

TEST_F(CatchupStandin, OwnStatusesComeFromReceiptsAndReconciliationAndNeverStepBack)
{
    const QString conversation = direct();
    // "read" before "delivered": stays read.
    const QString first = ownMessage(conversation, QStringLiteral("sent"));
    const QString readAt = QStringLiteral("2026-12-19T08:00:00.500+00:00");
    patch(QStringLiteral("messages?id=eq.") + first, {{"status", "read"}, {"read_at", readAt}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(first)->status == QStringLiteral("read"); }, 20000));
    patch(QStringLiteral("messages?id=eq.") + first, {{"status", "delivered"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("STATUS UPDATE: Skipping backward/same transition: read → delivered")) >= 1; }, 20000));
    EXPECT_EQ(stored(first)->status, QStringLiteral("read"));
    EXPECT_EQ(stored(first)->readAt->toQDateTime().toUTC(), QDateTime::fromString(readAt, Qt::ISODateWithMs).toUTC());

    // A receipt for an own message this file lacks waits in the retry queue.
    const QString missing = send(plainRow(b.id, conversation));
    patch(QStringLiteral("messages?id=eq.") + missing, {{"status", "delivered"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("Queued status update for non-existent message ") + missing) >= 1; }, 20000));
    auto queued = database->run([missing](chat::ChatDatabaseBase& db) {
        return db.connection().query("SELECT source FROM status_retry_queue WHERE message_id = ?", {missing});
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return queued.isFinished(); }, 5000));
    ASSERT_EQ(queued.result().size(), 1u);
    EXPECT_EQ(queued.result().front().value(QStringLiteral("source")).text(), QStringLiteral("real_time_queue"));

    // Read on the server while B hears nothing: reconciliation brings "read" with its time.
    const QString unheard = ownMessage(conversation, QStringLiteral("sent"));
    proxy->setServerFrameMode(LoopbackProxy::FrameMode::hold);
    patch(QStringLiteral("messages?id=eq.") + unheard, {{"status", "read"}, {"read_at", readAt}});
    reconcile();
    EXPECT_EQ(stored(unheard)->status, QStringLiteral("read"));
    ASSERT_TRUE(stored(unheard)->readAt.has_value());
    EXPECT_EQ(stored(unheard)->readAt->toQDateTime().toUTC(), QDateTime::fromString(readAt, Qt::ISODateWithMs).toUTC());
    proxy->setServerFrameMode(LoopbackProxy::FrameMode::pass);
    proxy->releaseHeldFrames();

    // B's "delivered" lost on its way: reconciliation sends it again.
    const QString received = send(plainRow(a->id(), conversation));
    ASSERT_TRUE(waitServerStatus(received, QStringLiteral("delivered")));
    patch(QStringLiteral("messages?id=eq.") + received, {{"status", "sent"}});
    reconcile();
    EXPECT_TRUE(waitServerStatus(received, QStringLiteral("delivered")));
    EXPECT_EQ(stored(received)->status, QStringLiteral("delivered"));

    EXPECT_TRUE(StatusHistory::stepsBack(*database).isEmpty()) << StatusHistory::stepsBack(*database).join(", ").toStdString();
    EXPECT_EQ(StatusHistory::read(*database)[first], (QStringList{"sent", "read"}));
}

}  // namespace
}  // namespace orvo::test
