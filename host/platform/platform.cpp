/*
 * Wraps Qt and a few Linux facts in free functions for folders, processes, title-bar wishes, the
 * file manager and socket names. Showing an item tries D-Bus first and falls back to opening the
 * folder when that cannot be tried or fails. The title-bar wish is kept as a dynamic property on
 * the widget itself, so it goes away with the window.
 */
#include "host/platform/platform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <unistd.h>

namespace orvo::platform {

namespace {
constexpr char kDarkTitleBarProperty[] = "orvoDarkTitleBar";
}

QString localAppDataDir()
{
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (!local.isEmpty()) return local;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString orvoDataDir()
{
    const QString base = localAppDataDir();
    // QDir of an empty string means the current directory, so an empty base is passed on as empty
    // instead of becoming a relative folder.
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("Orvo"));
}

QString executableDir()
{
    // applicationDirPath() needs the application object. Before that exists, the /proc link leads
    // to the executable, and canonicalPath() follows it to the folder of the real file.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

bool startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

void setDarkTitleBar(QWidget* window, bool dark)
{
    if (window) window->setProperty(kDarkTitleBarProperty, dark);
}

bool isDarkTitleBar(const QWidget* window)
{
    // A property never set reads as an invalid QVariant, whose toBool() is false.
    return window && window->property(kDarkTitleBarProperty).toBool();
}

std::optional<bool> systemPrefersDarkTitleBar()
{
    return std::nullopt;
}

bool showInFileManager(const QString& path)
{
    const QFileInfo info(path);
    // A folder is opened itself, while /a/b.txt gives /a; a path that does not exist is treated
    // like a file.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool openFile(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool showItemInFolder(const QString& path)
{
    // Without a session bus dbus-send would try to start one; go straight to the folder.
    const bool sessionBus = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
                            QFileInfo::exists(QStringLiteral("/run/user/%1/bus").arg(::getuid()));
    if (!sessionBus || QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty())
        return showInFileManager(path);
    const QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    QProcess call;
    call.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                QStringLiteral("org.freedesktop.FileManager1.ShowItems"), QStringLiteral("array:string:") + uri,
                QStringLiteral("string:")});
    // Blocks the caller for up to five seconds. With --print-reply dbus-send waits for the answer,
    // so an error reply shows in its exit code and leads to the fallback.
    if (call.waitForFinished(5000) && call.exitStatus() == QProcess::NormalExit && call.exitCode() == 0) return true;
    return showInFileManager(path);
}

QString perUserSocketName(const QString& baseName)
{
    // For user id 1000, a base name "x" becomes "x_1000".
    return baseName + QLatin1Char('_') + QString::number(::getuid());
}

}  // namespace orvo::platform
