// Test fixture: a user's chat client running in its own process (the
// chat_status_peer program), driven one command line at a time. Waits on
// the peer's answers, never on the clock; kill() ends it as a crash would.
// Every stdout line is kept, so a test can wait for a log line of the chat
// (the moment to kill it) while it answers nothing.
#pragma once

#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <algorithm>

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
        return launch(program, arguments, error) && waitReady(error);
    }
    // Starts the peer without waiting for it (a test may kill it before it is ready).
    bool launch(const QString& program, const QStringList& arguments, QString* error)
    {
        lines_.clear();
        answers_.clear();
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        // Appended to, so a peer started again keeps the earlier run's report.
        if (errorFile_.isEmpty()) process_.setStandardErrorFile(QProcess::nullDevice());
        else process_.setStandardErrorFile(errorFile_, QIODevice::Append);
        process_.start();
        if (!process_.waitForStarted(15000)) {
            *error = process_.errorString();
            return false;
        }
        return true;
    }
    // After launch(): true once the peer said "ready".
    bool waitReady(QString* error)
    {
        // Its sign-in and its chat's start, each with a bound of its own.
        const QString first = nextLine(180000);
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
        post(line);
        const QString answer = nextLine();
        return answer.startsWith(QLatin1String("ok")) ? answer.mid(3) : QStringLiteral("error: ") + answer;
    }
    // Sends one command without waiting for its answer (which a later command() would read).
    void post(const QString& line) { process_.write(line.toUtf8() + '\n'); }
    // The number of stdout lines read so far: a mark for waitForLine.
    [[nodiscard]] qsizetype linesSeen() const { return qsizetype(lines_.size()); }
    // Waits until a stdout line from the `from`th on holds `text`; false when the
    // peer ended or nothing came in `ms`.
    bool waitForLine(const QString& text, qsizetype from = 0, int ms = 120000)
    {
        const auto seen = [&] {
            for (qsizetype i = from; i < lines_.size(); ++i)
                if (lines_.at(i).contains(text)) return true;
            from = std::max(from, lines_.size());
            return false;
        };
        return QTest::qWaitFor([&] { return readLines() || seen(); }, ms) && seen();
    }
    [[nodiscard]] bool running() const { return process_.state() != QProcess::NotRunning; }
    // Closes the peer's input, so it ends as a user quitting it; killed after `ms`.
    void quit(int ms = 30000)
    {
        if (!running()) return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(ms)) kill();
    }
    void kill()
    {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(15000);
    }

private:
    // Reads what came; true when the peer ended (nothing more will).
    bool readLines()
    {
        while (process_.canReadLine()) {
            const QString line = QString::fromUtf8(process_.readLine()).trimmed();
            lines_.append(line);
            // Log lines of the chat logger go to stdout too; answers are the lines the peer wrote itself.
            if (line == QLatin1String("ready") || line.startsWith(QLatin1String("ok")) ||
                line.startsWith(QLatin1String("error")))
                answers_.append(line);
        }
        return process_.state() == QProcess::NotRunning;
    }
    QString nextLine(int ms = 120000)
    {
        (void)QTest::qWaitFor([&] { return readLines() || !answers_.isEmpty(); }, ms);
        return answers_.isEmpty() ? QString() : answers_.takeFirst();
    }

    QProcess process_;
    QString errorFile_;
    QStringList lines_;
    QStringList answers_;
};

}  // namespace orvo::test
