// One run against a real notification daemon (dunst) on a virtual display
// (Xvfb) and a private bus: a conversation's notification replaced in place,
// its text escaped for the daemon's markup, closed on request; the screen is
// grabbed (ImageMagick's import) into ORVO_SCREENSHOTS when set. Skips itself
// when Xvfb, dunst or import is not installed.
#include "chat/database/chat_database.h"
#include "chat/database/chat_queries.h"
#include "chat/notifications/chat_notification_service.h"
#include "chat/notifications/freedesktop_notifier.h"
#include "tests/chat/notifications/notification_bus.h"
#include "tests/support/temp_preferences.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvo::chat {
namespace {

// The raw string keeps \n in format as a backslash and an n, which dunst itself turns into a line
// break. markup = full makes dunst read tags in the body, so text sent without escaping would be
// rendered as markup. timeout = 0 keeps the toast up until it is closed, so its disappearance at
// the end of the test comes from the close request. The white background is what the pixel count
// looks for.
const char* kDunstConfig = R"([global]
    font = "Inter 11"
    width = 440
    origin = top-right
    offset = 12x12
    frame_width = 1
    frame_color = "#2196F3"
    markup = full
    format = "<b>%s</b>\n%b"
    word_wrap = yes
    show_indicators = no
    padding = 10
    horizontal_padding = 12
[urgency_normal]
    background = "#ffffff"
    foreground = "#1a1a1a"
    timeout = 0
)";

// Members go in reverse order of declaration, so the database is gone before the temporary folder
// that holds its file is removed.
class DesktopDaemonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Looked up before any process starts. TearDown runs after a skip too, so it has to cope
        // with processes that were not started.
        for (const char* tool : {"Xvfb", "dunst", "import"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        QString why;
        // Passing false leaves the name org.freedesktop.Notifications free on the private bus;
        // with the fake holding it, dunst could not become the service.
        if (!bus.start(&why, false)) GTEST_SKIP() << why.toStdString();
        display.setProgram(QStringLiteral("Xvfb"));
        // With -displayfd 1 Xvfb picks a free display number and writes it to its standard output,
        // so runs side by side do not fight over a fixed number.
        display.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("800x400x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        display.start();
        // A whole line is needed, as half a number would name another display. Each try blocks for
        // up to 100 ms, within 10 s in total.
        ASSERT_TRUE(QTest::qWaitFor([&] { return display.canReadLine() || display.waitForReadyRead(100); }, 10000));
        // Output "99\n" becomes ":99", the form that DISPLAY and import's -display take.
        screen = QStringLiteral(":") + QString::fromLatin1(display.readLine()).trimmed();
        QFile config(dir.filePath(QStringLiteral("dunstrc")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(kDunstConfig);
        // Closing writes out the buffered text, so dunst finds the complete file when it starts.
        config.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), screen);
        // Together with DISPLAY this overrides the inherited values, so dunst joins the private
        // bus and the virtual screen instead of the developer's own desktop.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        daemon.setProcessEnvironment(env);
        daemon.setProgram(QStringLiteral("dunst"));
        daemon.setArguments({QStringLiteral("-conf"), config.fileName()});
        daemon.start();
        // A started process is not yet a service. The test waits until the name is owned on the
        // bus, and a failure prints what dunst wrote to its error output.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return bus.client().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value(); },
            10000))
            << daemon.readAllStandardError().toStdString();
        database = std::make_unique<ChatDatabase>(dir.filePath(QStringLiteral("orvo_chat.db")));
    }
    void TearDown() override
    {
        // dunst stops before Xvfb because it is a client of that display. The bus, which dunst is
        // connected to as well, goes last.
        for (QProcess* p : {&daemon, &display}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            p->waitForFinished(5000);
        }
        bus.stop();
    }
    QString grab(const QString& name)
    {
        // The temporary folder is the fallback when the variable is not set, and those grabs
        // vanish with the fixture.
        const QString folder = qEnvironmentVariable("ORVO_SCREENSHOTS", dir.path());
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(name);
        QProcess import;
        import.start(QStringLiteral("import"), {QStringLiteral("-display"), screen, QStringLiteral("-window"),
                                                QStringLiteral("root"), file});
        EXPECT_TRUE(import.waitForFinished(20000));
        return file;
    }

    test::TempPreferences preferences;
    QTemporaryDir dir;
    test::NotificationBus bus{QStringLiteral("dunst-run")};
    QProcess display;
    QProcess daemon;
    QString screen;
    std::unique_ptr<ChatDatabase> database;
};

TEST_F(DesktopDaemonTest, AGroupedNotificationShowsOnTheRealDaemon)
{
    const QString conversation = QStringLiteral("11111111-0000-4000-8000-000000000009");
    ChatsCompanion row = ChatsCompanion::insert(conversation, QStringLiteral("group"), QStringLiteral("[]"),
                                                QStringLiteral("{}"), QStringLiteral("[]"), QStringLiteral("{}"));
    row.name = std::optional(QStringLiteral("Sales team"));
    // Waited for, so the chat row is in the database before the service is built on it.
    ChatQueries(*database).createChat(row).waitForFinished();

    FreedesktopNotifier notifier(bus.client());
    // The spy is attached before the event loop runs again, so it catches the answer to the
    // capabilities query, the first settled signal.
    QSignalSpy answered(&notifier, &FreedesktopNotifier::settled);
    ASSERT_TRUE(answered.wait(5000));
    EXPECT_TRUE(notifier.capabilities().contains(QStringLiteral("body-markup")));
    EXPECT_TRUE(notifier.capabilities().contains(QStringLiteral("actions")));
    ChatNotificationService service(*database, notifier);
    const QString key = ChatNotificationService::conversationKey(conversation);
    // The second text is full of characters that markup = full gives a meaning to; the other two
    // are plain.
    const QStringList texts{QStringLiteral("Are we still on for the stock count at 3?"),
                            QStringLiteral("<b>x</b> & <a href=\"file:///etc\">"),
                            QStringLiteral("I'll bring the scanner.")};
    std::optional<uint> first;
    int answers = 1;  // the capabilities
    for (const QString& text : texts) {
        IncomingNotification n;
        n.conversationId = conversation;
        n.body = text;
        n.messageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        n.senderId = QStringLiteral("u-anna");
        n.senderName = QStringLiteral("Anna");
        ASSERT_TRUE(service.showGroupedNotification(n));
        ++answers;
        // The expected count goes 2, 3, 4 over the three texts. Waiting for each answer means the
        // daemon's id for one notification is known before the next one asks to replace it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered.size() >= answers; }, 5000));
        // Keeps the id from the first text, to be compared with the one held after the third.
        if (!first) first = notifier.idOf(key);
    }
    ASSERT_TRUE(first);
    EXPECT_EQ(notifier.idOf(key), first);  // replaced in place
    // The toast's white background on the black root window.
    const auto whitePixels = [this](const QString& name) {
        // Each poll grabs the screen again and overwrites the same file, so the last grab is the
        // one that remains.
        const QImage shot(grab(name));
        int white = 0;
        // A comparison adds 1 or 0. The toast is 440 pixels wide, so the threshold below, 440 * 40
        // = 17600, amounts to 40 full rows of white.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) white += shot.pixel(x, y) == qRgb(255, 255, 255);
        return white;
    };
    // The daemon draws on a frame of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return whitePixels(QStringLiteral("chat_notification_dunst.png")) > 440 * 40; }, 10000));

    service.clearNotificationsForConversation(conversation);
    // The id is forgotten at once, without waiting for the daemon, while the window goes in the
    // daemon's own time and is therefore polled for.
    EXPECT_FALSE(notifier.idOf(key));
    EXPECT_TRUE(QTest::qWaitFor([&] { return whitePixels(QStringLiteral("chat_notification_dunst_closed.png")) == 0; }, 10000));
}

}  // namespace
}  // namespace orvo::chat
