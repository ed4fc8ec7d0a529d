// The desktop's accessibility bus for journeys on the real `orvo`: a D-Bus
// session of the test's own with the AT-SPI bus launched on it, what the bus
// reads of the program (the focused control, every showing object), and
// Tab steps read back from it. The test defines ORVO_ATSPI_READER as the
// path of atspi_reader.py.
#pragma once

#include "tests/startup/journey_steps.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orvo::test {

// A D-Bus session of the test's own with the AT-SPI bus launched on it.
class AccessibilityBus {
public:
    AccessibilityBus()
    {
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        daemon_.start();
        if (!daemon_.waitForStarted(10000) || !daemon_.waitForReadyRead(10000)) {
            error_ = QStringLiteral("dbus-daemon did not start: ") + daemon_.errorString();
            return;
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        // The bus's socket in a folder of the test's own: under the shared
        // home another launcher's exit would remove it.
        QProcessEnvironment launcherEnv = environmentFor(QProcessEnvironment::systemEnvironment());
        launcherEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        launcher_.setProcessEnvironment(launcherEnv);
        launcher_.setProgram(QStringLiteral("/usr/libexec/at-spi-bus-launcher"));
        launcher_.setArguments({QStringLiteral("--launch-immediately")});
        launcher_.start();
        if (!launcher_.waitForStarted(10000)) error_ = QStringLiteral("at-spi-bus-launcher did not start");
    }
    ~AccessibilityBus()
    {
        for (QProcess* p : {&launcher_, &daemon_}) {
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished(5000);
        }
    }
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    [[nodiscard]] bool ready() const { return error_.isEmpty() && !address_.isEmpty(); }
    [[nodiscard]] const QString& error() const { return error_; }
    [[nodiscard]] const QString& lastReadError() const { return lastError_; }

    // `base` with this session bus, and Qt's bridge switched on.
    [[nodiscard]] QProcessEnvironment environmentFor(QProcessEnvironment base) const
    {
        base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        base.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        return base;
    }

    // What the bus says has the focus in orvo: {role, name}, or nothing.
    // `meanwhile` runs while the reader waits for the program's answers (a
    // run's console drained: a program blocked on a full pipe answers nothing).
    [[nodiscard]] std::optional<std::pair<QString, QString>> focused(const std::function<void()>& meanwhile = {}) const
    {
        const std::optional<QString> out = read(QStringLiteral("focused"), meanwhile, 30000);
        if (!out) return std::nullopt;
        const QStringList parts = out->trimmed().split(QLatin1Char('\t'));
        return std::pair{parts.value(0), parts.value(1)};
    }

    // Every showing object of orvo with its states, text and description,
    // a line each: "depth role<TAB>name<TAB>states<TAB>text<TAB>description".
    [[nodiscard]] QString states(const std::function<void()>& meanwhile = {}) const
    {
        return readStates(meanwhile).value_or(QString());
    }
    // The same, or nothing when the bus did not answer (a look can fail on a
    // loaded machine: that is not a window showing nothing).
    [[nodiscard]] std::optional<QString> readStates(const std::function<void()>& meanwhile = {}) const
    {
        return read(QStringLiteral("states"), meanwhile, 60000);
    }

    // Where on the screen the first showing object whose name or description
    // is `text` (of role `role`, when given) lies; nothing when none shows or
    // the bus did not answer.
    [[nodiscard]] std::optional<QRect> place(const QString& text, const QString& role = {},
                                             const std::function<void()>& meanwhile = {}) const
    {
        QStringList arguments{QStringLiteral("place"), QStringLiteral("orvo"), text};
        if (!role.isEmpty()) arguments << role;
        const std::optional<QString> out = read(arguments, meanwhile, 30000);
        if (!out) return std::nullopt;
        const QStringList parts = out->trimmed().split(QLatin1Char(' '));
        if (parts.size() != 4) return std::nullopt;
        return QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    }

    // Every showing object of orvo, a line each (for what a failure shows).
    [[nodiscard]] QString tree() const
    {
        QProcess reader;
        reader.setProcessEnvironment(environmentFor(QProcessEnvironment::systemEnvironment()));
        reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORVO_ATSPI_READER), QStringLiteral("tree"), QStringLiteral("orvo")});
        reader.waitForFinished(60000);
        return QString::fromUtf8(reader.readAllStandardOutput());
    }

    // A reader that watches orvo for a showing object no deeper than `depth`
    // whose name or text holds `text`, started once its first look is done;
    // for what shows only a moment, begun before what brings it. A reader
    // that looks again and again sees a notice of a few seconds that one
    // started anew each time (the tree read whole) can miss on a slow machine.
    [[nodiscard]] std::unique_ptr<QProcess> watch(const QString& text, int depth) const
    {
        auto reader = std::make_unique<QProcess>();
        reader->setProcessEnvironment(environmentFor(QProcessEnvironment::systemEnvironment()));
        reader->start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORVO_ATSPI_READER), QStringLiteral("watch"),
                                                           QStringLiteral("orvo"), text, QString::number(depth)});
        QDeadlineTimer deadline(60000);
        while (!reader->canReadLine() && reader->state() != QProcess::NotRunning && !deadline.hasExpired())
            reader->waitForReadyRead(50);
        if (reader->canReadLine() && reader->peek(6) == QByteArrayLiteral("ready\n")) reader->readLine();
        return reader;
    }

    // The line a watch saw, or nothing within `guardMs`; `why` says then
    // whether the watch ended or ran out of time, and what it printed.
    [[nodiscard]] static QString seen(QProcess& watcher, const std::function<void()>& meanwhile, int guardMs,
                                      QString* why = nullptr)
    {
        QDeadlineTimer deadline(guardMs);
        while (!watcher.canReadLine() && watcher.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            watcher.waitForReadyRead(50);
            if (meanwhile) meanwhile();
        }
        const QString line = watcher.canReadLine() ? QString::fromUtf8(watcher.readLine()).trimmed() : QString();
        if (line.isEmpty() && why) {
            *why = watcher.state() == QProcess::NotRunning
                       ? QStringLiteral("the watch ended (exit %1)").arg(watcher.exitCode())
                       : QStringLiteral("nothing within %1 ms").arg(guardMs);
            *why += QStringLiteral("; it printed: ") + QString::fromUtf8(watcher.readAllStandardOutput()) +
                    QStringLiteral(" | ") + QString::fromUtf8(watcher.readAllStandardError()).right(2000);
        }
        watcher.kill();
        watcher.waitForFinished(5000);
        return line;
    }

private:
    // The reader's answer to `what`, or nothing when it failed or took longer than `guardMs`.
    std::optional<QString> read(const QString& what, const std::function<void()>& meanwhile, int guardMs) const
    {
        return read(QStringList{what, QStringLiteral("orvo")}, meanwhile, guardMs);
    }
    std::optional<QString> read(const QStringList& arguments, const std::function<void()>& meanwhile, int guardMs) const
    {
        QProcess reader;
        reader.setProcessEnvironment(environmentFor(QProcessEnvironment::systemEnvironment()));
        reader.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(ORVO_ATSPI_READER)} + arguments);
        QDeadlineTimer deadline(guardMs);
        while (!reader.waitForFinished(50)) {
            if (reader.state() == QProcess::NotRunning || deadline.hasExpired()) {
                lastError_ = deadline.hasExpired() ? QStringLiteral("no answer in time") : reader.errorString();
                return std::nullopt;
            }
            if (meanwhile) meanwhile();
        }
        if (reader.exitCode() != 0) {
            lastError_ = QStringLiteral("exit %1: ").arg(reader.exitCode()) + QString::fromUtf8(reader.readAllStandardError()).right(600);
            return std::nullopt;
        }
        lastError_.clear();
        return QString::fromUtf8(reader.readAllStandardOutput());
    }

    QTemporaryDir runtime_;
    mutable QString lastError_;
    QProcess daemon_;
    QProcess launcher_;
    QString address_;
    QString error_;
};

// The focused control once the bus reports one that differs from `before`.
std::optional<std::pair<QString, QString>> nextFocused(OrvoRun& run, const AccessibilityBus& bus,
                                                       const std::optional<std::pair<QString, QString>>& before)
{
    std::optional<std::pair<QString, QString>> now;
    orvo::test::waitOnProgram(run, [&] {
        now = bus.focused([&run] { run.pump(0); });
        return now && now != before;
    }, 15000);
    return now;
}

// A stop `tabTo` kept ("role: name", an unnamed one with its place after it) that has no name.
bool unnamed(const QString& stop)
{
    return stop.section(QLatin1Char('['), 0, 0).trimmed().endsWith(QLatin1Char(':'));
}

// The focused object's line on the bus and the three before it (its place).
QString focusedContext(OrvoRun& run, const AccessibilityBus& bus)
{
    const QStringList lines = bus.states([&run] { run.pump(0); }).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(QStringLiteral("\tfocused")))
            return QStringLiteral("[") + lines.mid(std::max<qsizetype>(0, i - 3), 4).join(QStringLiteral(" / ")) + QLatin1Char(']');
    return {};
}

// Tab until the bus reports a control named `name` (at most `limit` stops);
// every stop passed is kept in `seen` as "role: name".
bool tabTo(OrvoRun& run, const XDisplay& x, const AccessibilityBus& bus, const QString& name, QStringList& seen,
           int limit = 80)
{
    std::optional<std::pair<QString, QString>> at = bus.focused([&run] { run.pump(0); });
    for (int i = 0; i < limit; ++i) {
        if (!orvo::test::pressKey(x, QStringLiteral("Tab"))) return false;
        at = nextFocused(run, bus, at);
        if (!at) return false;
        seen << at->first + QStringLiteral(": ") + at->second;
        // An unnamed stop: where it sits, from the lines before it on the bus.
        if (at->second.isEmpty()) seen.last() += QStringLiteral(" ") + focusedContext(run, bus);
        if (at->second == name) return true;
    }
    return false;
}

// The first line the bus shows that holds every one of `parts`, once one
// does; empty when none did within the guard time.
QString waitForObject(OrvoRun& run, const AccessibilityBus& bus, const QStringList& parts, int guardMs = 30000)
{
    QString found;
    orvo::test::waitOnProgram(run, [&] {
        for (const QString& line : bus.states([&run] { run.pump(0); }).split(QLatin1Char('\n')))
            if (std::all_of(parts.begin(), parts.end(), [&](const QString& part) { return line.contains(part); })) {
                found = line;
                return true;
            }
        return false;
    }, guardMs);
    return found;
}


}  // namespace orvo::test
