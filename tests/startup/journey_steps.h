// The steps the journey tests take on a real X display: keys typed as a
// person types them, the sign-in by keyboard, waiting on the program while
// its console is read, the screen kept for a person to look at, and the
// business file and the till's order button the sale journeys look for.
#pragma once

#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <optional>

namespace orvo::test {

// Keys as a person types them into the focused window, `delayMs` apart.
inline bool typeKeys(const XDisplay& x, const QString& text, int delayMs = 40)
{
    return x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs), text}).has_value();
}

inline bool pressKey(const XDisplay& x, const QString& key)
{
    return x.xdotool({QStringLiteral("key"), key}).has_value();
}

// A scanner's burst of digits: the code and its Enter from one xdotool, a few
// milliseconds apart. An Enter from a second xdotool came over 100 ms after
// the code on two busy cores (a process started between them), and the till
// rightly took the code for a person's typing: no scan, nothing in the cart.
inline bool scanCode(const XDisplay& x, const QString& code)
{
    // One `key` with every key of the code (digits: their key names are the
    // digits) and Return; `type` reads every argument after it as text, and
    // types a newline as Linefeed, which is no Enter.
    QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("5")};
    for (const QChar c : code) keys << QString(c);
    keys << QStringLiteral("Return");
    return x.xdotool(keys).has_value();
}

// On the focused login page: the user name, Return, the password, Return.
inline bool typeSignIn(const XDisplay& x, const QString& user, const QString& password)
{
    for (const QString& text : {user, password})
        if (!typeKeys(x, text) || !pressKey(x, QStringLiteral("Return"))) return false;
    return true;
}

// Looks until `done` holds or the guard time ends; between looks it reads
// what the program writes, so its console never fills up.
template <class Check>
bool waitOnProgram(OrvoRun& run, Check done, int guardMs = 60000)
{
    QDeadlineTimer deadline(guardMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        run.pump(100);
    }
    return true;
}

// Focuses the window titled `title`, looking again while a busy machine
// still maps it; false when none shows within 30 s.
inline bool focusWindow(const XDisplay& x, const QString& title)
{
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        const auto window = x.findWindow(title, int(deadline.remainingTime()));
        if (!window) return false;
        if (x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window}, 5000)) return true;
    }
    return false;
}

// The screen grabbed through `path` and cut to `frame`; null when the grab failed.
inline QImage grabbedFrame(const XDisplay& x, const QString& path, const QRect& frame)
{
    if (!x.grab(path)) return {};
    return QImage(path).copy(frame).convertToFormat(QImage::Format_RGB32);
}

// Saves the screen under ORVO_SCREENSHOTS, when set, as `name`.png.
inline void keepScreen(const XDisplay& x, const QString& name)
{
    const QString folder = qEnvironmentVariable("ORVO_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    x.grab(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// What the sqlite3 shell answers to `sql` on `file` (waiting on a busy file),
// or "<failed: ...>".
inline QString sqliteAnswer(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-noheader"), QStringLiteral("-cmd"),
                                        QStringLiteral(".timeout 10000"), file, sql});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<failed: ") + QString::fromUtf8(p.readAllStandardError()) + QLatin1Char('>');
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The business file a sign-in made under the installation's local data.
inline QString signedInBusinessFile(const OrvoInstallation& installation)
{
    QDirIterator it(installation.localAppData(), {QStringLiteral("*.db")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!sqliteAnswer(path, QStringLiteral("SELECT COUNT(*) FROM products")).startsWith(QLatin1Char('<'))) return path;
    }
    return {};
}

// The till's order button once a scan filled the cart: the lowest wide band
// of the window that changed (the button has no fill while the cart is
// empty). Window coordinates of its place-order part, right of the
// quick-order square. `right`, when given, ends the search at the cart's
// edge: a notice coming or going in the window's corner meanwhile (shown a
// moment after the picture before was taken, on a loaded machine) widened
// the band into the grid and the click missed the button.
inline std::optional<QPoint> cartOrderButton(const QImage& before, const QImage& after, int right = -1)
{
    const int left = 60;  // right of the side navigation
    const int end = right < 0 ? after.width() : std::min(right, after.width());
    int bottom = -1;
    int top = -1;
    int bandLeft = end;
    int bandRight = 0;
    for (int y = after.height() - 1; y >= 0; --y) {
        int changed = 0;
        int first = -1;
        int last = -1;
        for (int x = left; x < end; ++x) {
            if (before.pixel(x, y) == after.pixel(x, y)) continue;
            ++changed;
            if (first < 0) first = x;
            last = x;
        }
        const bool wide = changed > (end - left) / 8;
        if (wide && bottom < 0) bottom = y;
        if (wide) {
            top = y;
            bandLeft = std::min(bandLeft, first);
            bandRight = std::max(bandRight, last);
        } else if (bottom >= 0 && bottom - top >= 24) {
            break;
        } else if (bottom >= 0) {
            bottom = top = -1;
            bandLeft = end;
            bandRight = 0;
        }
    }
    if (bottom < 0 || bottom - top < 24) return std::nullopt;
    return QPoint(bandRight - (bandRight - bandLeft) / 4, (top + bottom) / 2);
}

}  // namespace orvo::test
