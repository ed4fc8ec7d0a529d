// Message pages, the live list, lookups, inserts, status changes with the chat
// row's mirror, and the search, over a real chat database file.
#include "chat/database/chat_queries.h"
#include "chat/database/chat_time_text.h"
#include "chat/database/message_preview.h"
#include "chat/database/message_queries.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace orvo;
using namespace orvo::chat;

namespace {

// Pads n with zeros to 12 decimal digits, so 7 ends in 000000000007. The same n gives the same id
// each time, which lets a test look a message up again by its number.
QString messageUuid(int n)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

const QString kChatA = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
const QString kChatB = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000002");
const QString kSender = QStringLiteral("cccccccc-0000-4000-8000-000000000003");

// Fills just the columns that insert() takes. Content, sequence number, times and flags stay
// absent until a test sets them on the returned record.
MessagesCompanion message(int n, const QString& chatId = kChatA)
{
    return MessagesCompanion::insert(messageUuid(n), chatId, kSender, QStringLiteral("text"), QStringLiteral("sent"),
                                     QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("[]"));
}

// Keeps the order of the rows, so a test can check sorting by comparing lists. Message 5 becomes
// "05"; 105 would too, so the labels tell messages apart only below 100.
QStringList idsOf(const std::vector<Message>& rows)
{
    QStringList ids;
    for (const Message& row : rows) ids << row.id.right(2);
    return ids;
}

// Each test gets its own database file in a temporary directory. The query objects refer to the
// database, and the file lies in the directory, so the members are declared in that order: they
// are destroyed in reverse, queries first and directory last.
class MessageQueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops the set-up here if there is no directory, before a database is opened on a useless
        // path.
        ASSERT_TRUE(dir_.isValid());
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        messages_ = std::make_unique<MessageQueries>(*db_);
        chats_ = std::make_unique<ChatQueries>(*db_);
    }
    // Waiting for the result means the message is stored before the next line of a test runs. It
    // also rethrows a failed insert, so a broken set-up can't pass unnoticed.
    void send(const MessagesCompanion& m) { (void)messages_->sendMessage(m).result(); }
    // Messages 1 to n of chat A, each numbered by its own n.
    void sendInOrder(int n)
    {
        for (int i = 1; i <= n; ++i) {
            auto m = message(i);
            // The sequence number rises with the id, so newest first means n down to 1.
            m.sequenceNumber = i;
            send(m);
        }
    }
    // Runs work on the database directly, without MessageQueries, for changes that class isn't
    // asked to make here. It waits for the end, so work may capture the caller's locals by
    // reference.
    void run(std::function<void(ChatDatabaseBase&)> work)
    {
        db_->run([work = std::move(work)](ChatDatabaseBase& base) { work(base); }).waitForFinished();
    }
    // Dereferences the optional, so the message must exist. Tests that expect a missing id call
    // getMessageById themselves.
    Message stored(int n) { return *messages_->getMessageById(messageUuid(n)).result(); }
    // A page's messages by the last two digits of their ids.
    QStringList page(int limit, int offset = 0)
    {
        return idsOf(messages_->getMessagesForChat(kChatA, limit, offset).result());
    }

    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<MessageQueries> messages_;
    std::unique_ptr<ChatQueries> chats_;
};

// Five messages of chat A and one of chat B; 03 is deleted, 01 and 02 share a
// sequence number with 02 the newer, and 05 carries a created_at in another
// text form that sorts wrongly as text.
TEST_F(MessageQueriesTest, PagesComeNewestFirstWithoutDeletedMessages)
{
    // Counts minutes from one fixed instant, so the order of the times doesn't depend on when the
    // test runs.
    const auto at = [](qint64 minute) { return sql::DateTime::fromSecsSinceEpoch(1'700'000'000 + minute * 60, true); };
    auto m1 = message(1);
    m1.sequenceNumber = 1;
    m1.createdAt = at(1);
    auto m2 = message(2);
    m2.sequenceNumber = 1;
    m2.createdAt = at(2);
    auto m3 = message(3);
    m3.sequenceNumber = 3;
    m3.isDeleted = true;
    auto m4 = message(4);
    m4.sequenceNumber = 4;
    m4.createdAt = at(4);
    auto m5 = message(5);
    // Has the same sequence number as 04, so only the time can decide between them. The time is
    // written further down.
    m5.sequenceNumber = 4;
    auto other = message(6, kChatB);
    // The highest sequence number of all belongs to the other chat, so a page that forgot to
    // filter by chat would start with 06.
    other.sequenceNumber = 9;
    for (const auto& m : {m1, m2, m3, m4, m5, other}) send(m);
    // Two minutes after 04 as an instant, but earlier as text ("2023-11-14 22:..." < "2023-11-14T22:...").
    const QString later = sql::DateTime::fromSecsSinceEpoch(1'700'000'000 + 6 * 60, true)
                              .toQDateTime()
                              .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The column gets this exact text through plain SQL, because the record's createdAt takes a
    // DateTime and not a text. The base instant is 22:13:20 UTC, which puts 04 at 22:17:20 and 05
    // at 22:19:20.
    run([&](ChatDatabaseBase& db) {
        (void)db.connection().execute("UPDATE messages SET created_at = ? WHERE id = ?", {later, messageUuid(5)});
    });

    // 05 and 04 tie on sequence number 4 and 02 and 01 tie on 1; in both pairs the later time
    // comes first.
    EXPECT_EQ(page(50), QStringList({"05", "04", "02", "01"}));
    EXPECT_EQ(page(1), QStringList({"05"}));
    // The offset counts visible messages only. Skipping two of 05, 04, 02, 01 leaves 02 and 01,
    // and the deleted 03 uses up no place.
    EXPECT_EQ(page(2, 2), QStringList({"02", "01"}));
    // An offset of 4 is exactly the end of the list and 40 is far past it; both give an empty page
    // and no error.
    EXPECT_TRUE(page(10, 4).isEmpty());
    EXPECT_TRUE(page(10, 40).isEmpty());
    EXPECT_TRUE(messages_->getMessagesForChat(QStringLiteral("unknown"), 10).result().empty());

    // Deleted messages are still found by id; unknown ids give null.
    EXPECT_TRUE(stored(3).isDeleted);
    EXPECT_FALSE(messages_->getMessageById(messageUuid(99)).result().has_value());
}

TEST_F(MessageQueriesTest, SendingAnExistingIdFailsAndKeepsTheMessage)
{
    auto first = message(1);
    first.content = std::optional<QString>(QStringLiteral("first"));
    EXPECT_EQ(messages_->sendMessage(first).result(), messageUuid(1));

    auto again = message(1);
    again.content = std::optional<QString>(QStringLiteral("second"));
    // The insert must not act as a replace: the second send throws, and the stored content is
    // still the first one.
    EXPECT_ANY_THROW((void)messages_->sendMessage(again).result());
    EXPECT_EQ(stored(1).content, QStringLiteral("first"));

    // A record missing a required column is refused before any SQL.
    MessagesCompanion partial;
    // Only the id is set, so chat, sender, type and the other required columns are all absent.
    partial.id = messageUuid(2);
    EXPECT_ANY_THROW((void)messages_->sendMessage(partial).result());
    EXPECT_FALSE(messages_->getMessageById(messageUuid(2)).result().has_value());
}

// The status text is stored as given, but a time is kept only when the status is exactly
// "delivered" or "read", and then only in the column of that status.
TEST_F(MessageQueriesTest, StatusTimesFollowTheStatus)
{
    const auto time = sql::DateTime::fromSecsSinceEpoch(1'710'000'000, true);
    struct Case {
        const char* status;
        bool withTime;
        bool delivered;
        bool read;
    };
    // "read" without a time leaves readAt empty, so no current time is filled in. "failed" has no
    // time column here, and "Delivered" with a capital letter is stored but doesn't count as
    // delivered.
    const Case cases[] = {
        {"delivered", true, true, false},
        {"read", true, false, true},
        {"read", false, false, false},
        {"failed", true, false, false},
        {"Delivered", true, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.status)).arg(c.withTime).toStdString());
        // Each case gets a fresh message, so a time written by an earlier case can't show up in a
        // later one.
        send(message(++n));
        messages_->updateMessageStatus(messageUuid(n), QString::fromLatin1(c.status),
                                       c.withTime ? std::optional(time) : std::nullopt)
            .waitForFinished();
        const Message m = stored(n);
        EXPECT_EQ(m.status, QString::fromLatin1(c.status));
        EXPECT_EQ(m.deliveredAt.has_value(), c.delivered);
        EXPECT_EQ(m.readAt.has_value(), c.read);
        if (m.deliveredAt) {
            // Compared as milliseconds since the epoch, so the check is about the instant and not
            // about how the stored value is written.
            EXPECT_EQ(m.deliveredAt->toMSecsSinceEpoch(), time.toMSecsSinceEpoch());
        }
        if (m.readAt) {
            EXPECT_EQ(m.readAt->toMSecsSinceEpoch(), time.toMSecsSinceEpoch());
        }
    }
    // An unknown id ends without error and writes nothing.
    EXPECT_NO_THROW(messages_->updateMessageStatus(messageUuid(99), QStringLiteral("read"), time).waitForFinished());
    // The update must not create a row for the id it didn't find.
    EXPECT_FALSE(messages_->getMessageById(messageUuid(99)).result().has_value());
}

TEST_F(MessageQueriesTest, ChatRowMirrorsOnlyItsLastMessagesStatus)
{
    (void)chats_
        ->createChat(ChatsCompanion::insert(kChatA, QStringLiteral("direct"), QStringLiteral("[]"),
                                            QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}")))
        .result();
    send(message(1));
    send(message(2));
    // Makes 02 the chat's last message, so 01 stands for an older message whose status must not
    // reach the chat row.
    chats_->updateChatLastMessage(kChatA, messageUuid(2), QStringLiteral("hi"), kSender, std::nullopt,
                                  QStringLiteral("sent"))
        .waitForFinished();
    // Reads the row again on each call, so every check sees the database as it is at that moment.
    const auto chat = [&] { return *chats_->getChatById(kChatA).result(); };
    const sql::DateTime before = chat().updatedAt;

    messages_->updateMessageStatus(messageUuid(1), QStringLiteral("read"), std::nullopt).waitForFinished();
    EXPECT_EQ(chat().lastMessageStatus, QStringLiteral("sent"));
    // The unchanged time shows more than the status alone could: the chat row was not written for
    // message 01.
    EXPECT_EQ(chat().updatedAt, before);

    messages_->updateMessageStatus(messageUuid(2), QStringLiteral("delivered"), std::nullopt).waitForFinished();
    EXPECT_EQ(chat().lastMessageStatus, QStringLiteral("delivered"));

    // A message whose chat row is missing still changes.
    send(message(3, kChatB));
    // No row was created for chat B. The mirror has nothing to write to, and that must not undo or
    // block the change to the message itself.
    messages_->updateMessageStatus(messageUuid(3), QStringLiteral("read"), std::nullopt).waitForFinished();
    EXPECT_EQ(stored(3).status, QStringLiteral("read"));
}

// Seven messages each stand for one rule of the search: content in another case, a file name, a
// reaction, a deleted message, Arabic text, no text at all, and pattern characters.
TEST_F(MessageQueriesTest, SearchMatchesContentAndFileNames)
{
    auto hello = message(1);
    hello.content = std::optional<QString>(QStringLiteral("Hello there"));
    auto document = message(2, kChatB);
    document.type = QStringLiteral("document");
    document.originalFilename = std::optional<QString>(QStringLiteral("hello.pdf"));
    auto reaction = message(3);
    reaction.type = QStringLiteral("reaction");
    // Has the same text as the search word, so only its type can keep it out of the results. The
    // deleted message below does the same for the flag.
    reaction.content = std::optional<QString>(QStringLiteral("hello"));
    auto deleted = message(4);
    deleted.content = std::optional<QString>(QStringLiteral("hello"));
    deleted.isDeleted = true;
    auto arabic = message(5);
    arabic.content = std::optional<QString>(QStringLiteral("\u0645\u0631\u062d\u0628\u0627 \u0623\u062d\u0645\u062f"));
    // With both columns null, this message must neither match nor disturb the search.
    auto bare = message(6);  // neither content nor file name
    auto percent = message(7);
    percent.content = std::optional<QString>(QStringLiteral("save 50% on a_b"));
    for (const auto& m : {hello, document, reaction, deleted, arabic, bare, percent}) send(m);

    const auto search = [&](const QString& q, std::optional<QString> chat = std::nullopt) {
        QStringList ids = idsOf(messages_->searchMessages(q, chat).result());
        // Sorted because this test is about which messages match, not about the order they come
        // in.
        ids.sort();
        return ids;
    };
    // The blanks around the word are dropped. 01 matches by content despite the capital H, and 02
    // by its file name.
    EXPECT_EQ(search(QStringLiteral("  hello  ")), QStringList({"01", "02"}));
    // 02 also matches but lies in chat B, so naming chat A leaves 01.
    EXPECT_EQ(search(QStringLiteral("hello"), kChatA), QStringList({"01"}));
    // Blanks alone trim to nothing, which must give no results and not every message.
    EXPECT_TRUE(search(QStringLiteral(" \t ")).isEmpty());
    // Pattern characters are literal: each matches only itself.
    for (const char* literal : {"%", "_", "0% o", "a_b"}) EXPECT_EQ(search(QString::fromUtf8(literal)), QStringList({"07"})) << literal;
    // As patterns, "h_llo" and "hel%" would find "hello" and "a%b" would find "a_b". As plain text
    // none of them occurs in a message, and neither does a backslash.
    for (const char* literal : {"\\", "h_llo", "hel%", "a%b"}) EXPECT_TRUE(search(QString::fromUtf8(literal)).isEmpty()) << literal;
    // Arabic letters match only as typed: alef with hamza is not bare alef.
    EXPECT_EQ(search(QStringLiteral("\u0623\u062d\u0645\u062f")), QStringList({"05"}));
    EXPECT_TRUE(search(QStringLiteral("\u0627\u062d\u0645\u062f")).isEmpty());
}

TEST_F(MessageQueriesTest, SearchReturnsAtMostFiveHundred)
{
    // All 520 messages contain "note", more than a search may return. They are inserted straight
    // into the table in one job, which saves waiting for 520 separate sends.
    run([](ChatDatabaseBase& db) {
        for (int n = 1; n <= 520; ++n) {
            auto m = message(n);
            m.content = std::optional<QString>(QStringLiteral("note %1").arg(n));
            db.messages().insert(m);
        }
    });
    EXPECT_EQ(messages_->searchMessages(QStringLiteral("note")).result().size(), std::size_t(MessageQueries::searchLimit));
}

// The reply preview of a received message is cut to fit, and then stores.
TEST_F(MessageQueriesTest, CutReplyPreviewPassesTheInsert)
{
    auto tooLong = message(1);
    tooLong.replyPreview = std::optional<QString>(QString(150, QLatin1Char('r')));
    // The refused insert must leave nothing behind: the same id is sent again below, and an id
    // that already exists would make that send fail.
    EXPECT_ANY_THROW((void)messages_->sendMessage(tooLong).result());

    tooLong.replyPreview = MessagePreview::cut(tooLong.replyPreview.value(), MessagePreview::replyLimit);
    EXPECT_EQ(messages_->sendMessage(tooLong).result(), messageUuid(1));
    // 97 letters and three dots make 100 characters, so the dots count towards the limit and are
    // not added on top of it.
    EXPECT_EQ(stored(1).replyPreview, QString(97, QLatin1Char('r')) + QStringLiteral("..."));
}

TEST_F(MessageQueriesTest, LiveListDeliversOnListenAndAfterEachChange)
{
    QObject context;
    // Declared before the watch, so the list the callback writes to outlives the watch.
    std::vector<QStringList> deliveries;
    ChatWatch watch = messages_->watchMessagesForChat(
        kChatA, &context, [&](const std::vector<Message>& rows) { deliveries.push_back(idsOf(rows)); });
    // qWaitFor runs the event loop while it waits, which lets the delivery reach this thread. A
    // chat without messages still delivers once, with an empty list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return deliveries.size() == 1; }));
    EXPECT_TRUE(deliveries.back().isEmpty());

    auto first = message(1);
    first.sequenceNumber = 1;
    send(first);
    // Waits for the content and not for a number of deliveries, so the check holds however many
    // deliveries one send brings.
    EXPECT_TRUE(QTest::qWaitFor([&] { return deliveries.back() == QStringList({"01"}); }));

    auto second = message(2);
    second.sequenceNumber = 2;
    send(second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return deliveries.back() == QStringList({"02", "01"}); }));

    // A deletion flag hides the message from the live list too.
    run([](ChatDatabaseBase& db) {
        MessagesCompanion change;
        change.isDeleted = true;
        (void)db.messages().update(change, QStringLiteral("id = ?"), {messageUuid(2)});
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return deliveries.back() == QStringList({"01"}); }));
}

// Follows one watch through four deliveries: the whole list, a changed message, an announcement
// with no change behind it, and a removal. Each step waits for the next count before it reads the
// delivery.
TEST_F(MessageQueriesTest, LiveChangesDeliverTheWholeListFirstThenOnlyWhatChanged)
{
    // Sent before the watch starts, so both messages belong to the first, whole delivery.
    sendInOrder(2);
    QObject context;
    struct Delivery {
        bool whole;
        QStringList rows;
        QStringList removed;
    };
    std::vector<Delivery> deliveries;
    ChatWatch watch = messages_->watchMessageChangesForChat(kChatA, &context, [&](const MessageChanges& c) {
        QStringList removed;
        for (const QString& id : c.removedIds) removed << id.right(2);
        deliveries.push_back({c.whole, idsOf(c.rows), removed});
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return deliveries.size() == 1; }));
    EXPECT_TRUE(deliveries[0].whole);
    EXPECT_EQ(deliveries[0].rows, QStringList({"02", "01"}));

    // Applies one edit to message 01 only, so 02 appearing in a later delivery would mean that
    // unchanged rows are sent too.
    const auto update = [&](const std::function<void(MessagesCompanion&)>& edit) {
        run([edit](ChatDatabaseBase& db) {
            MessagesCompanion change;
            edit(change);
            (void)db.messages().update(change, QStringLiteral("id = ?"), {messageUuid(1)});
        });
    };
    update([](MessagesCompanion& c) { c.downloadProgress = 0.5; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return deliveries.size() == 2; }));
    EXPECT_FALSE(deliveries[1].whole);
    // Only 01 comes back, as its new row. The receiver has to merge it into the list it already
    // holds, because whole is false.
    EXPECT_EQ(deliveries[1].rows, QStringList({"01"}));
    EXPECT_TRUE(deliveries[1].removed.isEmpty());

    // An announced change that changed nothing still answers, with nothing in it.
    db_->notifyTablesChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return deliveries.size() == 3; }));
    EXPECT_TRUE(deliveries[2].rows.isEmpty());
    EXPECT_TRUE(deliveries[2].removed.isEmpty());

    // Setting the flag takes the message out of the list, so its id arrives among the removed ids
    // and not as a changed row.
    update([](MessagesCompanion& c) { c.isDeleted = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return deliveries.size() == 4; }));
    EXPECT_TRUE(deliveries[3].rows.isEmpty());
    EXPECT_EQ(deliveries[3].removed, QStringList({"01"}));
}

// Writes one column at a time and checks whether the change reaches the watcher as a row.
TEST_F(MessageQueriesTest, LiveChangesFollowEachShownColumnAndIgnoreTheOthers)
{
    sendInOrder(2);
    QObject context;
    std::vector<QStringList> deliveries;
    ChatWatch watch = messages_->watchMessageChangesForChat(
        kChatA, &context, [&](const MessageChanges& c) { deliveries.push_back(idsOf(c.rows)); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return deliveries.size() == 1; }));

    struct Case {
        const char* column;
        // Holds text, whole numbers, fractions or null, so one table can drive columns of
        // different kinds.
        sql::SqlValue value;
        bool shown;
    };
    // The cases run in order on the same message, and each value must differ from what the column
    // holds at that point. The two content cases rely on it: null to empty text, then back to
    // null, and both count as changes.
    const std::vector<Case> cases = {
        {"status", QStringLiteral("read"), true},
        {"reactions", QStringLiteral("[{\"emoji\":\"x\"}]"), true},
        {"content", QStringLiteral(""), true},  // from NULL to the empty text
        {"content", std::nullopt, true},          // and back
        {"media_path", QStringLiteral("/m/a.jpg"), true},
        {"video_thumbnail_path", QStringLiteral("/m/a.png"), true},
        {"download_progress", 0.25, true},
        {"download_status", QStringLiteral("downloading"), true},
        {"upload_progress", 0.75, true},
        {"upload_status", QStringLiteral("uploading"), true},
        {"voice_local_max_position_ms", qint64(1200), true},
        {"voice_local_fully_played", qint64(1), true},
        {"is_starred", qint64(1), true},
        {"is_edited", qint64(1), true},
        {"edited_at", QStringLiteral("2026-01-02T03:04:05Z"), true},
        {"original_content", QStringLiteral("before the edit"), true},
        {"reply_preview", QStringLiteral("a reply"), false},
        {"updated_at", QStringLiteral("2026-01-02T03:04:06Z"), false},
        {"download_error", QStringLiteral("timeout"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // Taken before the write, so the wait below looks for exactly one more delivery.
        const std::size_t before = deliveries.size();
        run([&c](ChatDatabaseBase& db) {
            // SQL can't bind a column name as a parameter, so the name is put into the text; the
            // value and the id are bound.
            db.connection().execute(QStringLiteral("UPDATE messages SET \"%1\" = ? WHERE id = ?").arg(c.column).toStdString(),
                                    {c.value, messageUuid(1)});
        });
        // The write announces itself: one delivery, empty when the window shows nothing of it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return deliveries.size() == before + 1; }));
        // A column that isn't shown, such as updated_at, still brings a delivery, but one without
        // rows.
        EXPECT_EQ(deliveries.back(), c.shown ? QStringList({"01"}) : QStringList());
    }
}

}  // namespace
