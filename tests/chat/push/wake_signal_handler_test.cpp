// The wake-up path with a fake backend and processing over a real chat
// database and preference store: de-duplication of wakes, the conversation
// lock, the since time, the batch cap, and the failed and empty syncs.
#include "chat/push/wake_signal_handler.h"

#include "chat/database/message_queries.h"
#include "tests/chat/push/push_test_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPromise>

namespace orvo::test {
namespace {

using chat::PushData;
using chat::WakeSignalHandler;
using chat::WakeSyncRecords;

// The number fills the last twelve digits of the id, padded with zeros: 7 gives an id ending in
// `000000000007`. Equal numbers give equal rows, so a test can build the expected row again
// instead of keeping it.
QJsonObject fetchedRow(int n)
{
    return {{"id", QStringLiteral("cccccccc-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))},
            {"conversation_id", kPushChat},
            {"sender_id", kPushPeer},
            {"content", "hello"},
            {"message_type", "text"},
            {"created_at", "2026-12-19T10:00:00Z"}};
}

// The ports answer at once from the fields below, so a test steers a wake by changing those fields
// first and reads the recorded lists afterwards.
class PushWake : public PushFixture {
protected:
    void SetUp() override
    {
        PushFixture::SetUp();
        chat::WakeSyncPorts ports;
        // Each request is recorded before it is answered. The label picks the reply: the message
        // read gets `messagesAnswer`, and any other label gets the one conversation row.
        ports.query = [this](const QString& label, const backend::RestQuery& query, int, QObject*,
                             chat::WakeSyncPorts::Reply done) {
            queries << query.toRequest();
            if (label == QLatin1String("bg_wake_messages")) return done(messagesAnswer);
            done(backend::QueryResult::ok(QJsonArray{conversationRow}));
        };
        ports.signedInUser = [] { return std::optional<QString>(kPushMe); };
        // The call is recorded first, so even a failed or held run counts. `hold` takes precedence
        // over `failProcessing`, and with neither set the run succeeds at once. `processed` gains
        // one entry per conversation in the list, `editWakes` one per call.
        ports.processConversations = [this](const QList<chat::WakeConversation>& list, bool editWake, const QString&) {
            processed << list;
            editWakes << editWake;
            if (hold) return hold->future();
            if (failProcessing) return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::runtime_error("boom")));
            return QtFuture::makeReadyFuture();
        };
        ports.showFallback = [this](const QString& type, const QString& conversation, const QString&, const QString&) {
            fallbacks << type + QLatin1Char('|') + conversation;
        };
        handler = std::make_unique<WakeSignalHandler>(*store, *preferences, ports);
        // The handler reads the time through this function, so moving `now` ages a lock without
        // any real waiting.
        handler->setClock([this] { return now; });
    }

    // Waits until the wake has ended, so it cannot be used for a run that `hold` keeps open. By
    // default the data has no `messageId`; a test adds one through `extra`.
    void wake(const PushData& extra = {})
    {
        PushData data{{"type", "notification_trigger"}, {"conversationId", kPushChat}, {"senderId", kPushPeer},
                      {"senderName", "Peer"}, {"messageType", "image"}};
        for (auto it = extra.begin(); it != extra.end(); ++it) data.insert(it.key(), it.value());
        auto future = handler->_processWakeSignal(data);
        wait(future);
    }

    QDateTime now = QDateTime::currentDateTime();
    QJsonObject conversationRow{{"id", kPushChat}, {"name", "Chat"}, {"is_group", false}};
    backend::QueryResult messagesAnswer = backend::QueryResult::ok(QJsonArray{fetchedRow(1)});
    QList<backend::RestRequest> queries;
    QList<chat::WakeConversation> processed;
    QList<bool> editWakes;
    QStringList fallbacks;
    bool failProcessing = false;
    // While set, processing stays unfinished until the test finishes the promise, which keeps the
    // conversation lock taken.
    std::shared_ptr<QPromise<void>> hold;
    std::unique_ptr<WakeSignalHandler> handler;
};

// In the test's own clock the first run takes the lock at 0 s, a wake at 10 s is skipped, and one
// at 45 s takes the lock over because thirty seconds have passed.
TEST_F(PushWake, ALockYoungerThanThirtySecondsSkipsAnOlderOneIsTakenOver)
{
    const auto first = std::make_shared<QPromise<void>>();
    first->start();
    hold = first;
    // Called directly, as `wake` would wait for a future that stays open until `first` is
    // finished.
    auto running = handler->_processWakeSignal({{"conversationId", kPushChat}, {"senderId", kPushPeer}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return processed.size() == 1; }, 15000));
    now = now.addSecs(10);
    wake();
    EXPECT_EQ(processed.size(), 1);
    EXPECT_TRUE(logged(QStringLiteral("is being processed by another handler (10s ago) - skipping")));
    // A second promise lets two runs be open together and end separately. `first` still holds the
    // old one, which would be cancelled if its last owner let go of it unfinished.
    const auto third = std::make_shared<QPromise<void>>();
    third->start();
    hold = third;
    now = now.addSecs(35);
    auto takeover = handler->_processWakeSignal({{"conversationId", kPushChat}, {"senderId", kPushPeer}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return processed.size() == 2; }, 15000));
    EXPECT_TRUE(logged(QStringLiteral("STALE LOCK: Found old lock for %1 (45s ago) - will process anyway").arg(kPushChat)));
    // The old run ends: the lock it lost stays with the run that took it over.
    first->finish();
    // The old run has to be completely over before the next check, otherwise its release of the
    // lock might not have been tried yet.
    wait(running);
    // From here a wake that got past the lock would complete at once and raise the count to 3, so
    // the unchanged 2 below shows that it was stopped.
    hold.reset();
    now = now.addSecs(1);
    wake();
    EXPECT_EQ(processed.size(), 2);
    // One second, not 46: the age counts from the takeover, so the lock belongs to the second run.
    EXPECT_TRUE(logged(QStringLiteral("is being processed by another handler (1s ago) - skipping")));
    third->finish();
    wait(takeover);
    // With the second run finished the lock is free again, although far less than thirty seconds
    // have passed.
    wake();
    EXPECT_EQ(processed.size(), 3);
}

TEST_F(PushWake, AWakeCountsAsProcessedOnlyAfterItsSyncSucceeded)
{
    failProcessing = true;
    wake({{"messageId", "m1"}});
    EXPECT_EQ(processed.size(), 1);
    // The type in the fallback is the `messageType` of the wake data, here the default `image`.
    EXPECT_EQ(fallbacks, QStringList{QStringLiteral("image|") + kPushChat});
    EXPECT_EQ(WakeSyncRecords(*preferences).pendingConversations(), QStringList{kPushChat});
    EXPECT_FALSE(WakeSyncRecords(*preferences).isProcessed(WakeSyncRecords::keyOf("m1", {}, {})));
    failProcessing = false;
    // The failed attempt left no processed record, so the same id is let through again. This run
    // succeeds and records it, and the third wake is then turned away as a duplicate.
    wake({{"messageId", "m1"}});
    EXPECT_EQ(processed.size(), 2);
    wake({{"messageId", "m1"}});
    EXPECT_EQ(processed.size(), 2);
    EXPECT_TRUE(logged(QStringLiteral("Duplicate message detected: m1 already processed - skipping")));
    EXPECT_TRUE(preferences->value(QLatin1String(WakeSyncRecords::kLastSync)).isValid());
}

// An edit is told apart by message id and edit time, a rewrap by message id alone. The count
// therefore goes 1, 1, 2 over the three edit wakes, then to 3 for the first rewrap, and the second
// rewrap adds nothing.
TEST_F(PushWake, EditAndRewrapWakesHaveTheirOwnRecords)
{
    wake({{"messageId", "m2"}, {"messageEvent", "edited"}, {"editedAt", "2026-12-19T10:00:00Z"}});
    ASSERT_EQ(processed.size(), 1);
    EXPECT_TRUE(editWakes.front());
    // The edit fetch reads the one message by its id.
    EXPECT_EQ(queries.front().queryValue("id"), QStringLiteral("eq.m2"));
    wake({{"messageId", "m2"}, {"messageEvent", "edited"}, {"editedAt", "2026-12-19T10:00:00Z"}});
    EXPECT_EQ(processed.size(), 1);
    wake({{"messageId", "m2"}, {"messageEvent", "edited"}, {"editedAt", "2026-12-19T10:05:00Z"}});
    EXPECT_EQ(processed.size(), 2);
    wake({{"messageId", "m3"}, {"messageEvent", "rewrapped"}});
    wake({{"messageId", "m3"}, {"messageEvent", "rewrapped"}});
    EXPECT_EQ(processed.size(), 3);
    const WakeSyncRecords records(*preferences);
    EXPECT_EQ(records.list(WakeSyncRecords::kProcessedRewraps), QStringList{"m3"});
    // A rewrap must not mark the message itself as processed, so it stays out of the list for new
    // messages.
    EXPECT_FALSE(records.list(WakeSyncRecords::kProcessedMessages).contains("m3"));
    // Two entries for m2, one for each edit time; the repeated edit added none.
    EXPECT_EQ(records.list(WakeSyncRecords::kProcessedEdits).size(), 2);
}

// An edit wake reads its message by id alone: a row of another conversation
// is not processed (nor notified) under the woken one's name and mute.
TEST_F(PushWake, RowsOfAnotherConversationAreNotProcessedUnderTheWokenOne)
{
    struct Case {
        const char* what;
        PushData extra;
    };
    const Case cases[] = {{"edit wake", {{"messageId", "m9"}, {"messageEvent", "edited"}, {"editedAt", "2026-12-19T10:00:00Z"}}},
                          {"new message wake", {{"messageId", "m10"}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        processed.clear();
        fallbacks.clear();
        QJsonObject foreign = fetchedRow(9);
        foreign.insert("conversation_id", "dddddddd-0000-4000-8000-000000000009");
        // The foreign row comes first, so taking just the first row or rejecting the whole answer
        // would both fail the checks below.
        messagesAnswer = backend::QueryResult::ok(QJsonArray{foreign, fetchedRow(2)});
        wake(c.extra);
        ASSERT_EQ(processed.size(), 1);
        ASSERT_EQ(processed.front().messages.size(), 1);
        EXPECT_EQ(processed.front().messages.first().toObject().value("id"), fetchedRow(2).value("id"));
        // Nothing of the woken conversation: the empty sync's fallback, no processing.
        processed.clear();
        messagesAnswer = backend::QueryResult::ok(QJsonArray{foreign});
        // The case's own label serves as the message id. It differs from the ids used before, so
        // the wake is not dropped as a duplicate before it reaches the empty sync.
        wake({{"messageId", QString::fromUtf8(c.what)}});
        EXPECT_TRUE(processed.isEmpty());
        // Exactly one: the list was cleared at the start of the case, and the first wake, which
        // had a row to process, adds no fallback.
        EXPECT_EQ(fallbacks.size(), 1);
    }
    EXPECT_TRUE(logged(QStringLiteral("belongs to another conversation - ignored")));
}

// Covers three sources for the start of the read: ten minutes before now when nothing is stored,
// the newest message's local creation time less five minutes, and its server time when there is
// one.
TEST_F(PushWake, SinceTimeFromTheNewestStoredMessage)
{
    const QDateTime nowUtc = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(WakeSignalHandler::sinceTime(std::nullopt, nowUtc), nowUtc.addSecs(-600));
    chat::Message newest;
    newest.createdAt = sql::DateTime::fromLocal(2026, 12, 19, 12, 0, 0);
    // Built from local time and then converted, so the expected value holds in whatever time zone
    // the test runs: 12:00 local less five minutes is 11:55 local, given as UTC.
    const QDateTime expected = QDateTime(QDate(2026, 12, 19), QTime(11, 55, 0), Qt::LocalTime).toUTC();
    EXPECT_EQ(WakeSignalHandler::sinceTime(newest, nowUtc), expected);
    EXPECT_EQ(WakeSignalHandler::sinceTime(newest, nowUtc).timeSpec(), Qt::UTC);
    // The server time takes precedence over `createdAt` and is used exactly, without the five
    // minutes taken off a local time.
    newest.serverTimestamp = sql::DateTime::fromSecsSinceEpoch(1'800'000'000, true);
    EXPECT_EQ(WakeSignalHandler::sinceTime(newest, nowUtc), QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));

    // Nothing stored: the read starts ten minutes back, as UTC text.
    now = QDateTime(QDate(2026, 12, 19), QTime(12, 0, 0), Qt::LocalTime);
    wake();
    const QString since = queries.front().queryValue("created_at");
    EXPECT_EQ(since, QStringLiteral("gte.") + now.toUTC().addSecs(-600).toString(Qt::ISODateWithMs));
    EXPECT_TRUE(since.endsWith('Z'));
}

TEST_F(PushWake, FiftyFetchedMessagesLogTheCap)
{
    // Checks both sides of the limit: 49 rows must not log the cap and 50 must. The log is cleared
    // on each pass so that a line from one count cannot answer for another.
    for (const int count : {49, 50}) {
        chat::DiagnosticLogBuffer::clear();
        QJsonArray rows;
        for (int n = 0; n < count; ++n) rows.append(fetchedRow(n));
        messagesAnswer = backend::QueryResult::ok(rows);
        wake();
        EXPECT_EQ(logged(QStringLiteral("Batch capped at 50 messages")), count == 50) << count;
    }
    // Reaching the cap is only logged; all fifty fetched rows still go on to processing.
    EXPECT_EQ(processed.last().messages.size(), 50);
}

// An empty answer means different things depending on the wake. If the named message is already
// stored, nothing is left to do; if it is not, the conversation is kept as pending and a fallback
// is shown. With no user, the conversation is only kept as pending.
TEST_F(PushWake, EmptySyncsAndNobodySignedIn)
{
    createChat(kPushChat);
    chat::ChatMessage stored;
    stored.id = fetchedRow(9).value("id").toString();
    stored.conversationId = kPushChat;
    stored.senderId = kPushPeer;
    stored.content = QStringLiteral("hi");
    stored.createdAt = sql::DateTime::currentDateTime();
    stored.updatedAt = stored.createdAt;
    wait(store->insertMessage(stored));
    messagesAnswer = backend::QueryResult::ok(QJsonArray{});

    wake({{"messageId", stored.id}});
    EXPECT_TRUE(fallbacks.isEmpty());
    EXPECT_TRUE(WakeSyncRecords(*preferences).pendingConversations().isEmpty());
    EXPECT_TRUE(logged(QStringLiteral("TRUE DUPLICATE: Message %1 already exists locally - skipping").arg(stored.id)));

    wake({{"messageId", fetchedRow(10).value("id").toString()}});
    EXPECT_EQ(fallbacks.size(), 1);
    EXPECT_EQ(WakeSyncRecords(*preferences).pendingConversations(), QStringList{kPushChat});

    // Removing the stored id is enough to count as nobody signed in, even though the
    // `signedInUser` port still answers with a user.
    preferences->remove(QLatin1String(chat::OrvoChat::kStoredUserIdKey));
    // A different conversation, so its pending entry can be told from the one the previous wake
    // left.
    const QString other = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000002");
    // Taken before the wake, so the comparison below shows that no request at all was made without
    // a user.
    const qsizetype asked = queries.size();
    auto future = handler->_processWakeSignal({{"conversationId", other}, {"senderId", kPushPeer}});
    wait(future);
    EXPECT_EQ(WakeSyncRecords(*preferences).pendingConversations(), (QStringList{kPushChat, other}));
    EXPECT_EQ(queries.size(), asked);
    EXPECT_EQ(fallbacks.size(), 1);
}

// The mute holds back only the notification; the conversation is still recorded as pending, so the
// failed sync is not forgotten.
TEST_F(PushWake, AFailedSyncInAMutedChatShowsNoFallback)
{
    createChat(kPushChat, true);
    messagesAnswer = backend::QueryResult::failure(QStringLiteral("offline"));
    wake();
    EXPECT_TRUE(fallbacks.isEmpty());
    EXPECT_EQ(WakeSyncRecords(*preferences).pendingConversations(), QStringList{kPushChat});
    EXPECT_TRUE(logged(QStringLiteral("Fallback notification suppressed by per-chat mute for ") + kPushChat));
}

TEST_F(PushWake, AnUnnamedDirectConversationIsNamedAfterTheOtherMember)
{
    // Builds a participant as the conversation row carries it, with the profile nested under
    // `profiles`. Null names stand for a profile that has none set.
    const auto member = [](const QString& id, const QJsonValue& username, const QJsonValue& display) {
        return QJsonObject{{"user_id", id},
                           {"profiles", QJsonObject{{"id", id}, {"username", username}, {"display_name", display}}}};
    };
    struct Case {
        const char* name;
        QJsonValue username;
        QJsonValue display;
        bool nickname;
        const char* shown;
    };
    // The cases go down the order of preference: stored nickname, then display name, then user
    // name, then `Unknown`. Each case takes away the name that won before it.
    const std::vector<Case> cases = {
        {"stored nickname", "pete", "Peter", true, "Petey"},
        {"display name", "pete", "Peter", false, "Peter"},
        {"user name", "pete", QJsonValue(), false, "pete"},
        {"nothing", QJsonValue(), QJsonValue(), false, "Unknown"},
    };
    for (const Case& c : cases) {
        // The user row is written again for every case with the nickname set or explicitly absent,
        // so `Petey` from the first case does not carry over. The blanks around the stored
        // nickname are trimmed from the result.
        auto user = chat::UsersCompanion::insert(kPushPeer, "pete", "Peter", "system");
        user.nickname = c.nickname ? std::optional<QString>("  Petey ") : std::nullopt;
        chat::ChatQueries(*database).upsertUser(user).waitForFinished();
        // The empty `name` is what makes the conversation unnamed. The signed-in user is listed
        // first, so picking the first participant would wrongly give `Me`.
        conversationRow = {{"id", kPushChat}, {"name", ""}, {"is_group", false},
                           {"participants", QJsonArray{member(kPushMe, "me", "Me"), member(kPushPeer, c.username, c.display)}}};
        wake();
        ASSERT_FALSE(processed.isEmpty());
        EXPECT_EQ(processed.last().name, QString::fromUtf8(c.shown)) << c.name;
    }
}

TEST_F(PushWake, AWakeWithoutConversationFails)
{
    auto future = handler->_processWakeSignal({{"senderId", kPushPeer}});
    wait(future);
    // A future that ends in an exception also counts as finished, so the wait above succeeds;
    // `waitForFinished` then rethrows what it holds.
    EXPECT_THROW(future.waitForFinished(), std::runtime_error);
}

TEST(PushWakeRecords, ListsKeepTheirNewestEntriesOnce)
{
    QTemporaryDir dir;
    QSettings store(dir.filePath("p.ini"), QSettings::IniFormat);
    WakeSyncRecords records(store);
    // The list keeps 100 entries, so of the 105 keys the oldest five, 0 to 4, drop out and 5
    // becomes the front. With only an id given, the key is the id itself.
    for (int n = 0; n < 105; ++n) records.markProcessed(WakeSyncRecords::keyOf(QString::number(n), {}, {}));
    const QStringList kept = records.list(WakeSyncRecords::kProcessedMessages);
    ASSERT_EQ(kept.size(), 100);
    EXPECT_EQ(kept.front(), "5");
    EXPECT_EQ(kept.back(), "104");
    // The result tells whether the conversation was new to the list: true on the first add, false
    // on the repeat.
    EXPECT_TRUE(records.addPendingConversation("c"));
    EXPECT_FALSE(records.addPendingConversation("c"));
    EXPECT_EQ(records.addFailedInsert("c", "m"), 1);
    // The same message failing again does not raise the number, so repeated attempts at one
    // message count once.
    EXPECT_EQ(records.addFailedInsert("c", "m"), 1);
}

}  // namespace
}  // namespace orvo::test
