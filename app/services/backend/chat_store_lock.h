// The session's side of the sealed chat store: opens a user's chat at her
// sign-in (her password opens the seal, her keys go back into the credential
// store), seals it at her sign-out once the chat let go of its files (the keys
// leave the credential store), seals a folder another user left open (a crash
// skipped her sign-out) before a sign-in, and re-wraps her seal at a password
// change. The file work runs on a worker of its own, one step at a time and in
// the order asked, so a sign-in waits for the sign-out before it. UI thread;
// the hosted backend owns one.
#pragma once

#include "app/services/backend/chat_store_seal.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <vector>

namespace orvo::backend {
class TokenStore;
}

namespace orvo {

class ChatStoreLock : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(bool ok, const QString& error)>;

    ChatStoreLock(const QString& dataFolder, backend::TokenStore& keys, QObject* parent = nullptr);
    ~ChatStoreLock() override;

    [[nodiscard]] const ChatStoreSeal& seal() const { return seal_; }

    // Before her chat file opens: folders others left open are sealed, then
    // hers is opened with the password and her keys put back. `done` hears
    // false (with why) when her chat cannot be opened.
    void open(const QString& userId, const QString& password, Done done);
    // At her sign-out, once her chat file is closed; each close
    // follows an expectClose() made when the sign-out began, and no opening
    // starts between the two.
    void expectClose();
    void close(const QString& userId, Done done);
    // Her seal re-wrapped under the new password.
    void changePassword(const QString& userId, const QString& oldPassword, const QString& newPassword, Done done);
    // Whether her chat lies sealed (a restored session with nothing open).
    [[nodiscard]] bool isSealed(const QString& userId) const;

private:
    using Keys = std::vector<ChatStoreSeal::KeyEntry>;
    // The chat's entries of the credential store, read one after the other.
    void readKeys(std::function<void(Keys, QString error)> done);
    void readKeysFrom(QStringList records, Keys keys, std::function<void(Keys, QString error)> done);
    void eraseKeys(Keys keys, std::function<void()> done);
    void putBackKeys(Keys keys, Done done, QStringList failures = {});
    // Seals the first folder of `open` and the rest after it; the keys in the
    // credential store go with the first when `withKeys`.
    void sealOthers(QStringList open, bool withKeys, std::function<void()> next);

    void closed();

    ChatStoreSeal seal_;
    int closing_ = 0;
    std::vector<std::function<void()>> waiting_;
    backend::TokenStore* keys_;
    QThreadPool worker_;
};

}  // namespace orvo
