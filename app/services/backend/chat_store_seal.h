// A signed-out user's chat, sealed: everything of her chat folder (the chat
// file, its media, caches) and the chat's keys taken out of the credential
// store, in one file ("<user id>.sealed" beside the folder) that only her
// sign-in password opens. The next user of the same system account finds
// nothing of hers readable, and her next sign-in gets it all back.
//
// Each user has a seal key pair: the public half in clear in "<user id>.seal",
// the private half there too, wrapped under a key derived from her password
// (PBKDF2-HMAC-SHA256). Sealing needs only the public half, so a folder left
// open by a crash is sealed at the next sign-in of anyone; opening needs her
// password. A password change re-wraps the private half; the sealed file is
// left as it is.
//
// Stateless; every call works on files and may take long: run it on a worker,
// one call at a time per data folder. Failures throw std::runtime_error with an
// English message; no call leaves a half-written sealed file or a half-opened
// folder behind.
#pragma once

#include "chat/crypto/crypto_primitives.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace orvo {

class ChatStoreSeal {
public:
    // One entry of the chat's keys: its name in the credential store, its
    // value, and the number its name is recorded with (a peer's key version).
    struct KeyEntry {
        QString record;
        QString value;
        qint64 recordValue = 0;
        friend bool operator==(const KeyEntry&, const KeyEntry&) = default;
    };

    enum class Opened {
        nothingSealed,  // no sealed file: a first sign-in, or the folder was left open
        opened,         // the folder is back and `keys` holds the keys to put back
        setAside,       // the password does not open the seal (reset elsewhere): kept aside, a new one begins
    };
    struct OpenResult {
        Opened outcome = Opened::nothingSealed;
        std::vector<KeyEntry> keys;
    };

    explicit ChatStoreSeal(QString dataFolder, int rounds = kRounds);

    static constexpr int kRounds = 600000;

    [[nodiscard]] QString folderOf(const QString& userId) const;
    [[nodiscard]] QString sealedFileOf(const QString& userId) const;
    [[nodiscard]] QString keyFileOf(const QString& userId) const;

    // Whether the user has a seal key pair.
    [[nodiscard]] bool hasKey(const QString& userId) const;
    // Makes her key pair unless she has one; the password wraps its private half.
    void ensureKey(const QString& userId, const QString& password) const;
    // Seals her folder and `keys`; the folder is gone afterwards. Throws
    // (changing nothing) without a key pair. Nothing to seal (no folder, no
    // keys) leaves an earlier sealed file as it is.
    void seal(const QString& userId, const std::vector<KeyEntry>& keys) const;
    // Opens her sealed file into her folder with the password, making her key
    // pair first if she has none. A folder already open is kept (it is newer
    // than any sealed file); only the keys are read then. The sealed file
    // stays until dropSealed(), once her keys are back in the credential store.
    [[nodiscard]] OpenResult open(const QString& userId, const QString& password) const;
    // The sealed file removed, her folder being open.
    void dropSealed(const QString& userId) const;
    // The private half wrapped again under the new password; false when the
    // old one does not open it (nothing changed then).
    [[nodiscard]] bool rewrap(const QString& userId, const QString& oldPassword, const QString& newPassword) const;
    // Users whose folder lies open beside a key pair of theirs.
    [[nodiscard]] QStringList openFolders() const;

private:
    [[nodiscard]] OpenResult openSealed(const QString& userId, const chat::CryptoPrimitives::PrivateKey& own) const;

    QString folder_;
    int rounds_;
};

}  // namespace orvo
