// The recording wake lock against a fake screen saver service on a private
// session bus of its own dbus-daemon: inhibited while recording, released by
// stop, send (also without a send action) and cancel.
#include "chat/state/message_input.h"
#include "chat/state/screen_wake_lock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orvo;
using namespace orvo::chat;

namespace {

// The screen saver's side: hands out cookies and remembers the held ones.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // The cookies handed out and not yet given back; the tests read the set directly, as the fake
    // lives in their own process.
    QSet<uint> held;
    QStringList reasons;

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        reasons << application + QStringLiteral(": ") + reason;
        // Raised before it is stored, so the first cookie is 1 and none comes twice: the size of
        // the set is the number of open inhibitions.
        held.insert(++last_);
        return last_;
    }
    void UnInhibit(uint cookie) { held.remove(cookie); }

private:
    uint last_ = 0;
};

class ScreenWakeLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        // --nofork keeps the daemon a child of daemon_, so that terminate() reaches it;
        // --print-address=1 writes the bus address to descriptor 1, the stdout read below.
        daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        daemon_.start();
        ASSERT_TRUE(daemon_.waitForStarted(5000)) << "dbus-daemon is missing";
        ASSERT_TRUE(QTest::qWaitFor([&] { return daemon_.canReadLine() || daemon_.waitForReadyRead(100); }, 5000));
        const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        // The service and the client are two named connections, so calls between them cross the
        // daemon. The fake's slots run on the test's thread, hence only while a test processes
        // events, as qWaitFor does.
        QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("h89-screensaver"));
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerService(QString::fromLatin1(ScreenSaverInhibitor::service)));
        ASSERT_TRUE(service.registerObject(QString::fromLatin1(ScreenSaverInhibitor::path), &fake_,
                                           QDBusConnection::ExportAllSlots));
        client_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, QStringLiteral("h89-client")));
        ASSERT_TRUE(client_->isConnected());
    }
    void TearDown() override
    {
        // A lock is a local of the test body, so it is gone before its connection is closed here;
        // the daemon ends last.
        client_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("h89-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("h89-screensaver"));
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }

    QProcess daemon_;
    FakeScreenSaver fake_;
    std::unique_ptr<QDBusConnection> client_;
};

TEST_F(ScreenWakeLockTest, TheDisplayIsKeptAwakeExactlyWhileRecording)
{
    ScreenSaverInhibitor lock(*client_);
    MessageInput input(lock);
    // One lock and one input serve all three endings, so each later round also shows that a
    // recording can start again after the previous ending.
    const struct {
        const char* name;
        void (MessageInput::*end)();
    } endings[] = {{"stop", &MessageInput::stopRecording},
                   {"send without a send action", &MessageInput::sendRecording},
                   {"cancel", &MessageInput::cancelRecording}};
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        input.startRecording();
        input.lockRecording();
        EXPECT_TRUE(input.state().isRecording);
        // Both sides are awaited: the fake holds the cookie before its reply has reached the lock.
        ASSERT_TRUE(QTest::qWaitFor([&] { return fake_.held.size() == 1 && lock.isHeld(); }));
        (input.*ending.end)();
        EXPECT_FALSE(input.state().isRecording);
        EXPECT_FALSE(input.state().isLocked);
        // The recording state is checked at once, but the release has to cross the bus first, so
        // it is waited for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return fake_.held.isEmpty(); }));
    }
    // One Inhibit for each of the three rounds: lockRecording() asks for no second one.
    EXPECT_EQ(fake_.reasons.size(), 3);
}

TEST_F(ScreenWakeLockTest, ARecordingEndedBeforeTheServiceAnswersLeavesNothingHeld)
{
    ScreenSaverInhibitor lock(*client_);
    QSignalSpy settled(&lock, &ScreenSaverInhibitor::settled);
    lock.enable();
    lock.disable();  // before the cookie comes back
    // Without this wait the set could be empty merely because Inhibit had not arrived yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.size() >= 2; }));
    EXPECT_TRUE(fake_.held.isEmpty());
    EXPECT_FALSE(lock.isHeld());
}

TEST_F(ScreenWakeLockTest, ADesktopWithoutTheServiceOnlyLogs)
{
    // Looks up the connection SetUp opened under this name. The fake object stays registered, but
    // the service name loses its owner.
    QDBusConnection(QStringLiteral("h89-screensaver")).unregisterService(QString::fromLatin1(ScreenSaverInhibitor::service));
    ScreenSaverInhibitor lock(*client_);
    QSignalSpy settled(&lock, &ScreenSaverInhibitor::settled);
    MessageInput input(lock);
    bool sent = false;
    input.setRecordingCallbacks([&] { sent = true; }, {});
    input.startRecording();
    // wait() counts only a signal that comes during it, so the failure must be reported after
    // startRecording() has returned.
    ASSERT_TRUE(settled.wait(5000));
    EXPECT_FALSE(lock.isHeld());
    input.sendRecording();
    // Sending works the same without a wake lock.
    EXPECT_TRUE(sent);
    EXPECT_FALSE(input.state().isRecording);
}

}  // namespace

#include "screen_wake_lock_test.moc"
