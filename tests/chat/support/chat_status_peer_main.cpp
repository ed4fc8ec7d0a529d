// One user's chat client in a process of its own, so that process-wide
// objects stay one per user and a test can kill and restart a user. Signs in
// through the address it is given (the user's proxy), opens the user's chat
// file and answers one line per command read from stdin:
//   store <conversation> <group 0|1> <sender> <id,id,...>   -> ok
//   markRead <conversation>                                -> ok true|false
//   queueSize <source>                                     -> ok <n>
//   startQueue                                             -> ok (entries left by an earlier run)
// Arguments: url anon-key user-id email password chat-file.
#include "tests/chat/support/peer_command_loop.h"
#include "tests/chat/support/status_reader_device.h"

#include <QCoreApplication>

namespace {

using namespace orvo::test;

template <typename T>
T wait(QFuture<T> future)
{
    (void)QTest::qWaitFor([&] { return future.isFinished(); }, 120000);  // checked below
    return future.isFinished() && future.resultCount() > 0 ? future.result() : T();
}

void handle(ReaderDevice& device, const QStringList& words)
{
    const QString cmd = words.value(0);
    if (cmd == QLatin1String("store") && words.size() == 5) {
        device.storeReceived(words[1], words[2] == QLatin1String("1"), words[3], words[4].split(QLatin1Char(',')));
        peerReply(QStringLiteral("ok"));
    } else if (cmd == QLatin1String("markRead") && words.size() == 2) {
        peerReply(wait(device.manager->markConversationAsRead(words[1])) ? QStringLiteral("ok true") : QStringLiteral("ok false"));
    } else if (cmd == QLatin1String("queueSize") && words.size() == 2) {
        peerReply(QStringLiteral("ok %1").arg(device.queueSize(words[1])));
    } else if (cmd == QLatin1String("startQueue")) {
        device.queue->start();
        peerReply(QStringLiteral("ok"));
    } else {
        peerReply(QStringLiteral("error unknown command"));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7) {
        peerReply(QStringLiteral("error usage"));
        return 2;
    }
    StandinProcess::User user{args[3], args[4], args[5], {}, {}};
    ReaderDevice device({}, args[2].toUtf8(), user, args[6], args[1]);
    peerReply(device.signedIn ? QStringLiteral("ready") : QStringLiteral("error sign-in failed"));
    if (!device.signedIn) return 1;

    return runPeerCommands(app, [&](const QStringList& words) { handle(device, words); });
}
