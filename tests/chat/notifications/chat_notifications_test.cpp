// The chat's desktop notifications against a fake freedesktop service on a
// private session bus: grouping per conversation replaced in place, the
// dedup list, titles and prefixes, escaping, clearing, taps and social
// notifications.
#include "chat/database/chat_database.h"
#include "chat/database/chat_queries.h"
#include "chat/notifications/chat_notification_service.h"
#include "chat/notifications/freedesktop_notifier.h"
#include "chat/services/reaction_scroll_target.h"
#include "chat/utils/diagnostic_log_buffer.h"
#include "tests/chat/notifications/notification_bus.h"
#include "tests/support/temp_preferences.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvo::chat {
namespace {

// SetUp stores a chat under each of these ids: a direct one with no name, a group whose name is
// two spaces, and a group whose name has spaces around it. The titles expected in the tests rest
// on those three kinds of name.
const QString kDirect = QStringLiteral("11111111-0000-4000-8000-000000000001");
const QString kGroup = QStringLiteral("11111111-0000-4000-8000-000000000002");
const QString kNamedGroup = QStringLiteral("11111111-0000-4000-8000-000000000003");

// Every message has the same sender. Without an id it gets a fresh UUID, so the dedup list takes
// it as new; pass an id to repeat a message or to try another id format.
IncomingNotification message(const QString& conversation, const QString& body, const QString& id = {})
{
    IncomingNotification n;
    n.conversationId = conversation;
    n.body = body;
    n.messageId = id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : id;
    n.senderId = QStringLiteral("22222222-0000-4000-8000-000000000001");
    n.senderName = QStringLiteral("Anna");
    return n;
}

// Members are destroyed in reverse order of declaration, so the database, which TearDown leaves
// alone, is gone before the temporary folder that holds its file, and the preferences outlive
// both.
class ChatNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log buffer is shared by the whole process. Without this, logged() could find a line
        // written by an earlier test.
        DiagnosticLogBuffer::clear();
        QString why;
        // A skip here still runs TearDown, with database, notifier and service all null. Resetting
        // a null pointer does nothing, but bus.stop() is then called after a failed start.
        if (!bus.start(&why)) GTEST_SKIP() << why.toStdString();
        database = std::make_unique<ChatDatabase>(dir.filePath(QStringLiteral("orvo_chat.db")));
        ChatQueries chats(*database);
        // The tuples decay the literals to const char*, so all three have one type, which the
        // braced list needs.
        for (const auto& [id, type, name] : {std::tuple{kDirect, "direct", ""}, std::tuple{kGroup, "group", "  "},
                                             std::tuple{kNamedGroup, "group", " Sales team "}}) {
            ChatsCompanion row = ChatsCompanion::insert(id, QString::fromLatin1(type), QStringLiteral("[]"),
                                                        QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}"));
            // The direct chat's empty name is left unset, while the two spaces of the group are
            // stored as they are. That is how the "Group chat" fallback for a blank name gets
            // tested.
            if (*name) row.name = std::optional(QString::fromLatin1(name));
            // Waits for the write, so the row is there before a notification looks up its title.
            chats.createChat(row).waitForFinished();
        }
        notifier = std::make_unique<FreedesktopNotifier>(bus.client());
        service = std::make_unique<ChatNotificationService>(*database, *notifier);
    }
    // Takes things down in the reverse order of use: the service was built on the notifier, and
    // the notifier on a connection to the bus.
    void TearDown() override
    {
        service.reset();
        notifier.reset();
        bus.stop();
    }
    // Shows and waits until the fake service has `calls` Notify calls.
    std::optional<qint64> show(const IncomingNotification& n, int calls)
    {
        // The id comes back at once, while the Notify call reaches the fake service later, once
        // the event loop runs. An empty result means the message was not accepted, for example
        // because its id was already shown.
        const std::optional<qint64> id = service->showGroupedNotification(n);
        // The check is "at least", so a surplus call does not fail here; tests that care compare
        // the exact count afterwards. It is an EXPECT because the ASSERT macros return without a
        // value and cannot be used in a function that returns one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return bus.server.calls.size() >= calls; }, 5000));
        return id;
    }
    static bool logged(const QString& text)
    {
        for (const QString& line : DiagnosticLogBuffer::lines())
            if (line.contains(text)) return true;
        return false;
    }
    // A missing key reads as an empty list, so isEmpty() on the result holds both for a removed
    // record and for one stored empty. Without a conversation the key is used as it stands.
    static QStringList stored(const char* key, const QString& conversation = {})
    {
        return QSettings().value(QString::fromLatin1(key) + conversation).toStringList();
    }
    // The preference file as it is on disk: message texts never reach it.
    static QString preferenceFile()
    {
        QSettings settings;
        // Writes pending changes out first; otherwise the raw read below could miss values that
        // QSettings still holds in memory.
        settings.sync();
        QFile file(settings.fileName());
        // An unreadable file gives an empty string, in which no text can be found. A test that
        // checks for absent text should therefore first check that the result is not empty.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    test::TempPreferences preferences;
    QTemporaryDir dir;
    test::NotificationBus bus{QStringLiteral("chat-notes")};
    std::unique_ptr<ChatDatabase> database;
    std::unique_ptr<FreedesktopNotifier> notifier;
    std::unique_ptr<ChatNotificationService> service;
};

// Sends six messages, one more than the summary has lines for, so that both the replacing and the
// dropping of the oldest line can be seen.
TEST_F(ChatNotificationsTest, OneConversationIsOneNotificationReplacedInPlaceWithItsSummary)
{
    for (int i = 1; i <= 6; ++i) {
        ASSERT_TRUE(show(message(kDirect, QStringLiteral("line %1").arg(i)), i));
        // The next one waits for this one's id, so wait as a user would.
        ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->idOf(ChatNotificationService::conversationKey(kDirect)).has_value(); }, 5000));
    }
    const QList<test::NotifyCall>& calls = bus.server.calls;
    ASSERT_EQ(calls.size(), 6);
    // In the Notify call a replaced id of 0 asks for a new notification. The five later calls must
    // name the id the first one was given, which leaves a single notification on screen.
    EXPECT_EQ(calls.first().replacesId, 0u);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(calls.at(i).replacesId, calls.first().id) << i;
    EXPECT_EQ(bus.server.showing.size(), 1);

    EXPECT_EQ(calls.first().summary, QStringLiteral("Anna"));
    EXPECT_EQ(calls.first().body, QStringLiteral("line 1"));
    EXPECT_EQ(calls.at(1).summary, QStringLiteral("Anna (2 messages)"));
    EXPECT_EQ(calls.last().summary, QStringLiteral("Anna (6 messages)"));
    EXPECT_EQ(calls.last().body.split(QLatin1Char('\n')),
              (QStringList{QStringLiteral("Latest: line 6"), QStringLiteral("Anna: line 6"), QStringLiteral("Anna: line 5"),
                           QStringLiteral("Anna: line 4"), QStringLiteral("Anna: line 3"), QStringLiteral("Anna: line 2"),
                           QStringLiteral("6 messages")}));
    EXPECT_EQ(calls.last().appName, QStringLiteral("orvo"));
    // Actions come in pairs of key and label. "default" is the key the service sends back when the
    // notification itself is clicked, and the tap tests below emit it.
    EXPECT_EQ(calls.last().actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));
    EXPECT_EQ(calls.last().hints.value(QStringLiteral("category")).toString(), QStringLiteral("im.received"));
    // The record holds an id for all six messages although the body lists five, so the count does
    // not depend on the lines shown.
    EXPECT_EQ(stored("notification_ids_", kDirect).size(), 6);
    // Guards the two checks after it, which would pass without meaning on a file that could not be
    // read.
    EXPECT_FALSE(preferenceFile().isEmpty());
    EXPECT_FALSE(preferenceFile().contains(QStringLiteral("line "))) << preferenceFile().toStdString();
    EXPECT_FALSE(preferenceFile().contains(QStringLiteral("notification_messages_")));
}

TEST_F(ChatNotificationsTest, AMessageIdIsNotifiedOnceAndNumericIdsAreNotRecorded)
{
    const IncomingNotification first = message(kDirect, QStringLiteral("hello"));
    EXPECT_TRUE(show(first, 1));
    // The same message id again gives no notification id, and the dedup line in the log shows that
    // this was the reason.
    EXPECT_FALSE(service->showGroupedNotification(first));
    EXPECT_TRUE(logged(QStringLiteral("NOTIFICATION DEDUP: notification for ") + first.messageId));

    // An id made of digits is shown like any other but stays out of the dedup list, so the list
    // cannot hold back a second message with that id.
    EXPECT_TRUE(service->showGroupedNotification(message(kDirect, QStringLiteral("numbered"), QStringLiteral("12345"))));
    EXPECT_FALSE(stored("notif_shown_message_ids").contains(QStringLiteral("12345")));
    EXPECT_TRUE(stored("notif_shown_message_ids").contains(first.messageId));
    QTest::qWait(0);  // let a stray second Notify show itself
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.server.calls.size() == 2; }, 5000));

    // The list keeps the newest 200.
    for (int i = 0; i < 205; ++i) (void)service->showGroupedNotification(message(kGroup, QStringLiteral("x")));
    // One recorded id from before and 205 fresh ones make 206. The six oldest are dropped, and the
    // very first message is among them.
    EXPECT_EQ(stored("notif_shown_message_ids").size(), ChatNotificationService::kShownIdsKept);
    EXPECT_FALSE(stored("notif_shown_message_ids").contains(first.messageId));
}

TEST_F(ChatNotificationsTest, APageOfMessagesIsRecordedAsOneAfterAnotherAndShownOncePerConversation)
{
    const IncomingNotification before = message(kDirect, QStringLiteral("line 1"));
    ASSERT_TRUE(show(before, 1));
    QList<IncomingNotification> page;
    for (int i = 2; i <= 6; ++i) page << message(kDirect, QStringLiteral("line %1").arg(i));
    // The repeated message must add nothing: if it were counted again, the direct chat's title
    // would say 7 messages instead of 6.
    page << message(kNamedGroup, QStringLiteral("for the team")) << before;  // one already shown
    service->showGroupedNotifications(page);
    // Seven entries lead to two more Notify calls, one for each conversation on the page, on top
    // of the one shown before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.server.calls.size() == 3; }, 5000));
    QTest::qWait(50);  // a stray extra Notify would show here
    const QList<test::NotifyCall>& calls = bus.server.calls;
    ASSERT_EQ(calls.size(), 3);
    // The order in which the two conversations are shown is left open, so the direct one is found
    // by its title.
    const test::NotifyCall direct = calls.at(1).summary.startsWith(QStringLiteral("Anna")) ? calls.at(1) : calls.at(2);
    // One message shown earlier and five from the page. The count carries on from the stored state
    // and does not start again with the page.
    EXPECT_EQ(direct.summary, QStringLiteral("Anna (6 messages)"));
    EXPECT_EQ(direct.body.split(QLatin1Char('\n')).first(), QStringLiteral("Latest: line 6"));
    EXPECT_EQ(stored("notification_ids_", kDirect).size(), 6);
    EXPECT_EQ(stored("notification_ids_", kNamedGroup).size(), 1);
    EXPECT_FALSE(preferenceFile().contains(QStringLiteral("for the team")));
    // Messages whose text was merely summed up are recorded too, so a later delivery of one of
    // them counts as already shown.
    for (const IncomingNotification& n : page) EXPECT_TRUE(stored("notif_shown_message_ids").contains(n.messageId));
}

TEST_F(ChatNotificationsTest, GroupTitlesSenderPrefixesAndMarkers)
{
    // The rows build on each other, so their order matters: the third is the second message in the
    // named group and the fifth is the second in the direct chat, hence "(2 messages)" and
    // "Latest: " there. Adding or moving a row changes the counts that follow.
    struct Case {
        QString conversation;
        bool system, mention, announcement;
        QString summary, body;
    };
    // The third row sets all flags, and the system flag wins: no marker and no sender. The last
    // row is both mention and announcement and gets the announcement marker alone; its
    // conversation is not in the database, so the title falls back to the sender's name and the
    // text has no sender prefix.
    const QList<Case> cases{
        {kGroup, false, false, false, QStringLiteral("Group chat"), QStringLiteral("Anna: hi")},
        {kNamedGroup, false, false, false, QStringLiteral("Sales team"), QStringLiteral("Anna: hi")},
        {kNamedGroup, true, true, true, QStringLiteral("Sales team (2 messages)"), QStringLiteral("Latest: hi")},
        {kDirect, false, false, true, QStringLiteral("Anna"), QString::fromUtf8("📣 Announcement · hi")},
        {kDirect, false, true, false, QStringLiteral("Anna (2 messages)"), QString::fromUtf8("Latest: ↪ Mentioned you · hi")},
        {QStringLiteral("not-a-local-chat"), false, true, true, QStringLiteral("Anna"), QString::fromUtf8("📣 Announcement · hi")},
    };
    int calls = 0;
    for (const Case& c : cases) {
        IncomingNotification n = message(c.conversation, QStringLiteral("hi"));
        n.isSystemMessage = c.system;
        n.isMention = c.mention;
        n.isAnnouncement = c.announcement;
        ASSERT_TRUE(show(n, ++calls));
        // The bus id must have arrived before the next row, because a later message in the same
        // conversation replaces the notification by that id.
        ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->idOf(ChatNotificationService::conversationKey(c.conversation)).has_value(); }, 5000));
        EXPECT_EQ(bus.server.calls.last().summary, c.summary) << calls;
        // Compares just the first line, since a second message in a conversation adds the summary
        // lines below it.
        EXPECT_EQ(bus.server.calls.last().body.section(QLatin1Char('\n'), 0, 0), c.body) << calls;
    }
    // The system message's summary line has no sender.
    EXPECT_EQ(bus.server.calls.at(2).body.split(QLatin1Char('\n')).value(1), QStringLiteral("hi"));
    // Index 2 is the third row's call. Its second body line is the system message, and its third
    // is the earlier message in that group, which keeps its sender. value() gives an empty string
    // if a line is missing, so the check fails instead of aborting.
    EXPECT_EQ(bus.server.calls.at(2).body.split(QLatin1Char('\n')).value(2), QStringLiteral("Anna: hi"));
}

// A sender's name with a right-to-left override keeps it to itself: the
// group's "Name: text" line and the expanded lines read as written.
TEST_F(ChatNotificationsTest, ASendersDirectionControlsStayOutOfItsLines)
{
    IncomingNotification n = message(kNamedGroup, QStringLiteral("see you"));
    // U+202E overrides the direction of the text after it and U+2066 opens an isolate that is not
    // closed here. Left in the name, both would affect how the rest of the line is displayed.
    n.senderName = QString::fromUtf8("\u202EAnna\u2066");
    ASSERT_TRUE(show(n, 1));
    EXPECT_EQ(bus.server.calls.last().body, QStringLiteral("Anna: see you"));
    // The second message brings the first one back as a summary line, which shows that the name
    // was already cleaned when that line was kept.
    ASSERT_TRUE(show(message(kNamedGroup, QStringLiteral("and you")), 2));
    EXPECT_TRUE(bus.server.calls.last().body.split(QLatin1Char('\n')).contains(QStringLiteral("Anna: see you")))
        << bus.server.calls.last().body.toStdString();
    n.conversationId = kDirect;
    // The struct is reused, so it needs a new id; with the old one the dedup list would refuse it
    // and show() would return nothing.
    n.messageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(show(n, 3));
    EXPECT_EQ(bus.server.calls.last().summary, QStringLiteral("Anna"));
}

TEST_F(ChatNotificationsTest, MessageTextIsShownLiterallyAndLongTextIsCut)
{
    const QString hostile = QStringLiteral("<b>x</b> & <a href=\"file:///etc\">");
    ASSERT_TRUE(show(message(kDirect, hostile), 1));
    EXPECT_EQ(bus.server.calls.last().body, hostile);  // a service without markup reads it as text

    // A service that reads markup gets it escaped.
    bus.server.capabilities << QStringLiteral("body-markup");
    // A second notifier is made after the capability was added, and its settled signal is awaited
    // before anything is shown, so its notification goes out with the new capabilities known.
    FreedesktopNotifier markup(bus.client());
    ChatNotificationService marked(*database, markup);
    QSignalSpy asked(&markup, &FreedesktopNotifier::settled);
    ASSERT_TRUE(asked.wait(5000));
    // Uses a conversation with no messages so far, so the body is the single line "Name: text"
    // without a summary.
    ASSERT_TRUE(marked.showGroupedNotification(message(kGroup, hostile)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.server.calls.size() == 2; }, 5000));
    EXPECT_EQ(bus.server.calls.last().body,
              QStringLiteral("Anna: &lt;b&gt;x&lt;/b&gt; &amp; &lt;a href=&quot;file:///etc&quot;&gt;"));

    // 150 characters: the first 100 and "...".
    const QString longText(150, QLatin1Char('w'));
    ASSERT_TRUE(show(message(kNamedGroup, longText), 3));
    // The limit applies to the message text alone: the sender prefix comes on top of the 100
    // characters, and so do the three dots.
    EXPECT_EQ(bus.server.calls.last().body, QStringLiteral("Anna: ") + QString(100, QLatin1Char('w')) + QStringLiteral("..."));
}

// cutBody is called without a service, so this test needs no bus and also runs where the fixture
// would skip.
TEST(ChatNotificationBodies, LongTextIsCutWithoutSplittingACharacter)
{
    const QString smile = QString::fromUtf8("😀");  // two UTF-16 units
    const QString w99(99, QLatin1Char('w'));
    // The limit counts UTF-16 units. With 99 letters the emoji takes units 100 and 101, so a cut
    // at 100 would halve it and the text ends at 99 instead. With 98 letters it takes 99 and 100
    // and stays whole. Sixty emoji are 120 units, of which 50 emoji, exactly 100 units, are kept.
    const struct {
        const char* what;
        QString text;
        QString shown;
    } cases[] = {
        {"exactly the limit", QString(100, QLatin1Char('w')), QString(100, QLatin1Char('w'))},
        {"one past", QString(101, QLatin1Char('w')), QString(100, QLatin1Char('w')) + "..."},
        {"an emoji across the cut", w99 + smile + "tail", w99 + "..."},
        {"an emoji just before the cut", QString(98, QLatin1Char('w')) + smile + "tail", QString(98, QLatin1Char('w')) + smile + "..."},
        {"emoji only", smile.repeated(60), smile.repeated(50) + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString shown = ChatNotificationService::cutBody(c.text);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(QString::fromUtf8(shown.toUtf8()), shown);  // no lone half left to become U+FFFD
    }
}

TEST_F(ChatNotificationsTest, OpeningAConversationClosesItsNotificationAndRemovesItsRecords)
{
    ASSERT_TRUE(show(message(kDirect, QStringLiteral("one")), 1));
    const QString key = ChatNotificationService::conversationKey(kDirect);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->idOf(key).has_value(); }, 5000));
    // Copied before the clearing, since the notifier's entry for this key is what the clearing is
    // about to affect.
    const uint id = *notifier->idOf(key);
    EXPECT_TRUE(service->clearNotificationsForConversation(kDirect));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.server.closedIds.contains(id); }, 5000));
    EXPECT_TRUE(stored("notification_ids_", kDirect).isEmpty());
    EXPECT_FALSE(QSettings().contains(QStringLiteral("notification_summary_") + kDirect));

    // The next message starts a new summary.
    ASSERT_TRUE(show(message(kDirect, QStringLiteral("two")), 2));
    // Zero and a title without a count show that neither the old bus id nor the old message count
    // survived the clearing.
    EXPECT_EQ(bus.server.calls.last().replacesId, 0u);
    EXPECT_EQ(bus.server.calls.last().summary, QStringLiteral("Anna"));

    // Cleared while its title was still looked up: never shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->idOf(key).has_value(); }, 5000));
    (void)service->showGroupedNotification(message(kGroup, QStringLiteral("late")));
    // No event loop runs between the show and this call, so the pending notification has not gone
    // out yet.
    service->clearNotificationsForConversation(kGroup);
    // Had "late" been shown after all, it would have been among the calls waited for here, and the
    // wait for the third call could have ended on "Group chat".
    ASSERT_TRUE(show(message(kNamedGroup, QStringLiteral("after")), 3));
    EXPECT_EQ(bus.server.calls.last().summary, QStringLiteral("Sales team"));
}

TEST_F(ChatNotificationsTest, AClickOpensTheConversationThroughTheCallbackElseLeavesThePendingRecord)
{
    // A reaction's notification remembers the message reacted to.
    const std::optional<qint64> shown = show(message(kDirect, QStringLiteral("Reacted with 👍")), 1);
    ASSERT_TRUE(shown);
    // The target is filed under the id that showing returned, which is a different number from the
    // bus id read below. The click arrives with the bus id and has to be led back to this one.
    ReactionScrollTarget::set(*shown, QStringLiteral("m-parent"));
    const QString key = ChatNotificationService::conversationKey(kDirect);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->idOf(key).has_value(); }, 5000));
    const uint id = *notifier->idOf(key);

    // Nobody to open it: the record for the screens.
    bus.server.emitAction(id, QStringLiteral("default"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QSettings().value(QStringLiteral("has_pending_navigation")).toBool(); }, 5000));
    EXPECT_EQ(QSettings().value(QStringLiteral("pending_conversation_id")).toString(), kDirect);
    EXPECT_EQ(QSettings().value(QStringLiteral("pending_sender_name")).toString(), QStringLiteral("Anna"));
    EXPECT_EQ(QSettings().value(QStringLiteral("pending_scroll_message_id")).toString(), QStringLiteral("m-parent"));
    // Cleared so that the check at the end proves that the click handled by the callback left no
    // record of its own.
    QSettings().remove(QStringLiteral("has_pending_navigation"));

    QList<ConversationOpenRequest> opened;
    // Returning true tells the service that the conversation was opened, so it does not fall back
    // to the pending record.
    service->setOpenConversation([&](const ConversationOpenRequest& r) {
        opened << r;
        return true;
    });
    // Another action, an id not ours, and a sender that is not the service: nothing.
    bus.server.emitAction(id, QStringLiteral("reply"));
    bus.server.emitAction(id + 100, QStringLiteral("default"));
    QDBusConnection other = bus.other();
    bus.server.emitAction(id, QStringLiteral("default"), &other);
    // The one valid click comes last, after three that must be ignored. If any of those got
    // through, more than one request would be in the list after the short wait.
    bus.server.emitAction(id, QStringLiteral("default"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    QTest::qWait(50);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().conversationId, kDirect);
    EXPECT_EQ(opened.first().senderId, QStringLiteral("22222222-0000-4000-8000-000000000001"));
    EXPECT_FALSE(QSettings().value(QStringLiteral("has_pending_navigation")).toBool());

    // Dismissed by the user: the next message is a new notification.
    bus.server.emitClosed(id, 2);
    // Once the service reports the notification closed, the notifier must forget its id; otherwise
    // the next message would try to replace one that is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifier->idOf(key); }, 5000));
    ASSERT_TRUE(show(message(kDirect, QStringLiteral("two")), 2));
    EXPECT_EQ(bus.server.calls.last().replacesId, 0u);
}

// Reactions in two conversations: each notification has an id of its own,
// and a click on each goes to the message reacted to in its conversation.
TEST_F(ChatNotificationsTest, ReactionsInTwoConversationsEachScrollToTheirOwnMessage)
{
    QList<ConversationOpenRequest> opened;
    service->setOpenConversation([&](const ConversationOpenRequest& r) {
        opened << r;
        return true;
    });
    const std::vector<std::pair<QString, QString>> reactions = {{kDirect, QStringLiteral("m-direct")},
                                                                {kNamedGroup, QStringLiteral("m-group")}};
    QSet<qint64> ids;
    for (const auto& [conversation, parent] : reactions) {
        // The expected number of calls follows from the ids collected so far: 1 in the first
        // round, 2 in the second.
        const std::optional<qint64> shown = show(message(conversation, QStringLiteral("Reacted with 👍")), int(ids.size()) + 1);
        ASSERT_TRUE(shown);
        ids.insert(*shown);
        ReactionScrollTarget::set(*shown, parent);
        ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->idOf(ChatNotificationService::conversationKey(conversation)).has_value(); }, 5000));
    }
    EXPECT_EQ(ids.size(), 2);
    // Clicks go in the opposite order to the showing, so remembering just the latest target would
    // not be enough: the group's message is expected first, then the direct chat's.
    for (auto it = reactions.crbegin(); it != reactions.crend(); ++it) {
        const auto& [conversation, parent] = *it;
        bus.server.emitAction(*notifier->idOf(ChatNotificationService::conversationKey(conversation)), QStringLiteral("default"));
        ASSERT_TRUE(QTest::qWaitFor([&, &conversation = conversation] {
            return !opened.isEmpty() && opened.last().conversationId == conversation;
        }, 5000));
        EXPECT_EQ(opened.last().scrollToMessageId, std::optional(parent)) << conversation.toStdString();
    }
}

TEST_F(ChatNotificationsTest, SocialEventsAreShownOnceAndTheirTapsStoredOrRefused)
{
    // The group name is blank, so the text must say "a group" rather than print the spaces.
    const QVariantMap invite{{QStringLiteral("messageEvent"), QStringLiteral("group_invite")},
                             {QStringLiteral("actorName"), QStringLiteral("Cleo")},
                             {QStringLiteral("actorId"), QStringLiteral("u-cleo")},
                             {QStringLiteral("groupName"), QStringLiteral("  ")},
                             {QStringLiteral("conversationId"), kGroup},
                             {QStringLiteral("createdAt"), QStringLiteral("2026-12-19T09:00:00Z")}};
    service->postSocialEventFromPush(invite);
    service->postSocialEventFromPush(invite);
    // Has no actor name, which gives the title "Someone". The unknown event after it shows
    // nothing, so four posts end in two notifications.
    service->postSocialEventFromPush({{QStringLiteral("messageEvent"), QStringLiteral("friend_request")},
                                      {QStringLiteral("actorId"), QStringLiteral("u-dan")}});
    service->postSocialEventFromPush({{QStringLiteral("messageEvent"), QStringLiteral("something_else")}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.server.calls.size() == 2; }, 5000));
    QTest::qWait(50);
    ASSERT_EQ(bus.server.calls.size(), 2);
    EXPECT_EQ(bus.server.calls.at(0).summary, QStringLiteral("Cleo"));
    EXPECT_EQ(bus.server.calls.at(0).body, QStringLiteral("invited you to a group"));
    EXPECT_EQ(bus.server.calls.at(1).summary, QStringLiteral("Someone"));
    EXPECT_EQ(bus.server.calls.at(1).body, QStringLiteral("sent you a friend request"));
    EXPECT_TRUE(logged(QStringLiteral("SOCIAL NOTIF: skip duplicate group_invite|") + kGroup));

    // A click on the invitation leaves the social record.
    bus.server.emitAction(bus.server.calls.at(0).id, QStringLiteral("default"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QSettings().value(QStringLiteral("has_pending_social_navigation")).toBool(); }, 5000));
    EXPECT_EQ(QSettings().value(QStringLiteral("pending_social_kind")).toString(), QStringLiteral("group_invite"));
    EXPECT_EQ(QSettings().value(QStringLiteral("pending_social_conversation_id")).toString(), kGroup);
    EXPECT_EQ(QSettings().value(QStringLiteral("pending_social_actor_id")).toString(), QStringLiteral("u-cleo"));

    // Handed straight to the tap handler: this payload stops after the conversation id, the next
    // has a single part after "social", and the last has no separator at all. Each is refused with
    // a log line of its own.
    service->_handleNotificationTap(QStringLiteral("social:group_invite:") + kGroup, std::nullopt);
    EXPECT_TRUE(logged(QStringLiteral("SOCIAL TAP: malformed group_invite payload: social:group_invite:") + kGroup));
    service->_handleNotificationTap(QStringLiteral("social:x"), std::nullopt);
    EXPECT_TRUE(logged(QStringLiteral("SOCIAL TAP: malformed payload: social:x")));
    service->_handleNotificationTap(QStringLiteral("only-one-part"), std::nullopt);
    EXPECT_TRUE(logged(QStringLiteral("UNIFIED: Invalid payload format: only-one-part")));
}

TEST_F(ChatNotificationsTest, SignOutClosesEveryConversationsNotification)
{
    ASSERT_TRUE(show(message(kDirect, QStringLiteral("a")), 1));
    ASSERT_TRUE(show(message(kNamedGroup, QStringLiteral("b")), 2));
    // Waits until both are on screen, so that the empty list afterwards is the result of
    // clearAll() and not of a notification still on its way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.server.showing.size() == 2; }, 5000));
    service->clearAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.server.showing.isEmpty(); }, 5000));
    EXPECT_TRUE(stored("notification_ids_", kDirect).isEmpty());
    EXPECT_TRUE(stored("notification_ids_", kNamedGroup).isEmpty());
}

// An older version kept the summary lines (message texts) in the preference
// file: they are read once, so the next notification still sums them up, and
// removed from the file.
TEST_F(ChatNotificationsTest, LinesKeptByAnOlderVersionAreReadOnceAndRemoved)
{
    // The old lines are taken over when a service is constructed, so the one from SetUp has to go
    // before they are written and a new one is made after.
    service.reset();
    {
        QSettings old;
        old.setValue(QStringLiteral("notification_messages_") + kDirect,
                     QStringList{QStringLiteral("Anna: old one"), QStringLiteral("Anna: old two")});
        old.setValue(QStringLiteral("notification_ids_") + kDirect, QStringList{QStringLiteral("1"), QStringLiteral("2")});
    }
    service = std::make_unique<ChatNotificationService>(*database, *notifier);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("notification_messages_") + kDirect));
    EXPECT_FALSE(preferenceFile().contains(QStringLiteral("old one")));

    ASSERT_TRUE(show(message(kDirect, QStringLiteral("new")), 1));
    // Two lines from the preferences and the new message make three.
    EXPECT_EQ(bus.server.calls.last().summary, QStringLiteral("Anna (3 messages)"));
    // The old lines were stored oldest first and appear newest first. With three messages there is
    // no closing count line, unlike the body for six.
    EXPECT_EQ(bus.server.calls.last().body.split(QLatin1Char('\n')),
              (QStringList{QStringLiteral("Latest: new"), QStringLiteral("Anna: new"), QStringLiteral("Anna: old two"),
                           QStringLiteral("Anna: old one")}));
    service->clearAll();
    EXPECT_TRUE(stored("notification_ids_", kDirect).isEmpty());
}

}  // namespace
}  // namespace orvo::chat
