// The processing of fetched messages over a real chat database, with a fake
// decryption and status batch: the receive path's steps, the members' names,
// one acknowledgement batch, edits made on the server, reactions, and the
// media fetched last.
#include "chat/push/background_message_processor.h"

#include "chat/database/message_queries.h"
#include "chat/push/wake_sync_records.h"
#include "chat/transfer/worker_ports.h"
#include "tests/chat/push/push_test_fixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvo::test {
namespace {

using chat::WakeConversation;

// Pads the number to twelve digits to form a UUID: 7 gives eeeeeeee-0000-4000-8000-000000000007.
QString pushMessageId(int n) { return QStringLiteral("eeeeeeee-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

// A plain text row as the server would send it. Tests insert over its keys to make an image, an
// edit or a reaction. The creation time is the same for each row, so it does not tell them apart.
QJsonObject incomingRow(int n, const QString& content = QStringLiteral("hello"))
{
    return {{"id", pushMessageId(n)},          {"conversation_id", kPushChat}, {"sender_id", kPushPeer},
            {"content", content},              {"message_type", "text"},       {"status", "sent"},
            {"created_at", "2026-12-19T10:00:00Z"}};
}

// events also takes the entries of the fake acknowledgement and download ports, which puts the
// three kinds of step into one list whose order can be checked.
class PushNotifierFake : public chat::PushNotificationPort {
public:
    std::optional<qint64> showGroupedNotification(const chat::IncomingNotification& n) override
    {
        shown << n;
        events << QStringLiteral("notify");
        // The count after adding serves as the notification's id: 1 for the first, 2 for the
        // second.
        return shown.size();
    }
    QList<chat::IncomingNotification> shown;
    QStringList events;
};

// Runs the real processor and notifier over the base fixture's database. Decryption, status
// sending, downloads and the showing of notifications are replaced by fakes that record their
// calls.
class PushProcessing : public PushFixture {
protected:
    void SetUp() override
    {
        // Comes first because the lines below use the database, store and preferences inherited
        // from the base.
        PushFixture::SetUp();
        createChat(kPushChat);
        notifier = std::make_unique<chat::BackgroundNotifier>(*store, port, nullptr, kPushMe);
        notifier->setPauseMs(0);
        chat::BackgroundProcessingPorts ports;
        ports.signedInUser = [] { return std::optional<QString>(kPushMe); };
        ports.incoming.backendUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        // Long enough to measure: the retry test asks for gaps of at least 400 ms, which leaves 50
        // ms for timer inaccuracy.
        ports.incoming.groupRetryPauseMs = 450;
        // The encrypted text picks the outcome: LOCKED fails, EMPTY succeeds with an empty string,
        // and anything else comes back with "plain " in front. An empty success and a failure are
        // different cases for the processor. The answer is given at once, inside the call.
        ports.incoming.decrypt = [this](const chat::IncomingDecryption& request, QObject*, auto done) {
            // Noted before the outcome is chosen, so failed attempts count too; the list gives
            // both the number of tries and the time between them.
            attempts << clock.elapsed();
            if (request.data.encrypted == QLatin1String("LOCKED")) return done(chat::CryptoOutcome<QString>::failure("no key"));
            if (request.data.encrypted == QLatin1String("EMPTY")) return done(chat::CryptoOutcome<QString>::success(QString()));
            done(chat::CryptoOutcome<QString>::success(QStringLiteral("plain ") + request.data.encrypted));
        };
        // Each call adds one entry to batches, so its size is the number of batches sent, not of
        // messages. The reply reports each payload as successful, for example 2 for an array of
        // two.
        ports.incoming.sendStatuses = [this](const QJsonArray& payloads, const auto&, QObject*, auto done) {
            batches << payloads;
            port.events << QStringLiteral("ack");
            done(QJsonObject{{"success", true}, {"results", QJsonObject{{"successful", int(payloads.size())}}}});
        };
        // Records the request and returns a future that is already finished. Nothing is
        // transferred and the message row is not touched.
        ports.download = [this](const chat::IncomingDownload& d) {
            downloads << d.messageId;
            port.events << QStringLiteral("download");
            return QtFuture::makeReadyFuture();
        };
        processor = std::make_unique<chat::BackgroundMessageProcessor>(*database, *store, *preferences, *notifier, ports);
        // Has to run before the first decryption, as elapsed() means nothing on a timer that was
        // not started.
        clock.start();
    }

    // Puts the messages into a single conversation entry and returns when the processing is over,
    // so tests can check the database and the records straight away.
    void process(const QJsonArray& messages, bool editWake = false, const QJsonArray& participants = {})
    {
        WakeConversation entry;
        entry.id = kPushChat;
        entry.name = QStringLiteral("Chat");
        entry.messages = messages;
        entry.participants = participants;
        auto future = processor->_processConversations({entry}, editWake, QStringLiteral("Peer"));
        wait(future, 30000);
        // The future is finished by now; this call rethrows an exception stored in it, so a failed
        // run does not pass unnoticed.
        future.waitForFinished();
    }
    // result() blocks until the query is done. An empty optional means there is no such row.
    std::optional<chat::Message> stored(int n) { return chat::MessageQueries(*database).getMessageById(pushMessageId(n)).result(); }

    // Declared before the notifier that is built on it, so it is destroyed after it.
    PushNotifierFake port;
    std::unique_ptr<chat::BackgroundNotifier> notifier;
    std::unique_ptr<chat::BackgroundMessageProcessor> processor;
    QElapsedTimer clock;
    QList<qint64> attempts;
    QList<QJsonArray> batches;
    QStringList downloads;
};

TEST_F(PushProcessing, NewMessagesAreStoredOnceNotifiedAndAcknowledgedInOneBatch)
{
    QObject mainWorker;
    QStringList inserted;
    // Stands in for the main worker's side of the port and notes each event with its message id,
    // for example "inserted " followed by the id.
    chat::WorkerPorts::registerPort(QString::fromLatin1(chat::WorkerPorts::kBgWritesMain), &mainWorker,
                                    [&](const chat::PortMessage& m) {
                                        inserted << m.value("event") + QLatin1Char(' ') + m.value("msgId");
                                    });
    const QJsonArray participants{QJsonObject{{"id", kPushPeer}, {"username", "pete"}, {"display_name", "Peter Pan"}}};
    // The first row comes twice in one fetch. Three rows must give two stored messages, two
    // notifications and one batch of two statuses.
    process({incomingRow(1), incomingRow(1), incomingRow(2, "second")}, false, participants);
    ASSERT_TRUE(stored(1));
    ASSERT_TRUE(stored(2));
    ASSERT_EQ(port.shown.size(), 2);
    EXPECT_EQ(port.shown[0].body, QStringLiteral("hello"));
    ASSERT_EQ(batches.size(), 1);
    ASSERT_EQ(batches.front().size(), 2);
    EXPECT_EQ(batches.front()[0].toObject().value("status").toString(), QStringLiteral("delivered"));
    EXPECT_TRUE(batches.front()[0].toObject().contains("delivered_at"));
    // Port messages may arrive after the processing has finished, so they are waited for instead
    // of checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return inserted.size() == 2; }, 5000));
    EXPECT_EQ(inserted.front(), QStringLiteral("inserted ") + pushMessageId(1));
    // The member keeps the display name the foreground sync reads.
    const std::optional<chat::User> peer = store->getUserById(kPushPeer).result();
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->displayName, QStringLiteral("Peter Pan"));
    // The callback refers to local variables of this test, so the port is removed before they go
    // out of scope.
    chat::WorkerPorts::removePort(QString::fromLatin1(chat::WorkerPorts::kBgWritesMain), &mainWorker);

    // Fetched again: already stored, so neither notified nor acknowledged again.
    process({incomingRow(1)});
    // Both counts are the ones from the first run.
    EXPECT_EQ(port.shown.size(), 2);
    EXPECT_EQ(batches.size(), 1);
}

TEST_F(PushProcessing, AMemberWithoutDisplayNameTakesTheUserNameAndUnknownSendersAFallback)
{
    // This sender is missing from the participants list, so no name for it comes with the fetch.
    const QString stranger = QStringLiteral("ffffffff-0000-4000-8000-000000000009");
    QJsonObject fromStranger = incomingRow(3);
    fromStranger.insert("sender_id", stranger);
    // The display name is present but empty, which must count the same as having none.
    process({incomingRow(1), fromStranger}, false,
            QJsonArray{QJsonObject{{"id", kPushPeer}, {"username", "pete"}, {"display_name", ""}}});
    EXPECT_EQ(store->getUserById(kPushPeer).result()->displayName, QStringLiteral("pete"));
    const std::optional<chat::User> other = store->getUserById(stranger).result();
    ASSERT_TRUE(other);
    // Both fallbacks are built from the first eight characters of the id.
    EXPECT_EQ(other->displayName, QStringLiteral("User ffffffff"));
    EXPECT_EQ(other->username, QStringLiteral("user_ffffffff"));
}

TEST_F(PushProcessing, AnEncryptedImageIsFetchedAfterTheNotificationsAndTheAcknowledgement)
{
    // The clear content is empty; what there is to decrypt is in encrypted_content.
    QJsonObject image = incomingRow(4, QString());
    image.insert("message_type", "image");
    image.insert("is_encrypted", true);
    image.insert("encrypted_content", "c2VhbGVk");
    image.insert("encryption_metadata", QJsonObject{{"iv", "aXY="}, {"authTag", "dGFn"}});
    image.insert("media_size", 1000);
    // The two placeholders take the sender's id and the message's id, in that order.
    image.insert("media_url", QStringLiteral("http://127.0.0.1:9/storage/v1/object/public/media_files/"
                                             "encrypted_image_messages/%1/%2.enc").arg(kPushPeer, pushMessageId(4)));
    process({image});
    const std::optional<chat::Message> row = stored(4);
    ASSERT_TRUE(row);
    // The fake download changes nothing, so the row shows the state the processor itself wrote.
    // The fallback of -1.0 tells a missing progress from a real 0.
    EXPECT_EQ(row->downloadStatus.value_or(QString()), QStringLiteral("downloading"));
    EXPECT_EQ(row->downloadProgress.value_or(-1.0), 0.0);
    // The download comes last, so a slow transfer can hold up neither the notification nor the
    // acknowledgement.
    EXPECT_EQ(port.events, (QStringList{"notify", "ack", "download"}));
    EXPECT_EQ(port.shown.front().body, QString::fromUtf8("📷 Photo"));
    // A second fetch of a stored message must not start its download again.
    process({image});
    EXPECT_EQ(downloads.size(), 1);
}

TEST_F(PushProcessing, AGroupMessageWhoseKeyNeverComesIsTriedThreeTimesAndReportedUndecryptable)
{
    QJsonObject locked = incomingRow(5, QString());
    locked.insert("is_encrypted", true);
    locked.insert("encrypted_content", "LOCKED");
    locked.insert("encryption_metadata", QJsonObject{{"iv", "aXY="}});
    locked.insert("encryption_epoch", 2);
    process({locked});
    // One try and two repeats, with the 450 ms pause between them, so the test takes about 0.9 s.
    ASSERT_EQ(attempts.size(), 3);
    EXPECT_GE(attempts[1] - attempts[0], 400);
    EXPECT_GE(attempts[2] - attempts[1], 400);
    EXPECT_TRUE(port.shown.isEmpty());
    // The failure is still reported to the server, in a batch of its own, but without a delivery
    // time, and the message is neither shown nor stored.
    ASSERT_EQ(batches.size(), 1);
    const QJsonObject update = batches.front()[0].toObject();
    EXPECT_EQ(update.value("status").toString(), QStringLiteral("decryption_failed"));
    EXPECT_FALSE(update.contains("delivered_at"));
    EXPECT_FALSE(stored(5));
}

TEST_F(PushProcessing, AServerEditIsPatchedAndNotifiedOnlyWhenItIsNewer)
{
    process({incomingRow(6, "first")});
    ASSERT_EQ(port.shown.size(), 1);
    QJsonObject edited = incomingRow(6, "second");
    edited.insert("is_edited", true);
    // Five minutes after the row's creation time, and the stored message has had no edit yet, so
    // this one counts as newer.
    edited.insert("edited_at", "2026-12-19T10:05:00Z");
    process({edited});
    EXPECT_EQ(stored(6)->content.value_or(QString()), QStringLiteral("second"));
    ASSERT_EQ(port.shown.size(), 2);
    EXPECT_EQ(port.shown[1].body, QStringLiteral("Edited: second"));
    // Still the batch from the first fetch: patching a message that is already stored sends no new
    // acknowledgement.
    EXPECT_EQ(batches.size(), 1);
    // The same edit again, outside an edit wake: untouched.
    edited.insert("content", "third");
    process({edited});
    // The text differs but edited_at is the same as the stored one, so the edit is not newer and
    // the stored text stays.
    EXPECT_EQ(stored(6)->content.value_or(QString()), QStringLiteral("second"));
    EXPECT_EQ(port.shown.size(), 2);
    // In an edit wake it is applied.
    process({edited}, true);
    // The same row with the same edited_at now gets through, so in an edit wake an equal time does
    // not hold it back.
    EXPECT_EQ(stored(6)->content.value_or(QString()), QStringLiteral("third"));
    EXPECT_EQ(port.shown.size(), 3);
    // A row of that id naming another sender or conversation patches nothing.
    for (const char* field : {"sender_id", "conversation_id"}) {
        SCOPED_TRACE(field);
        QJsonObject forged = edited;
        // One field is changed at a time and the rest stays valid. The run is an edit wake, which
        // has just accepted this edited_at, so the mismatched field alone must be the reason for
        // the refusal.
        forged.insert(field, QStringLiteral("0b7a6c1e-0000-4000-8000-00000000000f"));
        forged.insert("content", "forged");
        process({forged}, true);
        EXPECT_EQ(stored(6)->content.value_or(QString()), QStringLiteral("third"));
        EXPECT_EQ(port.shown.size(), 3);
    }

    // A sealed edit is opened by the same decryption; one that never opens is not patched in.
    QJsonObject sealed = edited;
    // The copy still carries "third" as its clear content. The result expected below starts with
    // "plain ", so the decrypted text has to win over that field.
    sealed.insert("is_encrypted", true);
    sealed.insert("encrypted_content", "Zm91cnRo");
    sealed.insert("encryption_metadata", QJsonObject{{"iv", "aXY="}, {"authTag", "dGFn"}});
    process({sealed}, true);
    EXPECT_EQ(stored(6)->content.value_or(QString()), QStringLiteral("plain Zm91cnRo"));
    sealed.insert("encrypted_content", "LOCKED");
    process({sealed}, true);
    EXPECT_EQ(stored(6)->content.value_or(QString()), QStringLiteral("plain Zm91cnRo"));
    // The opened edit added one notification to the three before it, and the locked one added
    // none.
    EXPECT_EQ(port.shown.size(), 4);
    // One attempt for the edit that opened and three for the locked one: an edit is retried like a
    // new message.
    EXPECT_EQ(attempts.size(), 4);
    // An edit that cannot be opened is reported to the server, while the stored text stays as it
    // was.
    EXPECT_EQ(batches.last()[0].toObject().value("status").toString(), QStringLiteral("decryption_failed"));
}

TEST_F(PushProcessing, ReactionsApplyToTheirParentAndNotifyOnlyForTheUsersMessage)
{
    // Stored directly as a message from the signed-in user, which makes the reaction to it one
    // that deserves a notification.
    chat::ChatMessage mine;
    mine.id = pushMessageId(7);
    mine.conversationId = kPushChat;
    mine.senderId = kPushMe;
    mine.content = QStringLiteral("my text");
    mine.createdAt = sql::DateTime::currentDateTime();
    mine.updatedAt = mine.createdAt;
    wait(store->insertMessage(mine));
    QJsonObject reaction = incomingRow(8, QString::fromUtf8("👍"));
    reaction.insert("message_type", "reaction");
    reaction.insert("reply_to_message_id", pushMessageId(7));
    QJsonObject orphan = incomingRow(9, QString::fromUtf8("🎉"));
    orphan.insert("message_type", "reaction");
    // No message with this id is stored, so the reaction has no parent to go to.
    orphan.insert("reply_to_message_id", pushMessageId(99));
    // A text that merely reads like a reaction is one notification.
    QJsonObject lookalike = incomingRow(12, QStringLiteral("Reacted with a shrug"));
    process({reaction, orphan, lookalike});
    // Three rows give two notifications: the reaction to the user's message and the ordinary text.
    // The orphan is not shown.
    ASSERT_EQ(port.shown.size(), 2);
    EXPECT_EQ(port.shown[1].body, QStringLiteral("Reacted with a shrug"));
    EXPECT_EQ(port.shown[0].body, QString::fromUtf8("Reacted with 👍"));
    // The parent's reactions field names the sender. Neither reaction becomes a message row of its
    // own.
    EXPECT_TRUE(stored(7)->reactions.contains(kPushPeer));
    EXPECT_FALSE(stored(8));
    EXPECT_FALSE(stored(9));

    // A "reaction" of 177 characters is no emoji: neither applied, shown nor
    // put in the chat's preview.
    const QString longEmoji(177, QLatin1Char('e'));
    // Sent in the clear and aimed at the user's existing message, so that its length is what sets
    // it apart from the accepted reaction.
    QJsonObject wide = incomingRow(10, longEmoji);
    wide.insert("message_type", "reaction");
    wide.insert("reply_to_message_id", pushMessageId(7));
    process({wide});
    const std::optional<chat::Chat> chat = chat::ChatQueries(*database).getChatById(kPushChat).result();
    ASSERT_TRUE(chat);
    EXPECT_FALSE(chat->lastMessageText.value_or(QString()).contains(longEmoji));
    EXPECT_FALSE(stored(7)->reactions.contains(longEmoji));

    // A removal (its sealed emoji is empty) takes the sender's reactions off and is not notified.
    QJsonObject removal = incomingRow(11, QString());
    removal.insert("message_type", "reaction");
    removal.insert("is_encrypted", true);
    removal.insert("encrypted_content", "EMPTY");
    removal.insert("encryption_metadata", QJsonObject{{"iv", "aXY="}});
    removal.insert("reply_to_message_id", pushMessageId(7));
    // Taken before the removal, so that the check at the end shows that it added no notification.
    const qsizetype shownBefore = port.shown.size();
    ASSERT_EQ(shownBefore, 2);
    process({removal});
    // The removal names no emoji; the sender and the parent are enough to find what to take off.
    EXPECT_FALSE(stored(7)->reactions.contains(kPushPeer));
    EXPECT_EQ(port.shown.size(), shownBefore);
}

TEST_F(PushProcessing, NobodySignedInFails)
{
    // Left as constructed, without the signedInUser callback that the fixture fills in.
    chat::BackgroundProcessingPorts none;
    chat::BackgroundMessageProcessor lonely(*database, *store, *preferences, *notifier, none);
    auto future = lonely._processConversations({WakeConversation{}}, false, QStringLiteral("x"));
    wait(future);
    // The failure travels inside the future and is thrown when the caller waits on it, so the call
    // that starts the processing needs no guard of its own here.
    EXPECT_THROW(future.waitForFinished(), std::runtime_error);
}

}  // namespace
}  // namespace orvo::test
