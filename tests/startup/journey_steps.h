// The steps the journey tests take on a real X display: keys typed as a
// person types them, the sign-in by keyboard, waiting on the program while
// its console is read, and the screen kept for a person to look at.
#pragma once

#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QString>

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

// Saves the screen under ORVO_SCREENSHOTS, when set, as `name`.png.
inline void keepScreen(const XDisplay& x, const QString& name)
{
    const QString folder = qEnvironmentVariable("ORVO_SCREENSHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    x.grab(QDir(folder).filePath(name + QStringLiteral(".png")));
}

}  // namespace orvo::test
