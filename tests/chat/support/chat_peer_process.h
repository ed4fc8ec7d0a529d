// Test fixture: a user's chat client running in its own process (the
// chat_status_peer program), driven one command line at a time. Waits on
// the peer's answers, never on the clock; kill() ends it as a crash would.
#pragma once

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

namespace orvo::test {

class ChatPeerProcess {
public:
    ~ChatPeerProcess() { kill(); }

    // Where the peer's stderr goes (a sanitizer's report, the chat's log);
    // before start. Without it, nowhere.
    void setErrorFile(const QString& path) { errorFile_ = path; }

    // Starts the peer and waits until it signed in; false with the reason in `error`.
    bool start(const QString& program, const QStringList& arguments, QString* error)
    {
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.setStandardErrorFile(errorFile_.isEmpty() ? QProcess::nullDevice() : errorFile_);
        process_.start();
        if (!process_.waitForStarted(15000)) {
            *error = process_.errorString();
            return false;
        }
        const QString first = nextLine();
        if (first != QLatin1String("ready")) {
            *error = first.isEmpty() ? QStringLiteral("no answer") : first;
            if (process_.state() == QProcess::NotRunning)
                *error += QStringLiteral(" (ended with %1)").arg(process_.exitCode());
            if (!errorFile_.isEmpty()) *error += QStringLiteral("; its stderr: ") + errorTail(6000);
        }
        return first == QLatin1String("ready");
    }
    // The end of what the peer wrote to its error file.
    [[nodiscard]] QString errorTail(qint64 bytes) const
    {
        QFile file(errorFile_);
        if (errorFile_.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
        if (file.size() > bytes) file.seek(file.size() - bytes);
        return QString::fromUtf8(file.readAll());
    }
    // Sends one command and answers the text after "ok", or "error ..." text.
    QString command(const QString& line)
    {
        process_.write(line.toUtf8() + '\n');
        const QString answer = nextLine();
        return answer.startsWith(QLatin1String("ok")) ? answer.mid(3) : QStringLiteral("error: ") + answer;
    }
    void kill()
    {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(15000);
    }

private:
    QString nextLine()
    {
        // Log lines of the chat logger go to stdout too; answers are the lines the peer wrote itself.
        while (true) {
            if (!QTest::qWaitFor([&] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; }, 120000))
                return {};
            if (!process_.canReadLine()) return {};
            const QString line = QString::fromUtf8(process_.readLine()).trimmed();
            if (line == QLatin1String("ready") || line.startsWith(QLatin1String("ok")) ||
                line.startsWith(QLatin1String("error")))
                return line;
        }
    }

    QProcess process_;
    QString errorFile_;
};

}  // namespace orvo::test
