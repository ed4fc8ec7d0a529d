// The product's secure store: QtKeychain (in the keychain module, loaded by the
// first job) over the freedesktop Secret Service on the D-Bus session bus. QtKeychain's plain-text fallback stays off, so a
// missing service means nothing is stored, never a secret in a settings file.
// Lives on the UI thread: the jobs and the probe are asynchronous D-Bus calls
// answered through its event loop, so nothing here blocks.
#pragma once

#include "app/services/credentials/keychain_module_api.h"
#include "app/services/credentials/secure_store.h"

#include <deque>
#include <functional>
#include <vector>

namespace orvo {

class KeychainSecureStore : public SecureStore {
    Q_OBJECT
public:
    // The service name the entries are filed under; the key names the entry.
    static constexpr char kDefaultService[] = "Orvo";
    static constexpr int kProbeTimeoutMs = 5000;
    // A locked keyring may wait for a prompt nobody can answer.
    static constexpr int kOperationTimeoutMs = 20000;
    static constexpr char kLockedText[] = "The keyring is locked";

    explicit KeychainSecureStore(QObject* parent = nullptr);
    explicit KeychainSecureStore(QString service, QObject* parent = nullptr);

    [[nodiscard]] QString service() const { return service_; }
    void allowUnlockPrompt() override { promptSpent_ = false; }

protected:
    void probe(std::function<void(bool)> done) override;
    void readSecret(const QString& key, BackendCallback done) override;
    void writeSecret(const QString& key, const QString& secret, BackendCallback done) override;
    void removeSecret(const QString& key, BackendCallback done) override;

private:
    using Interpret = std::function<SecretResult(const credentials::KeychainOutcome&)>;

    void runJob(credentials::KeychainOperation operation, const QString& key, const QString& secret,
                Interpret interpret, BackendCallback done);
    // A "not found" answered again as a failure when a locked entry matches.
    void checkNotLocked(const QString& key, BackendCallback done);
    // Whether an entry under the key sits in a locked keyring, asked without a prompt.
    void searchLocked(const QString& key, std::function<void(const QString& error, bool locked)> answer);
    using Job = std::function<void(BackendCallback)>;
    using LockCheck = std::function<void(std::function<void(bool locked)>)>;
    // One operation at a time, in the order asked: a read asked after a write
    // reads what was written, though each first asks the service for its lock.
    void guarded(LockCheck check, Job job, BackendCallback done);
    void nextTurn();
    // Runs `job` at once when `check` finds nothing locked; else one job at a time may prompt.
    void guardedNow(LockCheck check, Job job, BackendCallback done);
    void defaultCollectionLocked(std::function<void(bool)> answer);
    void watchForUnlock();
    // The service's D-Bus signal, which takes a slot by name only.
    Q_SLOT void collectionChanged();

    QString service_;
    // An unlock prompt went unanswered: none is shown again until allowed.
    bool promptSpent_ = false;
    // A job that may prompt is out; the others that need a prompt wait for it.
    bool prompting_ = false;
    std::vector<std::function<void()>> queued_;
    std::deque<std::function<void()>> turns_;
    bool inTurn_ = false;
    bool watching_ = false;
};

}  // namespace orvo
