// One user's chat client in a process of its own, so that process-wide
// objects stay one per user and a test can kill and restart a user. Signs in
// through the address it is given (the user's proxy), opens the user's chat
// file and answers one line per command read from stdin:
//   store <conversation> <group 0|1> <sender> <id,id,...>   -> ok
//   markRead <conversation>                                -> ok true|false
//   queueSize <source>                                     -> ok <n>
//   startQueue                                             -> ok (entries left by an earlier run)
// Arguments: url anon-key user-id email password chat-file.
#include "tests/chat/support/status_reader_device.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

namespace {

using namespace orvo::test;

void reply(const QString& line)
{
    QTextStream out(stdout);
    out << line << '\n';
    out.flush();
}

template <typename T>
T wait(QFuture<T> future)
{
    QTest::qWaitFor([&] { return future.isFinished(); }, 120000);
    return future.isFinished() && future.resultCount() > 0 ? future.result() : T();
}

void handle(ReaderDevice& device, const QStringList& words)
{
    const QString cmd = words.value(0);
    if (cmd == QLatin1String("store") && words.size() == 5) {
        device.storeReceived(words[1], words[2] == QLatin1String("1"), words[3], words[4].split(QLatin1Char(',')));
        reply(QStringLiteral("ok"));
    } else if (cmd == QLatin1String("markRead") && words.size() == 2) {
        reply(wait(device.manager->markConversationAsRead(words[1])) ? QStringLiteral("ok true") : QStringLiteral("ok false"));
    } else if (cmd == QLatin1String("queueSize") && words.size() == 2) {
        reply(QStringLiteral("ok %1").arg(device.queueSize(words[1])));
    } else if (cmd == QLatin1String("startQueue")) {
        device.queue->start();
        reply(QStringLiteral("ok"));
    } else {
        reply(QStringLiteral("error unknown command"));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7) {
        reply(QStringLiteral("error usage"));
        return 2;
    }
    StandinProcess::User user{args[3], args[4], args[5], {}, {}};
    ReaderDevice device({}, args[2].toUtf8(), user, args[6], args[1]);
    reply(device.signedIn ? QStringLiteral("ready") : QStringLiteral("error sign-in failed"));
    if (!device.signedIn) return 1;

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buffer, int(n));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!line.isEmpty()) handle(device, line.split(QLatin1Char(' ')));
        }
    });
    return app.exec();
}
