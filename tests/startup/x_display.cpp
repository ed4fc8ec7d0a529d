#include "tests/startup/x_display.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QThread>

#include <algorithm>

namespace orvo::test {

XDisplay::XDisplay(int width, int height)
{
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd 1: Xvfb picks a free display and writes its number on stdout
    // once it accepts clients. -r: no key repeats. xdotool presses a key and
    // releases it a moment later; on busy cores that moment grew past the
    // server's repeat delay and the program got the letter twice.
    server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                                          QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-r")});
    if (!server_.waitForStarted(30000)) {
        error_ = QStringLiteral("Xvfb did not start: ") + server_.errorString();
        return;
    }
    QByteArray out;
    QDeadlineTimer deadline(30000);
    while (!out.contains('\n') && !deadline.hasExpired() && server_.state() == QProcess::Running) {
        server_.waitForReadyRead(500);
        out += server_.readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok) {
        error_ = QStringLiteral("Xvfb gave no display number: ") + QString::fromLocal8Bit(server_.readAllStandardError());
        return;
    }
    name_ = QStringLiteral(":%1").arg(number);
}

XDisplay::~XDisplay()
{
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(10000)) {
        server_.kill();
        server_.waitForFinished(10000);
    }
}

QProcessEnvironment XDisplay::environmentFor(QProcessEnvironment base) const
{
    base.remove(QStringLiteral("QT_QPA_PLATFORM"));
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    base.insert(QStringLiteral("DISPLAY"), name_);
    return base;
}

std::optional<QString> XDisplay::xdotool(const QStringList& arguments, int guardMs) const
{
    QProcess tool;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), name_);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(guardMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        tool.kill();
        tool.waitForFinished(5000);
        return std::nullopt;
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

QString XDisplay::literalPattern(const QString& text)
{
    // xdotool takes a pattern: the text's own "?" or "." stand for themselves.
    QString literal;
    for (const QChar c : text) {
        if (QStringLiteral("\\.[]()*+?{}|^$").contains(c)) literal += QLatin1Char('\\');
        literal += c;
    }
    return literal;
}

std::optional<QString> XDisplay::findWindow(const QString& title, int guardMs) const
{
    return findWindowNamed(QStringLiteral("^%1$").arg(literalPattern(title)), guardMs);
}

std::optional<QString> XDisplay::findWindowNamed(const QString& pattern, int guardMs) const
{
    // --sync waits for the window to appear; the guard bounds that wait. A
    // search fails outright when another window goes away while it walks the
    // tree (an X error), so a failed search is asked again within the guard.
    QDeadlineTimer deadline(guardMs);
    for (;;) {
        const auto found = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--name"), pattern},
                                   int(std::max<qint64>(1, deadline.remainingTime())));
        if (found && !found->isEmpty()) return found->split(QLatin1Char('\n')).first();
        if (deadline.hasExpired()) return std::nullopt;
        QThread::msleep(50);  // not a busy loop while the display is gone
    }
}

std::optional<QRect> XDisplay::windowGeometry(const QString& window) const
{
    const auto shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    if (!shell) return std::nullopt;
    QHash<QString, int> values;
    for (const QString& line : shell->split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0) values.insert(line.left(eq), line.mid(eq + 1).toInt());
    }
    if (!values.contains(QStringLiteral("WIDTH"))) return std::nullopt;
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")), values.value(QStringLiteral("WIDTH")),
                 values.value(QStringLiteral("HEIGHT")));
}

int XDisplay::visibleWindows(const QString& windowClass) const
{
    // xdotool answers 1 when nothing matches.
    const auto found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                windowClass});
    if (!found || found->isEmpty()) return 0;
    return int(found->split(QLatin1Char('\n')).size());
}

bool XDisplay::grab(const QString& path) const
{
    QProcess import;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), name_);
    import.setProcessEnvironment(env);
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
    return import.waitForFinished(30000) && import.exitCode() == 0;
}

}  // namespace orvo::test
