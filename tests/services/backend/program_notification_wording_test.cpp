// The chat's desktop notifications as the program words them: English as the
// chat writes them, Arabic while the program runs in Arabic (titles, counts,
// prefixes, media bodies, the open button and the social events), with the
// message's own text left as it is.
#include "app/l10n/app_localizations.h"
#include "app/services/backend/program_notification_wording.h"
#include "chat/database/chat_database.h"
#include "chat/database/chat_queries.h"
#include "chat/notifications/chat_notification_service.h"
#include "chat/notifications/desktop_notifier.h"
#include "tests/support/temp_preferences.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Each id serves three times: as the chat's row in the database, as the conversation of the sent
// notifications and as the source of the key under which the result is looked up.
const QString kDirect = QStringLiteral("11111111-0000-4000-8000-000000000001");
const QString kGroup = QStringLiteral("11111111-0000-4000-8000-000000000002");

// The desktop as the service last left each key.
class RecordingNotifier : public chat::DesktopNotifier {
public:
    // Inserting under a key already present replaces the entry, so after several messages in one
    // conversation only the latest form of its notification remains.
    void show(const QString& key, const chat::DesktopNotification& notification) override { shown.insert(key, notification); }
    void close(const QString& key) override { shown.remove(key); }
    QHash<QString, chat::DesktopNotification> shown;
};

// One message as a case sends it. The flags default to false, so Sent{text} is a plain message,
// and Sent{text, false, false, true} is an announcement.
struct Sent {
    // In Arabic, bodies the chat itself writes are expected translated, while typed text stays:
    // "New message" becomes an Arabic phrase, "Meeting at 5" does not change.
    QString body;
    bool system = false;
    bool mention = false;
    bool announcement = false;
};

// The expectations describe the notification after the whole list in sent has been shown, not
// after each message.
struct Case {
    const char* name;
    const char* locale;
    QString conversation;
    QList<Sent> sent;
    // A direct chat is titled by its sender, with the count added once there are several messages.
    // The groups here have no name and get a general title.
    QString summary;
    QStringList body;  // its lines
    QString action;
};

// The database is declared after the folder and so is closed before the folder is removed. The
// services are locals of the test bodies and are gone before the fixture's database and notifier
// are.
class ProgramNotificationWordingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = std::make_unique<chat::ChatDatabase>(dir.filePath(QStringLiteral("orvo_chat.db")));
        chat::ChatQueries chats(*database);
        // Both chats are stored without a name, which is what the unnamed-group cases rely on.
        // Waiting on each future makes sure the rows exist before any notification asks for them.
        for (const auto& [id, type] : {std::pair{kDirect, "direct"}, std::pair{kGroup, "group"}}) {
            chats.createChat(chat::ChatsCompanion::insert(id, QString::fromLatin1(type), QStringLiteral("[]"), QStringLiteral("{}"),
                                                          QStringLiteral("[]"), QStringLiteral("{}")))
                .waitForFinished();
        }
    }
    // The active locale is shared by the process, so it goes back to English even when a test
    // stopped at a failed assertion.
    void TearDown() override { AppLocalizations::setActiveLocale(QStringLiteral("en")); }

    // Each call gives a service with no messages counted yet, over the fixture's one database and
    // notifier.
    std::unique_ptr<chat::ChatNotificationService> makeService()
    {
        return std::make_unique<chat::ChatNotificationService>(*database, notifier, nullptr,
                                                               std::make_shared<const ProgramNotificationWording>());
    }

    test::TempPreferences preferences;
    QTemporaryDir dir;
    std::unique_ptr<chat::ChatDatabase> database;
    RecordingNotifier notifier;
};

// Equal messages in a row, for the cases that are about the count: times(6, m) is m six times.
QList<Sent> times(int count, const Sent& sent) { return QList<Sent>(count, sent); }

TEST_F(ProgramNotificationWordingTest, ConversationNotificationsFollowTheProgramsLanguage)
{
    const Sent photo{QString::fromUtf8("📷 Photo")};
    // Several messages give a "Latest" line, then up to five messages with the newest first, then
    // a total if some were left out. Two messages make 1 + 2 = 3 lines, six make 1 + 5 + 1 = 7. A
    // single message gives its line alone. The Arabic counts cover three plural forms: two has a
    // word of its own without a digit, 6 and 11 take different nouns. The system line sets both
    // the mention and the announcement flag to show that neither adds a prefix.
    const std::vector<Case> cases = {
        {"english as written", "en", kDirect, times(2, photo), QStringLiteral("Anna (2 messages)"),
         {QString::fromUtf8("Latest: 📷 Photo"), QString::fromUtf8("Anna: 📷 Photo"), QString::fromUtf8("Anna: 📷 Photo")},
         QStringLiteral("Open")},
        {"arabic two", "ar", kDirect, times(2, photo), QString::fromUtf8("Anna (رسالتان)"),
         {QString::fromUtf8("الأحدث: 📷 صورة"), QString::fromUtf8("Anna: 📷 صورة"), QString::fromUtf8("Anna: 📷 صورة")},
         QString::fromUtf8("فتح")},
        {"arabic few, more than listed", "ar", kDirect, times(6, Sent{QStringLiteral("Meeting at 5")}),
         QString::fromUtf8("Anna (6 رسائل)"),
         QStringList{QString::fromUtf8("الأحدث: Meeting at 5")} + QStringList(5, QStringLiteral("Anna: Meeting at 5")) +
             QStringList{QString::fromUtf8("6 رسائل")},
         QString::fromUtf8("فتح")},
        {"arabic many", "ar", kDirect, times(11, Sent{QStringLiteral("New message")}), QString::fromUtf8("Anna (11 رسالة)"),
         QStringList{QString::fromUtf8("الأحدث: رسالة جديدة")} + QStringList(5, QString::fromUtf8("Anna: رسالة جديدة")) +
             QStringList{QString::fromUtf8("11 رسالة")},
         QString::fromUtf8("فتح")},
        {"unnamed group, mention", "ar", kGroup, {Sent{QStringLiteral("hello @Sam"), false, true}},
         QString::fromUtf8("محادثة جماعية"), {QString::fromUtf8("↪ أشار إليك · Anna: hello @Sam")}, QString::fromUtf8("فتح")},
        {"unnamed group, announcement of a voice note", "ar", kGroup,
         {Sent{QString::fromUtf8("🎤 Voice message"), false, false, true}}, QString::fromUtf8("محادثة جماعية"),
         {QString::fromUtf8("📣 إعلان · Anna: 🎤 رسالة صوتية")}, QString::fromUtf8("فتح")},
        {"group system line keeps no sender and no prefix", "ar", kGroup,
         {Sent{QStringLiteral("You left the group"), true, true, true}}, QString::fromUtf8("محادثة جماعية"),
         {QString::fromUtf8("غادرت المجموعة")}, QString::fromUtf8("فتح")},
        {"reaction and edit", "ar", kDirect,
         {Sent{QString::fromUtf8("Reacted with ❤️")}, Sent{QString::fromUtf8("Edited: 🎤 Voice message")}},
         QString::fromUtf8("Anna (رسالتان)"),
         {QString::fromUtf8("الأحدث: معدّلة: 🎤 رسالة صوتية"), QString::fromUtf8("Anna: معدّلة: 🎤 رسالة صوتية"),
          QString::fromUtf8("Anna: تفاعل بـ ❤️")},
         QString::fromUtf8("فتح")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        const auto service = makeService();
        // Connected before the first message is sent, so that no signal is missed in the count
        // below.
        QSignalSpy shown(service.get(), &chat::ChatNotificationService::grouped);
        for (const Sent& sent : c.sent) {
            chat::IncomingNotification n;
            n.conversationId = c.conversation;
            n.body = sent.body;
            // The copies made by times() differ in this id alone.
            n.messageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            n.senderId = QStringLiteral("22222222-0000-4000-8000-000000000001");
            n.senderName = QStringLiteral("Anna");
            n.isSystemMessage = sent.system;
            n.isMention = sent.mention;
            n.isAnnouncement = sent.announcement;
            // True here only means the message was taken on; the notification itself follows
            // later, which is why the loop is followed by a wait.
            ASSERT_TRUE(service->showGroupedNotification(n));
        }
        // One signal is expected for each message. Reading the notifier sooner could find a title
        // that counts only some of them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == c.sent.size(); }, 10000));
        // A key that was never shown yields a default notification, so the checks below fail with
        // readable differences.
        const chat::DesktopNotification note =
            notifier.shown.value(chat::ChatNotificationService::conversationKey(c.conversation));
        EXPECT_EQ(note.summary, c.summary);
        EXPECT_EQ(note.body.split(QLatin1Char('\n')), c.body);
        EXPECT_EQ(note.actionText, c.action);
        // Several cases use the same conversation, so its notification is taken away before the
        // next one begins.
        service->clearNotificationsForConversation(c.conversation);
    }
}

TEST_F(ProgramNotificationWordingTest, SocialNotificationsFollowTheProgramsLanguage)
{
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    const auto service = makeService();
    // No actorName is given, so the title has to fall back to the Arabic for "someone".
    service->postSocialEventFromPush({{QStringLiteral("messageEvent"), QStringLiteral("friend_request")},
                                      {QStringLiteral("actorId"), QStringLiteral("u1")},
                                      {QStringLiteral("createdAt"), QStringLiteral("2026-12-01T10:00:00Z")}});
    // The group name has spaces around it, and the expected body quotes it as "Sales" without
    // them.
    service->postSocialEventFromPush({{QStringLiteral("messageEvent"), QStringLiteral("group_invite")},
                                      {QStringLiteral("actorName"), QStringLiteral("Bob")},
                                      {QStringLiteral("actorId"), QStringLiteral("u2")},
                                      {QStringLiteral("groupName"), QStringLiteral(" Sales ")},
                                      {QStringLiteral("conversationId"), kGroup},
                                      {QStringLiteral("createdAt"), QStringLiteral("2026-12-01T10:00:00Z")}});
    // The key joins the event, the actor and the time with bars, so the event's own fields are
    // enough to find it. The invitation's key further down also has the conversation id between
    // event and actor.
    const chat::DesktopNotification request =
        notifier.shown.value(chat::ChatNotificationService::socialKey(QStringLiteral("friend_request|u1|2026-12-01T10:00:00Z")));
    EXPECT_EQ(request.summary, QString::fromUtf8("شخص ما"));
    EXPECT_EQ(request.body, QString::fromUtf8("أرسل إليك طلب صداقة"));
    EXPECT_EQ(request.actionText, QString::fromUtf8("فتح"));
    const chat::DesktopNotification invite = notifier.shown.value(
        chat::ChatNotificationService::socialKey(QStringLiteral("group_invite|%1|u2|2026-12-01T10:00:00Z").arg(kGroup)));
    EXPECT_EQ(invite.summary, QStringLiteral("Bob"));
    EXPECT_EQ(invite.body, QString::fromUtf8("دعاك إلى \"Sales\""));
}

}  // namespace
}  // namespace orvo
