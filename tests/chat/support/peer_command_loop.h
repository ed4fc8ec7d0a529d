// The command loop of the chat test peers (one user's client in a process of
// its own): answers are lines on stdout, commands are lines read from stdin,
// split at spaces. The loop ends (and the application quits) when stdin closes.
#pragma once

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <QTextStream>

#include <functional>

#include <unistd.h>

namespace orvo::test {

inline void peerReply(const QString& line)
{
    QTextStream out(stdout);
    out << line << '\n';
    out.flush();
}

inline int runPeerCommands(QCoreApplication& app, const std::function<void(const QStringList& words)>& handle)
{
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
            if (!line.isEmpty()) handle(line.split(QLatin1Char(' ')));
        }
    });
    return app.exec();
}

}  // namespace orvo::test
