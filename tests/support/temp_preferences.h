// Points the preference store (QSettings, INI, user scope) at a fresh
// temporary folder for the lifetime of the object, so tests never touch the
// user's real preferences. Header-only.
#pragma once

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

namespace orvo::test {

class TempPreferences {
public:
    TempPreferences()
    {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
    }
    TempPreferences(const TempPreferences&) = delete;
    TempPreferences& operator=(const TempPreferences&) = delete;

    [[nodiscard]] QString path() const { return dir_.path(); }
    // The INI file the store writes for organisation "Orvo", application "orvo".
    [[nodiscard]] QString fileName() const { return QDir(dir_.path()).filePath(QStringLiteral("Orvo/orvo.ini")); }

private:
    QTemporaryDir dir_;
};

}  // namespace orvo::test
