/*
 * Drives the guard through several guard objects in one process that meet on a local socket name
 * given to their constructor. claim() either takes the name (claimed) or delivers its arguments to
 * the present owner (handedOver), which emits them as argumentsReceived. Tests that open sockets
 * draw a fresh name, so one test's listener cannot answer another's. The last two tests compare
 * computed names and claim nothing.
 */
#include "app/startup/single_instance_guard.h"

#include <QDir>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using orvo::SingleInstanceGuard;

// Id128 prints 32 hex digits without braces or dashes; the first 12 after the 19-character prefix
// give 31 characters, short enough to leave room for the temp folder in the fixed-size sun_path
// used below.
QString uniqueName()
{
    return QStringLiteral("orvo_test_instance_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

TEST(SingleInstanceGuard, ASecondStartHandsItsArgumentsToTheFirst)
{
    const QString name = uniqueName();
    SingleInstanceGuard first(name);
    ASSERT_EQ(first.claim({}), SingleInstanceGuard::Outcome::claimed);
    // A spy records emissions from its construction on, so it must exist before the second claim.
    QSignalSpy received(&first, &SingleInstanceGuard::argumentsReceived);

    // Non-ASCII text, a space inside one argument and an empty last argument must all arrive
    // unchanged and in order.
    const QStringList arguments{QStringLiteral("--open"), QStringLiteral("caf\u00e9 \u0639\u0631\u0628\u064a"),
                                QStringLiteral("")};
    SingleInstanceGuard second(name);
    EXPECT_EQ(second.claim(arguments), SingleInstanceGuard::Outcome::handedOver);
    // wait() reacts to emissions made while it runs: handedOver is returned before the first guard
    // has emitted, and the event loop started here lets it read the message.
    ASSERT_TRUE(received.wait(30000));
    EXPECT_EQ(received.at(0).at(0).toStringList(), arguments);
}

TEST(SingleInstanceGuard, ASocketLeftByAKilledInstanceIsRecovered)
{
    const QString name = uniqueName();
    // What a killed instance leaves: the socket file, with nobody listening.
    const QString path = QDir(QDir::tempPath()).filePath(name);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // The zero fill terminates the path, since the copy below leaves out the trailing null.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    // bind() creates the socket file, and closing the descriptor does not remove it; without a
    // listen() call, connections to it are refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));

    SingleInstanceGuard guard(name);
    EXPECT_EQ(guard.claim({}), SingleInstanceGuard::Outcome::claimed);
    // And it really listens now.
    SingleInstanceGuard later(name);
    EXPECT_EQ(later.claim({QStringLiteral("x")}), SingleInstanceGuard::Outcome::handedOver);
}

// A program at its end no longer takes a start's arguments: the start opens
// its own window instead of handing over to a window that is gone.
TEST(SingleInstanceGuard, AStartAfterTheFirstIsReleasedClaimsItsOwn)
{
    const QString name = uniqueName();
    SingleInstanceGuard first(name);
    ASSERT_EQ(first.claim({}), SingleInstanceGuard::Outcome::claimed);
    // The first guard object stays alive here, so it is release() and not the destructor that must
    // free the name.
    first.release();
    SingleInstanceGuard next(name);
    EXPECT_EQ(next.claim({QStringLiteral("x")}), SingleInstanceGuard::Outcome::claimed);
    SingleInstanceGuard third(name);
    // Shows that the name passed to the next guard; an empty argument list is handed over too.
    EXPECT_EQ(third.claim({}), SingleInstanceGuard::Outcome::handedOver);
}

TEST(SingleInstanceGuard, AMalformedHandOverIsIgnored)
{
    const QString name = uniqueName();
    SingleInstanceGuard first(name);
    ASSERT_EQ(first.claim({}), SingleInstanceGuard::Outcome::claimed);
    QSignalSpy received(&first, &SingleInstanceGuard::argumentsReceived);
    // Text that is no JSON, a JSON object, and an array of numbers: each fails a different part of
    // the expected form, an array of strings.
    for (const QByteArray& payload : {QByteArray("not json"), QByteArray("{\"a\":1}"), QByteArray("[1,2]")}) {
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(30000));
        socket.write(payload);
        socket.waitForBytesWritten(30000);
        socket.disconnectFromServer();
    }
    // Sent last as a marker: had an earlier payload been accepted, the count or the first recorded
    // arguments below would differ.
    EXPECT_TRUE(SingleInstanceGuard::handOver(name, {QStringLiteral("ok")}));
    ASSERT_TRUE(received.wait(30000));
    EXPECT_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{QStringLiteral("ok")});
}

TEST(SingleInstanceGuard, TheNameIsPerUserAndPerDataFolder)
{
    const QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = QDir(root.path()).filePath(QStringLiteral("a/Orvo"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The link points at folder a, so link/Orvo and a/Orvo are one folder under two paths.
    ASSERT_TRUE(QFile::link(QDir(root.path()).filePath(QStringLiteral("a")), QDir(root.path()).filePath(QStringLiteral("link"))));
    const QString perUser = QLatin1String(SingleInstanceGuard::kBaseName) + QLatin1Char('_') + QString::number(::getuid());
    const QString name = SingleInstanceGuard::socketNameFor(folder);
    EXPECT_TRUE(name.startsWith(perUser + QLatin1Char('_'))) << name.toStdString();
    // Without a folder the name ends after the user id, with no trailing underscore.
    EXPECT_EQ(SingleInstanceGuard::socketNameFor({}), perUser);

    struct Case {
        const char* what;
        QString folder;
        bool same;
    };
    // Folder a/x is never made, so its ".." has to be resolved from the path text. Neither b nor c
    // exists either, yet both must still yield names that differ.
    const Case cases[] = {
        {"trailing separator", folder + QLatin1Char('/'), true},
        {"through ..", QDir(root.path()).filePath(QStringLiteral("a/x/../Orvo")), true},
        {"through a link", QDir(root.path()).filePath(QStringLiteral("link/Orvo")), true},
        {"another home's folder", QDir(root.path()).filePath(QStringLiteral("b/Orvo")), false},
        {"a folder not made yet", QDir(root.path()).filePath(QStringLiteral("c/Orvo")), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SingleInstanceGuard::socketNameFor(c.folder) == name, c.same) << c.what;
}

TEST(SingleInstanceGuard, TheDefaultNameFollowsTheDataFolderOfLocalAppDataOrHome)
{
    const QByteArray local = qgetenv("LOCALAPPDATA");
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    // LOCALAPPDATA has to go first because it wins over XDG_DATA_HOME: localA below is computed
    // while XDG_DATA_HOME still names home b.
    qunsetenv("LOCALAPPDATA");
    qputenv("XDG_DATA_HOME", "/tmp/orvo-home-a/.local/share");
    const QString homeA = SingleInstanceGuard::defaultSocketName();
    qputenv("XDG_DATA_HOME", "/tmp/orvo-home-b/.local/share");
    const QString homeB = SingleInstanceGuard::defaultSocketName();
    qputenv("LOCALAPPDATA", "/tmp/orvo-local");
    const QString localA = SingleInstanceGuard::defaultSocketName();
    // Restored ahead of the expectations so later tests in this process see the former
    // environment; a null value means the variable was unset, as opposed to set but empty.
    local.isNull() ? qunsetenv("LOCALAPPDATA") : qputenv("LOCALAPPDATA", local);
    data.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", data);
    EXPECT_NE(homeA, homeB);
    EXPECT_NE(localA, homeB);
    EXPECT_EQ(localA, SingleInstanceGuard::socketNameFor(QStringLiteral("/tmp/orvo-local/Orvo")));
}

}  // namespace
