/*
 * Gives the application an organisation name and carries preferences over from the file used
 * without one. The new folders and files are made private before any key is copied, and the target
 * is narrowed again afterwards. The answer reports the move alone, not whether the permissions
 * could be set.
 */
#include "host/platform/settings_location.h"

#include "host/platform/private_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace orvo::platform {

namespace {

// Makes `path` when missing, so the first write keeps its 0600.
void touchPrivate(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.close();
    }
    (void)restrictToOwner(path);
}

// A missing old file counts as success, as at each start after a completed move.
bool moveOldSettings(const QString& oldPath, const QString& newPath)
{
    if (!QFileInfo::exists(oldPath)) return true;
    {
        // The enclosing block ends both settings objects before the old file is removed.
        const QSettings old(oldPath, QSettings::IniFormat);
        QSettings now(newPath, QSettings::IniFormat);
        // A key already in the new file wins, so a move repeated after a failure does not
        // overwrite newer values.
        for (const QString& key : old.allKeys())
            if (!now.contains(key)) now.setValue(key, old.value(key));
        // Writes the keys out now, so that status() covers the write and a failure leaves the old
        // file in place.
        now.sync();
        if (now.status() != QSettings::NoError) return false;
    }
    QFile::remove(oldPath);
    QDir().rmdir(QFileInfo(oldPath).absolutePath());  // only when nothing else is in it
    return true;
}

}  // namespace

bool prepareSettings()
{
    // Must come before the default QSettings below, which derives its file path from this name.
    if (QCoreApplication::organizationName().isEmpty())
        QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganizationName));
    // The files the default QSettings opens now and opened without an organisation.
    const QString newPath = QSettings().fileName();
    const QString oldPath = QSettings(QSettings::defaultFormat(), QSettings::UserScope,
                                      QStringLiteral("Unknown Organization"), QCoreApplication::applicationName())
                                .fileName();
    const QString iniPath = QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(kOrganizationName),
                                      QStringLiteral("orvo")).fileName();
    (void)makePrivateFolder(QFileInfo(newPath).absolutePath());
    (void)makePrivateFolder(QFileInfo(iniPath).absolutePath());
    touchPrivate(newPath);
    touchPrivate(iniPath);
    const bool moved = moveOldSettings(oldPath, newPath);
    (void)restrictToOwner(newPath);
    return moved;
}

}  // namespace orvo::platform
