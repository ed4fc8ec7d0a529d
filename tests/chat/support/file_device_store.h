// Test fixture: a device's credential store kept in one file per entry in a
// folder, so a test peer killed and started again is the same device (its
// keys and session survive). Each write goes to a temporary file renamed
// over the old one: a kill never leaves half an entry. Answers later, as the
// OS store does. While the folder holds a file "locked" (setLocked), every
// load fails as a locked keyring's does. For tests only: the entries are in clear.
#pragma once

#include "backend/client/token_store.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

namespace orvo::test {

class FileDeviceStore : public backend::TokenStore {
public:
    explicit FileDeviceStore(const QString& folder) : dir_(folder) { dir_.mkpath(QStringLiteral(".")); }

    void save(const QString& key, const QString& secret, Done done) override
    {
        QSaveFile file(pathOf(key));
        const bool ok = file.open(QIODevice::WriteOnly) && file.write(secret.toUtf8()) >= 0 && file.commit();
        QTimer::singleShot(0, [done, ok] { done(ok, ok ? QString() : QStringLiteral("the entry could not be written")); });
    }
    void load(const QString& key, Loaded done) override
    {
        // An error, not "no entry".
        if (dir_.exists(QString::fromLatin1(kLocked))) {
            QTimer::singleShot(0, [done] { done(std::nullopt, QStringLiteral("keyring locked")); });
            return;
        }
        QFile file(pathOf(key));
        std::optional<QString> value;
        if (file.open(QIODevice::ReadOnly)) value = QString::fromUtf8(file.readAll());
        QTimer::singleShot(0, [done, value] { done(value, {}); });
    }
    void erase(const QString& key, Done done) override
    {
        QFile::remove(pathOf(key));
        QTimer::singleShot(0, [done] { done(true, {}); });
    }

    // From outside the process that holds the store, as a user locks the keyring.
    static void setLocked(const QString& folder, bool locked)
    {
        QFile marker(QDir(folder).filePath(QString::fromLatin1(kLocked)));
        if (!locked) marker.remove();
        else if (marker.open(QIODevice::WriteOnly)) marker.close();
    }

private:
    // Not a name pathOf gives: those are hexadecimal.
    static constexpr const char* kLocked = "locked";

    // Keys hold characters a file name may not (":", "/"): hex of the key.
    [[nodiscard]] QString pathOf(const QString& key) const { return dir_.filePath(QString::fromLatin1(key.toUtf8().toHex())); }

    QDir dir_;
};

}  // namespace orvo::test
